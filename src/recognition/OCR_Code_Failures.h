#pragma once
// How an OCR failure reaches people. In an operator's run it is shown in a message box.
// While an unattended run (routing, polling) holds an UnattendedOcrRun, or when the caller
// says the run is unattended, it is logged and counted instead, so the run goes on and can
// report the count in its summary: a modal box would stop it until someone comes by.

#include <QString>

#include <cstdint>

namespace OCR_Code {

class UnattendedOcrRun
{
public:
    UnattendedOcrRun();
    ~UnattendedOcrRun();
    UnattendedOcrRun(const UnattendedOcrRun&) = delete;
    UnattendedOcrRun& operator=(const UnattendedOcrRun&) = delete;
    // OCR failures since this run began.
    int32_t failures() const;

private:
    int32_t m_failuresBefore;
};

// True while an UnattendedOcrRun exists.
[[nodiscard]] bool IsUnattendedOcrRun();
// OCR failures logged and counted by unattended runs since the program started.
int32_t UnattendedOcrFailureCount();

// Shows the failure (MsgBox with style and title), or, when unattended is set or an
// unattended run is held, logs it at ERROR with the title and counts it.
void ReportOcrFailure(const QString& prompt, int32_t style, const QString& title, bool unattended = false);

// A zone that could not be read: "Unable to OCR the zone" ("Error during OCR"), or for a
// tick box "Unable to OMR the zone" ("Error during MR"), in a logged message box with the
// default pointer put back; in an unattended run logged and counted (ReportOcrFailure).
enum class ZoneReadKind { Text, Marks };
void ReportZoneReadFailure(ZoneReadKind reading);
} // namespace OCR_Code
