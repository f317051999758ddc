// The main window's keys: page keys, zoom and scrolling of the page view, the quadrant
// view, and Alt+F4. Menu items keep their own shortcut keys (F1, F2, F4, F6 to F9, Ctrl+O,
// Shift+Del).
#include "mainwindow/Main_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "zdx/entry/IndexPanel.h"

#include "capture/Image_Code_Quadrant.h"
#include "mainwindow/Main_FormSupport.h"
#include "platform/imaging/PageView.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QScrollBar>

namespace {
// The page count the "Count" panel shows: its text after the last blank; 0 when the
// panel is empty (no document).
int32_t countPanelPages(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return 0;
    return trimmed.mid(trimmed.lastIndexOf(u' ') + 1).toInt();
}
} // namespace

bool Main_Form::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress &&
        (watched == this || watched == picImage || watched == vscThumb || watched == menus->txtPageNum ||
         std::find(picThumb.begin(), picThumb.end(), watched) != picThumb.end())) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (Form_KeyDown(key->key(), key->modifiers(), key->isAutoRepeat())) {
            event->accept();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

bool Main_Form::takeOneShotKey(bool& flag)
{
    return MainFormSupport::TakeOneShotKey(flag);
}

bool Main_Form::Form_KeyDown(int keyCode, Qt::KeyboardModifiers shift, bool autoRepeat)
{
    if (doc.IsBusy) return false;
    const QScopedValueRollback busy(doc.IsBusy, true);
    QCoreApplication::processEvents();

    bool taken = false;
    MainFormSupport::stepAndGoOn(QStringLiteral("Form_KeyDown"), [&] {
        const bool alt = shift.testFlag(Qt::AltModifier);
        if (keyCode == Qt::Key_F4 && alt) {
            // With or without a document: the window closes after its questions.
            taken = true;
            close();
            return;
        }
        const int32_t count = countPanelPages(statusPanelText(StatusPanel::Count));
        if (count < 1) return;
        const int32_t page = doc.mnViewedPage;
        const bool view = picImage->isVisibleTo(this);
        const bool panel = fraZDX->isVisibleTo(this);
        const bool keypad = shift.testFlag(Qt::KeypadModifier);
        auto run = [&](auto&& command) {
            command();
            taken = true;
        };
        switch (keyCode) {
        case Qt::Key_PageUp:
            if (page >= 2) run([&] { JumpToPage(page - 1, true); });
            break;
        case Qt::Key_PageDown:
            if (page + 1 <= count) run([&] { JumpToPage(page + 1, false); });
            break;
        case Qt::Key_End:
            run([&] { JumpToPage(count, false); });
            break;
        case Qt::Key_Home:
            run([&] { JumpToPage(vscThumb->minimum(), true); });
            break;
        case Qt::Key_Left:
            if (view && !panel) run([&] { mnuZoomPercentage_Click(8); });
            break;
        case Qt::Key_Right:
            if (view && !panel) run([&] { mnuZoomPercentage_Click(7); });
            break;
        case Qt::Key_Up:
            if (page >= 2 && !panel) run([&] { JumpToPage(page - 1, true); });
            break;
        case Qt::Key_Down:
            if (page + 1 <= count && !panel) run([&] { JumpToPage(page + 1, false); });
            break;
        case Qt::Key_8:
        case Qt::Key_2:
        case Qt::Key_4:
        case Qt::Key_6:
            if (keypad && view && !panel) run([&] {
                    DropResult(MainFormSupport::ScrollByKeypad(*picImage, keyCode), "the key is one of the four");
                });
            break;
        case Qt::Key_Plus:
            if (keypad && view && !panel) run([&] { ZoomIn(); });
            break;
        case Qt::Key_Minus:
            if (keypad && view && !panel) run([&] { ZoomOut(); });
            break;
        case Qt::Key_F10:
            // A held key repeats neither the command nor the clearing of its flag.
            if (view && !autoRepeat) {
                taken = true;
                if (takeOneShotKey(mbF10KeyDown)) Image_Code::CycleQuadrantView(*picImage, m_quadrant);
            }
            break;
        case Qt::Key_Delete:
            if (shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
                run([&] { mnuDeleteBlankPages_Click(); });
            else if (view && !panel)
                run([&] { mnuDeletePages_Click(); });
            break;
        case Qt::Key_Insert:
            // One-shot (flag 0 of mbOneShotKeys); a held key does not repeat it.
            if (view && !panel && !autoRepeat) {
                taken = true;
                if (takeOneShotKey(mbOneShotKeys[0])) mnuScan_Click(0);
            }
            break;
        case Qt::Key_Z:
            // "Undo All" when its button is enabled, else "Undo" when that one is.
            if ((shift & Qt::ControlModifier) && view && !panel) {
                if (menus->button(QStringLiteral("UndoAll"))->isEnabled())
                    run([&] { mnuUndoAll_Click(); });
                else if (menus->button(QStringLiteral("Undo"))->isEnabled())
                    run([&] { mnuUndo_Click(); });
            }
            break;
        case Qt::Key_F11:
        case Qt::Key_F12:
            // One-shot (flags 1 and 2 of mbOneShotKeys): the page's "-90" and "+90".
            if (view && !autoRepeat) {
                taken = true;
                const bool left = keyCode == Qt::Key_F11;
                if (takeOneShotKey(mbOneShotKeys[left ? 1 : 2])) mnuRotate_Click(left ? 0 : 1);
            }
            break;
        case Qt::Key_P:
            // The page popup's "Print" while it is enabled.
            if ((shift & Qt::ControlModifier) && view && Main_FormMenus::itemEnabled(menus->mnuPrintImage))
                run([&] { mnuPrintImage_Click(); });
            break;
        case Qt::Key_F3:
            // The browse button of the index panel's current field.
            if (view && panel) run([&] { indexPanel->cmdBrowseFolder_Click(indexPanel->PanelFieldIndex()); });
            break;
        default:
            break;
        }
    });
    return taken;
}
