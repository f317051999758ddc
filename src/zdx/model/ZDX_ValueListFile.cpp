#include "zdx/model/ZDX_ValueListFile.h"

#include "platform/text/TextCodec.h"

#include <QFile>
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
        // The decoder keeps a surrogate without its partner; the entry gets the replacement
        // character instead, as it would from invalid bytes.
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                ++i;
            else if (text[i].isSurrogate())
                text[i] = QChar::ReplacementCharacter;
        }
    } else {
        text = TextCodec::decode(bytes);
    }
    QStringList entries;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != u'\r' && text[i] != u'\n') continue;
        QString entry = text.mid(start, i - start);
        entry.remove(u'"');
        entry.remove(u';');
        entry = entry.trimmed();
        if (!entry.isEmpty()) entries << entry;
        start = i + 1;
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
