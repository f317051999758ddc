#pragma once
// Turning the current job's scanner settings into capability values before each
// acquisition, the paper-size table, and the scanner models that need something done
// differently.

#include <QString>

#include <cstdint>

class TwainControl;
struct CurrentDocumentState;

namespace ScanImport_Code {

// "Scanner: " followed by the current scanner name: what the model tests read.
QString SourceText();

// Scanner models that need a step done differently. The tests are by name or by
// source text, as the table in ScanImport_Code_Configure.cpp gives them.
enum class ScannerModelRule {
    DriverSettingsFile,        // a section of the driver settings file is written before acquiring
    FinishingCallAfterAcquire, // the page handler is called once more after acquisition
    IgnoreConditionCode0,      // an acquisition failure with condition code 0 is ignored
    IgnoreConditionCode5,      // ... with condition code 5 is ignored (logged)
    RestartAfterEachBatch,     // resolution estimated from the page size; acquisition restarted
    CloseAfterEachBatch,       // the session is closed after each batch
};
bool ModelRuleApplies(ScannerModelRule rule, const QString& scannerName, const QString& sourceText);

// Sends the job's scanner settings to the open session and asks the operator to load
// paper; false only when the operator cancelled a load prompt (the session is then
// closed). pagesToScan 0: the book-scanning restart.
bool ConfigureScanner(TwainControl& twain, int32_t pagesToScan, CurrentDocumentState& doc);

// Writes the section of the scanner driver's settings file for the source (only for the
// models with DriverSettingsFile), in the program's own settings folder.
void WriteScannerDriverSettings(const QString& sourceText);

} // namespace ScanImport_Code
