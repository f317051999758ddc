#pragma once
// The DocuShare windows as the rest of the program reaches them: the profile dialog that
// profiling shows (loaded, shown for the document, unloaded), and the save-action window and
// document picker that the connector's browse button and import open through
// Docushare_Code::Windows, installed at start-up.

#include "forms/dms/Docushare30_Form.h"

#include <QString>

#include <cstdint>

class QWidget;

namespace DocuShareDialogs {

// Docushare30_Form: loaded, ShowForm(path), unloaded. The outcome 0 failed, 1 uploaded,
// 2 cancelled.
int32_t ShowProfileDialog(const QString& path, QWidget* parent, const DocuShareViewerLink& viewer);

} // namespace DocuShareDialogs

// Makes DocuShareSaveAction_Form and AppendToDocushareFile_Form the connector's windows
// (Docushare_Code::SetWindows).
void InstallDocuShareWindows();
