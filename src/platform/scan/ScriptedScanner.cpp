/*
 * Plays a scanner from a script kept in one mutex-guarded Shared block, which the backend and its
 * devices use together, so option values, feeder position and page count outlive a single device.
 * Opening a device expands the page list; startPage then picks an entry from it and readPage loads
 * that entry from its image file. A set is logged first, then refused or fitted to the option's
 * constraint. readPage takes whatever startPage picked last, so a successful startPage has to come
 * before it.
 */
#include "platform/scan/ScriptedScanner.h"

#include "platform/imaging/ImageFiles.h"

#include <cmath>

namespace {
ScanOption rangeOption(const QString& name, double min, double max, ScanOption::Unit unit,
                       ScanOption::Type type = ScanOption::Type::Fixed)
{
    ScanOption o;
    o.name = name;
    o.type = type;
    o.unit = unit;
    o.constraint = ScanOption::Constraint::Range;
    o.min = min;
    o.max = max;
    // An Int range moves in whole steps; 0 leaves a Fixed range without a step.
    o.quant = type == ScanOption::Type::Int ? 1 : 0;
    return o;
}

ScanOption stringOption(const QString& name, const QStringList& items)
{
    ScanOption o;
    o.name = name;
    o.type = ScanOption::Type::String;
    o.constraint = ScanOption::Constraint::StringList;
    o.strings = items;
    return o;
}

// The page list with every "path" expanded to "path#1".."path#n"; empty entries kept.
QStringList expandedPages(const QStringList& pages)
{
    QStringList out;
    for (const QString& entry : pages) {
        // An entry that names its page already, or stands for an empty feeder, passes through
        // unchanged.
        if (entry.isEmpty() || entry.contains(QLatin1Char('#'))) {
            out.append(entry);
            continue;
        }
        const int n = ImageFiles::pageCount(entry);
        // A file whose count comes back as 0 or less still gets "path#1", so it keeps its place in
        // the feeder and the trouble shows in readPage.
        for (int p = 1; p <= std::max(n, 1); ++p)
            out.append(entry + QLatin1Char('#') + QString::number(p));
    }
    return out;
}
} // namespace

class ScriptedDevice : public ScanDevice
{
public:
    ScriptedDevice(std::shared_ptr<ScriptedScanner::Shared> shared, QString name)
        : m_shared(std::move(shared)), m_name(std::move(name))
    {
        QMutexLocker lock(&m_shared->mutex);
        // Expanded once per device. nextPage lives in Shared and indexes this list, so a device
        // opened later goes on where the last one stopped.
        m_pages = expandedPages(m_shared->script.pages);
    }

    QString name() const override { return m_name; }

    QList<ScanOption> options() override
    {
        QMutexLocker lock(&m_shared->mutex);
        return m_shared->script.options;
    }

    ScanStatus getOption(const QString& name, QVariant* value) override
    {
        QMutexLocker lock(&m_shared->mutex);
        if (!option(name)) return ScanStatus::Unsupported;
        *value = m_shared->script.values.value(name);
        return ScanStatus::Good;
    }

    ScanStatus setOption(const QString& name, const QVariant& value, QVariant* applied) override
    {
        QMutexLocker lock(&m_shared->mutex);
        const bool number = value.typeId() == QMetaType::Double;
        // Logged before any check, so refused sets are listed too. A double is written with up to
        // 10 significant digits: 200.0 gives "resolution=200".
        m_shared->setLog.append(name + QLatin1Char('=') +
                                (number ? QString::number(value.toDouble(), 'g', 10) : value.toString()));
        const ScanOption* o = option(name);
        if (!o) return ScanStatus::Unsupported;
        // A scripted failure comes before the constraint is looked at and leaves the stored value
        // as it was.
        if (m_shared->script.setFailures.contains(name)) return m_shared->script.setFailures.value(name);
        QVariant v = value;
        switch (o->constraint) {
        case ScanOption::Constraint::Range: {
            double d = std::clamp(value.toDouble(), o->min, o->max);
            // With a range of -100 to 100, 150 is kept as 100 and 12.4 as 12.
            if (o->type == ScanOption::Type::Int) d = std::round(d);
            v = d;
            break;
        }
        case ScanOption::Constraint::WordList: {
            if (o->words.isEmpty()) return ScanStatus::Inval;
            // The nearest word wins, and the earlier one on a tie: 175 between 150 and 200 gives
            // 150.
            double best = o->words.first();
            for (double w : o->words)
                if (std::abs(w - value.toDouble()) < std::abs(best - value.toDouble())) best = w;
            v = best;
            break;
        }
        case ScanOption::Constraint::StringList:
            if (!o->strings.contains(value.toString())) return ScanStatus::Inval;
            break;
        case ScanOption::Constraint::None:
            break;
        }
        // The scripted value replaces the fitted one and is not held to the constraint itself.
        if (m_shared->script.settles.contains(name)) v = m_shared->script.settles.value(name);
        m_shared->script.values.insert(name, v);
        if (applied) *applied = v;
        return ScanStatus::Good;
    }

    ScanStatus startPage() override
    {
        QMutexLocker lock(&m_shared->mutex);
        const ScriptedScanner::Script& s = m_shared->script;
        // pagesStarted + 1 is the page about to start. The count moves on although the start
        // fails, so the failure comes once: with failStartAt 2 the second start fails and the
        // third delivers the page that the second would have had.
        if (s.failStartAt > 0 && m_shared->pagesStarted + 1 == s.failStartAt) {
            ++m_shared->pagesStarted;
            return s.startFailure;
        }
        const QString source = s.values.value(QStringLiteral("source")).toString();
        const bool feeder = source.contains(QLatin1String("ADF"), Qt::CaseInsensitive) ||
                            source.contains(QLatin1String("Feeder"), Qt::CaseInsensitive);
        if (!feeder) {
            if (m_pages.isEmpty() || m_pages.first().isEmpty()) return ScanStatus::NoDocs;
            m_current = m_pages.first();
        } else {
            int& next = m_shared->nextPage;
            if (next >= m_pages.size()) return ScanStatus::NoDocs;
            // The empty entry is used up here, so the next start goes past it; it does not count
            // as a started page.
            if (m_pages.at(next).isEmpty()) {
                ++next;
                return ScanStatus::NoDocs;
            }
            m_current = m_pages.at(next++);
        }
        ++m_shared->pagesStarted;
        return ScanStatus::Good;
    }

    ScanStatus readPage(PixImage* page, const std::atomic_bool& cancelled) override
    {
        int failAt = 0, started = 0;
        ScanStatus failure = ScanStatus::Good;
        {
            // The script is copied out under the lock and the lock dropped, so that reading an
            // image file does not hold up setValue or setLog on another thread.
            QMutexLocker lock(&m_shared->mutex);
            failAt = m_shared->script.failReadAt;
            failure = m_shared->script.readFailure;
            started = m_shared->pagesStarted;
        }
        if (cancelled.load()) return ScanStatus::Cancelled;
        if (failAt > 0 && started == failAt) return failure;
        // Splits at the last '#', so "a#b.tif#2" gives "a#b.tif" and page 2.
        const int hash = m_current.lastIndexOf(QLatin1Char('#'));
        const QString path = m_current.left(hash);
        const int number = m_current.mid(hash + 1).toInt();
        if (!ImageFiles::readPage(path, number, page, nullptr)) return ScanStatus::IoError;
        // The file read does not see the flag, so a cancel during it is noticed only here.
        return cancelled.load() ? ScanStatus::Cancelled : ScanStatus::Good;
    }

    // Nothing to release: the feeder position stays in Shared for the next batch.
    void endBatch() override {}

private:
    // The caller must hold the mutex, and may use the pointer only while it does: it points into
    // the script's own list. Inactive options are treated as absent.
    const ScanOption* option(const QString& name) const
    {
        for (const ScanOption& o : m_shared->script.options)
            if (o.name == name && o.active) return &o;
        return nullptr;
    }

    std::shared_ptr<ScriptedScanner::Shared> m_shared;
    QString m_name;
    QStringList m_pages;
    // The entry picked by startPage, as "path#n".
    QString m_current;
};

ScriptedScanner::Script ScriptedScanner::documentScanner()
{
    Script s;
    using U = ScanOption::Unit;
    s.options = {
        stringOption(QStringLiteral("mode"),
                     {QStringLiteral("Lineart"), QStringLiteral("Gray"), QStringLiteral("Color")}),
        stringOption(QStringLiteral("source"),
                     {QStringLiteral("Flatbed"), QStringLiteral("ADF Front"), QStringLiteral("ADF Duplex")}),
        rangeOption(QStringLiteral("tl-x"), 0, 215.9, U::Mm),
        rangeOption(QStringLiteral("tl-y"), 0, 355.6, U::Mm),
        rangeOption(QStringLiteral("br-x"), 0, 215.9, U::Mm),
        rangeOption(QStringLiteral("br-y"), 0, 355.6, U::Mm),
        rangeOption(QStringLiteral("brightness"), -100, 100, U::Percent, ScanOption::Type::Int),
        rangeOption(QStringLiteral("contrast"), -100, 100, U::Percent, ScanOption::Type::Int),
        rangeOption(QStringLiteral("threshold"), 0, 255, U::None, ScanOption::Type::Int),
    };
    ScanOption res;
    res.name = QStringLiteral("resolution");
    res.type = ScanOption::Type::Int;
    res.unit = U::Dpi;
    res.constraint = ScanOption::Constraint::WordList;
    res.words = {100, 150, 200, 300, 400, 600};
    // Goes in second, between mode and source.
    s.options.insert(1, res);
    s.values = {{QStringLiteral("mode"), QStringLiteral("Lineart")},
                {QStringLiteral("resolution"), 200.0},
                {QStringLiteral("source"), QStringLiteral("Flatbed")},
                {QStringLiteral("tl-x"), 0.0},
                {QStringLiteral("tl-y"), 0.0},
                {QStringLiteral("br-x"), 215.9},
                {QStringLiteral("br-y"), 355.6},
                {QStringLiteral("brightness"), 0.0},
                {QStringLiteral("contrast"), 0.0},
                {QStringLiteral("threshold"), 128.0}};
    return s;
}

ScriptedScanner::ScriptedScanner(Script script) : m_shared(std::make_shared<Shared>())
{
    m_shared->script = std::move(script);
}

ScriptedScanner::~ScriptedScanner() = default;

QStringList ScriptedScanner::sources(ScanStatus* status)
{
    QMutexLocker lock(&m_shared->mutex);
    *status = ScanStatus::Good;
    return m_shared->script.sourceNames;
}

std::unique_ptr<ScanDevice> ScriptedScanner::open(const QString& name, ScanStatus* status)
{
    {
        // The lock must end with this block: the device's constructor takes the same mutex, which
        // is not recursive, and would otherwise wait forever.
        QMutexLocker lock(&m_shared->mutex);
        *status = m_shared->script.openFailure;
        if (*status == ScanStatus::Good && !m_shared->script.sourceNames.contains(name))
            *status = ScanStatus::Inval;
        if (*status != ScanStatus::Good) return nullptr;
    }
    return std::make_unique<ScriptedDevice>(m_shared, name);
}

QStringList ScriptedScanner::setLog() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->setLog;
}

void ScriptedScanner::setValue(const QString& name, const QVariant& value)
{
    QMutexLocker lock(&m_shared->mutex);
    // Stored as given, without the fitting that setOption does.
    m_shared->script.values.insert(name, value);
}
