#pragma once
// One open TIFF file whose library warnings and errors are collected here instead
// of going to standard error, so callers can put them into their own error text.

#include <QString>
#include <QStringList>

#include <memory>

typedef struct tiff TIFF;

class TiffHandle
{
public:
    // mode as for TIFFOpen: "r", "w", "w8" (BigTIFF), "wl"/"wb" (byte order), "a". A file
    // opened for reading is read through a buffer, never memory-mapped.
    TiffHandle(const QString& path, const char* mode);
    ~TiffHandle();
    TiffHandle(const TiffHandle&) = delete;
    TiffHandle& operator=(const TiffHandle&) = delete;

    TIFF* get() const { return m_tif; }
    [[nodiscard]] bool isOpen() const { return m_tif != nullptr; }
    const QString& path() const { return m_path; }

    // Flushes and closes the file; false when the library reported a failure.
    [[nodiscard]] bool close();

    // The library's errors (and warnings) since opening, one per line.
    QString messages() const { return m_messages.join(QLatin1Char('\n')); }
    // "what: library messages" or just "what" when the library said nothing.
    QString failure(const QString& what) const;
    // Number of library errors (not warnings) since opening.
    int errorCount() const;
    // Number of errors the library itself reported, leaving out the warnings counted as
    // errors above: enough to tell whether the pixels of a page could be decoded.
    int libraryErrorCount() const { return m_libraryErrors; }
    // Every warning of the library since opening, also those counted as errors above.
    const QStringList& warnings() const { return m_warnings; }

    // Stops libtiff from writing to standard error through its process-wide handlers.
    static void silenceDefaultHandlers();

private:
    static int onMessage(TIFF*, void* user, const char* module, const char* fmt, va_list ap);
    static int onWarning(TIFF*, void* user, const char* module, const char* fmt, va_list ap);

    struct ReadBuffer;

    std::unique_ptr<ReadBuffer> m_read; // a file open for reading, read through a buffer
    TIFF* m_tif = nullptr;
    QString m_path;
    QStringList m_messages;
    QStringList m_warnings;
    int m_libraryErrors = 0;
};
