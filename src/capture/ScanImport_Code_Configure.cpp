/*
 * Prepares a TWAIN source for a scan with the current job, and writes the ini file that the
 * drivers of some models read. ConfigureScanner is the entry: it either shows the source's own
 * dialog or hides it and hands over to configureFromJob, which sends the job's settings as a
 * series of separately trapped steps. A step that fails is logged and the next one runs, so a
 * refused setting does not stop the scan; a cancelled load prompt does. The order of the steps
 * matters, because later capabilities depend on units, pixel type and feeder state set earlier.
 * Model differences come from rules looked up by scanner name or source text.
 */
#include "capture/ScanImport_Code_Configure.h"

#include "capture/CaptureGlobals.h"
#include "capture/ScanImport_Code_Negotiate.h"
#include "foundation/CurrentDocumentState.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/SettingsStore_Class.h"
#include "foundation/SystemFolders_Class.h"
#include "foundation/Trap.h"
#include "platform/ini/ProfileFile.h"
#include "platform/scan/TwainControl.h"
#include "platform/system/FileSystem.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/VelmoraSettings_Class.h"

#include <QCoreApplication>

#include <cmath>

using namespace Twain;

namespace ScanImport_Code {
namespace {
const QString kScanImportCodeConfigureModule = QStringLiteral("ScanImport_Code");
const QString kConfigure = QStringLiteral("ConfigureScanner");
constexpr int LogInfo = 8;
constexpr int LogSevere = 1;
// These are values defined by the TWAIN standard and are sent to the source as they stand, so they
// cannot be renumbered.
constexpr int TWOR_PORTRAIT = 0, TWOR_LANDSCAPE = 3;
constexpr int TWSS_NONE = 0, TWSS_A3 = 11;
constexpr int TWFT_NONE = 3;
constexpr int TWPF_VANILLA = 1;

void info(const QString& text)
{
    Debug_Code::LogMessage(text, LogInfo);
}
QString trueFalse(bool on)
{
    return on ? QStringLiteral("True") : QStringLiteral("False");
}
// Every capability of the configuration is tested first and logged.
[[nodiscard]] bool setCap(TwainControl& twain, int cap, double value, const QString& description)
{
    return SetScannerCapability(twain, cap, true, value, description, false);
}
// A capability set where the scanner's own value will do when it does not take the job's:
// SetScannerCapability logs the refusal, and the scan goes on with the scanner's value.
void offerCap(TwainControl& twain, int cap, double value, const QString& description)
{
    DropResult(setCap(twain, cap, value, description),
               "logged by SetScannerCapability; the scanner keeps its own value");
}
// The current value of a capability, or the fallback when the scanner lacks it (no log:
// a missing capability is not an error) or it cannot be read (logged).
double readIfSupported(TwainControl& twain, int cap, double fallback)
{
    return twain.CapSupported(cap) ? ReadCapabilityValue(twain, cap, fallback) : fallback;
}

// Automatic paper size and border detection, as the scanner model allows them.
void setAutoSizeAndBorders(TwainControl& twain, const QString& name)
{
    // Both capabilities are sent even when the model does not allow them: the explicit 0 asks the
    // source to switch the feature off instead of leaving whatever it held before.
    const int undefined = AllowsUndefinedImageSize(name) ? 1 : 0;
    offerCap(twain, ICAP_UNDEFINEDIMAGESIZE, undefined, QStringLiteral("Auto Paper Size"));
    info(QStringLiteral("Setting ICAP_UNDEFINEDIMAGESIZE = ") + QString::number(undefined));
    const int border = AllowsBorderDetection(name) ? 1 : 0;
    offerCap(twain, ICAP_AUTOMATICBORDERDETECTION, border, QStringLiteral("Automatic Border Detection"));
    info(QStringLiteral("Setting ICAP_AUTOMATICBORDERDETECTION = ") + QString::number(border));
}

// A load prompt; Cancel closes the session and gives false, OK shows the hourglass.
[[nodiscard]] bool loadPrompt(TwainControl& twain, const QString& text)
{
    const QString title =
        QCoreApplication::applicationName() + QStringLiteral(" - ") + GetCurrentScannerName();
    // Cancel closes the session before returning, so a caller that gets false must not go on
    // configuring the source.
    if (MsgBox(text, MsgBoxStyle::OKCancel | MsgBoxStyle::SystemModal, title) == MsgBoxResult::Cancel) {
        twain.CloseSession();
        ScreenPointer::set(ScreenPointer::Default);
        return false;
    }
    ScreenPointer::set(ScreenPointer::Hourglass);
    return true;
}

// Feeder on, and the operator asked to load it; false when a prompt was cancelled.
[[nodiscard]] bool configureFeeder(TwainControl& twain, JobSettings_Class& job, CurrentDocumentState& doc)
{
    // The feeder is enabled before its paper sensor is read, because a source may report the
    // loaded state only for an active feeder. A source without CAP_FEEDERLOADED reads as 0 here
    // and counts as not loaded.
    offerCap(twain, CAP_FEEDERENABLED, 1, QStringLiteral("Feeder Enabled"));
    const bool loaded = readIfSupported(twain, CAP_FEEDERLOADED, 0) >= 1;
    // The normal pointer is restored before the operator may be asked something; loadPrompt brings
    // the hourglass back after OK.
    ScreenPointer::set(ScreenPointer::Default);
    const bool manualDuplex = job.ScannerHasManualDuplex() && job.UseManualDuplex();
    const bool backPass = Capture().ManualDuplexBackPass;
    // Manual duplex prompts even with paper in the feeder, since the sensor cannot tell which side
    // faces the scanner. ManualDuplexBackPass decides whether the text asks for the fronts or for
    // the turned stack.
    if (loaded && manualDuplex) {
        return loadPrompt(twain, (backPass ? QStringLiteral("Turn document over, reload")
                                           : QStringLiteral("Load pages Front First")) +
                                     QStringLiteral(" into the ADF, then press OK to continue"));
    }
    if (loaded) return true;
    if (manualDuplex) {
        // This prompt is shown once and the sensor is not read again afterwards: OK is taken as
        // the operator's word that the paper is in.
        if (!loadPrompt(twain, QStringLiteral("Load pages with ") +
                                   (backPass ? QStringLiteral("Back") : QStringLiteral("Front")) +
                                   QStringLiteral(" page first, then press OK to continue!")))
            return false;
        doc.ManualSeparatorPages = true;
        return true;
    }
    // Models under this rule go straight to acquisition with an empty feeder, so the test has to
    // stand before the loop that would keep asking.
    if (ModelRuleApplies(ScannerModelRule::NoLoadPromptWhenEmpty, GetCurrentScannerName(), SourceText()))
        return true;
    // Only a scanner that can tell whether paper is in the feeder is asked again: for one
    // that cannot, the empty feeder shows when acquisition starts.
    while (twain.CapSupported(CAP_FEEDERLOADED) && ReadCapabilityValue(twain, CAP_FEEDERLOADED, 0) < 1) {
        // The sensor is read again after each OK, so pressing OK with the feeder still empty
        // brings the prompt back; Cancel is the way out.
        if (!loadPrompt(
                twain, QStringLiteral("Please load your pages into the ADF, and then press OK to continue!")))
            return false;
    }
    return true;
}

// Where the paper lies on the glass: feeder alignment, the model's shift, the glass, and
// the paper size as a size code or as a frame.
void configurePaper(TwainControl& twain, JobSettings_Class& job, const QString& name)
{
    // Each reading and setting below is logged when it raises; the scanner keeps its own
    // value for what it did not take, and the paper is scanned as it then lies.
    bool widthOffsetNeeded = true;
    // Without the capability the offset stays needed. With it, alignments 0 and 1 need the offset,
    // and an unreadable value, which comes back as -1, does not.
    TrapAndGoOn(kScanImportCodeConfigureModule, kConfigure, [&] {
        if (!SupportsCapability(twain, CAP_FEEDERALIGNMENT)) return;
        const int alignment = int(ReadCapabilityValue(twain, CAP_FEEDERALIGNMENT, -1));
        info(QStringLiteral("Feeder Alignment Value = ") + QString::number(alignment));
        widthOffsetNeeded = alignment == 0 || alignment == 1;
        info(QStringLiteral("Feeder Alignment Needs Width Offset = ") + trueFalse(widthOffsetNeeded));
    });
    // The model's exception is applied after the reading, so it wins over whatever alignment the
    // source reported.
    if (SuppressWidthOffset(name)) widthOffsetNeeded = false;

    const bool shifted = IsCanonDR5020Or5080C(name);
    ScanFrameInput frameIn;
    // The shift reaches the scanner only through MakeScanFrame, so it has no effect when the paper
    // is set by a size code.
    frameIn.ShiftX = shifted ? 0.12 : 0;
    frameIn.ShiftY = shifted ? -0.08 : 0;
    // Starts true for models that are given a frame from the outset; the steps below can also
    // switch to a frame when the source refuses a code.
    bool useFrame = IsAvisionScanner(name);

    // A dimension the source does not offer is passed on as 0. The reading has its own trap, so a
    // failure here still lets the paper size below be set.
    TrapAndGoOn(kScanImportCodeConfigureModule, kConfigure, [&] {
        frameIn.GlassWidth = readIfSupported(twain, ICAP_PHYSICALWIDTH, 0);
        frameIn.GlassHeight = readIfSupported(twain, ICAP_PHYSICALHEIGHT, 0);
        info(QStringLiteral("Glass Width = ") + NumberText(frameIn.GlassWidth));
        info(QStringLiteral("Glass Height = ") + NumberText(frameIn.GlassHeight));
    });

    // The returns inside this block leave only the block. It changes useFrame and
    // widthOffsetNeeded by reference, so the values settled above are its starting point.
    TrapAndGoOn(kScanImportCodeConfigureModule, kConfigure, [&] {
        const QString paperSize = job.PaperSize();
        PaperSizeLayout layout = GetPaperSizeLayout(paperSize, job.CustomHeight(), job.CustomWidth());
        const bool landscape = job.UseLandscape();
        info(QStringLiteral("Setting Image Layout to ") + paperSize +
             (landscape ? QStringLiteral(" Landscape") : QString()) + QStringLiteral(" on the scanner"));
        if (layout.Code == 0 && (layout.Height == 0 || layout.Width == 0)) {
            // No size: the scanner finds the paper's size itself.
            setAutoSizeAndBorders(twain, name);
            if (IsFujitsu5650Or5750(name))
                offerCap(twain, ICAP_SUPPORTEDSIZES, TWSS_A3, QStringLiteral("Paper Size"));
            return;
        }
        // A fixed size and border detection would compete for the scanned area, so detection is
        // switched off before the size is sent.
        if (layout.Code != 0) {
            offerCap(twain, ICAP_AUTOMATICBORDERDETECTION, 0, QStringLiteral("Automatic Border Detection"));
            info(QStringLiteral("Setting ICAP_AUTOMATICBORDERDETECTION = 0"));
        }
        if (landscape) {
            // The sides are exchanged before the orientation is tried, so a frame built further
            // down already has the landscape measures: 11 high by 8.5 wide becomes 8.5 high by 11
            // wide.
            std::swap(layout.Height, layout.Width);
            // A source that cannot turn the page itself gets the landscape area as a frame
            // instead.
            if (!setCap(twain, ICAP_ORIENTATION, TWOR_LANDSCAPE, QStringLiteral("Landscape")))
                useFrame = true;
        } else {
            const bool portrait = setCap(twain, ICAP_ORIENTATION, TWOR_PORTRAIT, QStringLiteral("Portrait"));
            useFrame = useFrame && portrait;
        }
        // A refused size code is not the end of it: the same dimensions are then sent as a frame.
        if (!useFrame && layout.Code != 0 && !landscape &&
            !setCap(twain, ICAP_SUPPORTEDSIZES, layout.Code, QStringLiteral("Paper Size")))
            useFrame = true;
        // A custom size has to be described by its measures, so it forces the frame. With the
        // feeder in use, the width offset then depends on the model alone, replacing what the
        // alignment reading decided.
        if (paperSize == QLatin1String("Custom")) {
            useFrame = true;
            if (job.UseADF()) widthOffsetNeeded = !SuppressWidthOffset(name);
        }
        if (!useFrame) return;

        // The size code is cleared before the layout is sent, so that the frame alone describes
        // the area.
        offerCap(twain, ICAP_SUPPORTEDSIZES, TWSS_NONE, QStringLiteral("Paper Size"));
        frameIn.Height = layout.Height;
        frameIn.Width = layout.Width;
        frameIn.Landscape = landscape;
        frameIn.UseADF = job.UseADF();
        frameIn.WidthOffsetNeeded = widthOffsetNeeded;
        const ScanFrame frame = MakeScanFrame(frameIn);
        info(frame.LogText);
        // Exceeding the glass is logged, but the layout is still sent and the source decides what
        // to make of it.
        if (frame.ExceedsGlass)
            Debug_Code::LogError(kScanImportCodeConfigureModule, kConfigure,
                                 QStringLiteral("Paper dimensions exceed glass width - ") +
                                     NumberText(frameIn.GlassWidth));
        if (!twain.SetImageLayout({frame.Left, frame.Top, frame.Right, frame.Bottom}))
            Debug_Code::LogError(kScanImportCodeConfigureModule, kConfigure, twain.ErrorText());
    });
}

// Sets both axes and reads them back, because a source may accept a resolution and then hold a
// different one. The operator is told only when a value that was accepted reads back differently;
// a plain refusal has already been logged.
void configureResolution(TwainControl& twain, int32_t density)
{
    const bool xApplied = setCap(twain, ICAP_XRESOLUTION, density, QStringLiteral("X Resolution"));
    const bool yApplied = setCap(twain, ICAP_YRESOLUTION, density, QStringLiteral("Y Resolution"));
    // 0 stands for nothing to report on that axis: the setting was refused, or the reading equals
    // the density. The density is also the fallback of the reading, so an unreadable value counts
    // as a match.
    double u = 0, v = 0;
    if (xApplied) {
        const double now = ReadCapabilityValue(twain, ICAP_XRESOLUTION, density);
        if (now != density) u = now;
    }
    if (yApplied) {
        const double now = ReadCapabilityValue(twain, ICAP_YRESOLUTION, density);
        if (now != density) v = now;
    }
    if (u == 0 && v == 0) return;
    const QString first = QStringLiteral("Resolution setting of ") + QString::number(density) +
                          QStringLiteral(" dpi is not supported by this scanner!");
    const QString second = QStringLiteral("Resolution is currently set to ") + NumberText(u) +
                           QStringLiteral(" by ") + NumberText(v) + QStringLiteral(" dpi.");
    MsgBox(first + QStringLiteral("\r\n") + second, MsgBoxStyle::Critical);
    Debug_Code::LogMessage(first + u' ' + second, LogSevere);
}

// The job's own settings, from the alarms to scan ahead; false when a load prompt was
// cancelled.
[[nodiscard]] bool configureFromJob(TwainControl& twain, int32_t pagesToScan, CurrentDocumentState& doc,
                                    JobSettings_Class& job)
{
    const QString name = GetCurrentScannerName();
    // Each step of the configuration is logged when it raises, and the next one runs: the
    // scanner keeps its own value for what it did not take.
    const auto step = [](const auto& fn) { TrapAndGoOn(kScanImportCodeConfigureModule, kConfigure, fn); };
    // Read once, so the pixel flavour, pixel type and bit depth steps work from the same colour
    // mode.
    const int32_t colour = job.UseColour();

    step([&] {
        if (!twain.CapSupported(CAP_ALARMS)) {
            info(QStringLiteral("Resetting Alarms is not supported!"));
            return;
        }
        const TwainCapability alarms = twain.Capability(CAP_ALARMS);
        // An array or enumeration is answered with as many zeros as it has items, so three alarms
        // give 0, 0, 0. Any other container counts as one value, and an empty list sends nothing.
        const qsizetype count =
            alarms.container == TWON_ARRAY || alarms.container == TWON_ENUMERATION ? alarms.items.size() : 1;
        info(QStringLiteral("Resetting ") + QString::number(count) + QStringLiteral(" Alarms"));
        if (count > 0 && !twain.SetCapabilityArray(CAP_ALARMS, QList<double>(count, 0)))
            Debug_Code::LogError(kScanImportCodeConfigureModule, kConfigure, twain.ErrorText());
    });
    step([&] {
        // The pixel flavour matters here for black and white, and the model rule also looks at the
        // transfer mode, so that mode must be chosen before the configuration runs.
        if (colour == TWPT_BW &&
            NeedsVanillaPixelFlavor(name, twain.transferMode() == TwainControl::TransferMode::Memory))
            offerCap(twain, ICAP_PIXELFLAVOR, TWPF_VANILLA, QStringLiteral("Pixel Flavour"));
    });
    step([&] {
        const QString text = ColourModeText(colour);
        QString failure;
        // Acceptance alone is not trusted: the pixel type is read back and compared. Either
        // failure is shown and logged, yet the configuration goes on. The fallback is the wanted
        // colour, so a failed reading passes as verified.
        if (!setCap(twain, ICAP_PIXELTYPE, colour, text))
            failure = QStringLiteral("Failed setting colour to ") + text;
        else if (ReadCapabilityValue(twain, ICAP_PIXELTYPE, colour) != colour)
            failure = QStringLiteral("Failed to verify colour after setting colour to ") + text;
        if (failure.isEmpty()) return;
        MsgBox(failure + u'!', MsgBoxStyle::Critical);
        Debug_Code::LogError(kScanImportCodeConfigureModule, kConfigure, failure);
    });
    step([&] {
        // The bit depth depends on the pixel type in TWAIN, so it follows the colour step, and 24
        // bits are requested for RGB only.
        if (colour == TWPT_RGB) offerCap(twain, ICAP_BITDEPTH, 24, QStringLiteral("Bit Bepth"));
    });
    // Needs no step around it, since SetHalftones has its own trap.
    DropResult(SetHalftones(twain), "logged; the scanner keeps its own halftone");

    // A return inside a step leaves only that step, so the cancellation is carried out in this
    // variable. If the feeder step raises instead, it stays false and the configuration continues.
    bool cancelled = false;
    step([&] {
        if (!job.UseADF()) {
            offerCap(twain, CAP_FEEDERENABLED, 0, QStringLiteral("Flatbed"));
            return;
        }
        info(QStringLiteral("Setting ADF on the scanner"));
        if (job.ScannerHasADF()) cancelled = !configureFeeder(twain, job, doc);
    });
    if (cancelled) return false;

    // With manual duplex the operator turns the stack between two one-sided passes, so the
    // source's duplex is switched off just as for simplex.
    step([&] {
        if (!job.UseDuplex())
            offerCap(twain, CAP_DUPLEXENABLED, 0, QStringLiteral("Simplex"));
        else if (job.ScannerHasManualDuplex())
            offerCap(twain, CAP_DUPLEXENABLED, 0, QStringLiteral("Manual Duplex"));
        else
            offerCap(twain, CAP_DUPLEXENABLED, 1, QStringLiteral("Duplex"));
    });
    // The units govern how the source reads and reports sizes and resolutions. Inches must be in
    // force before configurePaper reads the glass and before the density, which is in dots per
    // inch, is sent.
    step([&] { offerCap(twain, ICAP_UNITS, TWUN_INCHES, QStringLiteral("Units to Inches")); });
    configurePaper(twain, job, name);
    step([&] { configureResolution(twain, job.Density()); });

    step([&] {
        // A job value of 0 means the setting is not sent, here as for threshold and contrast
        // below.
        if (job.brightness() == 0 || !job.ScannerHasBrightness()) return;
        // Automatic brightness is switched off first, since it could otherwise override the manual
        // value that follows.
        offerCap(twain, ICAP_AUTOBRIGHT, 0, QStringLiteral("AutoBrightness"));
        offerCap(twain, ICAP_BRIGHTNESS,
               ScaleToScannerRange(job.brightness(), Scanner().BrightnessHalfSpan, name),
               QStringLiteral("Brightness"));
    });
    step([&] {
        if (job.Threshold() != 0 && job.ScannerHasThreshold())
            offerCap(twain, ICAP_THRESHOLD,
                   ScaleToScannerRange(job.Threshold(), Scanner().ThresholdHalfSpan, name),
                   QStringLiteral("Threshold"));
    });
    step([&] {
        if (job.Contrast() != 0 && job.ScannerHasContrast())
            offerCap(twain, ICAP_CONTRAST,
                   ScaleToScannerRange(job.Contrast(), Scanner().ContrastHalfSpan, name),
                   QStringLiteral("Contrast"));
    });
    step([&] {
        const QString dropout = job.Dropout();
        if (dropout == QLatin1String("(None)")) return;
        // The filter is reset to none before the wanted colour is offered, so a refused colour
        // does not leave an earlier dropout active. A job set to "(None)" does not touch the
        // filter.
        offerCap(twain, ICAP_FILTER, TWFT_NONE, QStringLiteral("Dropout"));
        offerCap(twain, ICAP_FILTER, DropoutFilterValue(dropout), QStringLiteral("Dropout"));
    });
    step([&] {
        if (!job.UseScannerNegateImage()) return;
        // The opposite of the source's default flavour is sent, 0 becoming 1 and 1 becoming 0. The
        // default is used because the current value may already have been changed by the black and
        // white step above, which this setting overrides.
        const double flavour =
            twain.CapSupported(ICAP_PIXELFLAVOR) ? GetCapabilityDefault(twain, ICAP_PIXELFLAVOR, 0) : 0;
        offerCap(twain, ICAP_PIXELFLAVOR, flavour == 1 ? 0 : 1, QStringLiteral("Pixel Flavour"));
    });
    step([&] {
        const bool deskew = job.UseScannerDeskew();
        // The capability is also sent as 0 when the job does not want deskew. A refusal interrupts
        // the operator only if deskew was asked for; scan ahead below follows the same pattern.
        if (!setCap(twain, ICAP_AUTOMATICDESKEW, deskew ? 1 : 0, QStringLiteral("Deskew")) && deskew)
            MsgBox(QStringLiteral("Scanner Deskew is not properly supported by this scanner!"),
                   MsgBoxStyle::Critical);
    });
    step([&] {
        // Scanning ahead has no use for a single page, and colour and grey jobs leave the source's
        // setting alone.
        if (pagesToScan == 1 || !IsBlackAndWhiteJob()) return;
        const bool ahead = job.UseScannerScanAhead();
        if (!setCap(twain, CAP_AUTOSCAN, ahead ? 1 : 0, QStringLiteral("Scan Ahead")) && ahead)
            MsgBox(QStringLiteral("Scan Ahead is not properly supported by this scanner!"),
                   MsgBoxStyle::Critical);
    });
    return true;
}
} // namespace

// The form of this text matters: DriverSettingsSection splits it at blanks and takes the maker and
// model by position, so another blank in the prefix would shift them.
QString SourceText()
{
    return QStringLiteral("Scanner: ") + GetCurrentScannerName();
}

// Without a loaded job the answer is false, so callers need no check of their own.
bool IsBlackAndWhiteJob()
{
    JobSettings_Class* job = CurrentJobIfLoaded();
    return job && job->UseColour() == TWPT_BW;
}

double ScaleToScannerRange(double value, long halfSpan)
{
    return ScaleToScannerRange(value, halfSpan, GetCurrentScannerName());
}

// Maps a job value centred on 128 to a scanner range centred on 0. With a half span of 1000, 128
// gives 0, 255 gives 127 * 1000 / 127 = 1000 and 1 gives -1000. A half span of 128 returns the
// value unchanged, before any model rule is applied.
double ScaleToScannerRange(double value, long halfSpan, const QString& scannerName)
{
    if (halfSpan == 128) return value;
    double x = (value - 128) * double(halfSpan) / 127;
    // The factor comes before the rounding, so a model under both rules still ends on a multiple
    // of 8. For example, 10.3 becomes 103 and then 104; rounding first would give 8 and then 80.
    if (ModelRuleApplies(ScannerModelRule::ScaleTimesTen, scannerName, QString())) x *= 10;
    if (ModelRuleApplies(ScannerModelRule::RoundToMultipleOf8, scannerName, QString()))
        x = std::nearbyint(x / 8) * 8;
    return x;
}

// Returns false only when something raised. A job or model without named halftones, a refused
// setting and an unknown name all return true, so the result does not tell whether the halftone
// was applied.
bool SetHalftones(TwainControl& twain)
{
    return TrapOr(kScanImportCodeConfigureModule, QStringLiteral("SetHalftones"), false, [&] {
        JobSettings_Class* job = CurrentJobIfLoaded();
        if (!job || job->UseColour() != TWPT_BW ||
            !ModelRuleApplies(ScannerModelRule::HalftonesByName, GetCurrentScannerName(), SourceText()))
            return true;
        const TwainCapability c = twain.Capability(ICAP_HALFTONES);
        const QString halftones = job->HalfTones();
        // Names can be matched only against an enumeration that carries texts; its current and
        // default values are positions in that list.
        if (c.supported && c.container == TWON_ENUMERATION && !c.itemTexts.isEmpty()) {
            info(QStringLiteral("Value = ") + c.itemTexts.value(int(c.current)));
            info(QStringLiteral("Default = ") + c.itemTexts.value(int(c.defaultValue)));
            for (int i = 0; i < c.itemTexts.size(); ++i)
                info(QStringLiteral("Legal Values: = ") + QString::number(i) + QStringLiteral(" - ") +
                     c.itemTexts.at(i));
            // Two of the job's names have other wordings in the scanner's list and are translated
            // first; other names are looked up as they are.
            QString wanted = halftones;
            if (wanted.compare(QLatin1String("ITHRESHOLDING"), Qt::CaseInsensitive) == 0)
                wanted = QStringLiteral("Auto ATP");
            else if (wanted.compare(QLatin1String("(NONE)"), Qt::CaseInsensitive) == 0)
                wanted = QStringLiteral("Fixed Thresholding");
            for (int i = 0; i < c.itemTexts.size(); ++i) {
                // The first item that begins with the wanted name wins, whatever its case, so an
                // item with further text after the name still matches. The item's position is
                // sent, not its text.
                if (!c.itemTexts.at(i).startsWith(wanted, Qt::CaseInsensitive)) continue;
                DropResult(SetScannerCapability(twain, ICAP_HALFTONES, true, i, c.itemTexts.at(i), false),
                           "logged by SetScannerCapability; the scanner keeps its own halftone");
                return true;
            }
        } else {
            // With no texts there is nothing to match, so the values are just logged for diagnosis
            // and the message that the halftone is unsupported follows.
            info(QStringLiteral("Value = ") + NumberText(c.current));
            info(QStringLiteral("Default = ") + NumberText(c.defaultValue));
            info(QStringLiteral("MinValue = ") + NumberText(c.min));
            info(QStringLiteral("MaxValue = ") + NumberText(c.max));
            for (int i = 0; i < c.items.size(); ++i)
                info(QStringLiteral("Legal Values: = ") + QString::number(i) + QStringLiteral(" - ") +
                     NumberText(c.items.at(i)));
        }
        Debug_Code::LogMessage(QStringLiteral("Halftone setting ") + halftones +
                                   QStringLiteral(" is not supported by this scanner"),
                               LogSevere);
        return true;
    });
}

bool ConfigureScanner(TwainControl& twain, int32_t pagesToScan, CurrentDocumentState& doc)
{
    JobSettings_Class* job = CurrentJobIfLoaded();
    // A missing job is logged but returns true, because false means that the operator cancelled a
    // load prompt.
    if (!job) {
        Debug_Code::LogError(kScanImportCodeConfigureModule, kConfigure, QStringLiteral("No current job"));
        return true;
    }
    if (!job->UseTwainSettings()) {
        // The scanner's own dialog decides everything but automatic size and borders.
        TrapAndGoOn(kScanImportCodeConfigureModule, kConfigure,
                    [&] { setAutoSizeAndBorders(twain, GetCurrentScannerName()); });
        twain.setShowUI(true);
        return true;
    }
    twain.setShowUI(false);
    return configureFromJob(twain, pagesToScan, doc, *job);
}

// The ini file lies beside the main settings store. When no settings are loaded, or the store's
// name has no parent folder, the product's folder under the common application data is used.
QString DriverSettingsFile()
{
    QString folder;
    if (VelmoraSettings_Class* root = SettingsIfLoaded())
        folder = FileSystem::GetParentFolderName(root->MainStore().FileName());
    if (folder.isEmpty())
        folder = FileSystem::BuildPath(SystemFolders_Class().CommonApplicationData(),
                                       VelmoraSettings_Class::ProductSubPath());
    return FileSystem::BuildPath(folder, QStringLiteral("SetScan.ini"));
}

// Builds the section name that the driver looks up, so its form must stay exact: "Scanner: Maker
// AB-12" gives "AB12-Maker AB-12". Words after the third are ignored, and missing ones come out
// empty without an error. Models under the fixed-section rule skip the splitting.
QString DriverSettingsSection(const QString& sourceText)
{
    if (ModelRuleApplies(ScannerModelRule::DriverSettingsFixedSection, QString(), sourceText))
        return QStringLiteral("DR3080-Canon DR-3060");
    // "Scanner:", maker, model: the model without its hyphens, "-", maker, blank, model.
    const QStringList words = sourceText.split(u' ');
    const QString maker = words.value(1);
    const QString model = words.value(2);
    return QString(model).remove(u'-') + u'-' + maker + u' ' + model;
}

void WriteScannerDriverSettings(const QString& sourceText)
{
    // Most of the work is skipped for sources that have no such file. The rules are matched on the
    // source text here, with an empty scanner name.
    if (!ModelRuleApplies(ScannerModelRule::DriverSettingsFile, QString(), sourceText)) return;
    JobSettings_Class* job = CurrentJobIfLoaded();
    // Without a job the paper size counts as fixed, so the second value of each pair below is
    // written.
    const bool autoSize = job && job->PaperSize().compare(QLatin1String("AUTO"), Qt::CaseInsensitive) == 0;
    const auto pick = [&](const char* whenAuto, const char* otherwise) {
        return QString::fromLatin1(autoSize ? whenAuto : otherwise);
    };
    // A list and not a map, because the keys are written in order and one of them can occur twice.
    QList<std::pair<QString, QString>> keys{
        {QStringLiteral("Pagesize"), pick("-1", "1")},
        {QStringLiteral("TagAutoSize"), pick("1", "0")},
        {QStringLiteral("CropDetect"), pick("2", "0")},
    };
    // Automatic size writes "2" and then "3", which the file keeps.
    if (autoSize) keys.append({QStringLiteral("CropDetect"), QStringLiteral("3")});
    keys += QList<std::pair<QString, QString>>{
        {QStringLiteral("ScanType"), QStringLiteral("3")},
        {QStringLiteral("TagBlankSkip"), QStringLiteral("0")},
        {QStringLiteral("BlankSkip"), QStringLiteral("0")},
        {QStringLiteral("TagSpreadSize"), QStringLiteral("0")},
        {QStringLiteral("ScanningSpeed"), QStringLiteral("1")},
    };
    if (ModelRuleApplies(ScannerModelRule::DriverSettingsBrightnessKeys, QString(), sourceText)) {
        keys += QList<std::pair<QString, QString>>{
            {QStringLiteral("BrightnessAuto(0)"), QStringLiteral("0")},
            {QStringLiteral("BrightnessManual(-2)"), QStringLiteral("128")},
            {QStringLiteral("BrightnessManual(-1)"), QStringLiteral("128")},
            {QStringLiteral("BrightnessManual(0)"), QStringLiteral("0")},
            {QStringLiteral("BrightnessManual(1)"), QStringLiteral("128")},
            {QStringLiteral("BrightnessManual(2)"), QStringLiteral("128")},
            {QStringLiteral("ContrastAuto(0)"), QStringLiteral("0")},
            {QStringLiteral("ContrastManual(0)"), QStringLiteral("0")},
        };
    }
    const QString file = DriverSettingsFile();
    const QString section = DriverSettingsSection(sourceText);
    for (const auto& [key, value] : keys) {
        QString error;
        // The first failed write ends the loop with one log entry; keys already written stay in
        // the file, and the caller is not told.
        if (!ProfileFile::WriteString(file, section, key, value, &error)) {
            Debug_Code::LogError(kScanImportCodeConfigureModule, QStringLiteral("WriteScannerDriverSettings"), error);
            return;
        }
    }
}

} // namespace ScanImport_Code
