/*
 * Selects the TWAIN source, sends it capability values and finds out what the scanner can do. The
 * selected name, "NONE" when there is none, and the half spans of brightness, threshold and
 * contrast sit in one shared ScannerState; the yes or no answers go to the loaded job, if there is
 * one. A source has to be selected before detection, which opens its own session, probes by
 * setting a value and reading it back, and closes the session again. The set and read helpers
 * don't open a session themselves, so their callers must have one open.
 */
#include "capture/ScanImport_Code_Negotiate.h"

#include "capture/ScanImport_Code_Models.h"

#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/StartupGlobals.h"
#include "foundation/Trap.h"
#include "platform/scan/TwainControl.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"

#include <cmath>
#include <optional>

using namespace Twain;

namespace ScanImport_Code {
namespace {
const QString kScanImportCodeNegotiateModule = QStringLiteral("ScanImport_Code");
constexpr int kNegotiateLogInfo = 8;
// Stands for "no scanner" wherever the name is kept; IsScannerSelected compares with this exact
// text.
const QString kNone = QStringLiteral("NONE");

void negotiateInfo(const QString& text)
{
    Debug_Code::LogMessage(text, kNegotiateLogInfo);
}
void logFailure(const QString& procedure, const TwainControl& twain)
{
    Debug_Code::LogError(kScanImportCodeNegotiateModule, procedure,
                         twain.ErrorText() + QStringLiteral(": ") + QString::number(twain.ConditionCode()));
}
QString number(double v)
{
    // Up to 15 significant digits without trailing zeros, so 24 is logged as "24" and 0.1 as
    // "0.1".
    return QString::number(v, 'g', 15);
}
// Half of a span, rounded to the nearest whole number with halves to the even neighbour.
long halfOf(double span)
{
    // A span of 255 gives 127.5 and so 128; a span of 5 gives 2.5 and so 2. A span of 1 gives 0,
    // which HasAdvancedCapability takes as no usable scale.
    return static_cast<long>(std::nearbyint(span / 2));
}
// Reads the name at the moment of the call, so a new name must be stored before a model rule is
// asked with this text.
QString sourceText()
{
    return QStringLiteral("Scanner: ") + GetCurrentScannerName();
}
} // namespace

// Made at first use and shared by all callers; a change through the returned reference is seen
// everywhere.
ScannerState& Scanner()
{
    static ScannerState state;
    return state;
}

// Replaces an empty name in the shared state too, so a state nobody has filled yet already counts
// as "no scanner selected".
QString GetCurrentScannerName()
{
    if (Scanner().CurrentScannerName.isEmpty()) Scanner().CurrentScannerName = kNone;
    return Scanner().CurrentScannerName;
}

void ResetCurrentScannerName()
{
    Scanner().CurrentScannerName = kNone;
}

bool IsScannerSelected()
{
    return GetCurrentScannerName() != kNone;
}

// Looks for the source by name without regard to case and makes it the current one. Whatever goes
// wrong, an unreadable source list, an unknown name or a refused source, the name ends as "NONE"
// and the result is false, so an earlier selection does not survive a failed call.
bool SelectTwainSource(TwainControl& twain, const QString& name)
{
    twain.CloseSession();
    bool found = false;
    if (!twain.LoadSources()) {
        logFailure(QStringLiteral("SelectTwainSource"), twain);
    } else {
        // The loop stops at a source that was accepted, not merely at a matching name; after a
        // refusal the remaining sources are still tried.
        for (int i = 0; i < twain.SourceCount() && !found; ++i) {
            if (twain.SourceName(i).compare(name, Qt::CaseInsensitive) == 0)
                found = twain.SetCurrentSource(i);
        }
    }
    // Keeps the caller's spelling, which can differ in case from the driver's. That matters to
    // model rules that compare with exact case.
    Scanner().CurrentScannerName = found ? name : kNone;
    Startup().ScannerChanged = found;
    return found;
}

// Takes over the source that TWAIN has as current, warns about a WIA driver, and stores the name
// with the loaded job.
void SetScannerName(TwainControl& twain)
{
    twain.CloseSession();
    const bool loaded = twain.LoadSources();
    // Cleared before the checks below, so each early return leaves "NONE" and not the former
    // scanner.
    Scanner().CurrentScannerName = kNone;
    if (!loaded) logFailure(QStringLiteral("SetScannerName"), twain);
    if (!loaded || twain.SourceCount() == 0 || twain.CurrentSourceIndex() < 0) return;
    Scanner().CurrentScannerName = twain.CurrentSourceName();
    JobSettings_Class* job = CurrentJobIfLoaded();
    // Must follow the assignment above, as sourceText() reads the shared name. The message is only
    // a warning: the name is stored with the job all the same.
    if (ModelRuleApplies(ScannerModelRule::NeedsTwainDriver, Scanner().CurrentScannerName, sourceText())) {
        const QString crlf = QStringLiteral("\r\n");
        MsgBox(QStringLiteral("The job requires a TWAIN driver, not a WIA driver.") + crlf +
                   QStringLiteral("Using a WIA driver will cause serious problems!") + crlf + crlf +
                   QStringLiteral("Please alter the job '") + (job ? job->name() : QString()) +
                   QStringLiteral("' scanner") + crlf + QStringLiteral("settings before using the scanner."),
               MsgBoxStyle::Critical);
    }
    // The scan goes on with this scanner; a job that could not store it names the old one
    // at the next start, and the operator is told so.
    if (job) {
        job->setScanner(Scanner().CurrentScannerName);
        if (!job->Save()) {
            const QString text = QStringLiteral("The scanner ") + Scanner().CurrentScannerName +
                                 QStringLiteral(" could not be saved with the job '") + job->name() +
                                 QStringLiteral("'; the job keeps the scanner it had.");
            Debug_Code::LogError(QStringLiteral("ScanImport_Code"), QStringLiteral("SetScannerName"), text);
            MsgBox(text, MsgBoxStyle::Exclamation);
        }
    }
}

// True says that a source was chosen; SetScannerName may still leave "NONE" if the source list
// can't be read afterwards. On a cancel or an error the stored name stays as it was.
bool SelectScanner(TwainControl& twain)
{
    twain.CloseSession();
    if (twain.SelectSource()) {
        twain.CloseSession();
        SetScannerName(twain);
        return true;
    }
    // A cancel is the operator's decision and goes to the log only; other errors are also shown.
    if (twain.ErrorNumber() == ErrorSelectCancelled) {
        negotiateInfo(QStringLiteral("User cancelled Scanner Selection - Code: ") +
             QString::number(twain.ErrorNumber()) + u' ' + twain.ErrorText());
    } else {
        MsgBox(QStringLiteral("Unable to aquire source.  Error is:  \r\n\r\n") + twain.ErrorText(),
               MsgBoxStyle::Critical);
        Debug_Code::LogError(kScanImportCodeNegotiateModule, QStringLiteral("SelectScanner"), twain.ErrorText());
    }
    // The job-button timer starts again here once the job-button panel runs it.
    return false;
}

// Sends one value and reports whether the scanner took it. With testFirst an unsupported
// capability returns false without being sent. An empty description suppresses the progress lines,
// but a failure is logged either way.
bool SetScannerCapability(TwainControl& twain, int capability, bool testFirst, double value,
                          const QString& description, bool quiet)
{
    if (testFirst && !twain.CapSupported(capability)) {
        if (!description.isEmpty())
            negotiateInfo(QStringLiteral("Not supported - ") + description + QStringLiteral(" (") + number(value) +
                 QStringLiteral(") on the scanner"));
        return false;
    }
    if (!description.isEmpty())
        negotiateInfo(QStringLiteral("Setting ") + description + QStringLiteral(" (") + number(value) +
             QStringLiteral(") on the scanner"));
    // Halftones are set by name: the description is then the value that is sent, and the number
    // appears only in the log.
    const bool applied = capability == ICAP_HALFTONES ? twain.SetCapabilityText(capability, description)
                                                      : twain.SetCapability(capability, value);
    if (applied) return true;
    if (twain.ErrorNumber() == ErrorTwain) {
        const int code = twain.ConditionCode();
        // A quiet caller wants to know whether the capability can be addressed at all.
        // HasAdvancedCapability sends a value meant to be refused, so "bad value" counts as
        // success here; other condition codes still fail.
        if (quiet && (code == TWCC_SUCCESS || code == TWCC_BADVALUE)) return true;
    }
    logFailure(QStringLiteral("SetScannerCapability"), twain);
    return false;
}

// One yes is enough; the second question is asked only after a no.
bool SupportsCapability(TwainControl& twain, int capability)
{
    // Some drivers answer the first question wrongly; a second one settles it.
    return twain.CapSupported(capability) || twain.CapSupported(capability);
}

namespace {
// The capability as the scanner reports it, or nothing (logged under the caller's name).
std::optional<TwainCapability> readCapability(TwainControl& twain, int capability, const QString& procedure)
{
    TwainCapability c = twain.Capability(capability);
    // Either sign of trouble, the supported flag or an error number, makes the reading void, so
    // callers get their fallback and not a half-filled value.
    if (!c.supported || twain.ErrorNumber() != 0) {
        logFailure(procedure, twain);
        return std::nullopt;
    }
    return c;
}
} // namespace

// The fallback can't be told from a real reading of the same value, so pass one that leads to the
// wanted decision: detection passes 0, which there means "not available".
double ReadCapabilityValue(TwainControl& twain, int capability, double fallback)
{
    const auto c = readCapability(twain, capability, QStringLiteral("ReadCapabilityValue"));
    return c ? c->current : fallback;
}

double GetCapabilityDefault(TwainControl& twain, int capability, double fallback)
{
    const auto c = readCapability(twain, capability, QStringLiteral("GetCapabilityDefault"));
    return c ? c->defaultValue : fallback;
}

// Finds out whether a setting can be adjusted and on what scale. It sends testValue, then reads
// the capability back and judges by its container. halfSpan is written only for an enumeration or
// a range; in the other cases it keeps the caller's value.
bool HasAdvancedCapability(TwainControl& twain, int capability, long& halfSpan, const QString& description,
                           double testValue)
{
    bool has = false;
    if (SetScannerCapability(twain, capability, true, testValue, description, true)) {
        const TwainCapability c = twain.Capability(capability);
        // A scanner that reports the test value as its current one has merely echoed it, so its
        // answer is not counted as a real capability.
        if (c.supported && c.current != testValue) {
            if (c.container == TWON_ENUMERATION) {
                negotiateInfo(QStringLiteral("Negotiating ") + description + QStringLiteral(" values with scanner"));
                if (Debug_Code::IsDebugMode())
                    for (int i = 0; i < c.items.size(); ++i)
                        negotiateInfo(description + QStringLiteral(" value #") + QString::number(i) +
                             QStringLiteral(" = ") + number(c.items.at(i)));
                // Uses the first and last items as the ends of the scale, so it relies on an
                // ordered list: -1000 ... 1000 gives a half span of 1000. An empty list, or one
                // with a single item, gives 0 and counts as not available.
                halfSpan = c.items.isEmpty() ? 0 : halfOf(c.items.last() - c.items.first());
                has = halfSpan != 0;
            } else if (c.container == TWON_RANGE) {
                negotiateInfo(QStringLiteral("Negotiating ") + description + QStringLiteral(" range with scanner"));
                negotiateInfo(description + QStringLiteral(" Min = ") + number(c.min) + QStringLiteral(" ,Max = ") +
                     number(c.max));
                halfSpan = halfOf(c.max - c.min);
                has = halfSpan != 0 && (c.min != 0 || c.max != 0);
            } else {
                // Other containers carry no scale to measure; the capability counts as available.
                has = true;
            }
        }
    }
    negotiateInfo(description + QStringLiteral(" capability = ") +
         (has ? QStringLiteral("True") : QStringLiteral("False")));
    return has;
}

// Probes the selected scanner and records colour, duplex, brightness, threshold, contrast and
// feeder. Without a loaded job only the half spans are kept. False is returned when the session
// could not be opened for one of the two reasons tested below.
bool DetectScannerCapabilities(TwainControl& twain)
{
    twain.CloseSession();
    twain.setApplicationIdentity(QStringLiteral("Velmora"), twain.ProductFamily(), twain.VersionInfo());
    negotiateInfo(QStringLiteral("Opening TWAIN Session"));
    // The progress window ("Setting Up Scanner ... Please Wait") belongs here, outside
    // debug mode, once the capture procedures have one.
    if (!twain.OpenSession()) {
        const int code = twain.ConditionCode();
        if (code == TWCC_SEQERROR || code == TWCC_CHECKDEVICEONLINE) {
            MsgBox(QStringLiteral("Failed to read scanner settings. Is the scanner turned off or unplugged?"),
                   MsgBoxStyle::Critical);
            // Leaves the scanner marked as changed; the flag is cleared only at the end of a
            // completed detection.
            Startup().ScannerChanged = true;
            twain.CloseSession();
            return false;
        }
    }
    negotiateInfo(QStringLiteral("Opened TWAIN Session"));

    JobSettings_Class* job = CurrentJobIfLoaded();
    negotiateInfo(QStringLiteral("Negotiating Colour availability with scanner"));
    // Probes: the value read back below says what the scanner took.
    DropResult(SetScannerCapability(twain, ICAP_PIXELTYPE, true, TWPT_RGB, QStringLiteral("24 Bit"), false),
               "a probe; the value read back says what the scanner took");
    DropResult(SetScannerCapability(twain, ICAP_PIXELTYPE, true, TWPT_RGB, QStringLiteral("24 Bit"), false),
               "a probe; the value read back says what the scanner took");
    // Black and white is pixel type 0, so any other type read back after the colour request counts
    // as colour. A failed reading falls back to 0, and the model rule can still turn the answer to
    // true.
    const bool colour =
        ReadCapabilityValue(twain, ICAP_PIXELTYPE, 0) != 0 ||
        ModelRuleApplies(ScannerModelRule::ColourAlwaysAvailable, GetCurrentScannerName(), sourceText());
    // Sent after the colour answer has been read, since it overwrites the value that answer rests
    // on. The probes that follow are made with black and white requested.
    DropResult(SetScannerCapability(twain, ICAP_PIXELTYPE, true, TWPT_BW, QStringLiteral("Black & White"), false),
               "logged; the scan sets the job's own colour before it starts");

    negotiateInfo(QStringLiteral("Negotiating Duplex availability with scanner"));
    // CAP_DUPLEX holds the kind of duplex, with 0 for none, so being supported is not enough: the
    // value must differ from 0 as well.
    const bool duplex =
        SupportsCapability(twain, CAP_DUPLEX) && ReadCapabilityValue(twain, CAP_DUPLEX, 0) != 0;
    if (job) {
        job->setScannerHasColour(colour);
        job->setScannerHasDuplex(duplex);
    }

    negotiateInfo(QStringLiteral("Negotiating A4 availability with scanner"));
    DropResult(SetScannerCapability(twain, ICAP_SUPPORTEDSIZES, true, 1, QStringLiteral("Paper Size"), false),
               "a probe, logged; the scan sets the job's own paper size before it starts");

    ScannerState& s = Scanner();
    const bool brightness = HasAdvancedCapability(twain, ICAP_BRIGHTNESS, s.BrightnessHalfSpan,
                                                  QStringLiteral("Brightness"), ImpossibleCapabilityValue);
    const bool threshold = HasAdvancedCapability(twain, ICAP_THRESHOLD, s.ThresholdHalfSpan,
                                                 QStringLiteral("Threshold"), ImpossibleCapabilityValue);
    const bool contrast = HasAdvancedCapability(twain, ICAP_CONTRAST, s.ContrastHalfSpan,
                                                QStringLiteral("Contrast"), ImpossibleCapabilityValue);
    // If none of the three could be confirmed, all three are offered in the job. If only
    // brightness was found, the job gets brightness true and the other two false.
    const bool none = !brightness && !threshold && !contrast;
    if (none) negotiateInfo(QStringLiteral("Enabling Brightness, Threshold and Contrast"));
    if (job) {
        job->setScannerHasBrightness(none || brightness);
        job->setScannerHasThreshold(none || threshold);
        job->setScannerHasContrast(none || contrast);
    }

    negotiateInfo(QStringLiteral("Negotiating ADF availability with scanner"));
    // Starts as true, so a scanner that doesn't take the setting is counted as having a feeder.
    // Only an accepted setting that doesn't read back as 1 clears it, and the model rule below can
    // restore it.
    bool adf = true;
    if (SetScannerCapability(twain, CAP_FEEDERENABLED, true, 1, QStringLiteral("ADF"), false))
        adf = ReadCapabilityValue(twain, CAP_FEEDERENABLED, 0) == 1;
    if (!adf && ModelRuleApplies(ScannerModelRule::ForceFeeder, GetCurrentScannerName(), sourceText())) {
        negotiateInfo(QStringLiteral("Forcing ADF Setting for Kodak i600 series scanner)"));
        adf = true;
    }
    if (job) job->setScannerHasADF(adf);

    // Cleared once the probes are done, so the early return above can't mark the scanner as
    // detected.
    Startup().ScannerChanged = false;
    twain.CloseSession();
    return true;
}

} // namespace ScanImport_Code
