#pragma once
// Turning the current job's scanner settings into capability values before each
// acquisition, asking the operator to load paper, and the driver settings file some
// scanner models read. The paper sizes and the frame arithmetic are in
// ScanImport_Code_PaperSizes.h, the scanner models in ScanImport_Code_Models.h.

#include "capture/ScanImport_Code_Models.h"
#include "capture/ScanImport_Code_PaperSizes.h"

#include <QString>

#include <cstdint>

class TwainControl;
struct CurrentDocumentState;

namespace ScanImport_Code {

// "Scanner: " followed by the current scanner name: what the model tests read.
QString SourceText();

// Sends the job's scanner settings to the open session and asks the operator to load
// paper; false only when the operator cancelled a load prompt (the session is then
// closed). pagesToScan 0: the book-scanning restart.
[[nodiscard]] bool ConfigureScanner(TwainControl& twain, int32_t pagesToScan, CurrentDocumentState& doc);

// The halftone of a black-and-white job on the scanners that offer halftones by name;
// false only after a run-time failure (logged).
[[nodiscard]] bool SetHalftones(TwainControl& twain);

// A job's brightness, threshold or contrast (0 ... 255, 128 the middle) on the scanner's
// scale, whose half span detection found; the models' factors applied.
double ScaleToScannerRange(double value, long halfSpan);
double ScaleToScannerRange(double value, long halfSpan, const QString& scannerName);

// The current job scans in black and white.
[[nodiscard]] bool IsBlackAndWhiteJob();

// Writes the section of the scanner driver's settings file for the source (only for the
// models with DriverSettingsFile), in the program's own settings folder.
void WriteScannerDriverSettings(const QString& sourceText);
// The driver settings file: "SetScan.ini" in the folder of the program's settings file.
QString DriverSettingsFile();
// The section of the file that belongs to the source.
QString DriverSettingsSection(const QString& sourceText);

} // namespace ScanImport_Code
