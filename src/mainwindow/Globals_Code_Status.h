#pragma once
// Globals_Code's wrappers around windows of the main window: the shared progress
// window (StatusDisplay_Form), the page view's pointer and the index panel.
//
// The page-progress procedures (ShowPageStatus, ShowFilePageStatus, UpdateStatusPage,
// CloseStatusDisplayIfDocumentLoaded) act only while the main window shows a working
// document; the others act whenever they are called. Pending window events are
// processed where noted so that the window paints and its Cancel button can be pressed.

#include <QString>
#include <cstdint>

class QCursor;

namespace Globals_Code {

// Shows the progress window (loading it when it is not loaded).
void ShowStatusDisplay();
// Hides the progress window when it is loaded.
void HideStatusDisplay();
// Unloads the progress window: its caption and maximum return to the defaults.
void UnloadStatusDisplay();
// While a document is loaded: unloads the progress window and processes pending events.
void CloseStatusDisplayIfDocumentLoaded();

// The progress bar's value; 0 while the progress window is not loaded.
int32_t GetStatusProgressValue();
// Sets the progress bar (loading the window when it is not loaded) and brings the
// window to the front.
void SetStatusProgressValue(int32_t value);

// While a document is loaded: bar and current-page label to page, window to the front,
// pending events processed.
void UpdateStatusPage(int32_t page);
// While a document is loaded: brings the main window to the front and shows the
// progress window owned by it with the caption, the bar at 1 of pageCount and the
// labels "1 of <pageCount>"; pending events processed.
void ShowPageStatus(int32_t pageCount, const QString& caption);
// ShowPageStatus with the page count of an image file (0 when it cannot be read).
void ShowFilePageStatus(const QString& filePath, const QString& caption);
// The progress window with the caption and the bar at 0 of 2; pending events processed.
void ShowTwoStepStatus(const QString& caption);
// The progress window with the caption and the bar at 1 of maximum; pending events
// processed, a pause of 500 ms, pending events processed again.
void ShowStatusWithPause(const QString& caption, int32_t maximum);

// The pointer of the main window's page view.
void SetViewerMousePointer(const QCursor& pointer);
// Whether the main window's index panel is switched visible.
[[nodiscard]] bool IsZDXPanelVisible();

} // namespace Globals_Code
