// The thumbnail strip: its five boxes, building them from a first page, their layout,
// their marks and the strip's scroll bar.
#include "mainwindow/Main_Form.h"

#include "capture/Image_Code_TiffPages.h"
#include "capture/Pages_Code.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/StartupGlobals.h"
#include "mainwindow/Main_FormMenus.h"
#include "mainwindow/Main_FormSupport.h"
#include "mainwindow/Main_FormThumbnailRules.h"
#include "mainwindow/Main_FormZoomRules.h"
#include "platform/annotate/AnnotationView.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/PageView.h"
#include "platform/imaging/PageView_Render.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QScrollBar>

#include <cmath>
#include <functional>

using MainFormSupport::step;
using MainFormSupport::stepAndGoOn;
namespace ThumbnailRules = Main_FormThumbnailRules;

namespace {
// The longer side of a thumbnail image in pixels: the page is reduced to this once, and
// the box draws it at whatever size the strip gives it.
constexpr int kThumbnailSide = 320;
// Space between a cell's edge and the thumbnail: the 2-pixel frame of the border box and
// 2 pixels of its colour.
constexpr int kBorderPad = 4;

// Passes the events of the strip's widgets to the window.
class StripEventFilter : public QObject
{
public:
    using Handler = std::function<bool(QObject*, QEvent*)>;
    StripEventFilter(QObject* parent, Handler handler) : QObject(parent), m_handler(std::move(handler)) {}

protected:
    [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override
    {
        return m_handler(watched, event);
    }

private:
    Handler m_handler;
};

Main_Form::ThumbMark toThumbMark(ThumbnailRules::Mark mark)
{
    return static_cast<Main_Form::ThumbMark>(mark);
}
} // namespace

void Main_Form::buildThumbnailBoxes(QGridLayout* grid)
{
    // Each box has a cell in the grid that the layout sizes; inside it the border box
    // and the thumbnail take the page's shape (ResizeThumbnailControls).
    for (int i = 0; i < ThumbnailRules::kBoxes; ++i) {
        auto* cell = new QWidget(fraThumb);
        cell->setObjectName(QStringLiteral("thumbCell_%1").arg(i));
        cell->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        cell->setMinimumSize(60, 50);
        m_thumbCells[i] = cell;
        picThumbBorder[i] = new QFrame(cell);
        picThumbBorder[i]->setObjectName(QStringLiteral("picThumbBorder_%1").arg(i));
        picThumbBorder[i]->setFrameShape(QFrame::Box);
        picThumbBorder[i]->setLineWidth(2);
        picThumb[i] = new PageView(picThumbBorder[i]);
        picThumb[i]->setObjectName(QStringLiteral("picThumb_%1").arg(i));
        picThumb[i]->setFitMode(PageView::FitMode::Fitted);
        lblPageNum[i] = new QLabel(fraThumb);
        lblPageNum[i]->setObjectName(QStringLiteral("lblPageNum_%1").arg(i));
        lblPageNum[i]->setAlignment(Qt::AlignCenter);
        grid->addWidget(cell, i * 2, 0);
        grid->setRowStretch(i * 2, 1);
        grid->addWidget(lblPageNum[i], i * 2 + 1, 0);
        picThumbBorder[i]->hide();
        picThumb[i]->hide();
        lblPageNum[i]->hide();
    }
}

void Main_Form::connectThumbnailStrip()
{
    for (int i = 0; i < ThumbnailRules::kBoxes; ++i) {
        connect(picThumb[i], &PageView::mousePressed, this,
                [this, i](Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPointF&) {
                    picThumb_MouseDown(i, button, modifiers);
                });
        connect(picThumb[i], &PageView::mouseReleased, this,
                [this, i](Qt::MouseButton button, Qt::KeyboardModifiers, const QPointF&) {
                    // A click is a left press and release on the same box.
                    const bool click = button == Qt::LeftButton && m_pressedThumb == i;
                    m_pressedThumb = -1;
                    if (click) picThumb_Click(i);
                });
        connect(picThumb[i], &PageView::mouseMoved, this,
                [this, i](Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, const QPointF& pos) {
                    picThumb_MouseMove(i, buttons, modifiers, pos);
                });
        connect(picThumb[i], &PageView::mouseDoubleClicked, this,
                [this, i](Qt::MouseButton button, Qt::KeyboardModifiers, const QPointF&) {
                    if (button == Qt::LeftButton) picThumb_DblClick(i);
                });
    }
    connect(vscThumb, &QScrollBar::valueChanged, this, [this] { vscThumb_Change(); });
    for (int i = 0; i < static_cast<int>(menus->mnuSelect.size()); ++i)
        connect(menus->mnuSelect[i], &QAction::triggered, this, [this, i] { mnuSelect_Click(i); });
    connect(menus->txtPageNum, &QLineEdit::textChanged, this, [this] { txtPageNum_Change(); });

    auto* filter = new StripEventFilter(this, [this](QObject* watched, QEvent* event) {
        switch (event->type()) {
        case QEvent::Resize:
            if (watched != menus->txtPageNum && watched != vscThumb) ResizeThumbnailControls();
            break;
        case QEvent::Move:
            if (watched != menus->txtPageNum && watched != vscThumb)
                PositionPageNumberBorder(doc.mnLastSelectedThumb);
            break;
        case QEvent::FocusIn:
            if (watched == vscThumb && !doc.mbScanningMode) picImage->setFocus();
            if (watched == menus->txtPageNum && !menus->txtPageNum->text().isEmpty())
                // After the focus has arrived, or a mouse click would place the caret.
                QMetaObject::invokeMethod(menus->txtPageNum, &QLineEdit::selectAll, Qt::QueuedConnection);
            break;
        case QEvent::KeyPress:
            if (watched == menus->txtPageNum) {
                auto* key = static_cast<QKeyEvent*>(event);
                QLineEdit* box = menus->txtPageNum;
                if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                    if (!box->text().isEmpty()) {
                        int32_t page = 0;
                        if (ThumbnailRules::CheckPageNumber(box->text(), &page) ==
                            ThumbnailRules::PageNumberText::Number)
                            JumpToPage(page, false);
                        box->setFocus();
                        box->selectAll();
                    }
                    return true;
                }
                const QString text = key->text();
                if (!text.isEmpty()) {
                    const QChar c = text.front();
                    const bool passes = c == QChar(8) || c == QChar(9) || (c >= u'0' && c <= u'9') ||
                                        c.category() == QChar::Other_Control;
                    if (!passes) {
                        QApplication::beep();
                        return true;
                    }
                }
            }
            break;
        default:
            break;
        }
        return false;
    });
    for (int i = 0; i < ThumbnailRules::kBoxes; ++i) {
        m_thumbCells[i]->installEventFilter(filter);
        lblPageNum[i]->installEventFilter(filter);
    }
    vscThumb->installEventFilter(filter);
    menus->txtPageNum->installEventFilter(filter);
    // The window's keys (those Help > Shortcut Keys lists) act from the page-number box too,
    // where the focus rests after the window is activated and after a page number is typed;
    // the box keeps what the window leaves (digits, Backspace, Enter). Installed after the
    // box's own filter, so the window sees each key first.
    menus->txtPageNum->installEventFilter(this);
    // Nothing is shown yet: no page to go to.
    setPageButtons(0, 0);
}

void Main_Form::DisplayThumbnails(const QString& file, int32_t startPage)
{
    const QString proc = QStringLiteral("DisplayThumbnails");
    const int32_t pointer = ScreenPointer::current();
    // Preparation; nothing here stops the strip.
    TrapQuietlyAndGoOn([&] {
        SetMousePointerToHourglass();
        fraCoverup->hide();
        fraCoverup->raise();
        for (int i = 0; i < ThumbnailRules::kBoxes; ++i) {
            picThumbBorder[i]->hide();
            setThumbMark(i, ThumbMark::ButtonFace);
            picThumb[i]->hide();
            picThumb[i]->setFitMode(PageView::FitMode::Fitted);
            picThumb[i]->setSelectedFrame(false);
            lblPageNum[i]->hide();
            m_thumbPages[i] = 0;
        }
        PageNumberBorder_Shape->hide();
        doc.mnLastSelectedThumb = -1;
        mbLoadingThumbnails = true;
    });

    const bool built = step(proc, [&] {
        const int32_t pages = ImageFiles::pageCount(file);
        m_stripPageCount = pages;
        const int32_t first = ThumbnailRules::StripStart(startPage, pages);
        JobSettings_Class* job = CurrentJobIfLoaded();
        const Collection& selected = Pages_Code::SelectedPages();
        const Collection& separators = Pages_Code::SeparatorPages();
        ThumbnailRules::MarkInputs marks;
        marks.qaMode = doc.mbQA;
        marks.batchForProfiling = !doc.mcBatchName.isEmpty() && doc.mbProfile;
        marks.UseBatchScanning = job && job->UseBatchScanning();
        marks.UseFixedPageCount = job && job->UseFixedPageCount();
        marks.noDocsMode = Startup().IsNoDocsMode;
        marks.firstSeparator = Pages_Code::FirstSeparatorPage();
        bool separatorSeen = false;
        // A document shown unsplit (Open) or wholly unselected has empty page lists: its
        // boxes carry no mark, also when the strip is scrolled.
        const bool unmarked =
            !marks.qaMode && !marks.batchForProfiling && selected.Count() == 0 && separators.Count() == 0;

        for (int i = 0; i < ThumbnailRules::UsedBoxes(pages); ++i) {
            const int32_t page = first + i;
            const QString key = QString::number(page);
            lblPageNum[i]->setText(key);
            m_thumbPages[i] = page;
            bool loaded = loadThumbnail(i, file, page);

            // Window events run between the thumbnails; index work sees the pause.
            StartupGlobals& s = Startup();
            if (!s.IndexingBusy) {
                const QScopedValueRollback busy(s.IndexingBusy, true);
                QCoreApplication::processEvents();
            } else {
                QCoreApplication::processEvents();
            }

            if (!loaded) {
                if (repairPage(file, page)) loaded = loadThumbnail(i, file, page);
                if (!loaded)
                    MsgBox(
                        QStringLiteral("Unable to display next thumbnail image.\r\nPlease send this file to "
                                       "Pellinor for analysis"),
                        MsgBoxStyle::OKOnly);
            }
            ResizeThumbnailControls();

            if (page == doc.mnViewedPage) {
                picThumb[i]->setSelectedFrame(true);
                doc.mnLastSelectedThumb = static_cast<int16_t>(i);
                PositionPageNumberBorder(i);
                PageNumberBorder_Shape->show();
                loadViewedPage(file);
            } else {
                picThumb[i]->setSelectedFrame(false);
            }

            marks.box = i;
            marks.page = page;
            marks.pageQAd = doc.moPageQAd && doc.moPageQAd->HasKey(key);
            marks.selected = selected.HasKey(key);
            marks.separator = separators.HasKey(key);
            const ThumbnailRules::Mark mark = unmarked ? ThumbnailRules::Mark::ButtonFace
                                                       : ThumbnailRules::BorderMark(marks, separatorSeen);
            setThumbMark(i, toThumbMark(mark));
            marks.previousBoxMark = mark;

            picThumb[i]->show();
            lblPageNum[i]->show();
            picThumbBorder[i]->show();
            picThumb[i]->setScaleToGrey(true);
        }
        // Boxes the strip does not use keep no page behind them.
        for (int i = ThumbnailRules::UsedBoxes(pages); i < ThumbnailRules::kBoxes; ++i)
            picThumb[i]->clear();

        if (picImageControl.hasImage() && picImageControl.fileName() == file)
            writePageNumber(picImageControl.pageNumber());
        int32_t boxPage = 0;
        if (ThumbnailRules::CheckPageNumber(menus->txtPageNum->text(), &boxPage) !=
            ThumbnailRules::PageNumberText::Number)
            boxPage = 0;
        setPageButtons(boxPage, pages);

        if (pages > 0 && Startup().IsNoDocsMode) menus->mnuImport->setEnabled(true);
        picImage->setScaleToGrey(true);
        menus->mnuScaleToGrey->setChecked(true);
        menus->mnuClose->setEnabled(true);

        const ThumbnailRules::ScrollRange range = ThumbnailRules::ScrollBarRange(pages);
        if (range.visible) {
            const QScopedValueRollback locked(mbScrollLocked, true);
            vscThumb->setRange(1, range.maximum);
            vscThumb->setPageStep(ThumbnailRules::kBoxes);
            vscThumb->show();
            vscThumb->setValue(first);
        } else {
            const QScopedValueRollback locked(mbScrollLocked, true);
            vscThumb->setRange(1, 1);
            vscThumb->hide();
        }
        ResizeControls();
    });
    if (!built) {
        TrapQuietlyAndGoOn([&] {
            m_stripPageCount = 0;
            for (int i = 0; i < ThumbnailRules::kBoxes; ++i) {
                picThumb[i]->hide();
                lblPageNum[i]->hide();
                picThumbBorder[i]->hide();
                m_thumbPages[i] = 0;
            }
            picImageControl.unload();
            picImage->clear();
            showPageAnnotationsOfView();
            setStatusPanelText(StatusPanel::Annotate, QString());
        });
    }
    mbLoadingThumbnails = false;
    fraCoverup->hide();
    SetMousePointerToCross(pointer);
}

bool Main_Form::loadThumbnail(int index, const QString& file, int32_t page)
{
    PixImage image;
    ImageFiles::PageTags tags;
    QString error;
    if (!ImageFiles::readPage(file, page, &image, &tags, &error)) {
        Debug_Code::LogMessage(QStringLiteral("Thumbnail of page %1: %2").arg(page).arg(error),
                               Debug_Code::Warning);
        picThumb[index]->clear();
        m_thumbShapes[index] = QSize();
        return false;
    }
    // The page's shape on paper: a page whose resolutions differ (a fax page) is as wide
    // as width x vertical / horizontal resolution pixels of its height.
    int width = image.width();
    const double x = image.xResolution(), y = image.yResolution();
    if (x > 0 && y > 0 && x != y) width = std::max(1, static_cast<int>(std::lround(width * y / x)));
    m_thumbShapes[index] = QSize(width, image.height());
    const QSize size =
        ThumbnailRules::ThumbnailSize(width, image.height(), 0, 0, QSize(kThumbnailSide, kThumbnailSide));
    // The page's saved annotations are drawn on its thumbnail.
    const QImage reduced = withPageAnnotations(PageViewRender::reduced(image, size, true), tags,
                                               QSize(image.width(), image.height()));
    PixImage thumbnail = PixImage::fromQImage(reduced);
    thumbnail.setResolution(72, 72);
    picThumb[index]->setRedraw(false);
    picThumb[index]->setImage(std::move(thumbnail));
    picThumb[index]->setRedraw(true);
    return !reduced.isNull();
}

bool Main_Form::repairPage(const QString& file, int32_t page)
{
    // The page is decoded as far as it can be and written anew in its place, through a
    // one-page file next to the working file.
    const QString fix = file + QStringLiteral(".fix");
    ImageControl control;
    bool repaired = false;
    stepAndGoOn(QStringLiteral("DisplayThumbnails"), [&] {
        QFile::remove(fix);
        if (!control.load(file, page)) return;
        control.setSaveFileType(ImageControl::SaveFileType::Tiff);
        Image_Code::SetTiffSaveCompressionForJob(control);
        control.setSaveFileName(fix);
        control.setAppendOnSave(false);
        // The repaired page goes in before the damaged one goes out: a write that fails
        // (a full disk) leaves the document with every page it had.
        QString error;
        bool inserted = false;
        if (control.save() && (inserted = ImageControl::insertPage(fix, file, page, &error)) &&
            ImageControl::deletePage(file, page + 1, &error)) {
            repaired = true;
            return;
        }
        Debug_Code::LogMessage(QStringLiteral("Cannot repair page %1 of %2: %3")
                                   .arg(page)
                                   .arg(file, error.isEmpty() ? control.lastError() : error),
                               Debug_Code::Warning);
        QString undoError;
        if (inserted && !ImageControl::deletePage(file, page, &undoError))
            Debug_Code::LogMessage(QStringLiteral("Page %1 of %2 is there twice (repaired and as it was): %3")
                                       .arg(page)
                                       .arg(file, undoError),
                                   Debug_Code::SevereWarning);
    });
    QFile::remove(fix);
    return repaired;
}

void Main_Form::loadViewedPage(const QString& file)
{
    // The page view already holding this page of this file keeps it: a scroll of the
    // strip does not decode the page in view again.
    if (picImageControl.hasImage() && picImageControl.fileName() == file &&
        picImageControl.pageNumber() == doc.mnViewedPage && picImage->hasImage())
        return;
    setStatusPanelText(StatusPanel::Annotate, QString());
    picImageControl.setUndoEnabled(true);
    picImage->hide();
    picImage->setRedraw(false);
    picImageControl.setPageNumber(doc.mnViewedPage);
    DropResult(picImageControl.setFileName(QString()), "unloading the control's page");
    if (picImageControl.setFileName(file))
        picImage->setImage(picImageControl.image());
    else
        picImage->clear();
    // The page's own annotations, every layer visible; while the layers window is open in
    // EDIT mode the top layer (a new one when there is none) is drawn on.
    showPageAnnotationsOfView();
    if (Startup().IsEditMode && layersWindowVisible()) {
        AnnotationModel& model = notNotate->model();
        DropResult(model.setCurrentLayer(GetTopOrNewLayer(model)), "the layer was just found or made");
        refreshLayersList(false);
        ApplyToolDefaults();
    }
    picImage->setRedraw(true);
    picImage->show();
}

int32_t Main_Form::thumbnailPage(int index) const
{
    if (index < 0 || index >= ThumbnailRules::kBoxes || picThumb[index]->isHidden()) return 0;
    return m_thumbPages[index];
}

int Main_Form::boxOfPage(int32_t page) const
{
    for (int i = 0; i < ThumbnailRules::kBoxes; ++i)
        if (page > 0 && thumbnailPage(i) == page) return i;
    return -1;
}

void Main_Form::setThumbMark(int index, ThumbMark mark)
{
    if (index < 0 || index >= 5) return;
    m_thumbMarks[static_cast<size_t>(index)] = mark;
    QString colour;
    switch (mark) {
    case ThumbMark::ButtonFace:
        break;
    case ThumbMark::Yellow:
        colour = QStringLiteral("#ffff00");
        break;
    case ThumbMark::Red:
        colour = QStringLiteral("#ff0000");
        break;
    case ThumbMark::Green:
        colour = QStringLiteral("#00c000");
        break;
    }
    picThumbBorder[index]->setStyleSheet(colour.isEmpty()
                                             ? QString()
                                             : QStringLiteral("QFrame#%1 { background: %2; }")
                                                   .arg(picThumbBorder[index]->objectName(), colour));
}

Main_Form::ThumbMark Main_Form::thumbMark(int index) const
{
    return index >= 0 && index < 5 ? m_thumbMarks[static_cast<size_t>(index)] : ThumbMark::ButtonFace;
}

void Main_Form::ResizeThumbnailControls()
{
    // The grid gives each box its cell; the thumbnail takes the page's shape, centred in
    // it, with its border box around it.
    for (int i = 0; i < ThumbnailRules::kBoxes; ++i) {
        stepAndGoOn(QStringLiteral("ResizeThumbnailControls"), [&] {
            const QSize shape = m_thumbShapes[i];
            const QSize room = m_thumbCells[i]->size() - QSize(2 * kBorderPad, 2 * kBorderPad);
            if (shape.isEmpty() || room.isEmpty()) return;
            const QSize thumb = ThumbnailRules::ThumbnailSize(shape.width(), shape.height(), 0, 0, room);
            const QSize outer = thumb + QSize(2 * kBorderPad, 2 * kBorderPad);
            const QSize cell = m_thumbCells[i]->size();
            picThumbBorder[i]->setGeometry(QRect(
                QPoint((cell.width() - outer.width()) / 2, (cell.height() - outer.height()) / 2), outer));
            picThumb[i]->setGeometry(QRect(QPoint(kBorderPad, kBorderPad), thumb));
        });
    }
    PositionPageNumberBorder(doc.mnLastSelectedThumb);
}

void Main_Form::PositionPageNumberBorder(int index)
{
    if (index < 0 || index >= ThumbnailRules::kBoxes) return;
    stepAndGoOn(QStringLiteral("PositionPageNumberBorder"), [&] {
        // The frame is as wide as the widest number shown, so it keeps its size from box
        // to box.
        int widest = 0;
        for (int i = 0; i < ThumbnailRules::kBoxes; ++i)
            if (!lblPageNum[i]->isHidden() || i == index)
                widest =
                    std::max(widest, lblPageNum[i]->fontMetrics().horizontalAdvance(lblPageNum[i]->text()));
        const QRect label = lblPageNum[index]->geometry();
        const QSize size(widest + 8, lblPageNum[index]->fontMetrics().height() + 8);
        PageNumberBorder_Shape->setGeometry(QRect(
            QPoint(label.center().x() - size.width() / 2 + 1, label.center().y() - size.height() / 2 + 1),
            size));
        PageNumberBorder_Shape->raise();
    });
}

void Main_Form::vscThumb_Change()
{
    if (mbScrollLocked) return;
    const QScopedValueRollback locked(mbScrollLocked, true);
    const int32_t pointer = ScreenPointer::current();
    const QString proc = QStringLiteral("vscThumb_Change");
    stepAndGoOn(proc, [&] { SetMousePointerToHourglass(); });
    bool written = false;
    stepAndGoOn(proc,
                [&] { written = SaveAnyChangesOrTell(QStringLiteral("the thumbnails were not moved")); });
    if (!written) {
        // The strip stays where it was (the bar shows its first page), with the page in view.
        stepAndGoOn(proc, [&] {
            if (const int32_t first = thumbnailPage(0); first >= 1) vscThumb->setValue(first);
        });
        stepAndGoOn(proc, [&] { SetMousePointerToCross(pointer); });
        return;
    }
    stepAndGoOn(proc, [&] { DisplayThumbnails(doc.mcFileName, vscThumb->value()); });
    stepAndGoOn(proc, [&] { fraCoverup->hide(); });
    stepAndGoOn(proc, [&] { SetMousePointerToCross(pointer); });
    stepAndGoOn(proc, [&] { picImage->setFocus(); });
}

void Main_Form::setPageButtons(int32_t viewedPage, int32_t pages)
{
    const ThumbnailRules::PageButtons state = ThumbnailRules::PageButtonsFor(viewedPage, pages);
    menus->button(QStringLiteral("PrevPage"))->setEnabled(state.previous);
    menus->button(QStringLiteral("NextPage"))->setEnabled(state.next);
}

void Main_Form::writePageNumber(int32_t page)
{
    if (page < 1 || menus->txtPageNum->text() == QString::number(page)) return;
    const QScopedValueRollback internal(mbInternalChange, true);
    menus->txtPageNum->setText(QString::number(page));
}

void Main_Form::showPage(int32_t page)
{
    doc.mnViewedPage = page;
    loadViewedPage(doc.mcFileName);
    const int box = boxOfPage(page);
    for (int i = 0; i < ThumbnailRules::kBoxes; ++i)
        picThumb[i]->setSelectedFrame(i == box);
    doc.mnLastSelectedThumb = static_cast<int16_t>(box);
    if (box >= 0) {
        PositionPageNumberBorder(box);
        PageNumberBorder_Shape->show();
    } else {
        PageNumberBorder_Shape->hide();
    }
    writePageNumber(page);
    setPageButtons(page, isDocumentLoaded() ? m_stripPageCount : 0);
    setStatusPanelText(StatusPanel::Zoom, Main_FormZoomRules::ZoomStatusText(picImage->zoom() * 100));
}

void Main_Form::mnuSelect_Click(int index)
{
    // Every error is ignored: the lists keep what was done.
    SetMousePointerToHourglass();
    TrapQuietlyAndGoOn([&] {
        Pages_Code::SetSeparatorPages(Collection());
        Pages_Code::SetSelectedPages(Collection());
        const int32_t pages = ImageFiles::pageCount(doc.mcFileName);
        Collection& selected = Pages_Code::SelectedPages();
        // The boxes are coloured by the page they show, so a strip scrolled away from
        // page 1 is coloured right too.
        const auto colourShown = [&](int32_t upTo) {
            for (int i = 0; i < ThumbnailRules::kBoxes; ++i)
                if (const int32_t page = thumbnailPage(i))
                    setThumbMark(i, page <= upTo ? ThumbMark::Yellow : ThumbMark::ButtonFace);
        };
        switch (index) {
        case 0:
            for (int32_t p = 1; p <= pages; ++p)
                selected.Add(p, QString::number(p));
            colourShown(pages);
            break;
        case 1: {
            const int32_t last = thumbnailPage(mnPopupThumb - 1);
            for (int32_t p = 1; p <= last; ++p)
                selected.Add(p, QString::number(p));
            colourShown(last);
            break;
        }
        case 2:
            colourShown(0);
            break;
        default:
            break;
        }
    });
    SetMousePointerToCross(ScreenPointer::Default);
}
