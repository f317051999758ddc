/*
 * Drives the one shared progress window through free functions, so callers hold no pointer to it.
 * Reading and hiding go through loaded(), which leaves an unloaded window alone; functions that
 * show or change it go through instance(), which loads it when needed. A run starts with a Show
 * function that sets maximum and caption, moves on with UpdateStatusPage or
 * SetStatusProgressValue, and ends with an unload. The work shares the GUI thread with the window,
 * so it repaints during a long job only where events are processed.
 */
#include "mainwindow/Globals_Code_Status.h"

#include "mainwindow/Main_Form.h"
#include "mainwindow/StatusDisplay_Form.h"
#include "platform/imaging/ImageControl.h"
#include "platform/imaging/PageView.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QThread>

namespace Globals_Code {
namespace {
// The main window while it shows a working document, else null.
Main_Form* documentWindow()
{
    Main_Form* main = Main_Form::instance();
    return (main && main->isDocumentLoaded()) ? main : nullptr;
}

// Event handlers run inside this call, such as a press of Cancel, so a caller must not rely on
// window state it read before it.
void processEvents()
{
    QCoreApplication::processEvents();
}

// The progress window with maximum and caption: set before a load, or applied to the
// window when it is still loaded from an earlier use (a bar maximum left from that
// use would refuse the new steps).
StatusDisplay_Form& statusWindowWith(int32_t maximum, const QString& caption)
{
    StatusDisplay_Form::mnMax = maximum;
    StatusDisplay_Form::mcCaption = caption;
    if (StatusDisplay_Form* form = StatusDisplay_Form::loaded()) {
        form->applyMaxAndCaption();
        return *form;
    }
    return StatusDisplay_Form::instance();
}

// Neither call shows a hidden window; it must have been shown first.
void bringToFront(QWidget& window)
{
    window.raise();
    window.activateWindow();
}
} // namespace

void ShowStatusDisplay()
{
    StatusDisplay_Form::instance().show();
}

void HideStatusDisplay()
{
    if (StatusDisplay_Form* form = StatusDisplay_Form::loaded()) form->hide();
}

void UnloadStatusDisplay()
{
    StatusDisplay_Form::unload();
}

void CloseStatusDisplayIfDocumentLoaded()
{
    if (!documentWindow()) return;
    StatusDisplay_Form::unload();
    processEvents();
}

int32_t GetStatusProgressValue()
{
    const StatusDisplay_Form* form = StatusDisplay_Form::loaded();
    return form ? form->prgProgress->value() : 0;
}

void SetStatusProgressValue(int32_t value)
{
    StatusDisplay_Form& form = StatusDisplay_Form::instance();
    form.prgProgress->setValue(value);
    bringToFront(form);
}

void UpdateStatusPage(int32_t page)
{
    if (!documentWindow()) return;
    StatusDisplay_Form& form = StatusDisplay_Form::instance();
    // QProgressBar ignores a value outside its range: with a maximum of 5, page 6 leaves the bar
    // where it was while the label reads 6.
    form.prgProgress->setValue(page);
    form.lblCurrentPage->setText(QString::number(page));
    bringToFront(form);
    processEvents();
}

void ShowPageStatus(int32_t pageCount, const QString& caption)
{
    Main_Form* main = documentWindow();
    if (!main) return;
    bringToFront(*main);
    StatusDisplay_Form& form = statusWindowWith(pageCount, caption);
    form.prgProgress->setValue(1);
    form.lblCurrentPage->setText(QStringLiteral("1"));
    form.lblOf->setText(QStringLiteral("of"));
    form.lblEndPage->setText(QString::number(pageCount));
    for (QLabel* label : {form.lblCurrentPage, form.lblOf, form.lblEndPage})
        label->show();
    form.showOwnedBy(main);
    processEvents();
}

void ShowFilePageStatus(const QString& filePath, const QString& caption)
{
    if (!documentWindow()) return; // ShowPageStatus would do nothing: spare reading the file
    ShowPageStatus(ImageControl::pageCount(filePath), caption);
}

void ShowTwoStepStatus(const QString& caption)
{
    StatusDisplay_Form& form = statusWindowWith(2, caption);
    form.prgProgress->setValue(0);
    form.show();
    processEvents();
}

void ShowStatusWithPause(const QString& caption, int32_t maximum)
{
    StatusDisplay_Form& form = statusWindowWith(maximum, caption);
    form.prgProgress->setValue(1);
    form.show();
    processEvents();
    // The sleep blocks the GUI thread, so the window has to be painted by the call before it;
    // clicks made meanwhile wait for the call after it.
    QThread::msleep(500);
    processEvents();
}

void SetViewerMousePointer(const QCursor& pointer)
{
    Main_Form* main = Main_Form::instance();
    // Set on the viewport, whose own cursor wins over one set on the view around it.
    if (main && main->picImage) main->picImage->viewport()->setCursor(pointer);
}

bool IsZDXPanelVisible()
{
    Main_Form* main = Main_Form::instance();
    // isVisibleTo ignores the main window's own state, so a panel that is switched on counts as
    // visible even while the main window is hidden.
    return main && main->fraZDX && main->fraZDX->isVisibleTo(main);
}

} // namespace Globals_Code
