#include "zdx/model/ZDX_ValueListFile.h"

#include "platform/text/TextCodec.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

namespace ZDX_ValueListFile {

QStringList Entries(const QByteArray& bytes)
{
    // Editors on Windows save "Unicode" text as UTF-16 with a byte-order mark.
    const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(bytes);
    QString text;
    if (marked && *marked != QStringConverter::Utf8) {
        QStringDecoder decoder(*marked);
        text = decoder.decode(bytes);
    } else {
        text = TextCodec::decode(bytes);
    }
    text.remove(u'"');
    text.remove(u';');
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList entries;
    for (const QString& line : text.split(lineEnd)) {
        const QString entry = line.trimmed();
        if (!entry.isEmpty()) entries << entry;
    }
    return entries;
}

ReadOutcome ReadEntries(const QString& path, QStringList* entries, QString* error)
{
    entries->clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = file.errorString();
        return ReadOutcome::Failed;
    }
    if (file.size() > kMaxImportBytes) return ReadOutcome::TooLarge;
    // One byte more than the limit tells a file that grew, or a device that reports no size.
    const QByteArray bytes = file.read(kMaxImportBytes + 1);
    if (bytes.size() > kMaxImportBytes) return ReadOutcome::TooLarge;
    if (file.error() != QFileDevice::NoError) {
        if (error) *error = file.errorString();
        return ReadOutcome::Failed;
    }
    *entries = Entries(bytes);
    return ReadOutcome::Read;
}

} // namespace ZDX_ValueListFile
