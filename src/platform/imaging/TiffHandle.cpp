#include "platform/imaging/TiffHandle.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <tiffio.h>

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
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, &TiffHandle::onMessage, this);
    TIFFOpenOptionsSetWarningHandlerExtR(options, &TiffHandle::onWarning, this);
    // Files are read, never memory-mapped: a mapped file counts every part a handle has
    // touched (and the pages the kernel maps around each) in the resident size, once per
    // handle, so the handles of parallel workers on one large file took hundreds of MB.
    QByteArray modeText(mode);
    if (modeText.startsWith('r') && !modeText.contains('m')) modeText += 'm';
    m_tif = TIFFOpenExt(QFile::encodeName(path).constData(), modeText.constData(), options);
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
