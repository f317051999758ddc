/*
 * Turns TWAIN-style calls into reads and sets of SANE options. TwainControl keeps the session
 * state and the last error on the caller's thread, while ScanWorker, on a thread of its own, is
 * the one that touches backend and device. Queries and settings block until the worker has
 * answered; a batch is queued instead and reports through pageReady and ended. Capabilities,
 * layout and scanning need an open session, and ready() refuses calls while a batch runs. Each
 * batch has a number, by which signals left over from an earlier one are recognised and dropped.
 */
#include "platform/scan/TwainControl.h"

#include "platform/scan/SaneScanner.h"
#include "platform/system/EventWait.h"

#include <QHash>
#include <QPointer>
#include <QThread>

#include <cmath>

using namespace Twain;

// The number becomes four lower-case hex digits, padded with zeros: 0x80 gives "twain-0080". A
// device that carries a capability itself must name its option exactly so.
QString Twain::DeviceOptionName(int cap)
{
    return QStringLiteral("twain-%1").arg(cap, 4, 16, QLatin1Char('0'));
}

namespace {
// Cancelled maps to success because a cancel is no device error, so a caller that must tell the
// two apart has to look at the status itself, as acquire does. Busy and access denied share one
// code.
int conditionOf(ScanStatus s)
{
    switch (s) {
    case ScanStatus::Good:
        return TWCC_SUCCESS;
    case ScanStatus::Unsupported:
        return TWCC_CAPUNSUPPORTED;
    case ScanStatus::Cancelled:
        return TWCC_SUCCESS;
    case ScanStatus::DeviceBusy:
        return TWCC_DENIED;
    case ScanStatus::Inval:
        return TWCC_BADVALUE;
    case ScanStatus::Eof:
        return TWCC_OPERATIONERROR;
    case ScanStatus::Jammed:
        return TWCC_PAPERJAM;
    case ScanStatus::NoDocs:
        return TWCC_NOMEDIA;
    case ScanStatus::CoverOpen:
        return TWCC_INTERLOCK;
    case ScanStatus::IoError:
        return TWCC_CHECKDEVICEONLINE;
    case ScanStatus::NoMem:
        return TWCC_LOWMEMORY;
    case ScanStatus::AccessDenied:
        return TWCC_DENIED;
    }
    return TWCC_BUMMER;
}

// One chooser for the whole program, empty until set. It is returned by reference so that the
// setter can replace it.
TwainControl::SourceChooser& defaultChooser()
{
    static TwainControl::SourceChooser chooser;
    return chooser;
}

TwainControl::SettingsDialog& defaultSettingsDialog()
{
    static TwainControl::SettingsDialog dialog;
    return dialog;
}

// Lets LoadSources prefer a real scanner over SANE's test device.
[[nodiscard]] bool isTestSource(const QString& name)
{
    return name.startsWith(QLatin1String("test:"));
}

// Matches parts of words in any case, since option strings differ between drivers: "ADF Front"
// contains "adf".
[[nodiscard]] bool anyOf(const QString& text, std::initializer_list<const char*> words)
{
    for (const char* w : words)
        if (text.contains(QLatin1String(w), Qt::CaseInsensitive)) return true;
    return false;
}
[[nodiscard]] bool isLineart(const QString& m)
{
    // Halftone counts as black and white too; where a device lists several such modes,
    // lineartMode() takes the first.
    return anyOf(m, {"lineart", "binary", "black & white", "halftone"});
}
[[nodiscard]] bool isGrey(const QString& m)
{
    return anyOf(m, {"gray", "grey"});
}
[[nodiscard]] bool isColour(const QString& m)
{
    return anyOf(m, {"color", "colour", "rgb"});
}
[[nodiscard]] bool isFeeder(const QString& s)
{
    // A source called just "Duplex" counts as a feeder as well.
    return anyOf(s, {"adf", "feeder", "duplex"});
}
[[nodiscard]] bool isDuplex(const QString& s)
{
    return s.contains(QLatin1String("duplex"), Qt::CaseInsensitive);
}

// Starts as success, and several worker methods write to it only on failure, so each call needs a
// fresh one.
struct OpResult
{
    int code = TWCC_SUCCESS;
    QString text;
};
} // namespace

// Everything that touches the backend or the device, on the scan thread.
class ScanWorker : public QObject
{
    Q_OBJECT
public:
    explicit ScanWorker(TwainControl::BackendFactory factory) : m_factory(std::move(factory)) {}

    void shutdown()
    {
        // The device goes before its backend, because the end of the last backend shuts SANE down.
        m_device.reset();
        m_backend.reset();
    }

    QStringList sources(OpResult* r)
    {
        if (!backend(r)) return {};
        ScanStatus s = ScanStatus::Good;
        const QStringList list = m_backend->sources(&s);
        if (s != ScanStatus::Good) *r = {TWCC_NODS, scanStatusText(s)};
        return list;
    }

    void open(const QString& name, OpResult* r)
    {
        // The old device is let go first, so a failed open leaves none at all.
        m_device.reset();
        if (!backend(r)) return;
        ScanStatus s = ScanStatus::Good;
        m_device = m_backend->open(name, &s);
        if (!m_device) {
            *r = {s == ScanStatus::DeviceBusy ? TWCC_DENIED : TWCC_NODS, scanStatusText(s)};
            return;
        }
        // opt() searches the cached list, so it has to be filled before the lookup below.
        refresh();
        // Some backends start with a resolution outside their own range: set one.
        const ScanOption* res = opt(QStringLiteral("resolution"));
        if (res && res->constraint == ScanOption::Constraint::Range) {
            // A resolution that cannot be read comes back as 0 and is replaced too. The new value
            // is 200 where the range allows it, otherwise the nearer limit: a range of 300 to 600
            // gives 300.
            const double now = value(QStringLiteral("resolution")).toDouble();
            if (now < res->min || now > res->max || now < 1)
                set(QStringLiteral("resolution"), std::clamp(200.0, res->min, res->max));
        }
        // The device knows nothing of units and transfer count; they are kept here and start
        // afresh with each session. -1 means no limit on pages.
        m_units = TWUN_INCHES;
        m_xferCount = -1;
        // These values, read after the resolution was put right, are what describe() later reports
        // as the defaults.
        m_defaults.clear();
        for (const ScanOption& o : m_options) {
            QVariant v;
            if (o.type != ScanOption::Type::Group && o.type != ScanOption::Type::Button &&
                m_device->getOption(o.name, &v) == ScanStatus::Good)
                m_defaults.insert(o.name, v);
        }
    }

    // The backend stays, so the next open does not have to set it up again.
    void close() { m_device.reset(); }

    QList<ScanOption> deviceOptions(OpResult* r)
    {
        if (!device(r)) return {};
        refresh();
        // Values are filled into a copy; the cached list stays without them. A value that cannot
        // be read is left invalid and does not fail the call.
        QList<ScanOption> list = m_options;
        for (ScanOption& o : list)
            if (o.active && o.type != ScanOption::Type::Group && o.type != ScanOption::Type::Button &&
                m_device->getOption(o.name, &o.value) != ScanStatus::Good)
                o.value = QVariant();
        return list;
    }

    // Goes straight to the device, without the range and list checks that setCapability makes.
    void setDeviceOption(const QString& name, const QVariant& v, OpResult* r)
    {
        if (!device(r)) return;
        *r = status(set(name, v));
        // One set may change other options, so the cached list is read again.
        refresh();
    }

    TwainCapability capability(int cap, OpResult* r)
    {
        TwainCapability c;
        if (!device(r)) return c;
        refresh();
        // Described twice: once with the device's present values, once with those saved at
        // opening. Limits and lists come from the present options both times.
        c = describe(cap, false);
        if (c.supported)
            c.defaultValue = describe(cap, true).current;
        else
            *r = {TWCC_CAPUNSUPPORTED, QStringLiteral("Capability not supported")};
        return c;
    }

    void setCapability(int cap, const QVariant& v, OpResult* r)
    {
        if (!device(r)) return;
        refresh();
        // The description also supplies the limits against which apply() checks the new value,
        // hence the refresh just before.
        const TwainCapability c = describe(cap, false);
        if (!c.supported) {
            *r = {TWCC_CAPUNSUPPORTED, QStringLiteral("Capability not supported")};
            return;
        }
        if (c.readOnly) {
            *r = {TWCC_CAPBADOPERATION, QStringLiteral("Capability cannot be set")};
            return;
        }
        *r = apply(cap, c, v);
        refresh();
    }

    void setLayout(const TwainLayout& l, OpResult* r)
    {
        if (!device(r)) return;
        refresh();
        static const char* names[] = {"tl-x", "tl-y", "br-x", "br-y"};
        const double values[] = {l.left, l.top, l.right, l.bottom};
        // All four edges are looked for before the first is set, so a missing one does not leave
        // the area half changed.
        for (const char* n : names)
            if (!opt(QLatin1String(n))) {
                *r = {TWCC_CAPUNSUPPORTED, QStringLiteral("No scan area on this scanner")};
                return;
            }
        for (int i = 0; i < 4; ++i) {
            const ScanOption* o = opt(QLatin1String(names[i]));
            // The layout is in the current units, the device in millimetres: 8.5 inches become
            // 215.9. Too large an area is cut to the bed instead of refused, so 9 inches (228.6
            // mm) on that bed also give 215.9.
            double mm = toMm(values[i]);
            if (o->constraint == ScanOption::Constraint::Range) mm = std::clamp(mm, o->min, o->max);
            const ScanStatus s = set(QLatin1String(names[i]), mm);
            if (s != ScanStatus::Good) {
                *r = {conditionOf(s), scanStatusText(s)};
                return;
            }
        }
    }

    TwainLayout layout(OpResult* r)
    {
        TwainLayout l;
        if (!device(r)) return l;
        refresh();
        if (!opt(QStringLiteral("br-x"))) {
            *r = {TWCC_CAPUNSUPPORTED, QStringLiteral("No scan area on this scanner")};
            return l;
        }
        // An edge that cannot be read comes out as 0.
        l.left = fromMm(value(QStringLiteral("tl-x")).toDouble());
        l.top = fromMm(value(QStringLiteral("tl-y")).toDouble());
        l.right = fromMm(value(QStringLiteral("br-x")).toDouble());
        l.bottom = fromMm(value(QStringLiteral("br-y")).toDouble());
        return l;
    }

    // The batch: pages until the feeder is empty, the transfer count is reached, or one
    // page from a flatbed.
    void acquire(std::shared_ptr<std::atomic_bool> cancel, int batch)
    {
        // The failure has to be signalled, not returned: StartAcquire has long reported success
        // and its caller waits for an end. The scan thread stays in here for the whole batch,
        // which is why a cancel arrives through an atomic flag and not as a call.
        if (!m_device) {
            Q_EMIT ended(ErrorAcquire, TWCC_SEQERROR, QStringLiteral("No open session"), batch);
            return;
        }
        refresh();
        const bool feeder = isFeeder(value(QStringLiteral("source")).toString());
        // Frees the scanner before it reports, so a handler can start again at once. A raised
        // cancel flag outranks the device's status, since an interrupted transfer may come back as
        // some other error.
        const auto fail = [&](ScanStatus s) {
            m_device->endBatch();
            if (s == ScanStatus::Cancelled || cancel->load())
                Q_EMIT ended(ErrorTwain, TWCC_SUCCESS, scanStatusText(ScanStatus::Cancelled), batch);
            else
                Q_EMIT ended(ErrorAcquire, conditionOf(s), scanStatusText(s), batch);
        };
        // Options cannot be read while a page is being scanned.
        const double xres = resolution(true), yres = resolution(false);
        // A cancel that came while the batch was still queued stops it before any paper moves.
        ScanStatus s = cancel->load() ? ScanStatus::Cancelled : m_device->startPage();
        if (s != ScanStatus::Good) return fail(s);
        for (int delivered = 0;;) {
            PixImage page;
            s = m_device->readPage(&page, *cancel);
            if (s != ScanStatus::Good) return fail(s);
            page.setResolution(xres, yres);
            page.setResolutionUnit(2);
            ++delivered;
            // A flatbed gives one page whatever the count. With a feeder and a count of 3, more is
            // true after page 2 and false after page 3; a negative count never ends the batch.
            bool more = feeder && (m_xferCount < 0 || delivered < m_xferCount);
            ScanStatus next = ScanStatus::Good;
            if (more) {
                // The next page is started before this one is handed over, because only that shows
                // whether this is the last. An empty feeder is a normal end here, but a failure
                // when it meets the very first start.
                next = cancel->load() ? ScanStatus::Cancelled : m_device->startPage();
                if (next == ScanStatus::NoDocs) more = false;
            }
            // After the last page the scanner is free before the page is handed over, so
            // that the page's handler may start the next batch at once.
            if (!more) m_device->endBatch();
            // The pending number is 0 for the last page, -1 when more follow but nobody knows how
            // many, otherwise what is left of the count: 5 wanted and 2 delivered gives 3.
            Q_EMIT pageReady(page, more ? (m_xferCount < 0 ? -1 : m_xferCount - delivered) : 0, batch);
            if (!more) {
                Q_EMIT ended(0, TWCC_SUCCESS, QString(), batch);
                return;
            }
            // A jam or cancel at the next start is reported only now, so the good page before it
            // is not lost.
            if (next != ScanStatus::Good) return fail(next);
        }
    }

Q_SIGNALS:
    void pageReady(const PixImage& page, int pending, int batch);
    void ended(int errorNumber, int conditionCode, const QString& text, int batch);

private:
    // The backend is made on first use and not in the constructor, so that it is created on the
    // scan thread, the only one allowed to call it.
    [[nodiscard]] bool backend(OpResult* r)
    {
        if (!m_backend) m_backend = m_factory();
        if (!m_backend) *r = {TWCC_NODS, QStringLiteral("No scanner interface")};
        return m_backend != nullptr;
    }
    [[nodiscard]] bool device(OpResult* r)
    {
        if (!m_device) *r = {TWCC_SEQERROR, QStringLiteral("No open session")};
        return m_device != nullptr;
    }
    // Replaces the list, so pointers from opt() must not be kept across it.
    void refresh() { m_options = m_device ? m_device->options() : QList<ScanOption>(); }
    // Inactive options and group headings count as missing. The pointer stays good until the next
    // refresh().
    const ScanOption* opt(const QString& name) const
    {
        for (const ScanOption& o : m_options)
            if (o.name == name && o.active && o.type != ScanOption::Type::Group) return &o;
        return nullptr;
    }
    // Defaults come from the values saved at opening, without asking the device. A missing or
    // unreadable option gives an invalid QVariant, which callers read as 0 or as empty text.
    QVariant value(const QString& name, bool defaults = false) const
    {
        if (defaults) return m_defaults.value(name);
        QVariant v;
        if (!opt(name) || m_device->getOption(name, &v) != ScanStatus::Good) return {};
        return v;
    }
    // The value that the device really kept is not asked for here; the next describe() reads it
    // back.
    ScanStatus set(const QString& name, const QVariant& v) { return m_device->setOption(name, v, nullptr); }

    // m_units holds either inches or centimetres, as apply() takes nothing else, so whatever is
    // not centimetres is inches.
    double toMm(double v) const { return m_units == TWUN_CENTIMETERS ? v * 10 : v * 25.4; }
    double fromMm(double mm) const { return m_units == TWUN_CENTIMETERS ? mm / 10 : mm / 25.4; }

    QString resolutionOption(bool x) const
    {
        const QString own = x ? QStringLiteral("x-resolution") : QStringLiteral("y-resolution");
        // Where the device has no separate option for an axis, both axes share "resolution" and
        // setting one sets the other.
        return opt(own) ? own : QStringLiteral("resolution");
    }
    double resolution(bool x) const { return value(resolutionOption(x)).toDouble(); }

    // Gives the first string of the option that passes the test, or empty text when the option is
    // missing or nothing matches.
    QString entry(const QString& option, const std::function<bool(const QString&)>& test) const
    {
        if (const ScanOption* o = opt(option))
            for (const QString& s : o->strings)
                if (test(s)) return s;
        return {};
    }
    QString lineartMode() const { return entry(QStringLiteral("mode"), isLineart); }
    QString greyMode() const { return entry(QStringLiteral("mode"), isGrey); }
    QString colourMode() const { return entry(QStringLiteral("mode"), isColour); }
    // Without a depth option the answer is no, so grey alone is then not offered as black and
    // white; a depth option without a constraint is taken to allow any value.
    [[nodiscard]] bool depthAllows(double d) const
    {
        const ScanOption* o = opt(QStringLiteral("depth"));
        if (!o) return false;
        if (o->constraint == ScanOption::Constraint::WordList) return o->words.contains(d);
        if (o->constraint == ScanOption::Constraint::Range) return d >= o->min && d <= o->max;
        return true;
    }
    // The mode's name decides first. Any mode that is neither black and white nor colour counts as
    // grey, unless the depth is 1: "Gray" at depth 1 is black and white.
    int pixelType(bool defaults) const
    {
        const QString mode = value(QStringLiteral("mode"), defaults).toString();
        if (isLineart(mode)) return TWPT_BW;
        if (isColour(mode)) return TWPT_RGB;
        const QVariant depth = value(QStringLiteral("depth"), defaults);
        return depth.isValid() && depth.toDouble() == 1 ? TWPT_BW : TWPT_GRAY;
    }

    // An option with neither a range nor a word list leaves *c as it was.
    static void fromOption(const ScanOption& o, TwainCapability* c)
    {
        if (o.constraint == ScanOption::Constraint::Range) {
            c->container = TWON_RANGE;
            c->min = o.min;
            c->max = o.max;
            c->step = o.quant;
        } else if (o.constraint == ScanOption::Constraint::WordList) {
            c->container = TWON_ENUMERATION;
            c->items = o.words;
        }
    }

    // The one place where a capability is matched to options. With defaults set, only the current
    // values come from those saved at opening. What it lists here must be what apply() can carry
    // out, as apply() checks against it.
    TwainCapability describe(int cap, bool defaults) const
    {
        TwainCapability c;
        const auto numeric = [&](const QString& name) {
            if (const ScanOption* o = opt(name)) {
                // An option of the right name but without a numeric type does not make the
                // capability supported.
                c.supported = o->type == ScanOption::Type::Int || o->type == ScanOption::Type::Fixed;
                fromOption(*o, &c);
                c.current = value(name, defaults).toDouble();
                c.readOnly = !o->settable;
            }
        };
        switch (cap) {
        case ICAP_XRESOLUTION:
        case ICAP_YRESOLUTION:
            numeric(resolutionOption(cap == ICAP_XRESOLUTION));
            break;
        case ICAP_BRIGHTNESS:
            numeric(QStringLiteral("brightness"));
            break;
        case ICAP_CONTRAST:
            numeric(QStringLiteral("contrast"));
            break;
        case ICAP_THRESHOLD:
            numeric(QStringLiteral("threshold"));
            break;
        case ICAP_PIXELTYPE:
            if (opt(QStringLiteral("mode"))) {
                c.supported = true;
                c.container = TWON_ENUMERATION;
                // A device without a lineart mode can still scan black and white as grey at depth
                // 1; apply() takes the same way.
                if (!lineartMode().isEmpty() || (!greyMode().isEmpty() && depthAllows(1)))
                    c.items.append(TWPT_BW);
                if (!greyMode().isEmpty()) c.items.append(TWPT_GRAY);
                if (!colourMode().isEmpty()) c.items.append(TWPT_RGB);
                c.current = pixelType(defaults);
            }
            break;
        case ICAP_BITDEPTH:
            if (opt(QStringLiteral("mode"))) {
                c.supported = true;
                c.container = TWON_ENUMERATION;
                const int type = pixelType(defaults);
                // TWAIN counts bits per pixel, SANE bits per sample. A depth list of 1, 8 and 16
                // in colour gives 24 and 48; the 1 is left out because it stands for black and
                // white.
                const int channels = type == TWPT_RGB ? 3 : 1;
                const ScanOption* depth = opt(QStringLiteral("depth"));
                if (type == TWPT_BW)
                    c.items = {1};
                else if (depth && depth->constraint == ScanOption::Constraint::WordList)
                    for (double d : depth->words)
                        if (d > 1) c.items.append(d * channels);
                // Without a usable depth list there is one choice: 8 for grey, 24 for colour.
                if (c.items.isEmpty()) c.items = {8.0 * channels};
                const QVariant d = value(QStringLiteral("depth"), defaults);
                c.current = type == TWPT_BW ? 1 : (d.isValid() ? d.toDouble() : 8) * channels;
            }
            break;
        case CAP_FEEDERENABLED:
            if (!entry(QStringLiteral("source"), isFeeder).isEmpty()) {
                c.supported = true;
                c.current = isFeeder(value(QStringLiteral("source"), defaults).toString()) ? 1 : 0;
            }
            break;
        case CAP_DUPLEX:
            if (opt(QStringLiteral("source"))) {
                c.supported = true;
                c.readOnly = true;
                // Tells whether the scanner has a duplex source at all; whether it is in use is
                // CAP_DUPLEXENABLED's answer.
                c.current = entry(QStringLiteral("source"), isDuplex).isEmpty() ? 0 : 1;
            }
            break;
        case CAP_DUPLEXENABLED:
            if (!entry(QStringLiteral("source"), isDuplex).isEmpty()) {
                c.supported = true;
                c.current = isDuplex(value(QStringLiteral("source"), defaults).toString()) ? 1 : 0;
            }
            break;
        case ICAP_HALFTONES:
            if (const ScanOption* o = opt(QStringLiteral("halftone-pattern"));
                o && o->constraint == ScanOption::Constraint::StringList) {
                c.supported = true;
                c.container = TWON_ENUMERATION;
                c.itemTexts = o->strings;
                for (int i = 0; i < o->strings.size(); ++i)
                    c.items.append(i);
                // The value is a position in the list, or -1 when the pattern in force is not in
                // it.
                c.current = o->strings.indexOf(value(o->name, defaults).toString());
            }
            break;
        case ICAP_PHYSICALWIDTH:
        case ICAP_PHYSICALHEIGHT:
            if (const ScanOption* o =
                    opt(cap == ICAP_PHYSICALWIDTH ? QStringLiteral("br-x") : QStringLiteral("br-y"));
                o && o->constraint == ScanOption::Constraint::Range) {
                c.supported = true;
                c.readOnly = true;
                // The far edge's upper limit serves as the size of the bed, so 215.9 mm reads as
                // 8.5 in inches.
                c.current = fromMm(o->max);
            }
            break;
        case ICAP_UNITS:
            c.supported = true;
            c.container = TWON_ENUMERATION;
            c.items = {TWUN_INCHES, TWUN_CENTIMETERS};
            // The default is a fixed one, not one saved at opening, since units are no device
            // option.
            c.current = defaults ? TWUN_INCHES : m_units;
            break;
        case CAP_XFERCOUNT:
            c.supported = true;
            c.current = defaults ? -1 : m_xferCount;
            break;
        case CAP_DEVICEONLINE:
            // A device that carries the capability itself says whether it is online; any
            // other is online while its session is open.
            if (!opt(DeviceOptionName(cap))) {
                c.supported = true;
                c.readOnly = true;
                c.current = 1;
                break;
            }
            [[fallthrough]];
        default:
            // Any other number is supported just when the device has an option of the matching
            // name.
            if (const ScanOption* o = opt(DeviceOptionName(cap))) {
                c.supported = true;
                c.readOnly = !o->settable;
                if (o->type == ScanOption::Type::String) {
                    c.container = TWON_ARRAY;
                    // Text options hold comma-separated numbers: "1, 2,4" gives 1, 2 and 4, with 1
                    // as the current value. An empty text gives 0.
                    c.items = numbers(value(o->name, defaults).toString());
                    c.current = c.items.value(0);
                } else {
                    fromOption(*o, &c);
                    c.current = value(o->name, defaults).toDouble();
                }
            }
            break;
        }
        return c;
    }

    static QList<double> numbers(const QString& text)
    {
        QList<double> list;
        // Empty parts are skipped, and a part that is no number reads as 0.
        for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
            list.append(part.trimmed().toDouble());
        return list;
    }

    OpResult status(ScanStatus s) const
    {
        return {conditionOf(s), s == ScanStatus::Good ? QString() : scanStatusText(s)};
    }
    OpResult badValue() const { return {TWCC_BADVALUE, QStringLiteral("Value not supported")}; }

    // c has to be describe()'s answer for the same capability and the same options. Text is
    // accepted for halftone names and for text options of the device itself, and refused
    // elsewhere.
    OpResult apply(int cap, const TwainCapability& c, const QVariant& v)
    {
        const double d = v.toDouble();
        const bool isText = v.typeId() == QMetaType::QString;
        switch (cap) {
        case ICAP_XRESOLUTION:
        case ICAP_YRESOLUTION:
        case ICAP_BRIGHTNESS:
        case ICAP_CONTRAST:
        case ICAP_THRESHOLD: {
            if (isText) return badValue();
            // Out-of-range values are refused here, not clamped as setLayout does, so the caller
            // learns that the device cannot do them.
            if (c.container == TWON_RANGE && (d < c.min || d > c.max)) return badValue();
            if (c.container == TWON_ENUMERATION && !c.items.contains(d)) return badValue();
            const QString name = cap == ICAP_BRIGHTNESS  ? QStringLiteral("brightness")
                                 : cap == ICAP_CONTRAST  ? QStringLiteral("contrast")
                                 : cap == ICAP_THRESHOLD ? QStringLiteral("threshold")
                                                         : resolutionOption(cap == ICAP_XRESOLUTION);
            return status(set(name, d));
        }
        case ICAP_PIXELTYPE: {
            if (isText || !c.items.contains(d)) return badValue();
            const int type = int(d);
            if (type == TWPT_BW && !lineartMode().isEmpty())
                return status(set(QStringLiteral("mode"), lineartMode()));
            // Without a lineart mode, black and white is grey at depth 1. Grey and colour go back
            // to 8; otherwise a depth of 1 left from before would make pixelType() still report
            // grey as black and white.
            ScanStatus s = set(QStringLiteral("mode"), type == TWPT_RGB ? colourMode() : greyMode());
            if (s == ScanStatus::Good && opt(QStringLiteral("depth")))
                s = set(QStringLiteral("depth"), type == TWPT_BW ? 1.0 : 8.0);
            return status(s);
        }
        case ICAP_BITDEPTH: {
            if (isText || !c.items.contains(d)) return badValue();
            // In these cases the one value on offer is in force already, so there is nothing to
            // set.
            if (!opt(QStringLiteral("depth")) || pixelType(false) == TWPT_BW) return {};
            // Back from bits per pixel to bits per sample: 24 in colour sets a depth of 8.
            return status(set(QStringLiteral("depth"), pixelType(false) == TWPT_RGB ? d / 3 : d));
        }
        case CAP_FEEDERENABLED:
        case CAP_DUPLEXENABLED: {
            if (isText || (d != 0 && d != 1)) return badValue();
            // Both capabilities are choices of one source string, so each tries to keep what the
            // other has set. Turning the feeder on keeps a duplex source and otherwise takes a
            // one-sided feeder; turning duplex off goes to the one-sided feeder and not to the
            // flatbed. From "Flatbed", feeder on gives "ADF Front", and duplex on then gives "ADF
            // Duplex".
            const QString now = value(QStringLiteral("source")).toString();
            QString want;
            if (cap == CAP_FEEDERENABLED)
                want = d == 1
                           ? (isFeeder(now)
                                  ? now
                                  : entry(QStringLiteral("source"),
                                          [](const QString& s) { return isFeeder(s) && !isDuplex(s); }))
                           : entry(QStringLiteral("source"), [](const QString& s) { return !isFeeder(s); });
            else
                want = d == 1 ? entry(QStringLiteral("source"), isDuplex)
                              : (isDuplex(now)
                                     ? entry(QStringLiteral("source"),
                                             [](const QString& s) { return isFeeder(s) && !isDuplex(s); })
                                     : now);
            // No source fits the wish, so the current one stays.
            if (want.isEmpty()) return badValue();
            // A source already in use is not set again.
            return want == now ? OpResult{} : status(set(QStringLiteral("source"), want));
        }
        case ICAP_HALFTONES: {
            // A pattern may be given by name, in any case, or by its whole-number position; a
            // fraction or a position beyond the list stays -1 and is refused.
            int index = -1;
            if (isText) {
                for (int i = 0; i < c.itemTexts.size() && index < 0; ++i)
                    if (c.itemTexts.at(i).compare(v.toString(), Qt::CaseInsensitive) == 0) index = i;
            } else if (d >= 0 && d < c.itemTexts.size() && d == std::floor(d)) {
                index = int(d);
            }
            if (index < 0) return badValue();
            return status(set(QStringLiteral("halftone-pattern"), c.itemTexts.at(index)));
        }
        case ICAP_UNITS:
            if (isText || !c.items.contains(d)) return badValue();
            // Only changes how later layouts and sizes are converted; the scan area on the device
            // stays.
            m_units = int(d);
            return {};
        case CAP_XFERCOUNT:
            // Whole numbers from 1 up are taken, and -1 for no limit; 0 is refused. acquire()
            // looks at the count while it scans.
            if (isText || d == 0 || d < -1 || d != std::floor(d)) return badValue();
            m_xferCount = int(d);
            return {};
        default:
            return applyDirect(cap, c, v);
        }
    }

    // A capability the device carries as an option of its own.
    OpResult applyDirect(int cap, const TwainCapability& c, const QVariant& v)
    {
        // Looked up afresh, because c tells the limits but not the option's name or type.
        const ScanOption* o = opt(DeviceOptionName(cap));
        if (!o) return {TWCC_CAPUNSUPPORTED, QStringLiteral("Capability not supported")};
        const bool isText = v.typeId() == QMetaType::QString;
        if (o->type == ScanOption::Type::String) {
            const QString text = isText ? v.toString() : QString::number(v.toDouble(), 'g', 15);
            // Every part has to be a number. Empty parts are kept by this split, so "1,,2" and an
            // empty text are refused.
            for (const QString& part : text.split(QLatin1Char(','))) {
                bool ok = false;
                part.trimmed().toDouble(&ok);
                if (!ok) return badValue();
            }
            return status(set(o->name, text));
        }
        const double d = v.toDouble();
        if (isText) return badValue();
        if (c.container == TWON_RANGE && (d < c.min || d > c.max)) return badValue();
        if (c.container == TWON_ENUMERATION && !c.items.contains(d)) return badValue();
        return status(set(o->name, d));
    }

    TwainControl::BackendFactory m_factory;
    // Made on the scan thread by backend() and kept until shutdown().
    std::shared_ptr<ScanBackend> m_backend;
    std::unique_ptr<ScanDevice> m_device;
    // The options as last read by refresh(); values are not kept in it but asked of the device.
    QList<ScanOption> m_options;
    QHash<QString, QVariant> m_defaults;
    int m_units = TWUN_INCHES;
    int m_xferCount = -1;
};

TwainControl::TwainControl(QObject* parent)
    : TwainControl([] { return std::make_shared<SaneScanner>(); }, parent)
{
}

TwainControl::TwainControl(BackendFactory factory, QObject* parent) : QObject(parent)
{
    // Queued signals copy their arguments, which needs the type known to Qt's meta-object system.
    qRegisterMetaType<PixImage>("PixImage");
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("ScanThread"));
    m_worker = new ScanWorker(std::move(factory));
    // Only an object without a parent can change threads, so the worker has none and the
    // destructor deletes it.
    m_worker->moveToThread(m_thread);
    // Queued, so the handlers run on the control's thread, and in the order sent: the last page
    // comes before the end of its batch.
    connect(m_worker, &ScanWorker::pageReady, this, &TwainControl::onPage, Qt::QueuedConnection);
    connect(m_worker, &ScanWorker::ended, this, &TwainControl::onEnded, Qt::QueuedConnection);
    m_thread->start();
}

TwainControl::~TwainControl()
{
    // The flag goes up first: shutdown() is queued behind a running batch and would otherwise wait
    // until its last page.
    if (m_cancel) m_cancel->store(true);
    // Waits for a batch in progress to stop, then closes the device on its own thread.
    onThread([this] { m_worker->shutdown(); });
    m_thread->quit();
    // The worker may be deleted from here only once its thread has ended.
    m_thread->wait();
    delete m_worker;
    delete m_thread;
}

// Returns when the call is done, which is why the callers' lambdas can hold references to local
// variables. It must not be used on the scan thread, which would wait for itself.
template <typename F> void TwainControl::onThread(F&& f)
{
    QMetaObject::invokeMethod(m_worker, std::forward<F>(f), Qt::BlockingQueuedConnection);
}

void TwainControl::setError(int number, int code, const QString& text)
{
    m_errorNumber = number;
    m_conditionCode = code;
    m_errorText = text;
}

// The gate at the start of public calls. When it lets a call through it also clears the last
// error, so an old one is not taken for the new call's.
bool TwainControl::ready(bool needSession)
{
    if (m_acquiring) {
        setError(ErrorTwain, TWCC_SEQERROR, QStringLiteral("Scanning in progress"));
        return false;
    }
    if (needSession && !m_open) {
        setError(ErrorTwain, TWCC_SEQERROR, QStringLiteral("No open session"));
        return false;
    }
    setError(0, TWCC_SUCCESS, QString());
    return true;
}

void TwainControl::setApplicationIdentity(const QString& productName, const QString& productFamily,
                                          const QString& version)
{
    m_productName = productName;
    m_productFamily = productFamily;
    m_version = version;
}

bool TwainControl::LoadSources()
{
    if (!ready(false)) return false;
    OpResult r;
    QStringList list;
    onThread([&] { list = m_worker->sources(&r); });
    // The name is taken before the list is replaced, as the position may belong to another scanner
    // afterwards.
    const QString current = CurrentSourceName();
    m_sources = list;
    m_currentSource = -1;
    for (int i = 0; i < list.size() && !current.isEmpty(); ++i)
        if (list.at(i) == current) m_currentSource = i;
    // With no earlier choice found, the first source that is not a test device is taken: of
    // "test:0" and "scan:1" the second. The test device is chosen only when nothing else is there.
    for (int i = 0; i < list.size() && m_currentSource < 0; ++i)
        if (!isTestSource(list.at(i))) m_currentSource = i;
    if (m_currentSource < 0 && !list.isEmpty()) m_currentSource = 0;
    if (r.code != TWCC_SUCCESS) setError(ErrorTwain, r.code, r.text);
    return r.code == TWCC_SUCCESS;
}

bool TwainControl::SetCurrentSource(int index)
{
    if (!ready(false)) return false;
    if (index < 0 || index >= m_sources.size()) {
        setError(ErrorTwain, TWCC_NODS, QStringLiteral("No such source"));
        return false;
    }
    // A session belongs to one source, so a change closes it; choosing the same one again leaves
    // it open.
    if (index != m_currentSource) CloseSession();
    m_currentSource = index;
    return true;
}

bool TwainControl::SelectSourceByName(const QString& name)
{
    // Searches the list as last loaded and does not load it.
    for (int i = 0; i < m_sources.size(); ++i)
        if (m_sources.at(i).compare(name, Qt::CaseInsensitive) == 0) return SetCurrentSource(i);
    setError(ErrorTwain, TWCC_NODS, QStringLiteral("No such source"));
    return false;
}

void TwainControl::setDefaultSourceChooser(SourceChooser chooser)
{
    defaultChooser() = std::move(chooser);
}

void TwainControl::setDefaultSettingsDialog(SettingsDialog dialog)
{
    defaultSettingsDialog() = std::move(dialog);
}

bool TwainControl::SelectSource()
{
    if (!LoadSources()) return false;
    // The control's own chooser goes before the program-wide one. With neither, the selection
    // counts as cancelled.
    const SourceChooser& chooser = m_chooser ? m_chooser : defaultChooser();
    const int chosen = chooser ? chooser(m_sources, m_currentSource) : -1;
    if (chosen < 0) {
        setError(ErrorSelectCancelled, TWCC_SUCCESS, QStringLiteral("Source selection cancelled"));
        return false;
    }
    return SetCurrentSource(chosen);
}

bool TwainControl::OpenSession()
{
    if (!ready(false)) return false;
    // An open session is kept as it is, with its units, count and settings.
    if (m_open) return true;
    if (m_currentSource < 0) static_cast<void>(LoadSources()); // whether one was found: next line
    if (m_currentSource < 0) {
        setError(ErrorTwain, TWCC_NODS, QStringLiteral("No scanner found"));
        return false;
    }
    OpResult r;
    const QString name = CurrentSourceName();
    onThread([&] { m_worker->open(name, &r); });
    m_open = r.code == TWCC_SUCCESS;
    if (!m_open) setError(ErrorTwain, r.code, r.text);
    return m_open;
}

void TwainControl::CloseSession()
{
    // The close below waits behind a running batch, so the batch is told to stop first. Its end is
    // still signalled later, through onEnded.
    if (m_acquiring) Cancel();
    if (!m_open) return;
    onThread([&] { m_worker->close(); });
    m_open = false;
}

TwainCapability TwainControl::Capability(int cap)
{
    TwainCapability c;
    if (!ready(true)) return c;
    OpResult r;
    // The answer is complete when onThread returns. A failure in the worker is then copied into
    // the control's error, as the other blocking calls do.
    onThread([&] { c = m_worker->capability(cap, &r); });
    if (r.code != TWCC_SUCCESS) setError(ErrorTwain, r.code, r.text);
    return c;
}

bool TwainControl::CapSupported(int cap)
{
    const bool supported = Capability(cap).supported;
    // Asking is no failure, so "not supported" is cleared again; other errors, such as no open
    // session, stay.
    if (!supported && m_conditionCode == TWCC_CAPUNSUPPORTED) setError(0, TWCC_SUCCESS, QString());
    return supported;
}

bool TwainControl::SetCapability(int cap, double value)
{
    if (!ready(true)) return false;
    OpResult r;
    onThread([&] { m_worker->setCapability(cap, value, &r); });
    if (r.code != TWCC_SUCCESS) setError(ErrorTwain, r.code, r.text);
    return r.code == TWCC_SUCCESS;
}

bool TwainControl::SetCapabilityText(int cap, const QString& text)
{
    if (!ready(true)) return false;
    OpResult r;
    // The text travels as a QString, by which apply() tells it from a number.
    onThread([&] { m_worker->setCapability(cap, text, &r); });
    if (r.code != TWCC_SUCCESS) setError(ErrorTwain, r.code, r.text);
    return r.code == TWCC_SUCCESS;
}

bool TwainControl::SetCapabilityArray(int cap, const QList<double>& values)
{
    // A one-item array is its one value. Only a capability the device carries itself
    // takes a longer one (as comma-separated numbers); the SANE mapping refuses it.
    if (values.size() == 1) return SetCapability(cap, values.first());
    // Up to 15 significant digits, so 0.1 is written as "0.1".
    QStringList parts;
    for (double v : values)
        parts.append(QString::number(v, 'g', 15));
    if (!ready(true)) return false;
    OpResult r;
    onThread([&] { m_worker->setCapability(cap, parts.join(QLatin1Char(',')), &r); });
    if (r.code != TWCC_SUCCESS) setError(ErrorTwain, r.code, r.text);
    return r.code == TWCC_SUCCESS;
}

QList<ScanOption> TwainControl::DeviceOptions()
{
    QList<ScanOption> list;
    if (!ready(true)) return list;
    OpResult r;
    onThread([&] { list = m_worker->deviceOptions(&r); });
    if (r.code != TWCC_SUCCESS) setError(ErrorTwain, r.code, r.text);
    return list;
}

bool TwainControl::SetDeviceOption(const QString& name, const QVariant& value)
{
    if (!ready(true)) return false;
    OpResult r;
    onThread([&] { m_worker->setDeviceOption(name, value, &r); });
    if (r.code != TWCC_SUCCESS) setError(ErrorTwain, r.code, r.text);
    return r.code == TWCC_SUCCESS;
}

bool TwainControl::SetImageLayout(const TwainLayout& layout)
{
    if (!ready(true)) return false;
    OpResult r;
    onThread([&] { m_worker->setLayout(layout, &r); });
    if (r.code != TWCC_SUCCESS) setError(ErrorTwain, r.code, r.text);
    return r.code == TWCC_SUCCESS;
}

bool TwainControl::ImageLayout(TwainLayout* layout)
{
    if (!ready(true)) return false;
    OpResult r;
    onThread([&] { *layout = m_worker->layout(&r); });
    if (r.code != TWCC_SUCCESS) setError(ErrorTwain, r.code, r.text);
    return r.code == TWCC_SUCCESS;
}

bool TwainControl::StartAcquire()
{
    if (!ready(true)) return false;
    // The settings dialog comes first; its cancel ends the batch as Cancel() does, after
    // StartAcquire has returned, as every end of a batch comes.
    const SettingsDialog dialog = m_settingsDialog ? m_settingsDialog : defaultSettingsDialog();
    // The dialog gets the control itself and may change settings, so the control is not marked as
    // scanning yet. Without a dialog, or with the interface off, scanning starts straight away.
    const bool scan = !m_showUI || !dialog || dialog(*this);
    // Checked again, because the dialog may have closed the session or started a batch of its own.
    if (!ready(true)) return false;
    m_acquiring = true;
    m_cancelling = false;
    m_pending = 0;
    // A new flag for each batch, so cancelling one cannot touch the next. The worker shares
    // ownership and can read it as long as it needs to.
    m_cancel = std::make_shared<std::atomic_bool>(false);
    auto cancel = m_cancel;
    const int batch = ++m_batch;
    if (!scan) {
        // With this set, onEnded turns the plain end queued below into a cancellation.
        m_cancelling = true;
        QMetaObject::invokeMethod(
            this, [this, batch] { onEnded(0, TWCC_SUCCESS, QString(), batch); }, Qt::QueuedConnection);
        return true;
    }
    // Queued, not blocking: the pages arrive later through this thread's event loop.
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, cancel, batch] { worker->acquire(cancel, batch); },
        Qt::QueuedConnection);
    return true;
}

bool TwainControl::Acquire()
{
    if (!StartAcquire()) return false;
    // Connecting after the start is not too late, because the ends are queued to this thread and
    // cannot arrive before the wait below. EndOfBatch gives true; AcquireFailed, which also
    // reports a cancel, leaves false.
    bool ok = false, ended = !m_acquiring;
    const QMetaObject::Connection a =
        connect(this, &TwainControl::EndOfBatch, this, [&] { ok = ended = true; });
    const QMetaObject::Connection b =
        connect(this, &TwainControl::AcquireFailed, this, [&] { ended = true; });
    EventWait::until([&] { return ended; });
    disconnect(a);
    disconnect(b);
    return ok;
}

void TwainControl::Cancel()
{
    // Only raises flags. The batch counts as running until its end arrives, so a new one cannot
    // start right after this call.
    if (!m_acquiring) return;
    m_cancelling = true;
    if (m_cancel) m_cancel->store(true);
}

void TwainControl::onPage(const PixImage& page, int pending, int batch)
{
    // Drops pages of an earlier batch, and those that were already on their way when Cancel() was
    // called.
    if (batch != m_batch || !m_acquiring || m_cancelling) return;
    m_pending = pending;
    if (pending != 0) {
        Q_EMIT PostScan(page);
        return;
    }
    // The last page: the batch is over once it is handed over, and its handler may start
    // the next one (whose own pages then follow this batch's EndOfBatch).
    m_acquiring = false;
    setError(0, TWCC_SUCCESS, QString());
    Q_EMIT PostScan(page);
    // If the handler has started another batch, m_batch has moved on and m_pending belongs to that
    // one.
    if (batch == m_batch) m_pending = 0;
    Q_EMIT EndOfBatch();
}

void TwainControl::onEnded(int errorNumber, int conditionCode, const QString& text, int batch)
{
    // After a normal last page onPage has ended the batch already, so the worker's own end for it
    // stops here and EndOfBatch is not sent twice.
    if (batch != m_batch || !m_acquiring) return;
    m_acquiring = false;
    m_pending = 0;
    // A cancel may come after the worker has finished. onPage then dropped the last page, so a
    // normal end would be untrue; it becomes a cancellation: ErrorTwain with TWCC_SUCCESS.
    if (m_cancelling && errorNumber == 0) {
        errorNumber = ErrorTwain;
        conditionCode = TWCC_SUCCESS;
    }
    m_cancelling = false;
    if (errorNumber == 0) {
        setError(0, TWCC_SUCCESS, QString());
        Q_EMIT EndOfBatch();
    } else {
        // The text is empty when the end was turned into a cancellation above, hence the wording
        // put in its place.
        setError(errorNumber, conditionCode, text.isEmpty() ? QStringLiteral("Scanning cancelled") : text);
        // The batch state is cleared before this signal, so its handler can start the next batch.
        Q_EMIT AcquireFailed(m_errorNumber, m_conditionCode, m_errorText);
    }
}

#include "TwainControl.moc"
