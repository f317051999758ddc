#pragma once
// The scanning component: TWAIN's model of sources, sessions, capabilities and a
// page-by-page acquisition, over SANE (or any ScanBackend).
//
// All scanner calls run on a thread of the control's own, which owns the backend and the
// open device, so the window keeps running while a page is read. Pages are handed to the
// thread of the control (the window's thread) one by one, in order, through PostScan;
// PendingXfers() tells during PostScan whether more pages follow (0 after the last page,
// -1 when the number is not known). EndOfBatch follows the last page; AcquireFailed ends
// a batch that failed or was cancelled instead. During the PostScan of the last page the
// batch is already over, so its handler may start the next batch (a book scan does).
//
// Capabilities go by TWAIN number and map onto SANE options:
//   ICAP_XRESOLUTION/ICAP_YRESOLUTION  "x-resolution"/"y-resolution", else "resolution"
//   ICAP_PIXELTYPE, ICAP_BITDEPTH      "mode" and "depth"; black and white is a lineart
//                                      mode, or grey at depth 1 where there is none
//   CAP_FEEDERENABLED, CAP_DUPLEX(ENABLED)  "source" (flatbed, feeder and duplex entries)
//   ICAP_BRIGHTNESS, ICAP_CONTRAST, ICAP_THRESHOLD  "brightness", "contrast", "threshold"
//   ICAP_HALFTONES                     "halftone-pattern" (items with texts)
//   ICAP_PHYSICALWIDTH/HEIGHT, ICAP_UNITS, the image layout   "tl-x" "tl-y" "br-x" "br-y"
//   CAP_XFERCOUNT                      the control's own
//   CAP_DEVICEONLINE                   online while the session is open, unless the
//                                      device carries the capability itself (below)
// A capability the scanner has no option for is not supported, as with a TWAIN source
// without it: reading or setting it fails with TWCC_CAPUNSUPPORTED. A device may still
// carry any other capability itself, as an option named Twain::DeviceOptionName(cap)
// (a number option for a value, range or enumeration; a text option of comma-separated
// numbers for an array): the scripted scanner does so to stand for TWAIN sources with
// capabilities SANE has no option for (paper sizes, orientation, feeder sensors).
//
// Failures leave ErrorNumber(), ConditionCode() and ErrorText(); a success clears them.
// Error numbers: 1000 a TWAIN operation failed (also an acquisition cancelled by
// Cancel()), 1001 an acquisition failed on the device, 1004 the source selection was
// cancelled.

#include "platform/imaging/PixImage.h"
#include "platform/scan/ScanDevice.h"

#include <QObject>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class ScanBackend;
class ScanWorker;
class QThread;

namespace Twain {
inline constexpr int CAP_XFERCOUNT = 0x0001;
inline constexpr int ICAP_COMPRESSION = 0x0100;
inline constexpr int ICAP_PIXELTYPE = 0x0101;
inline constexpr int ICAP_UNITS = 0x0102;
inline constexpr int CAP_FEEDERENABLED = 0x1002;
inline constexpr int CAP_FEEDERLOADED = 0x1003;
inline constexpr int CAP_DEVICEONLINE = 0x100F;
inline constexpr int CAP_AUTOSCAN = 0x1010;
inline constexpr int CAP_DUPLEX = 0x1012;
inline constexpr int CAP_DUPLEXENABLED = 0x1013;
inline constexpr int CAP_ALARMS = 0x1018;
inline constexpr int CAP_FEEDERALIGNMENT = 0x102D;
inline constexpr int ICAP_AUTOBRIGHT = 0x1100;
inline constexpr int ICAP_BRIGHTNESS = 0x1101;
inline constexpr int ICAP_CONTRAST = 0x1103;
inline constexpr int ICAP_FILTER = 0x1106;
inline constexpr int ICAP_HALFTONES = 0x1109;
inline constexpr int ICAP_ORIENTATION = 0x1110;
inline constexpr int ICAP_PHYSICALWIDTH = 0x1111;
inline constexpr int ICAP_PHYSICALHEIGHT = 0x1112;
inline constexpr int ICAP_XRESOLUTION = 0x1118;
inline constexpr int ICAP_YRESOLUTION = 0x1119;
inline constexpr int ICAP_PIXELFLAVOR = 0x111F;
inline constexpr int ICAP_SUPPORTEDSIZES = 0x1122;
inline constexpr int ICAP_THRESHOLD = 0x1123;
inline constexpr int ICAP_BITDEPTH = 0x112B;
inline constexpr int ICAP_UNDEFINEDIMAGESIZE = 0x112D;
inline constexpr int ICAP_AUTOMATICBORDERDETECTION = 0x1150;
inline constexpr int ICAP_AUTOMATICDESKEW = 0x1151;

inline constexpr int TWPT_BW = 0, TWPT_GRAY = 1, TWPT_RGB = 2;
inline constexpr int TWUN_INCHES = 0, TWUN_CENTIMETERS = 1;

// Container kinds as the capability model reports them.
inline constexpr int TWON_ONEVALUE = 0, TWON_ENUMERATION = 1, TWON_RANGE = 2, TWON_ARRAY = 3;

inline constexpr int TWCC_SUCCESS = 0, TWCC_BUMMER = 1, TWCC_LOWMEMORY = 2, TWCC_NODS = 3,
                     TWCC_OPERATIONERROR = 5, TWCC_BADVALUE = 10, TWCC_SEQERROR = 11,
                     TWCC_CAPUNSUPPORTED = 13, TWCC_CAPBADOPERATION = 14, TWCC_DENIED = 16,
                     TWCC_PAPERJAM = 20, TWCC_CHECKDEVICEONLINE = 23, TWCC_INTERLOCK = 24, TWCC_NOMEDIA = 29;

inline constexpr int ErrorTwain = 1000, ErrorAcquire = 1001, ErrorSelectCancelled = 1004;

// The name of the device option that carries a capability the control has no mapping for
// ("twain-" and the number in four hex digits, "twain-1122").
QString DeviceOptionName(int cap);
} // namespace Twain

struct TwainCapability
{
    bool supported = false;
    bool readOnly = false;
    int container = Twain::TWON_ONEVALUE;
    double current = 0;
    double defaultValue = 0;
    QList<double> items;               // enumeration
    QStringList itemTexts;             // enumeration of a text capability
    double min = 0, max = 0, step = 0; // range
};

struct TwainLayout
{
    double left = 0, top = 0, right = 0, bottom = 0; // in the current ICAP_UNITS
};

class TwainControl : public QObject
{
    Q_OBJECT
public:
    using BackendFactory = std::function<std::shared_ptr<ScanBackend>()>;

    // Over SANE.
    explicit TwainControl(QObject* parent = nullptr);
    // Over the backend the factory makes (called on the scan thread).
    explicit TwainControl(BackendFactory factory, QObject* parent = nullptr);
    ~TwainControl() override;

    // Application identity presented to the scanner layer (kept for the next OpenSession).
    void setApplicationIdentity(const QString& productName, const QString& productFamily,
                                const QString& version);
    QString ProductName() const { return m_productName; }
    QString ProductFamily() const { return m_productFamily; }
    QString VersionInfo() const { return m_version; }

    // Sources. LoadSources() reads the list; the default source is the first one that is
    // not a SANE test scanner, else the first test scanner.
    [[nodiscard]] bool LoadSources();
    int SourceCount() const { return m_sources.size(); }
    QString SourceName(int index) const { return m_sources.value(index); }
    QStringList SourceNames() const { return m_sources; }
    int CurrentSourceIndex() const { return m_currentSource; }
    QString CurrentSourceName() const { return m_sources.value(m_currentSource); }
    [[nodiscard]] bool SetCurrentSource(int index);
    // Makes the source of that name current (letter case ignored).
    [[nodiscard]] bool SelectSourceByName(const QString& name);
    // The source-selection dialog, through the chooser the window layer installs (it
    // returns the chosen index, or -1 for cancel). Cancel (or no chooser) fails with 1004.
    using SourceChooser = std::function<int(const QStringList& sources, int current)>;
    void setSourceChooser(SourceChooser chooser) { m_chooser = std::move(chooser); }
    // The chooser of every control that has none of its own (the window layer installs
    // its dialog at start-up).
    static void setDefaultSourceChooser(SourceChooser chooser);
    [[nodiscard]] bool SelectSource();

    // Session with the current source.
    [[nodiscard]] bool OpenSession();
    void CloseSession();
    [[nodiscard]] bool IsSessionOpen() const { return m_open; }

    // Transfer options. They do not change how pages arrive (always as PixImage); they
    // are kept because the scanning code sets and reads them.
    enum class TransferMode { Native, Memory };
    void setTransferMode(TransferMode mode) { m_transferMode = mode; }
    TransferMode transferMode() const { return m_transferMode; }
    void setMultiPage(bool on) { m_multiPage = on; }
    [[nodiscard]] bool MultiPage() const { return m_multiPage; }
    // Whether the scanner's settings dialog is shown when an acquisition starts. The
    // dialog, built from the scanner's options (DeviceOptions), is the window layer's: it
    // installs it here (the platform layer owns no windows). It gets the control with the
    // session open and returns True to scan with the settings it applied, False for
    // cancel: the batch then ends as cancelled by the operator, AcquireFailed(1000, 0).
    // With ShowUI on and no dialog installed, acquisition runs without one.
    void setShowUI(bool on) { m_showUI = on; }
    [[nodiscard]] bool ShowUI() const { return m_showUI; }
    using SettingsDialog = std::function<bool(TwainControl& control)>;
    void setSettingsDialog(SettingsDialog dialog) { m_settingsDialog = std::move(dialog); }
    static void setDefaultSettingsDialog(SettingsDialog dialog);

    // Capabilities. Capability() reads everything about one in a single call.
    TwainCapability Capability(int cap);
    [[nodiscard]] bool CapSupported(int cap);
    [[nodiscard]] bool SetCapability(int cap, double value);
    [[nodiscard]] bool SetCapabilityText(int cap, const QString& text);
    [[nodiscard]] bool SetCapabilityArray(int cap, const QList<double>& values);

    // The open scanner's own options, as its driver describes them (with their current
    // values), and setting one by name: what a settings dialog built from the scanner's
    // options works with.
    QList<ScanOption> DeviceOptions();
    [[nodiscard]] bool SetDeviceOption(const QString& name, const QVariant& value);

    // The scan frame, in the current units (ICAP_UNITS). Values outside the bed are
    // brought onto it.
    [[nodiscard]] bool SetImageLayout(const TwainLayout& layout);
    [[nodiscard]] bool ImageLayout(TwainLayout* layout);

    // Acquisition. StartAcquire returns at once; Acquire waits (running the event loop, so
    // the window and PostScan handlers run meanwhile) and returns True when the batch
    // ended normally.
    [[nodiscard]] bool StartAcquire();
    [[nodiscard]] bool Acquire();
    [[nodiscard]] bool IsAcquiring() const { return m_acquiring; }
    // Stops the batch between or during pages; pages not yet handed over are dropped and
    // the batch ends with AcquireFailed(1000, 0).
    void Cancel();
    int PendingXfers() const { return m_pending; }

    int ErrorNumber() const { return m_errorNumber; }
    int ConditionCode() const { return m_conditionCode; }
    QString ErrorText() const { return m_errorText; }

Q_SIGNALS:
    void PostScan(const PixImage& page);
    void EndOfBatch();
    void AcquireFailed(int errorNumber, int conditionCode, const QString& text);

private:
    void onPage(const PixImage& page, int pending, int batch);
    void onEnded(int errorNumber, int conditionCode, const QString& text, int batch);
    void setError(int number, int code, const QString& text);
    [[nodiscard]] bool ready(bool needSession);
    template <typename F> void onThread(F&& f);

    QThread* m_thread = nullptr;
    ScanWorker* m_worker = nullptr;
    QString m_productName, m_productFamily, m_version;
    QStringList m_sources;
    int m_currentSource = -1;
    SourceChooser m_chooser;
    SettingsDialog m_settingsDialog;
    bool m_open = false;
    TransferMode m_transferMode = TransferMode::Native;
    bool m_multiPage = false;
    bool m_showUI = false;
    bool m_acquiring = false;
    bool m_cancelling = false;
    std::shared_ptr<std::atomic_bool> m_cancel;
    int m_pending = 0;
    int m_batch = 0; // number of the current (or last) batch
    int m_errorNumber = 0;
    int m_conditionCode = 0;
    QString m_errorText;
};
