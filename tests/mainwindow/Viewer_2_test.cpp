// The second viewer as the operator uses it: a three-page document in the real main
// window, a page sent from the page popup or the thumbnail popup (or dragged from a
// thumbnail or the page view onto the viewer's page), then looked at in the viewer with
// its keys, the wheel and a rubber band. Whatever the viewer does, the working document
// and the hand-over file keep their bytes.

#include "forms/FormControls_Code.h"
#include "forms/Form_Code.h"
#include "forms/Form_Code_MouseWheel.h"
#include "mainwindow/Main_FormMenus.h"
#include "mainwindow/Main_FormZoomRules.h"
#include "mainwindow/Viewer_2.h"
#include "platform/annotate/AnnotationView.h"
#include "platform/imaging/ImageOps.h"
#include "platform/imaging/PageView.h"
#include "support/MainFormTestBase.h"
#include "support/TestPages.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The page's pixels as 32-bit colours (a 1-bit image's row ends are padding, not page).
QImage viewerPixels(const PixImage& page)
{
    return page.toQImage().convertToFormat(QImage::Format_RGB32);
}

QByteArray fileHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex();
}

class SecondViewerTest : public MainFormTestBase
{
protected:
    SecondViewerTest() : MainFormTestBase(MsgBoxResult::OK) {}

    void SetUp() override
    {
        MainFormTestBase::SetUp();
        if (HasFatalFailure()) return;
        form->resize(1000, 760);
        form->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        if (form)
            if (Viewer_2* viewer = form->secondViewer()) viewer->close();
        MainFormTestBase::TearDown();
    }

    // Three pages of different shapes (page 2 wider than high), loaded as the document,
    // page 2 in the page view; the working file's hash is kept.
    void loadDocument()
    {
        pages = {TestPages::textPage(600, 800), TestPages::textPage(900, 700), TestPages::textPage(500, 650)};
        ASSERT_NO_FATAL_FAILURE(loadPageImages(pages));
        form->JumpToPage(2, false);
        ASSERT_EQ(form->doc.mnViewedPage, 2);
        QCoreApplication::processEvents();
        workingHash = fileHash(workingFile());
        ASSERT_FALSE(workingHash.isEmpty());
    }
    // Page n of the working file as it is stored.
    PixImage storedPage(int n) const
    {
        PixImage page;
        EXPECT_TRUE(ImageFiles::readPage(workingFile(), n, &page, nullptr));
        return page;
    }

    // The operator's right click on the page view and on a thumbnail box: the popup menu
    // opens there (and is closed again before its item is triggered).
    void openPagePopup()
    {
        QTest::mousePress(form->picImage->viewport(), Qt::RightButton, {}, QPoint(40, 40));
        QTest::mouseRelease(form->picImage->viewport(), Qt::RightButton, {}, QPoint(40, 40));
        form->menus->mnuPopup->hide();
    }
    void openThumbnailPopup(int box)
    {
        QTest::mousePress(form->picThumb[box]->viewport(), Qt::RightButton, {}, QPoint(5, 5));
        QTest::mouseRelease(form->picThumb[box]->viewport(), Qt::RightButton, {}, QPoint(5, 5));
        ASSERT_EQ(form->mnPopupThumb, box + 1);
        form->menus->mnuThumbPopup->hide();
    }
    static void use(QAction* item)
    {
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isEnabled()) << item->objectName().toStdString();
        item->trigger();
        QCoreApplication::processEvents();
    }
    // "Send Page To 2nd Viewer" from the page popup; the viewer it opened.
    Viewer_2* sendPage()
    {
        openPagePopup();
        use(form->menus->mnuSendPageTo2ndViewer.value(0));
        return form->secondViewer();
    }
    // "Send Thumbnail To 2nd Viewer" from the popup of a thumbnail box.
    Viewer_2* sendThumbnail(int box)
    {
        openThumbnailPopup(box);
        use(form->menus->mnuSendThumbnailToSecondViewer);
        return form->secondViewer();
    }

    // The viewer sized so that a page at a few times 20 % scrolls both ways.
    static void sizeViewer(Viewer_2* viewer)
    {
        viewer->resize(400, 300);
        QCoreApplication::processEvents();
    }
    static void key(Viewer_2* viewer, int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyPress(viewer->picImage, Qt::Key(k), modifiers);
        QCoreApplication::processEvents();
    }
    static void keyUp(Viewer_2* viewer, int k) { QTest::keyRelease(viewer->picImage, Qt::Key(k)); }
    // A key-down the keyboard repeats while the key is held.
    static void heldKey(Viewer_2* viewer, int k)
    {
        QKeyEvent repeat(QEvent::KeyPress, k, Qt::NoModifier, QString(), true);
        QCoreApplication::sendEvent(viewer->picImage, &repeat);
    }

    // A left-button drag with Ctrl held from an image point of a view, far enough to
    // start dragging its page.
    static void ctrlDrag(PageView* view, QPointF from)
    {
        QWidget* viewport = view->viewport();
        const QPoint start = view->imageToWidget(from).toPoint();
        QTest::mousePress(viewport, Qt::LeftButton, Qt::ControlModifier, start);
        const QPoint to = start + QPoint(QApplication::startDragDistance() + 5, 0);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(viewport->mapToGlobal(to)), Qt::NoButton,
                         Qt::LeftButton, Qt::ControlModifier);
        QCoreApplication::sendEvent(viewport, &move);
    }
    // What the operator's drop of data on the viewer's page does: whether the page
    // accepted the drag as it entered.
    static bool dropOnViewer(Viewer_2* viewer, const QMimeData* data)
    {
        QWidget* target = viewer->picImage->viewport();
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        return enter.isAccepted();
    }

    QList<PixImage> pages;
    QByteArray workingHash;
};

TEST_F(SecondViewerTest, SendPageShowsThePageWithItsAnnotationsBurntInWhileThePageViewKeepsThem)
{
    ASSERT_NO_FATAL_FAILURE(loadDocument());
    // A black-out rectangle on page 2, as the palette's redaction draws it.
    AnnotationModel& model = form->notNotate->model();
    if (!model.currentLayer()) model.createLayer();
    const QRect redaction(300, 200, 120, 60);
    Annotation mark = Annotation::withBounds(AnnotationKind::Rectangle, redaction);
    mark.style().backStyle = BackStyle::Opaque;
    mark.style().fillColour = Qt::black;
    mark.style().penColour = Qt::black;
    model.append(mark);
    const QImage stored = viewerPixels(storedPage(2));
    int whiteUnderMark = 0;
    for (int y = redaction.top() + 2; y < redaction.bottom() - 2; ++y)
        for (int x = redaction.left() + 2; x < redaction.right() - 2; ++x)
            if (stored.pixel(x, y) == qRgb(255, 255, 255)) ++whiteUnderMark;
    ASSERT_GT(whiteUnderMark, 100) << "the page has paper under the mark";

    Viewer_2* viewer = sendPage();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_FALSE(viewer->isModal());
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("Velmora - Viewer #2"));
    EXPECT_EQ(viewer->findChild<QGroupBox*>(QStringLiteral("fraView"))->title(), QStringLiteral("Page View"));
    EXPECT_DOUBLE_EQ(viewer->picImage->zoom(), 0.2);

    // The viewer's page: page 2 with the mark burnt in, black throughout, the rest as stored.
    const QImage shown = viewerPixels(viewer->picImage->image());
    ASSERT_EQ(shown.size(), stored.size());
    int differing = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const bool underMark = redaction.adjusted(-3, -3, 3, 3).contains(x, y);
            if (redaction.adjusted(2, 2, -2, -2).contains(x, y))
                EXPECT_EQ(shown.pixel(x, y), qRgb(0, 0, 0)) << x << "," << y;
            else if (!underMark && shown.pixel(x, y) != stored.pixel(x, y))
                ++differing;
        }
    EXPECT_EQ(differing, 0);
    // The hand-over file holds the same page.
    PixImage handOver;
    ASSERT_TRUE(ImageFiles::readPage(Viewer_2::HandOverFile(), 1, &handOver, nullptr));
    EXPECT_EQ(viewerPixels(handOver), shown);

    // The main window keeps the mark as an annotation it can edit, over the unburnt page.
    EXPECT_EQ(form->notNotate->model().annotationCount(), 1);
    EXPECT_EQ(viewerPixels(form->picImage->image()), stored);
    EXPECT_EQ(fileHash(workingFile()), workingHash);
    EXPECT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(u'|').toStdString();
}

TEST_F(SecondViewerTest, SendPageWithoutAPageSaysItFailedAndOpensNoViewer)
{
    openPagePopup();
    form->menus->mnuSendPageTo2ndViewer.value(0)->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.prompts(), QStringList{QStringLiteral("Copy page to 2nd Viewer failed!")});
    EXPECT_EQ(form->secondViewer(), nullptr);
    EXPECT_FALSE(QFile::exists(Viewer_2::HandOverFile()));
}

TEST_F(SecondViewerTest, SendThumbnailShowsThatBoxsWholePage)
{
    ASSERT_NO_FATAL_FAILURE(loadDocument());
    Viewer_2* viewer = sendThumbnail(2);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewerPixels(viewer->picImage->image()), viewerPixels(pages[2]));
    EXPECT_EQ(fileHash(workingFile()), workingHash);
}

TEST_F(SecondViewerTest, SendingAgainOpensAFreshViewerOnTheNewPageAtTwentyPercent)
{
    ASSERT_NO_FATAL_FAILURE(loadDocument());
    QPointer<Viewer_2> first = sendPage();
    ASSERT_TRUE(first);
    first->ZoomIn();
    first->picImage->setFitMode(PageView::FitMode::Window);
    ASSERT_NE(first->picImage->zoom(), 0.2);

    Viewer_2* second = sendThumbnail(0);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first.data());
    EXPECT_FALSE(first) << "the viewer open before was closed";
    EXPECT_EQ(viewerPixels(second->picImage->image()), viewerPixels(pages[0]));
    EXPECT_DOUBLE_EQ(second->picImage->zoom(), 0.2);
    EXPECT_EQ(second->picImage->fitMode(), PageView::FitMode::None);
    const QList<Viewer_2*> open = form->findChildren<Viewer_2*>();
    EXPECT_EQ(open.size(), 1);
}

// A send that arrives while the viewer still handles a key (the key handler lets pending
// events run first) replaces the viewer without pulling it away under that handler: the
// old viewer goes once its key is handled.
TEST_F(SecondViewerTest, ASendWhileTheViewerHandlesAKeyWaitsForTheKeyToBeHandled)
{
    ASSERT_NO_FATAL_FAILURE(loadDocument());
    QPointer<Viewer_2> first = sendPage();
    ASSERT_TRUE(first);
    ASSERT_NO_FATAL_FAILURE(openThumbnailPopup(0));
    QPointer<Viewer_2> sent;
    QMetaObject::invokeMethod(
        form.get(),
        [&] {
            form->menus->mnuSendThumbnailToSecondViewer->trigger();
            sent = form->secondViewer();
        },
        Qt::QueuedConnection);
    QTest::keyClick(first->picImage, Qt::Key_Plus, Qt::KeypadModifier);

    ASSERT_TRUE(sent) << "the send ran while the key was handled";
    EXPECT_NE(sent.data(), first.data());
    EXPECT_TRUE(first) << "the viewer handling the key was deleted under its handler";
    EXPECT_EQ(form->secondViewer(), sent.data());
    EXPECT_EQ(viewerPixels(sent->picImage->image()), viewerPixels(pages[0]));
    // Back in the event loop the old viewer goes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);
    EXPECT_EQ(form->findChildren<Viewer_2*>().size(), 1);
}

TEST_F(SecondViewerTest, KeysZoomScrollAndFitThePage)
{
    ASSERT_NO_FATAL_FAILURE(loadDocument());
    Viewer_2* viewer = sendPage();
    ASSERT_NE(viewer, nullptr);
    sizeViewer(viewer);
    PageView* view = viewer->picImage;

    key(viewer, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_DOUBLE_EQ(view->zoom(), 0.25);
    key(viewer, Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_DOUBLE_EQ(view->zoom(), 0.1875);
    key(viewer, Qt::Key_Plus); // the main keyboard's + is not the pad's
    EXPECT_DOUBLE_EQ(view->zoom(), 0.1875);

    // At 100 % the page scrolls both ways by 50 a key.
    view->setZoom(1.0);
    view->setScrollPosition(QPoint(200, 200));
    QCoreApplication::processEvents();
    const struct
    {
        int key;
        QPoint step;
    } scrolls[] = {{Qt::Key_2, {0, 50}}, {Qt::Key_8, {0, -50}}, {Qt::Key_6, {50, 0}}, {Qt::Key_4, {-50, 0}}};
    for (const auto& s : scrolls) {
        const QPoint before(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value());
        key(viewer, s.key, Qt::KeypadModifier);
        const QPoint after(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value());
        EXPECT_EQ(after - before, s.step) << s.key;
        key(viewer, s.key); // the digit row does not scroll
        EXPECT_EQ(QPoint(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value()), after)
            << s.key;
    }

    // Left: the whole page in the window; Right: the page as wide as the window (the
    // viewer's page, wider than high, then scrolls down).
    key(viewer, Qt::Key_Left);
    EXPECT_EQ(view->fitMode(), PageView::FitMode::Window);
    const QSize whole = view->zoomedSize();
    EXPECT_LE(whole.width(), view->viewport()->width());
    EXPECT_LE(whole.height(), view->viewport()->height());
    key(viewer, Qt::Key_Right);
    EXPECT_EQ(view->fitMode(), PageView::FitMode::Width);
    EXPECT_GT(view->zoomedSize().width(), whole.width());
    EXPECT_LE(view->zoomedSize().width(), view->viewport()->width());
    EXPECT_GT(view->verticalScrollBar()->maximum(), 0);
    // A zoom step leaves the fit.
    key(viewer, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(view->fitMode(), PageView::FitMode::None);
    EXPECT_EQ(fileHash(workingFile()), workingHash);
}

TEST_F(SecondViewerTest, TheWheelZoomsOnlyOverThePageFrame)
{
    ASSERT_NO_FATAL_FAILURE(loadDocument());
    Viewer_2* viewer = sendPage();
    ASSERT_NE(viewer, nullptr);
    sizeViewer(viewer);
    const QPoint over = viewer->fraView->mapToGlobal(viewer->fraView->rect().center());
    const QPoint outside = viewer->mapToGlobal(QPoint(viewer->width() + 50, viewer->height() + 50));
    viewer->MouseWheel(0, 120, over.x(), over.y());
    EXPECT_DOUBLE_EQ(viewer->picImage->zoom(), 0.25);
    viewer->MouseWheel(0, -120, over.x(), over.y());
    EXPECT_DOUBLE_EQ(viewer->picImage->zoom(), 0.1875);
    viewer->MouseWheel(0, 120, outside.x(), outside.y());
    viewer->MouseWheel(0, 0, over.x(), over.y());
    EXPECT_DOUBLE_EQ(viewer->picImage->zoom(), 0.1875);

    // A wheel event over the page does not scroll it as well.
    viewer->picImage->setZoom(1.0);
    QCoreApplication::processEvents();
    QScrollBar* bar = viewer->picImage->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(0);
    const QPointF at(50, 50);
    QWheelEvent wheel(at, viewer->picImage->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(viewer->picImage->viewport(), &wheel);
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(SecondViewerTest, TheActiveWindowGetsTheWheel)
{
    ASSERT_NO_FATAL_FAILURE(loadDocument());
    Viewer_2* viewer = sendPage();
    ASSERT_NE(viewer, nullptr);
    viewer->activateWindow();
    QCoreApplication::processEvents();
    if (!viewer->isActiveWindow()) GTEST_SKIP() << "the platform did not activate the window";
    EXPECT_EQ(Form_Code::HookedWindow(), viewer);
    form->activateWindow();
    QCoreApplication::processEvents();
    if (!form->isActiveWindow()) GTEST_SKIP() << "the platform did not activate the window";
    EXPECT_EQ(Form_Code::HookedWindow(), form.get());
    viewer->activateWindow();
    QCoreApplication::processEvents();
    EXPECT_EQ(Form_Code::HookedWindow(), viewer);
}

TEST_F(SecondViewerTest, ABandDraggedOnThePageZoomsToItAndScrollsToItsCorner)
{
    ASSERT_NO_FATAL_FAILURE(loadDocument());
    Viewer_2* viewer = sendPage();
    ASSERT_NE(viewer, nullptr);
    sizeViewer(viewer);
    PageView* view = viewer->picImage;
    QWidget* viewport = view->viewport();
    const auto at = [&](QPoint p) { return view->imageToWidget(QPointF(p)).toPoint(); };
    const QPoint from(100, 100), to(400, 300);
    QTest::mousePress(viewport, Qt::LeftButton, {}, at(from));
    QTest::mouseMove(viewport, at(QPoint(250, 200)));
    QTest::mouseMove(viewport, at(to));
    ASSERT_TRUE(view->hasRubberBand());
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at(to));

    // The band 300 x 200 of a 900 x 700 page: the width decides, 900 / 300 times 20 %.
    EXPECT_NEAR(view->zoom(), 0.6, 1e-9);
    EXPECT_EQ(view->scrollPosition(), from);
    EXPECT_FALSE(view->hasRubberBand());

    // A click without a drag changes nothing; a band from the right button neither.
    const double zoom = view->zoom();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(30, 30));
    QTest::mousePress(viewport, Qt::RightButton, {}, QPoint(30, 30));
    QTest::mouseMove(viewport, QPoint(130, 130));
    QTest::mouseRelease(viewport, Qt::RightButton, {}, QPoint(130, 130));
    EXPECT_DOUBLE_EQ(view->zoom(), zoom);
    EXPECT_EQ(fileHash(workingFile()), workingHash);
}

TEST_F(SecondViewerTest, F11AndF12TurnTheShownPageOncePerKeyPress)
{
    ASSERT_NO_FATAL_FAILURE(loadDocument());
    Viewer_2* viewer = sendPage();
    ASSERT_NE(viewer, nullptr);
    const QByteArray handOverHash = fileHash(Viewer_2::HandOverFile());
    PixImage expected = pages[1];
    const auto turned = [&](double degrees) { ASSERT_TRUE(ImageOps::rotate(expected, degrees)); };
    const auto shown = [&] { return viewerPixels(viewer->picImage->image()); };

    // F11 is the page popup's "-90", held down it turns the page once.
    key(viewer, Qt::Key_F11);
    turned(90);
    EXPECT_EQ(shown(), viewerPixels(expected));
    heldKey(viewer, Qt::Key_F11);
    heldKey(viewer, Qt::Key_F11);
    EXPECT_EQ(shown(), viewerPixels(expected)) << "a held key turns once";
    keyUp(viewer, Qt::Key_F11);
    // Released and pressed again, it turns again.
    key(viewer, Qt::Key_F11);
    turned(90);
    EXPECT_EQ(shown(), viewerPixels(expected));
    keyUp(viewer, Qt::Key_F11);

    // F12 the other way ("+90"). A second press whose release the page did not see only
    // lets the key act again.
    key(viewer, Qt::Key_F12);
    turned(-90);
    EXPECT_EQ(shown(), viewerPixels(expected));
    key(viewer, Qt::Key_F12);
    EXPECT_EQ(shown(), viewerPixels(expected));
    key(viewer, Qt::Key_F12);
    turned(-90);
    EXPECT_EQ(shown(), viewerPixels(expected));
    EXPECT_EQ(expected.width(), 900);

    // Only what the viewer shows turned.
    EXPECT_EQ(fileHash(Viewer_2::HandOverFile()), handOverHash);
    EXPECT_EQ(fileHash(workingFile()), workingHash);
    EXPECT_EQ(viewerPixels(form->picImage->image()), viewerPixels(pages[1]));
}

TEST_F(SecondViewerTest, AThumbnailDraggedWithCtrlOntoThePageShowsItsPage)
{
    ASSERT_NO_FATAL_FAILURE(loadDocument());
    Viewer_2* viewer = sendPage();
    ASSERT_NE(viewer, nullptr);
    const Main_Form::ThumbMark markBefore = form->thumbMark(2);

    // The operator holds Ctrl and drags the thumbnail of page 3 onto the viewer's page.
    bool accepted = false;
    PageView* thumb = form->picThumb[2];
    const QMetaObject::Connection dropped =
        QObject::connect(thumb, &PageView::pageDragStarted, thumb,
                         [&](const PageViewDragData* data) { accepted = dropOnViewer(viewer, data); });
    ctrlDrag(thumb, QPointF(10, 10));
    QObject::disconnect(dropped);
    EXPECT_TRUE(accepted) << "the page shows it would take the page";
    EXPECT_EQ(viewerPixels(viewer->picImage->image()), viewerPixels(pages[2]))
        << "the whole page, not the thumbnail";
    // The drag was no click: the page in view and the box's selection stay.
    QTest::mouseRelease(thumb->viewport(), Qt::LeftButton, Qt::ControlModifier, QPoint(10, 10));
    EXPECT_EQ(form->doc.mnViewedPage, 2);
    EXPECT_EQ(form->thumbMark(2), markBefore);

    // The page view's page can be dragged there too (Ctrl held while dragging a band).
    bool fromPageView = false;
    const QMetaObject::Connection viewDropped =
        QObject::connect(form->picImage, &PageView::pageDragStarted, form->picImage,
                         [&](const PageViewDragData* data) { fromPageView = dropOnViewer(viewer, data); });
    ctrlDrag(form->picImage, QPointF(50, 50));
    QObject::disconnect(viewDropped);
    EXPECT_TRUE(fromPageView);
    EXPECT_EQ(viewerPixels(viewer->picImage->image()), viewerPixels(pages[1]));
    EXPECT_FALSE(form->mbRubberBanding);
    EXPECT_FALSE(form->picImage->hasRubberBand());
    EXPECT_EQ(fileHash(workingFile()), workingHash);
}

TEST_F(SecondViewerTest, DropsOfFilesAndOfOtherControlsChangeNothing)
{
    ASSERT_NO_FATAL_FAILURE(loadDocument());
    Viewer_2* viewer = sendPage();
    ASSERT_NE(viewer, nullptr);
    const QImage before = viewerPixels(viewer->picImage->image());

    const QString other = bilevelTiff(QStringLiteral("other.tif"), {77});
    QMimeData file;
    file.setUrls({QUrl::fromLocalFile(other)});
    EXPECT_FALSE(dropOnViewer(viewer, &file));
    EXPECT_EQ(viewerPixels(viewer->picImage->image()), before);

    // A page view that is neither the page view nor a thumbnail.
    PageView stranger;
    stranger.setObjectName(QStringLiteral("picPreview"));
    stranger.setImage(pages[0]);
    PageViewDragData fromStranger(&stranger);
    EXPECT_FALSE(dropOnViewer(viewer, &fromStranger));
    EXPECT_EQ(viewerPixels(viewer->picImage->image()), before);

    QMimeData text;
    text.setText(QStringLiteral("page 3"));
    EXPECT_FALSE(dropOnViewer(viewer, &text));
    EXPECT_EQ(viewerPixels(viewer->picImage->image()), before);
}

TEST_F(SecondViewerTest, AWindowDraggedSmallerSpringsBackToTheSmallestSize)
{
    ASSERT_NO_FATAL_FAILURE(loadDocument());
    Viewer_2* viewer = sendPage();
    ASSERT_NE(viewer, nullptr);
    const int leastWidth = int(std::ceil(2853.75 / Form_Code::TwipsPerPixel() - 1e-9));
    const int leastHeight = int(std::ceil(2107.5 / Form_Code::TwipsPerPixel() - 1e-9));
    viewer->resize(60, 40);
    QCoreApplication::processEvents();
    EXPECT_EQ(viewer->size(), QSize(leastWidth, leastHeight));
    viewer->resize(leastWidth + 100, 30);
    QCoreApplication::processEvents();
    EXPECT_EQ(viewer->size(), QSize(leastWidth + 100, leastHeight));
    // The frame and the page follow the window.
    viewer->resize(700, 500);
    QCoreApplication::processEvents();
    EXPECT_GT(viewer->picImage->width(), 600);
    EXPECT_GT(viewer->picImage->height(), 400);
    EXPECT_TRUE(viewer->fraView->geometry().contains(
        viewer->picImage->geometry().translated(viewer->fraView->pos())));
}

TEST_F(SecondViewerTest, TheViewerOpensWhereItWasClosed)
{
    ASSERT_NO_FATAL_FAILURE(loadDocument());
    Viewer_2* viewer = sendPage();
    ASSERT_NE(viewer, nullptr);
    viewer->move(130, 90);
    viewer->resize(520, 340);
    QCoreApplication::processEvents();
    const QRect placed = viewer->geometry();
    viewer->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(form->secondViewer(), nullptr);
    EXPECT_EQ(
        root->MainStore().PeekLongSetting(QStringLiteral("Settings"), QStringLiteral("Viewer_2_Width"), -1),
        Form_Code::PixelsToTwips(520));

    Viewer_2* again = sendThumbnail(0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->geometry(), placed);
    EXPECT_EQ(fileHash(workingFile()), workingHash);
}

} // namespace
