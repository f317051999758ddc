#include "platform/imaging/TiffHandle.h"

#include "platform/imaging/TiffPageCopy.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <tiffio.h>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString formatMessage(const char* module, const char* fmt, va_list ap)
{
    char text[1024];
    std::vsnprintf(text, sizeof text, fmt, ap);
    QString message = QString::fromLocal8Bit(text);
    if (module && *module) message = QString::fromLocal8Bit(module) + QStringLiteral(": ") + message;
    return message;
}
} // namespace

// A file read through one buffer: the library reads a page's directory and the values
// it points to in many small pieces close together, a system call each when read
// straight from the file. Reads as long as the buffer go straight to the file.
struct TiffHandle::ReadBuffer
{
    static constexpr size_t kSize = 64 * 1024;
    int fd = -1;
    uint64_t pos = 0;
    uint64_t start = 0; // file offset of data[0]
    size_t filled = 0;
    std::vector<char> data;

    ~ReadBuffer()
    {
        if (fd >= 0) ::close(fd);
    }

    static tmsize_t read(thandle_t h, void* out, tmsize_t size)
    {
        auto* b = static_cast<ReadBuffer*>(h);
        char* to = static_cast<char*>(out);
        tmsize_t done = 0;
        while (done < size) {
            const size_t want = size_t(size - done);
            if (b->pos >= b->start && b->pos < b->start + b->filled) {
                const size_t n = std::min(want, size_t(b->start + b->filled - b->pos));
                std::memcpy(to + done, b->data.data() + (b->pos - b->start), n);
                b->pos += n;
                done += tmsize_t(n);
                continue;
            }
            if (want >= kSize) {
                const ssize_t got = ::pread(b->fd, to + done, want, off_t(b->pos));
                if (got < 0 && errno == EINTR) continue;
                if (got <= 0) break;
                b->pos += uint64_t(got);
                done += tmsize_t(got);
                continue;
            }
            if (b->data.empty()) b->data.resize(kSize);
            const ssize_t got = ::pread(b->fd, b->data.data(), kSize, off_t(b->pos));
            if (got < 0 && errno == EINTR) continue;
            b->start = b->pos;
            b->filled = got > 0 ? size_t(got) : 0;
            if (got <= 0) break;
        }
        // Never -1, not even for a failed read: libtiff 4.5 adds the count to its fill
        // position when it refills a strip and then clears the rest of its buffer from
        // there, so -1 makes it write one byte before the buffer. A short count is
        // reported as a read error all the same, as at the end of the file.
        return done;
    }
    static tmsize_t write(thandle_t, void*, tmsize_t) { return -1; }
    static toff_t seek(thandle_t h, toff_t offset, int whence)
    {
        auto* b = static_cast<ReadBuffer*>(h);
        uint64_t base = 0;
        if (whence == SEEK_CUR) base = b->pos;
        else if (whence == SEEK_END) base = size(h);
        b->pos = base + offset;
        return b->pos;
    }
    static int close(thandle_t) { return 0; } // the descriptor is closed with the buffer
    static toff_t size(thandle_t h)
    {
        struct stat st {};
        return ::fstat(static_cast<ReadBuffer*>(h)->fd, &st) == 0 ? toff_t(st.st_size) : 0;
    }
    static int map(thandle_t, void**, toff_t*) { return 0; }
    static void unmap(thandle_t, void*, toff_t) {}
};

void TiffHandle::silenceDefaultHandlers()
{
    static std::once_flag once;
    std::call_once(once, [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
    });
}

int TiffHandle::onMessage(TIFF*, void* user, const char* module, const char* fmt, va_list ap)
{
    const int systemError = errno;
    auto* handle = static_cast<TiffHandle*>(user);
    QString message = formatMessage(module, fmt, ap);
    // A write that failed for want of room says so only through errno.
    if ((systemError == ENOSPC || systemError == EDQUOT || systemError == EFBIG || systemError == EIO) &&
        message.contains(QLatin1String("writ"), Qt::CaseInsensitive))
        message += QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(systemError)) + u')';
    handle->m_messages.append(message);
    ++handle->m_libraryErrors;
    return 1; // handled: the process-wide handler is not called
}

int TiffHandle::onWarning(TIFF*, void* user, const char* module, const char* fmt, va_list ap)
{
    // libtiff reports some damage only as a warning and drops the tag it could not
    // read; a copy would lose it, so these count as errors.
    const QString message = formatMessage(module, fmt, ap);
    const bool damage = message.contains(QLatin1String("IO error during reading")) ||
                        message.contains(QLatin1String("Out of memory reading")) ||
                        message.contains(QLatin1String("Sanity check on size"));
    auto* handle = static_cast<TiffHandle*>(user);
    handle->m_messages.append(damage ? message : QStringLiteral("warning: ") + message);
    handle->m_warnings.append(message);
    return 1;
}

TiffHandle::TiffHandle(const QString& path, const char* mode) : m_path(path)
{
    silenceDefaultHandlers();
    TiffPageCopy::registerPrivateTags();
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, &TiffHandle::onMessage, this);
    TIFFOpenOptionsSetWarningHandlerExtR(options, &TiffHandle::onWarning, this);
    // Files are read, never memory-mapped: a mapped file counts every part a handle has
    // touched (and the pages the kernel maps around each) in the resident size, once per
    // handle, so the handles of parallel workers on one large file took hundreds of MB.
    QByteArray modeText(mode);
    if (modeText.startsWith('r') && !modeText.contains('m')) modeText += 'm';
    const QByteArray name = QFile::encodeName(path);
    bool opened = false;
    if (modeText.startsWith('r')) {
        // A file that cannot be opened is left to the library, which says why.
        const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            opened = true;
            m_read = std::make_unique<ReadBuffer>();
            m_read->fd = fd;
            m_tif = TIFFClientOpenExt(name.constData(), modeText.constData(), m_read.get(), &ReadBuffer::read,
                                      &ReadBuffer::write, &ReadBuffer::seek, &ReadBuffer::close,
                                      &ReadBuffer::size, &ReadBuffer::map, &ReadBuffer::unmap, options);
            if (!m_tif) m_read.reset();
        }
    }
    if (!opened) m_tif = TIFFOpenExt(name.constData(), modeText.constData(), options);
    TIFFOpenOptionsFree(options);
}

TiffHandle::~TiffHandle()
{
    if (m_tif) TIFFClose(m_tif);
}

bool TiffHandle::close()
{
    if (!m_tif) return false;
    const qsizetype before = m_messages.size();
    const bool flushed = TIFFFlush(m_tif) == 1;
    TIFFClose(m_tif);
    m_tif = nullptr;
    bool failed = !flushed;
    for (qsizetype i = before; i < m_messages.size(); ++i)
        if (!m_messages[i].startsWith(QLatin1String("warning: "))) failed = true;
    return !failed;
}

int TiffHandle::errorCount() const
{
    int count = 0;
    for (const QString& m : m_messages)
        if (!m.startsWith(QLatin1String("warning: "))) ++count;
    return count;
}

QString TiffHandle::failure(const QString& what) const
{
    QStringList errors;
    for (const QString& m : m_messages)
        if (!m.startsWith(QLatin1String("warning: "))) errors.append(m);
    if (errors.isEmpty()) return what;
    return what + QStringLiteral(": ") + errors.join(QStringLiteral("; "));
}
