#include "platform/scan/SaneScanner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <leptonica/allheaders.h>
#include <sane/sane.h>
#include <sane/saneopts.h>

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <unistd.h>

namespace {
QMutex g_saneMutex;
int g_saneUsers = 0;

// Many SANE backends (the test backend among them, through sanei_thread) read a page in a
// thread of their own that writes into a pipe, and stop that thread with an asynchronous
// pthread_cancel when the page ends: in sane_cancel, and in the sane_read that returns the
// page's last bytes. A thread cancelled while it is inside malloc or free (it allocates its
// picture buffer at the start and frees it at the end) leaves the C library's lock taken
// for good; the next allocation in that arena, or the program's exit, then waits for ever.
// So a page is never cut off (a cancelled page is read to its end and thrown away), and
// before any call that may stop the backend's thread the device waits until that thread
// is blocked (on the full pipe, in a sleep) or gone. The backend's threads are the ones
// that appeared during sane_start with the name of the calling thread, which they inherit.
class ReaderThreads
{
public:
    // Before sane_start: the threads there are now are not the backend's.
    void noteBeforeStart()
    {
        m_known = tasks();
        m_self = gettid();
        m_name = threadFile(m_self, "comm");
    }

    // Waits (bounded) until no thread started by the backend is running.
    void settle() const
    {
        if (m_self == 0) return;
        QElapsedTimer clock;
        clock.start();
        while (running()) {
            if (clock.elapsed() > 5000) {
                qWarning(
                    "SANE: the scanner's reader thread is still running after 5 s; ending the page anyway");
                return;
            }
            QThread::usleep(200);
        }
    }

private:
    static std::vector<pid_t> tasks()
    {
        std::vector<pid_t> list;
        if (DIR* dir = opendir("/proc/self/task")) {
            while (const dirent* e = readdir(dir))
                if (const int tid = std::atoi(e->d_name); tid > 0) list.push_back(tid);
            closedir(dir);
        }
        return list;
    }
    static QByteArray threadFile(pid_t tid, const char* name)
    {
        QFile f(QStringLiteral("/proc/self/task/%1/%2").arg(tid).arg(QLatin1String(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    [[nodiscard]] bool running() const
    {
        for (const pid_t tid : tasks()) {
            if (tid == m_self || std::find(m_known.begin(), m_known.end(), tid) != m_known.end()) continue;
            if (threadFile(tid, "comm") != m_name) continue;
            // "tid (name) S ...": the state follows the name's closing bracket.
            const QByteArray stat = threadFile(tid, "stat");
            const qsizetype bracket = stat.lastIndexOf(')');
            const char state = bracket >= 0 && bracket + 2 < stat.size() ? stat.at(bracket + 2) : 'X';
            if (state == 'R' || state == 'D') return true;
        }
        return false;
    }

    std::vector<pid_t> m_known;
    pid_t m_self = 0;
    QByteArray m_name;
};

ScanStatus toStatus(SANE_Status s)
{
    return static_cast<ScanStatus>(static_cast<int>(s));
}

class SaneDevice : public ScanDevice
{
public:
    SaneDevice(SANE_Handle handle, QString name) : m_handle(handle), m_name(std::move(name)) {}
    ~SaneDevice() override
    {
        m_readers.settle();
        sane_cancel(m_handle);
        sane_close(m_handle);
    }

    QString name() const override { return m_name; }

    QList<ScanOption> options() override
    {
        QList<ScanOption> list;
        SANE_Int count = 0;
        if (sane_control_option(m_handle, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
            return list;
        for (int i = 1; i < count; ++i) {
            const SANE_Option_Descriptor* d = sane_get_option_descriptor(m_handle, i);
            if (!d) continue;
            ScanOption o;
            o.name = QString::fromLatin1(d->name ? d->name : "");
            o.title = QString::fromUtf8(d->title ? d->title : "");
            switch (d->type) {
            case SANE_TYPE_BOOL:
                o.type = ScanOption::Type::Bool;
                break;
            case SANE_TYPE_INT:
                o.type = ScanOption::Type::Int;
                break;
            case SANE_TYPE_FIXED:
                o.type = ScanOption::Type::Fixed;
                break;
            case SANE_TYPE_STRING:
                o.type = ScanOption::Type::String;
                break;
            case SANE_TYPE_BUTTON:
                o.type = ScanOption::Type::Button;
                break;
            default:
                o.type = ScanOption::Type::Group;
                break;
            }
            o.unit = static_cast<ScanOption::Unit>(static_cast<int>(d->unit));
            if (d->type == SANE_TYPE_BOOL || d->type == SANE_TYPE_INT || d->type == SANE_TYPE_FIXED)
                o.count = std::max(1, int(d->size / sizeof(SANE_Word)));
            o.active = SANE_OPTION_IS_ACTIVE(d->cap);
            o.settable = SANE_OPTION_IS_SETTABLE(d->cap);
            const auto num = [&](SANE_Word w) {
                return d->type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : static_cast<double>(w);
            };
            if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range) {
                o.constraint = ScanOption::Constraint::Range;
                o.min = num(d->constraint.range->min);
                o.max = num(d->constraint.range->max);
                o.quant = num(d->constraint.range->quant);
            } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list) {
                o.constraint = ScanOption::Constraint::WordList;
                for (int k = 1; k <= d->constraint.word_list[0]; ++k)
                    o.words.append(num(d->constraint.word_list[k]));
            } else if (d->constraint_type == SANE_CONSTRAINT_STRING_LIST && d->constraint.string_list) {
                o.constraint = ScanOption::Constraint::StringList;
                for (const SANE_String_Const* s = d->constraint.string_list; *s; ++s)
                    o.strings.append(QString::fromUtf8(*s));
            }
            m_index.insert(o.name, i);
            list.append(o);
        }
        return list;
    }

    ScanStatus getOption(const QString& name, QVariant* value) override
    {
        const SANE_Option_Descriptor* d = nullptr;
        const int i = find(name, &d);
        if (i < 0) return ScanStatus::Unsupported;
        std::vector<char> buf(std::max<size_t>(d->size, sizeof(SANE_Word)) + 1, 0);
        const SANE_Status s = sane_control_option(m_handle, i, SANE_ACTION_GET_VALUE, buf.data(), nullptr);
        if (s != SANE_STATUS_GOOD) return toStatus(s);
        *value = decode(d, buf.data());
        return ScanStatus::Good;
    }

    ScanStatus setOption(const QString& name, const QVariant& value, QVariant* applied) override
    {
        const SANE_Option_Descriptor* d = nullptr;
        const int i = find(name, &d);
        if (i < 0) return ScanStatus::Unsupported;
        std::vector<char> buf(std::max<size_t>(d->size, sizeof(SANE_Word)) + 1, 0);
        if (d->type == SANE_TYPE_STRING) {
            const QByteArray text = value.toString().toUtf8();
            if (text.size() >= d->size) return ScanStatus::Inval;
            std::memcpy(buf.data(), text.constData(), text.size());
        } else {
            SANE_Word w = 0;
            if (d->type == SANE_TYPE_BOOL)
                w = value.toBool() ? SANE_TRUE : SANE_FALSE;
            else if (d->type == SANE_TYPE_FIXED)
                w = SANE_FIX(value.toDouble());
            else
                w = static_cast<SANE_Word>(std::lround(value.toDouble()));
            std::memcpy(buf.data(), &w, sizeof w);
        }
        SANE_Int info = 0;
        const SANE_Status s = sane_control_option(m_handle, i, SANE_ACTION_SET_VALUE, buf.data(), &info);
        if (s != SANE_STATUS_GOOD) return toStatus(s);
        if (info & SANE_INFO_RELOAD_OPTIONS) m_index.clear();
        if (applied) *applied = decode(d, buf.data());
        return ScanStatus::Good;
    }

    ScanStatus startPage() override
    {
        m_readers.noteBeforeStart();
        return toStatus(sane_start(m_handle));
    }

    ScanStatus readPage(PixImage* page, const std::atomic_bool& cancelled) override
    {
        // One frame (grey or RGB), or three (red, green and blue) from a three-pass scanner.
        // Once cancelled, the page's frames are still read to their end, their data dropped.
        QByteArray planes[3];
        SANE_Parameters planeParams{};
        int planeLines = 0;
        bool dropping = false;
        for (;;) {
            SANE_Parameters p{};
            SANE_Status s = sane_get_parameters(m_handle, &p);
            if (s != SANE_STATUS_GOOD) return toStatus(s);
            const bool plane =
                p.format == SANE_FRAME_RED || p.format == SANE_FRAME_GREEN || p.format == SANE_FRAME_BLUE;
            const int channels = p.format == SANE_FRAME_RGB ? 3 : 1;
            if ((p.format != SANE_FRAME_GRAY && p.format != SANE_FRAME_RGB && !plane) ||
                (p.depth != 1 && p.depth != 8 && p.depth != 16) || (plane && p.depth == 1) ||
                channels * p.depth * p.pixels_per_line > 8 * p.bytes_per_line || p.pixels_per_line <= 0 ||
                p.bytes_per_line <= 0)
                return ScanStatus::Unsupported;
            QByteArray data;
            const ScanStatus r = readFrame(p, &data, cancelled, &dropping);
            if (r != ScanStatus::Good) return r;
            if (dropping) {
                if (p.last_frame) return ScanStatus::Cancelled;
                m_readers.noteBeforeStart();
                s = sane_start(m_handle);
                if (s != SANE_STATUS_GOOD) return toStatus(s);
                continue;
            }
            const int lines = p.lines > 0 ? p.lines : int(data.size() / p.bytes_per_line);
            // A page that ends before its last line is a failed transfer, not a short page.
            if (lines <= 0 || data.size() < qsizetype(lines) * p.bytes_per_line) return ScanStatus::IoError;
            if (!plane) {
                if (!p.last_frame) return ScanStatus::Unsupported;
                *page = assemble(p, lines, data);
                return page->isNull() ? ScanStatus::NoMem : ScanStatus::Good;
            }
            if (planeLines && (lines != planeLines || p.pixels_per_line != planeParams.pixels_per_line ||
                               p.depth != planeParams.depth))
                return ScanStatus::Unsupported;
            planeParams = p;
            planeLines = lines;
            planes[p.format - SANE_FRAME_RED] = data;
            if (p.last_frame) break;
            m_readers.noteBeforeStart();
            s = sane_start(m_handle);
            if (s != SANE_STATUS_GOOD) return toStatus(s);
        }
        for (const QByteArray& plane : planes)
            if (plane.isEmpty()) return ScanStatus::Unsupported;
        // Interleave the three planes into one RGB frame.
        SANE_Parameters rgb = planeParams;
        rgb.format = SANE_FRAME_RGB;
        const int step = rgb.depth / 8;
        rgb.bytes_per_line = rgb.pixels_per_line * 3 * step;
        QByteArray data(qsizetype(planeLines) * rgb.bytes_per_line, Qt::Uninitialized);
        for (int y = 0; y < planeLines; ++y)
            for (int c = 0; c < 3; ++c) {
                const char* in = planes[c].constData() + qsizetype(y) * planeParams.bytes_per_line;
                char* out = data.data() + qsizetype(y) * rgb.bytes_per_line + c * step;
                for (int x = 0; x < rgb.pixels_per_line; ++x)
                    std::memcpy(out + x * 3 * step, in + x * step, step);
            }
        *page = assemble(rgb, planeLines, data);
        return page->isNull() ? ScanStatus::NoMem : ScanStatus::Good;
    }

    void endBatch() override
    {
        m_readers.settle();
        sane_cancel(m_handle);
    }

private:
    // Reads one frame to its end. When *cancelled turns true, the frame is still read to
    // its end but its data is dropped (*dropping); a frame that goes on far beyond its size
    // is left as it is (Cancelled), for endBatch to stop.
    ScanStatus readFrame(const SANE_Parameters& p, QByteArray* data, const std::atomic_bool& cancelled,
                         bool* dropping)
    {
        const qint64 size = p.lines > 0 ? qint64(p.lines) * p.bytes_per_line : -1;
        const qint64 dropLimit = size > 0 ? size + (qint64(1) << 20) : (qint64(1) << 30);
        if (size > 0 && !*dropping) data->reserve(size);
        std::vector<SANE_Byte> buf(64 * 1024);
        for (qint64 read = 0;;) {
            if (!*dropping && cancelled.load()) {
                *dropping = true;
                data->clear();
                data->squeeze();
            }
            if (*dropping && read > dropLimit) return ScanStatus::Cancelled;
            // The read that reaches the frame's end stops the backend's thread.
            if (size < 0 || size - read <= qint64(buf.size())) m_readers.settle();
            SANE_Int len = 0;
            const SANE_Status s = sane_read(m_handle, buf.data(), static_cast<SANE_Int>(buf.size()), &len);
            if (s == SANE_STATUS_EOF) return ScanStatus::Good;
            if (s != SANE_STATUS_GOOD) return toStatus(s);
            read += len;
            if (!*dropping) data->append(reinterpret_cast<const char*>(buf.data()), len);
        }
    }

    int find(const QString& name, const SANE_Option_Descriptor** d)
    {
        if (m_index.isEmpty()) options();
        const int i = m_index.value(name, -1);
        if (i < 0) return -1;
        *d = sane_get_option_descriptor(m_handle, i);
        if (!*d || !SANE_OPTION_IS_ACTIVE((*d)->cap)) return -1;
        return i;
    }

    static QVariant decode(const SANE_Option_Descriptor* d, const char* buf)
    {
        if (d->type == SANE_TYPE_STRING) return QString::fromUtf8(buf);
        SANE_Word w = 0;
        std::memcpy(&w, buf, sizeof w);
        if (d->type == SANE_TYPE_BOOL) return w != SANE_FALSE;
        if (d->type == SANE_TYPE_FIXED) return SANE_UNFIX(w);
        return static_cast<double>(w);
    }

    static PixImage assemble(const SANE_Parameters& p, int lines, const QByteArray& data)
    {
        const int w = p.pixels_per_line;
        const bool grey = p.format == SANE_FRAME_GRAY;
        const int depth = p.depth == 1 ? 1 : (grey ? 8 : 32);
        PIX* pix = pixCreate(w, lines, depth);
        if (!pix) return PixImage();
        const auto* src = reinterpret_cast<const uint8_t*>(data.constData());
        l_uint32* out = pixGetData(pix);
        const int wpl = pixGetWpl(pix);
        const int step = p.depth == 16 ? 2 : 1;
        // 16-bit samples are in the machine's order; their high byte is enough here.
        const int hi = (step == 2 && QSysInfo::ByteOrder == QSysInfo::LittleEndian) ? 1 : 0;
        for (int y = 0; y < lines; ++y) {
            const uint8_t* row = src + qsizetype(y) * p.bytes_per_line;
            l_uint32* line = out + qsizetype(y) * wpl;
            if (p.depth == 1) {
                // SANE and Leptonica both have 1 = black, most significant bit first.
                for (int x = 0; x < w; ++x)
                    if (row[x >> 3] & (0x80 >> (x & 7))) SET_DATA_BIT(line, x);
            } else if (grey) {
                for (int x = 0; x < w; ++x)
                    SET_DATA_BYTE(line, x, row[x * step + hi]);
            } else {
                for (int x = 0; x < w; ++x) {
                    const uint8_t* px = row + qsizetype(x) * 3 * step;
                    composeRGBPixel(px[hi], px[step + hi], px[2 * step + hi], line + x);
                }
            }
        }
        return PixImage(pix);
    }

    SANE_Handle m_handle;
    QString m_name;
    QHash<QString, int> m_index;
    ReaderThreads m_readers;
};
} // namespace

QString scanStatusText(ScanStatus status)
{
    return QString::fromUtf8(sane_strstatus(static_cast<SANE_Status>(static_cast<int>(status))));
}

bool SaneScanner::useBuiltInConfiguration(const QString& folder)
{
    if (qEnvironmentVariableIsSet("SANE_CONFIG_DIR")) return false;
    QString dir = folder;
    if (dir.isEmpty()) {
        if (!QCoreApplication::instance()) return false;
        dir = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("sane"));
    }
    if (!QFileInfo::exists(QDir(dir).filePath(QStringLiteral("dll.conf")))) return false;
    return qputenv("SANE_CONFIG_DIR",
                   (QDir::toNativeSeparators(QDir(dir).absolutePath()) + ':').toLocal8Bit());
}

SaneScanner::SaneScanner()
{
    QMutexLocker lock(&g_saneMutex);
    if (g_saneUsers++ == 0) {
        // False when no configuration is shipped beside the program: the system's is used.
        static_cast<void>(useBuiltInConfiguration());
        SANE_Int version = 0;
        sane_init(&version, nullptr);
    }
}

SaneScanner::~SaneScanner()
{
    QMutexLocker lock(&g_saneMutex);
    if (--g_saneUsers == 0) sane_exit();
}

QStringList SaneScanner::sources(ScanStatus* status)
{
    QStringList names;
    const SANE_Device** list = nullptr;
    const SANE_Status s = sane_get_devices(&list, SANE_TRUE);
    *status = toStatus(s);
    if (s == SANE_STATUS_GOOD && list)
        for (const SANE_Device** d = list; *d; ++d)
            names.append(QString::fromUtf8((*d)->name));
    return names;
}

std::unique_ptr<ScanDevice> SaneScanner::open(const QString& name, ScanStatus* status)
{
    SANE_Handle handle = nullptr;
    const SANE_Status s = sane_open(name.toUtf8().constData(), &handle);
    *status = toStatus(s);
    if (s != SANE_STATUS_GOOD || !handle) return nullptr;
    return std::make_unique<SaneDevice>(handle, name);
}
