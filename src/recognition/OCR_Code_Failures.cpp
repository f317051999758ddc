/*
 * Sends an OCR failure either to a message box or to the log and a counter, depending on whether
 * an unattended run is held. Run objects are counted, so nested or overlapping ones keep the
 * unattended mode on until the last is destroyed. Both counters are process-wide atomics.
 */
#include "recognition/OCR_Code_Failures.h"

#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"

#include <atomic>

namespace OCR_Code {
namespace {
std::atomic<int32_t> g_unattendedRuns{0};
std::atomic<int32_t> g_unattendedFailures{0};
} // namespace

UnattendedOcrRun::UnattendedOcrRun() : m_failuresBefore(g_unattendedFailures.load())
{
    ++g_unattendedRuns;
}

UnattendedOcrRun::~UnattendedOcrRun()
{
    --g_unattendedRuns;
}

int32_t UnattendedOcrRun::failures() const
{
    // The total is never reset, so a run that began at 3 and now sees 5 reports 2, including
    // failures counted meanwhile by an overlapping run.
    return g_unattendedFailures.load() - m_failuresBefore;
}

bool IsUnattendedOcrRun()
{
    return g_unattendedRuns.load() > 0;
}

int32_t UnattendedOcrFailureCount()
{
    return g_unattendedFailures.load();
}

void ReportOcrFailure(const QString& prompt, int32_t style, const QString& title, bool unattended)
{
    if (unattended || IsUnattendedOcrRun()) {
        ++g_unattendedFailures;
        const QString text = title.isEmpty() ? prompt : title + QStringLiteral(": ") + prompt;
        Debug_Code::LogMessage(text, Debug_Code::Error);
        return;
    }
    MsgBox(prompt, style, title);
}

void ReportZoneReadFailure(ZoneReadKind reading)
{
    const QString prompt = reading == ZoneReadKind::Marks ? QStringLiteral("Unable to OMR the zone")
                                                          : QStringLiteral("Unable to OCR the zone");
    const QString title = reading == ZoneReadKind::Marks ? QStringLiteral("Error during MR")
                                                         : QStringLiteral("Error during OCR");
    ScreenPointer::set(ScreenPointer::Default);
    if (IsUnattendedOcrRun())
        ReportOcrFailure(prompt, MsgBoxStyle::OKOnly, title);
    else
        Debug_Code::LoggedMsgBox(prompt, MsgBoxStyle::OKOnly, title);
}
} // namespace OCR_Code
