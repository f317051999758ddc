// Every command of the main window, reached as the operator reaches it: each menu item,
// toolbar button and key of the real window, started on a fresh data folder from the
// shipped Default.cfg, either does something the operator sees (a window, a message, the
// document, the view) or says plainly that it is not available yet. A new command that
// does nothing fails here; a command listed as not available that gets built fails too,
// until it is moved out of the list.
#include "audit/admin/ReportCriteria_Form.h"
#include "capture/Pages_Code.h"
#include "forms/Job_Form.h"
#include "forms/SelectSource_Form.h"
#include "forms/ShortcutKeys_Form.h"
#include "foundation/CurrentDocumentState.h"
#include "foundation/MsgBox.h"
#include "foundation/StartupGlobals.h"
#include "mainwindow/Main_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "mainwindow/Viewer_2.h"
#include "platform/annotate/AnnotationView.h"
#include "platform/imaging/PageView.h"
#include "platform/system/Shell.h"
#include "recognition/BarcodeGlobals.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "startup/StartUpTestSupport.h"
#include "support/LoggedTest.h"
#include "support/MsgBoxRecorder.h"
#include "support/SaneTestConfig.h"
#include "support/StateWait.h"
#include "support/TempFolder.h"
#include "support/TiffTestFiles.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCryptographicHash>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScrollBar>
#include <QSet>
#include <QStandardPaths>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

// The commands whose parts of the program are not built yet: each must show
// Main_Form::NotAvailableText with its name. A command that gets built is taken out of this
// list (and then must do something the operator sees).
const QSet<QString> kNotAvailableYet = {
    QStringLiteral("mnuFile_Distribute"),
};

// Items that are never shown and have no command: "Selected Area to 2nd Viewer" of the
// Copy submenu.
const QSet<QString> kNeverShown = {QStringLiteral("mnuCopyItems_3")};

// The state a command is tried in.
enum class Arrange {
    NoDocument, // the window as start-up leaves it
    Closed,     // no document, the menus as stand-alone mode sets them when one closes
    Document,   // a 3-page document, page 2 in the page view
    Edited,     // the same after turning page 2 (Undo and Undo All have something to undo)
    Zoomed,     // the same at 400 %, scrolled into the page
    IndexPanel, // the same with the index panel open
    Unselected, // the document with no page selected ("Unselect All")
    Separator,  // the document with page 2 made a separator ("Make Separator")
    Barcode,    // the document whose first two pages a barcode found, its sheet upside down
    Skewed,     // the document with page 2 turned by 3 degrees
    Copied,     // the document with an annotation of page 2 copied
};

// Commands that need another state than the document: the Run items and Open Queue work
// without a document (the Run items refuse while one is shown), the undo commands after an
// edit, the zoom items on a zoomed page, and so on.
const std::map<QString, Arrange> kArrangement = {
    {QStringLiteral("mnuRun_0"), Arrange::NoDocument},
    {QStringLiteral("mnuRun_1"), Arrange::NoDocument},
    {QStringLiteral("mnuRun_2"), Arrange::NoDocument},
    {QStringLiteral("mnuOpenQueue"), Arrange::NoDocument},
    {QStringLiteral("mnuUndo"), Arrange::Edited},
    {QStringLiteral("mnuUndoAll"), Arrange::Edited},
    {QStringLiteral("tbr_Undo"), Arrange::Edited},
    {QStringLiteral("tbr_UndoAll"), Arrange::Edited},
    {QStringLiteral("mnuZoomPercentage_0"), Arrange::Zoomed},
    {QStringLiteral("mnuZoomPercentage_1"), Arrange::Zoomed},
    {QStringLiteral("mnuZoomPercentage_2"), Arrange::Zoomed},
    {QStringLiteral("mnuZoomPercentage_3"), Arrange::Zoomed},
    {QStringLiteral("mnuZoomPercentage_4"), Arrange::Zoomed},
    {QStringLiteral("mnuZoomPercentage_5"), Arrange::Zoomed},
    {QStringLiteral("mnuZoomPercentage_7"), Arrange::Zoomed},
    {QStringLiteral("mnuZoomPercentage_8"), Arrange::Zoomed},
    {QStringLiteral("mnuSelect_0"), Arrange::Unselected},
    {QStringLiteral("mnuClearSeparator"), Arrange::Separator},
    {QStringLiteral("RotateDocument_MenuItem_3"), Arrange::Barcode},
    {QStringLiteral("mnuDeskew"), Arrange::Skewed},
    {QStringLiteral("mnuPasteAnnotation"), Arrange::Copied},
};

class EveryCommandTest : public StartUpRunTest<LoggedTest>
{
protected:
    void SetUp() override
    {
        removeDataFolders();
        StartUpRunTest::SetUp();
        sane.use();
        // Modal windows (file dialogs, the job window, questions of their own) are recorded
        // and cancelled; desktop requests (guides, web pages, the keyboard) are recorded.
        baseHook = MsgBoxTesting::setModalHook([this](QWidget& window) {
            modals << window.metaObject()->className();
            return modalAnswer ? modalAnswer(window) : int(QDialog::Rejected);
        });
        shellHook = Shell::Testing::setHook([this](const Shell::Request& request) {
            shellRequests << request.verb + u' ' + request.target;
            return true;
        });
        int exitCode = -1;
        ASSERT_TRUE(Globals_Code::StartUp(QString(), &exitCode, program.path()));
        form = Main_Form::instance();
        ASSERT_NE(form, nullptr);
        form->resize(1000, 760);
        form->show();
        QCoreApplication::processEvents();
        document = pages.file(QStringLiteral("three.tif"));
        ASSERT_TRUE(TiffTestFiles::writeBilevel(document, {31, 32, 33}));
        // Recent files to open: the File menu shows them.
        UserSettings_Class& user = RequireUserSettings();
        for (int i = 0; i < 8; ++i) {
            const QString copy = pages.file(QStringLiteral("recent%1.tif").arg(i));
            ASSERT_TRUE(QFile::copy(document, copy));
            user.AddRecentFile(copy);
        }
        user.setRecentFilesToShow(8);
    }
    void TearDown() override
    {
        Shell::Testing::setHook(shellHook);
        MsgBoxTesting::setModalHook(baseHook);
        StartUpRunTest::TearDown();
        sane.restore();
    }

    // Puts the window into a state: any document is closed without questions first.
    void arrange(Arrange state)
    {
        if (form->isDocumentLoaded()) form->gxClearForm(true, false);
        if (Viewer_2* viewer = form->secondViewer()) viewer->close();
        form->fraZDX->hide();
        Pages_Code::SetSelectedPages(Collection());
        Pages_Code::SetSeparatorPages(Collection());
        form->doc.IsBusy = false;
        form->IsProcessingLocked = 0;
        Barcodes().BarcodeRotation = 0;
        Barcodes().BarcodeDocumentPageCount = 0;
        if (state == Arrange::NoDocument) {
            form->lxSetMenus(QStringLiteral("CLEAR"));
            return;
        }
        if (state == Arrange::Closed) {
            form->lxSetMenus(QStringLiteral("NODOCS_INITIAL"));
            return;
        }
        const QString copy = pages.file(QStringLiteral("work.tif"));
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(document, copy));
        form->gxLoadImageFile(copy);
        ASSERT_TRUE(form->isDocumentLoaded());
        form->JumpToPage(2, false);
        if (state == Arrange::Edited) form->mnuRotate_Click(1);
        if (state == Arrange::Zoomed) {
            form->picImage->setZoom(4.0);
            QCoreApplication::processEvents();
            form->picImage->verticalScrollBar()->setValue(200);
            form->picImage->horizontalScrollBar()->setValue(200);
        }
        if (state == Arrange::IndexPanel) form->fraZDX->show();
        if (state == Arrange::Skewed) ASSERT_TRUE(form->RotatePage(3));
        if (state == Arrange::Copied) {
            AnnotationModel& model = form->notNotate->model();
            if (!model.currentLayer()) model.createLayer();
            const int32_t id =
                model.append(Annotation::withBounds(AnnotationKind::Rectangle, QRect(20, 20, 80, 60)));
            ASSERT_TRUE(model.currentLayer()->select(id));
            ASSERT_TRUE(form->notNotate->copySelected());
        }
        if (state == Arrange::Unselected) form->mnuSelect_Click(2);
        if (state == Arrange::Separator) {
            openThumbnailPopup();
            form->mnuMakeSeparator_Click();
        }
        if (state == Arrange::Barcode) {
            Pages_Code::SetSelectedPages(Collection());
            for (int32_t p : {1, 2})
                Pages_Code::SelectedPages().Add(p, QString::number(p));
            Barcodes().BarcodeRotation = 180;
            Barcodes().BarcodeDocumentPageCount = 2;
        }
        QCoreApplication::processEvents();
    }
    // The operator's right click on the thumbnail of page 2 and on the page view: the
    // context menu opens on it (and is closed again before its item is triggered).
    void openThumbnailPopup()
    {
        QTest::mousePress(form->picThumb[1]->viewport(), Qt::RightButton, {}, QPoint(5, 5));
        QTest::mouseRelease(form->picThumb[1]->viewport(), Qt::RightButton, {}, QPoint(5, 5));
        ASSERT_EQ(form->mnPopupThumb, 2);
        form->menus->mnuThumbPopup->hide();
    }
    void openPagePopup()
    {
        QTest::mousePress(form->picImage->viewport(), Qt::RightButton, {}, QPoint(40, 40));
        QTest::mouseRelease(form->picImage->viewport(), Qt::RightButton, {}, QPoint(40, 40));
        form->menus->mnuPopup->hide();
    }
    // The actions of a menu and its submenus.
    static QList<QAction*> itemsOf(QMenu* menu)
    {
        QList<QAction*> list;
        for (QAction* item : menu->actions()) {
            if (item->menu())
                list << itemsOf(item->menu());
            else if (!item->isSeparator())
                list << item;
        }
        return list;
    }

    // What the operator can see of the window, one "name=value" line each.
    QStringList seen()
    {
        QStringList s;
        s << QStringLiteral("boxes=%1").arg(boxes.requests().size());
        s << QStringLiteral("modals=%1").arg(modals.size());
        s << QStringLiteral("shell=%1").arg(shellRequests.size());
        s << QStringLiteral("visible=%1").arg(form->isVisible());
        s << QStringLiteral("enabled=%1").arg(form->isEnabled());
        s << QStringLiteral("document=%1").arg(form->isDocumentLoaded());
        s << QStringLiteral("page=%1").arg(form->doc.mnViewedPage);
        QFile working(RequireUserSettings().TempFilePath(0));
        s << QStringLiteral("working=") +
                 (working.open(QIODevice::ReadOnly)
                      ? QString::fromLatin1(
                            QCryptographicHash::hash(working.readAll(), QCryptographicHash::Md5).toHex())
                      : QStringLiteral("none"));
        // Compared as 32-bit pixels: a 1-bit image's row ends are padding, not page.
        const QImage view = form->picImage->image().isNull()
                                ? QImage()
                                : form->picImage->image().toQImage().convertToFormat(QImage::Format_RGB32);
        s << QStringLiteral("view=") +
                 QString::fromLatin1(
                     QCryptographicHash::hash(
                         QByteArray::fromRawData(reinterpret_cast<const char*>(view.constBits()),
                                                 view.sizeInBytes()),
                         QCryptographicHash::Md5)
                         .toHex());
        s << QStringLiteral("zoom=%1 fit=%2 scroll=%3,%4")
                 .arg(form->picImage->zoom())
                 .arg(int(form->picImage->fitMode()))
                 .arg(form->picImage->horizontalScrollBar()->value())
                 .arg(form->picImage->verticalScrollBar()->value());
        for (int i = 0; i < Main_Form::StatusPanelCount; ++i)
            s << QStringLiteral("panel%1=").arg(i) + form->statusPanelText(Main_Form::StatusPanel(i));
        QString marks;
        for (int i = 0; i < 5; ++i)
            marks += QString::number(int(form->thumbMark(i)));
        s << QStringLiteral("marks=") + marks;
        s << QStringLiteral("selected=%1 separators=%2")
                 .arg(Pages_Code::SelectedPages().Count())
                 .arg(Pages_Code::SeparatorPages().Count());
        s << QStringLiteral("armed=%1%2%3%4%5")
                 .arg(form->mbCropPending)
                 .arg(form->mbEraseBorderPending)
                 .arg(form->mbEraseAreaPending)
                 .arg(form->mbCopyAreaPending)
                 .arg(form->mbUsingRuler);
        QString checks;
        for (QAction* item : form->findChildren<QAction*>())
            if (item->isCheckable() && item->isChecked()) checks += item->objectName() + u' ';
        s << QStringLiteral("checked=") + checks;
        s << QStringLiteral("jobButtons=%1").arg(form->JobButtons_Frame->isVisibleTo(form));
        s << QStringLiteral("secondViewer=%1").arg(form->secondViewer() != nullptr);
        s << QStringLiteral("annotations=%1").arg(form->notNotate->model().annotationCount());
        const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
        const QImage clipImage = QGuiApplication::clipboard()->image();
        s << QStringLiteral("clipboard=%1 %2x%3")
                 .arg(clip ? clip->formats().join(u',') : QString())
                 .arg(clipImage.width())
                 .arg(clipImage.height());
        s << QStringLiteral("reportWindow=%1").arg(form->reportWindow() && form->reportWindow()->isVisible());
        return s;
    }

    // The lines of after that differ from before.
    static QStringList changes(const QStringList& before, const QStringList& after)
    {
        QStringList changed;
        for (int i = 0; i < after.size(); ++i)
            if (before.value(i) != after.at(i))
                changed << before.value(i) + QStringLiteral(" -> ") + after.at(i);
        return changed;
    }

    // The commands of the menu bar, both context menus, the toolbar and the window, in
    // menu order ("E&xit" last, as it closes the window).
    QList<QAction*> commands() const
    {
        QList<QAction*> list;
        std::function<void(QMenu*)> walk = [&](QMenu* menu) {
            for (QAction* item : menu->actions()) {
                if (item->isSeparator()) continue;
                if (item->menu()) {
                    walk(item->menu());
                    continue;
                }
                if (!list.contains(item)) list << item;
            }
        };
        for (QAction* bar : form->menuBar()->actions())
            if (bar->menu()) walk(bar->menu());
        walk(form->menus->mnuPopup);
        walk(form->menus->mnuThumbPopup);
        for (QAction* button : form->menus->tbrToolbar->actions())
            if (!button->isSeparator() && button != form->menus->button(QStringLiteral("PageNumSep")) &&
                !list.contains(button))
                list << button;
        for (QAction* item : form->actions())
            if (!list.contains(item)) list << item;
        list.removeOne(form->menus->mnuFile_Exit);
        list << form->menus->mnuFile_Exit;
        return list;
    }

    // Checks what one command did: the not-available message for the listed ones,
    // something the operator sees for the others.
    void expectCommandAnswered(const QString& name, const QString& notAvailableName, bool notAvailable,
                               const QStringList& before, const QStringList& after, int boxesBefore)
    {
        QStringList prompts;
        for (qsizetype i = boxesBefore; i < boxes.requests().size(); ++i)
            prompts << boxes.requests().at(i).prompt;
        bool saidNotAvailable = false;
        for (const QString& p : prompts)
            saidNotAvailable = saidNotAvailable || p.endsWith(QStringLiteral(" is not available yet."));
        if (notAvailable) {
            const QString text = Main_Form::NotAvailableText(notAvailableName);
            EXPECT_EQ(prompts, QStringList{text}) << name.toStdString();
            EXPECT_TRUE(texts().contains(QStringLiteral("Main_Form: ") + text))
                << name.toStdString() << ": the log names the command";
        } else {
            EXPECT_FALSE(changes(before, after).isEmpty())
                << name.toStdString() << " did nothing the operator can see";
            EXPECT_FALSE(saidNotAvailable)
                << name.toStdString() << " is built but says: " << prompts.join(u'|').toStdString();
        }
    }

    SaneTestConfig sane;
    MsgBoxRecorder boxes{MsgBoxResult::No};
    // A test's answer to modal windows (the default cancels them).
    ModalHook modalAnswer;
    ModalHook baseHook;
    Shell::Hook shellHook;
    QStringList shellRequests;
    TempFolder pages;
    QString document;
    Main_Form* form = nullptr;
};

TEST_F(EveryCommandTest, EveryMenuItemAndButtonActsOrSaysItIsNotAvailableYet)
{
    const QList<QAction*> all = commands();
    ASSERT_GT(all.size(), 100);
    const QList<QAction*> thumbnailItems = itemsOf(form->menus->mnuThumbPopup);
    const QList<QAction*> pageItems = itemsOf(form->menus->mnuPopup);
    QSet<QString> tried;
    for (QAction* item : all) {
        const QString name = item->objectName();
        ASSERT_FALSE(name.isEmpty()) << "every command carries its control name: "
                                     << item->text().toStdString();
        if (kNeverShown.contains(name)) {
            arrange(Arrange::Document);
            EXPECT_FALSE(item->isVisible()) << name.toStdString() << " has no command: it stays hidden";
            continue;
        }
        const auto arrangement = kArrangement.find(name);
        const Arrange state = arrangement == kArrangement.end() ? Arrange::Document : arrangement->second;
        arrange(state);
        if (HasFatalFailure()) return;
        if (state != Arrange::NoDocument && thumbnailItems.contains(item)) openThumbnailPopup();
        if (state != Arrange::NoDocument && pageItems.contains(item)) openPagePopup();
        if (HasFatalFailure()) return;
        // A command the state leaves disabled or hidden is reached in another state; what
        // it does then must be seen all the same.
        item->setVisible(true);
        item->setEnabled(true);
        const int boxesBefore = int(boxes.requests().size());
        const QStringList before = seen();
        clearLog();
        item->trigger();
        QCoreApplication::processEvents();
        const QStringList after = seen();
        expectCommandAnswered(name, Main_Form::CommandName(item), kNotAvailableYet.contains(name), before,
                              after, boxesBefore);
        tried << name;
        if (name == QLatin1String("mnuFile_Exit")) {
            EXPECT_FALSE(form->isVisible());
        }
    }
    for (const QString& name : kNotAvailableYet)
        EXPECT_TRUE(tried.contains(name)) << name.toStdString() << " is no longer a command of the window";
}

// The window's own keys (the menu items' shortcut keys are their items'), each tried in a
// state where the key applies.
struct EveryKeyCase
{
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    Arrange arrange;
    const char* notAvailable; // the command's name when it is not available yet
};

TEST_F(EveryCommandTest, EveryKeyOfTheWindowActsOrSaysItIsNotAvailableYet)
{
    const EveryKeyCase cases[] = {
        {"PageUp", Qt::Key_PageUp, Qt::NoModifier, Arrange::Document, nullptr},
        {"PageDown", Qt::Key_PageDown, Qt::NoModifier, Arrange::Document, nullptr},
        {"End", Qt::Key_End, Qt::NoModifier, Arrange::Document, nullptr},
        {"Home", Qt::Key_Home, Qt::NoModifier, Arrange::Document, nullptr},
        {"Left", Qt::Key_Left, Qt::NoModifier, Arrange::Zoomed, nullptr},
        {"Right", Qt::Key_Right, Qt::NoModifier, Arrange::Zoomed, nullptr},
        {"Up", Qt::Key_Up, Qt::NoModifier, Arrange::Document, nullptr},
        {"Down", Qt::Key_Down, Qt::NoModifier, Arrange::Document, nullptr},
        {"Insert", Qt::Key_Insert, Qt::NoModifier, Arrange::Document, nullptr},
        {"Delete", Qt::Key_Delete, Qt::NoModifier, Arrange::Document, nullptr},
        {"Shift+Delete", Qt::Key_Delete, Qt::ShiftModifier, Arrange::Document, nullptr},
        {"Ctrl+P", Qt::Key_P, Qt::ControlModifier, Arrange::Document, nullptr},
        {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier, Arrange::Edited, nullptr},
        {"Keypad 8", Qt::Key_8, Qt::KeypadModifier, Arrange::Zoomed, nullptr},
        {"Keypad 2", Qt::Key_2, Qt::KeypadModifier, Arrange::Zoomed, nullptr},
        {"Keypad 4", Qt::Key_4, Qt::KeypadModifier, Arrange::Zoomed, nullptr},
        {"Keypad 6", Qt::Key_6, Qt::KeypadModifier, Arrange::Zoomed, nullptr},
        {"Keypad +", Qt::Key_Plus, Qt::KeypadModifier, Arrange::Zoomed, nullptr},
        {"Keypad -", Qt::Key_Minus, Qt::KeypadModifier, Arrange::Zoomed, nullptr},
        // F3 presses the current field's browse button: Main_Form_IndexPanelRecognition_test.
        {"F10", Qt::Key_F10, Qt::NoModifier, Arrange::Zoomed, nullptr},
        {"F11", Qt::Key_F11, Qt::NoModifier, Arrange::Document, nullptr},
        {"F12", Qt::Key_F12, Qt::NoModifier, Arrange::Document, nullptr},
        {"Alt+F4", Qt::Key_F4, Qt::AltModifier, Arrange::Document, nullptr},
    };
    for (const EveryKeyCase& c : cases) {
        arrange(c.arrange);
        if (HasFatalFailure()) return;
        form->ClearOneShotKeyFlags();
        const int boxesBefore = int(boxes.requests().size());
        const QStringList before = seen();
        clearLog();
        QTest::keyClick(form, Qt::Key(c.key), c.modifiers);
        QCoreApplication::processEvents();
        const QStringList after = seen();
        expectCommandAnswered(QString::fromLatin1(c.name),
                              QString::fromLatin1(c.notAvailable ? c.notAvailable : ""),
                              c.notAvailable != nullptr, before, after, boxesBefore);
    }
}

// Every key Help > Shortcut Keys lists, pressed where the operator presses it: in the
// window with a document shown and the focus in the page-number box (where the window puts
// it when it is activated, and where it stays after a page number is typed); F9 (routing,
// which a shown document disables) without one. Each one does
// what the list says, or says plainly that its command is not available yet. A key the list
// gains must be added here.
struct ListedKey
{
    const char* frame;
    const char* keys; // the list's key buttons, joined by "+"
    int key;
    Qt::KeyboardModifiers modifiers;
    Arrange arrange;
    const char* notAvailableItem; // the item whose command is not available yet
};

TEST_F(EveryCommandTest, EveryKeyOfTheShortcutKeysListActsFromTheWindow)
{
    const Qt::KeyboardModifiers pad = Qt::KeypadModifier;
    const ListedKey cases[] = {
        {"Func", "F1", Qt::Key_F1, Qt::NoModifier, Arrange::Document, nullptr},
        {"Func", "F2", Qt::Key_F2, Qt::NoModifier, Arrange::Document, nullptr},
        {"Func", "F4", Qt::Key_F4, Qt::NoModifier, Arrange::Document, nullptr},
        {"Func", "F6", Qt::Key_F6, Qt::NoModifier, Arrange::Document, nullptr},
        {"Func", "F7", Qt::Key_F7, Qt::NoModifier, Arrange::Document, nullptr},
        {"Func", "F8", Qt::Key_F8, Qt::NoModifier, Arrange::Document, nullptr},
        {"Func", "F9", Qt::Key_F9, Qt::NoModifier, Arrange::Closed, nullptr},
        {"Func", "F10", Qt::Key_F10, Qt::NoModifier, Arrange::Zoomed, nullptr},
        {"Func", "F11", Qt::Key_F11, Qt::NoModifier, Arrange::Document, nullptr},
        {"Func", "F12", Qt::Key_F12, Qt::NoModifier, Arrange::Document, nullptr},
        {"Page", "Insert", Qt::Key_Insert, Qt::NoModifier, Arrange::Document, nullptr},
        {"Page", "Delete", Qt::Key_Delete, Qt::NoModifier, Arrange::Document, nullptr},
        {"Page", "S+Del", Qt::Key_Delete, Qt::ShiftModifier, Arrange::Document, nullptr},
        {"Page", "Home", Qt::Key_Home, Qt::NoModifier, Arrange::Document, nullptr},
        {"Page", "End", Qt::Key_End, Qt::NoModifier, Arrange::Document, nullptr},
        {"Page", "Pg Up", Qt::Key_PageUp, Qt::NoModifier, Arrange::Document, nullptr},
        {"Page", "Pg Dn", Qt::Key_PageDown, Qt::NoModifier, Arrange::Document, nullptr},
        {"Arrows", "Left", Qt::Key_Left, Qt::NoModifier, Arrange::Zoomed, nullptr},
        {"Arrows", "Right", Qt::Key_Right, Qt::NoModifier, Arrange::Zoomed, nullptr},
        {"Arrows", "Down", Qt::Key_Down, Qt::NoModifier, Arrange::Document, nullptr},
        {"Arrows", "Up", Qt::Key_Up, Qt::NoModifier, Arrange::Document, nullptr},
        {"Control", "Ctl+P", Qt::Key_P, Qt::ControlModifier, Arrange::Document, nullptr},
        {"Control", "Ctl+Z", Qt::Key_Z, Qt::ControlModifier, Arrange::Edited, nullptr},
        {"Numpad", "Left", Qt::Key_4, pad, Arrange::Zoomed, nullptr},
        {"Numpad", "Right", Qt::Key_6, pad, Arrange::Zoomed, nullptr},
        {"Numpad", "Down", Qt::Key_2, pad, Arrange::Zoomed, nullptr},
        {"Numpad", "Up", Qt::Key_8, pad, Arrange::Zoomed, nullptr},
        {"Numpad", "-", Qt::Key_Minus, pad, Arrange::Zoomed, nullptr},
        {"Numpad", "+", Qt::Key_Plus, pad, Arrange::Zoomed, nullptr},
    };
    // F3 presses the current field's browse button, which needs a ZDX with a browse field:
    // Main_Form_IndexPanelRecognition_test. F5 is listed as unused.
    const QSet<QString> elsewhere = {QStringLiteral("Func F3"), QStringLiteral("Func F5")};

    QSet<QString> listed;
    for (const ShortcutKeys_Form::Entry& entry : ShortcutKeys_Form::Entries())
        listed << QString::fromLatin1(entry.frame) + u' ' + entry.keys.join(u'+');
    QSet<QString> tried = elsewhere;
    for (const ListedKey& c : cases) {
        const QString name = QString::fromLatin1(c.frame) + u' ' + QString::fromLatin1(c.keys);
        tried << name;
        EXPECT_TRUE(listed.contains(name)) << name.toStdString() << " is not in the list";
        arrange(c.arrange);
        if (HasFatalFailure()) return;
        form->ClearOneShotKeyFlags();
        // The operator's window is the active one: the menu items' keys act there only.
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        QLineEdit* box = form->menus->txtPageNum;
        box->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), box);
        const int boxesBefore = int(boxes.requests().size());
        const QStringList before = seen();
        clearLog();
        QTest::keyClick(box, Qt::Key(c.key), c.modifiers);
        QCoreApplication::processEvents();
        const QStringList after = seen();
        const QAction* item =
            c.notAvailableItem ? form->findChild<QAction*>(QString::fromLatin1(c.notAvailableItem)) : nullptr;
        expectCommandAnswered(name, Main_Form::CommandName(item), item != nullptr, before, after,
                              boxesBefore);
    }
    EXPECT_EQ(tried, listed) << "every listed key is pressed here";
}

// "&Select Scanner" (offered without the batch-scanning interface): the scanner chosen in
// the source window becomes the current job's and the status bar names it; Cancel keeps it.
TEST_F(EveryCommandTest, SelectScannerMakesTheChosenScannerTheJobsScanner)
{
    RequireUserSettings().setUseBatchScanningInterface(false);
    arrange(Arrange::NoDocument);
    QAction* select = form->menus->mnuSelectScanner;
    ASSERT_TRUE(select->isVisible());
    ASSERT_TRUE(select->isEnabled());
    QStringList offered;
    int windows = 0;
    QString choice = QStringLiteral("test:1");
    modalAnswer = [&](QWidget& window) {
        auto* sources = qobject_cast<SelectSource_Form*>(&window);
        if (!sources) return int(QDialog::Rejected);
        ++windows;
        offered.clear();
        for (int i = 0; i < sources->Sources_List->count(); ++i)
            offered << sources->Sources_List->item(i)->text();
        const qsizetype row = offered.indexOf(choice);
        if (row < 0) return int(QDialog::Rejected);
        sources->Sources_List->setCurrentRow(int(row));
        return int(QDialog::Accepted);
    };
    select->trigger();
    ASSERT_TRUE(offered.contains(QStringLiteral("test:1"))) << offered.join(u',').toStdString();
    EXPECT_EQ(form->statusPanelText(Main_Form::StatusPanel::Source), QStringLiteral("Scanner: test:1"));
    ASSERT_NE(RequireSettings().CurrentJob(), nullptr);
    EXPECT_EQ(RequireSettings().CurrentJob()->Scanner(), QStringLiteral("test:1"));
    EXPECT_TRUE(boxes.requests().isEmpty()) << boxes.prompts().join(u'|').toStdString();

    choice = QStringLiteral("no such scanner"); // the window is cancelled
    select->trigger();
    EXPECT_EQ(windows, 2) << "the window was shown again";
    EXPECT_EQ(RequireSettings().CurrentJob()->Scanner(), QStringLiteral("test:1"));
    EXPECT_EQ(form->statusPanelText(Main_Form::StatusPanel::Source), QStringLiteral("Scanner: test:1"));
}

// "Run &Jobs" without a document: the job window of the current job, as the shipped
// settings make it.
TEST_F(EveryCommandTest, RunJobsOpensTheJobWindowOfTheCurrentJob)
{
    arrange(Arrange::NoDocument);
    QString shown;
    modalAnswer = [&](QWidget& window) {
        if (auto* jobs = qobject_cast<Job_Form*>(&window)) shown = jobs->lblJobName->text();
        return int(QDialog::Rejected);
    };
    // While the shipped job buttons are shown, they run the jobs. The panel shows once the
    // window's event loop runs (a 50 ms timer).
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->JobButtons_Frame->isVisibleTo(form); }, kStateWaitMs));
    form->menus->mnuRun[0]->trigger();
    EXPECT_EQ(shown, QString());
    ASSERT_EQ(boxes.requests().size(), 1) << "the job buttons are in use";
    form->JobButtons_Frame->hide();
    form->menus->mnuRun[0]->trigger();
    EXPECT_EQ(shown, QStringLiteral("Job: Scan Documents"));
    EXPECT_EQ(boxes.requests().size(), 1) << boxes.prompts().join(u'|').toStdString();
}

// The "Email" button ("Profile & Send Images Via Email"): with the batch-scanning interface
// the document is profiled and mailed instead of stored; mail settings that are chosen
// but incomplete stop it first; with the simple interface the saved document is handed to
// the e-mail sending as it is.
struct EmailButtonCase
{
    const char* name;
    bool batchInterface;
    bool useSmtp;
    QStringList prompts;
    QStringList windows; // modal windows shown, by class
    bool documentStays;
};

TEST_F(EveryCommandTest, TheEmailButtonProfilesAndMailsTheDocument)
{
    const EmailButtonCase cases[] = {
        // The mail window is cancelled here: the pages stay for another try.
        {"AsksForTheMailInTheMailWindow", true, false, {}, {QStringLiteral("SendEmail_Form")}, true},
        {"IncompleteMailSettings",
         true,
         true,
         {QStringLiteral("Please configure your Admin->Options form Email tab settings first")},
         {},
         true},
        // The saved document goes to the program's e-mail sending: the mail window asks.
        {"SimpleInterface", false, false, {}, {QStringLiteral("SendEmail_Form")}, true},
    };
    for (const EmailButtonCase& c : cases) {
        SCOPED_TRACE(c.name);
        UserSettings_Class& user = RequireUserSettings();
        user.setUseBatchScanningInterface(c.batchInterface);
        user.setUseSMTPEmail(c.useSmtp);
        arrange(Arrange::Document);
        if (HasFatalFailure()) return;
        const qsizetype boxesBefore = boxes.requests().size();
        modals.clear();
        QAction* email = form->menus->button(QStringLiteral("Email"));
        email->setVisible(true);
        email->setEnabled(true);
        email->trigger();
        QStringList prompts;
        for (qsizetype i = boxesBefore; i < boxes.requests().size(); ++i)
            prompts << boxes.requests().at(i).prompt;
        EXPECT_EQ(prompts, c.prompts);
        EXPECT_EQ(modals, c.windows);
        EXPECT_EQ(form->isDocumentLoaded(), c.documentStays);
        EXPECT_FALSE(Startup().EmailAfterProfile) << "set for the one profiling run only";
    }
}

// The name in the message is the one the operator reads on the item or the button.
TEST(EveryCommandNames, AreTheCaptionsOrToolTipsWithoutAccessKeys)
{
    struct NameCase
    {
        const char* objectName;
        const char* text;
        const char* toolTip;
        const char* expected;
    };
    const NameCase cases[] = {
        {"mnuPrinter_1", "Print &Barcode", "", "Print Barcode"},
        {"Admin_MenuItem_2", "&ZDX ", "", "ZDX"},
        {"ExportImport_MenuItem_0", "&Export...", "", "Export"},
        {"mnuX", "Save && &Close\tCtrl+S", "", "Save & Close"},
        {"tbr_Email", "Email", "Profile & Send Images Via Email", "Profile & Send Images Via Email"},
        {"tbr_ScanNew", "ScanNew", "Scan New Document (F2)", "Scan New Document"},
    };
    for (const NameCase& c : cases) {
        QAction item(QString::fromUtf8(c.text));
        item.setObjectName(QString::fromLatin1(c.objectName));
        if (*c.toolTip) item.setToolTip(QString::fromUtf8(c.toolTip));
        EXPECT_EQ(Main_Form::CommandName(&item), QString::fromUtf8(c.expected)) << c.objectName;
    }
    EXPECT_EQ(Main_Form::NotAvailableText(QStringLiteral("Print")),
              QStringLiteral("Print is not available yet."));
}

} // namespace
