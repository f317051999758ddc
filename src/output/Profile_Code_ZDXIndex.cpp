#include "output/Profile_Code_ZDXIndex.h"

#include "capture/CompanionFiles.h"
#include "foundation/Common_Functions_Dates.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Crypt_Code.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/SimpleXMLNode_Class.h"
#include "foundation/StartupGlobals.h"
#include "foundation/Trap.h"
#include "output/OutputGlobals.h"
#include "output/OutputPaths.h"
#include "output/ProfileGlobals.h"
#include "output/Profile_Code_Commit.h"
#include "output/Profile_Code_Naming.h"
#include "output/Profile_Code_ZDXNames.h"
#include "platform/imaging/TiffFile.h"
#include "platform/system/FileOps.h"
#include "platform/system/FileSystem.h"
#include "platform/system/TempBeside.h"
#include "platform/text/FormatText.h"
#include "platform/text/TextCodec.h"
#include "recognition/OCR_Code_Failures.h"
#include "settings/JobSettings_Class.h"
#include "settings/JobsSettings_Collection.h"
#include "settings/RootSettings.h"
#include "settings/Upload_Class.h"
#include "settings/Uploads_Collection.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "settings/ZDX_OMRGroups.h"
#include "zdx/model/ZDX_Code_Tokens.h"
#include "zdx/model/ZDX_Tokens.h"
#include "zdx/model/ZDX_ZdxFields.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>

#include <algorithm>
#include <optional>

namespace Profile_Code {

namespace {
const QString kProfileCodeZDXIndexModule = QStringLiteral("Profile_Code");
const QString kRecordBreakMarker = QStringLiteral("\\013");
const QString kCrLf = QStringLiteral("\r\n");

void logZdxIndexError(const QString& procedure, const QString& text)
{
    Debug_Code::LogError(kProfileCodeZDXIndexModule, procedure, text);
}

// path with "_bak" (or another text) added to its base name.
QString withBaseSuffix(const QString& path, const QString& suffix)
{
    const QFileInfo info(path);
    const QString extension = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    return FileSystem::BuildPath(info.path(), info.completeBaseName() + suffix + extension);
}

// path with its extension replaced ("txt", ".txt" or "" all accepted).
QString withIndexExtension(const QString& path, QString extension)
{
    if (extension.startsWith(u'.')) extension.remove(0, 1);
    const QFileInfo info(path);
    const QString name = info.completeBaseName() + (extension.isEmpty() ? QString() : u'.' + extension);
    return FileSystem::BuildPath(info.path(), name);
}

// The text of an index file (UTF-8, or Windows-1252 for a file made on Windows).
QString readIndexText(const QString& path)
{
    if (!QFileInfo::exists(path)) return QString();
    return Common_Functions::ReadFromFile(path, true);
}

// The lines of a text, without the empty piece after a final line break.
QStringList indexLines(const QString& text)
{
    QString normal = text;
    normal.replace(kCrLf, QStringLiteral("\n"));
    QStringList lines = normal.split(u'\n');
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    return lines;
}

// Text appended to the index file in one step.
[[nodiscard]] bool appendToIndexFile(const QString& path, const QString& text, const QString& procedure)
{
    QByteArray bytes;
    if (QFileInfo::exists(path)) {
        QFile existing(path);
        if (!existing.open(QIODevice::ReadOnly)) {
            logZdxIndexError(procedure, QStringLiteral("Cannot read ") + path + QStringLiteral(": ") +
                                            existing.errorString());
            return false;
        }
        bytes = existing.readAll();
    }
    bytes += text.toUtf8();
    QString error;
    if (ReplaceFileContents(path, bytes, &error)) return true;
    logZdxIndexError(procedure, QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + error);
    return false;
}

// A value put into a custom record: one line (a line break would split the record and
// upset the record count), the tab delimiter kept out of it, inner quotes doubled when the
// record is quoted.
QString customRecordValue(QString value, const QString& delimiter, bool quoted)
{
    value.replace(kCrLf, QStringLiteral(" "));
    value.replace(u'\r', u' ');
    value.replace(u'\n', u' ');
    if (delimiter == QLatin1String("\\t")) value.replace(u'\t', u' ');
    if (quoted) value.replace(u'"', QStringLiteral("\"\""));
    return value;
}

// The delimiter rules of a record template.
QString applyDelimiterRules(QString t, const QString& delimiter, bool quoted)
{
    if (delimiter == QLatin1String("\\t")) {
        t.replace(QStringLiteral("\\t"), QStringLiteral("\t"));
        t.replace(kRecordBreakMarker, kCrLf);
        return t;
    }
    if (delimiter.isEmpty()) {
        t.remove(u',');
        t.replace(kRecordBreakMarker, kCrLf);
        return t;
    }
    if (delimiter != QLatin1String(",")) return t;
    const QChar protectedComma(0xE000);
    t.replace(QStringLiteral("\\,"), QString(protectedComma));
    if (quoted) t.replace(u',', QStringLiteral("\",\""));
    t.replace(protectedComma, u',');
    if (quoted && !t.startsWith(u'"') && !t.startsWith(QStringLiteral("\\n\""))) t.prepend(u'"');
    if (!t.endsWith(kCrLf)) {
        if (t.endsWith(QStringLiteral("\r\n\"")))
            t.chop(1);
        else if (t.endsWith(QStringLiteral(",\"")))
            t.chop(2);
        else if (!quoted && t.endsWith(u','))
            t.chop(1);
        else if (quoted && !t.endsWith(u'"'))
            t.append(u'"');
    }
    t.replace(QStringLiteral(",\"") + kRecordBreakMarker, QStringLiteral("\r\n\""));
    t.replace(QStringLiteral("\"") + kRecordBreakMarker, QStringLiteral("\r\n\""));
    return t;
}

// A name made valid as an XML element name: blanks become "_" (as the node class does),
// any other character a name cannot hold, or that ISO-8859-1 cannot write, becomes "_",
// and a name that cannot start as it does gets a leading "_".
// The date mask of each column of a default index record: the profile date's, then each
// date field's own Format where the field's value stands alone (no prefix or suffix around it).
QStringList recordDateMasks(ZDX_Class& zdx)
{
    QStringList masks{QString(), QString(), QStringLiteral("yyyymmdd"), QString(), QString()};
    ZDX_Fields_Collection& fields = zdx.Fields();
    for (int32_t i = 0; i < fields.Count(); ++i) {
        ZDX_Field_Class& field = *fields.item_index(i);
        const bool alone = field.PrefixCharacters().isEmpty() && field.SuffixCharacters().isEmpty();
        masks << (field.IsDate() && alone ? field.Format() : QString());
    }
    return masks;
}

QString xmlElementName(const QString& name)
{
    QString out;
    out.reserve(name.size() + 1);
    for (const QChar c : name) {
        const bool ok = c.unicode() <= 0xFF && (c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.');
        out += ok ? c : u'_';
    }
    if (out.isEmpty() || !(out[0].isLetter() || out[0] == u'_') ||
        out.startsWith(QLatin1String("xml"), Qt::CaseInsensitive))
        out.prepend(u'_');
    return out;
}

QString computerName()
{
    VelmoraSettings_Class* root = SettingsIfLoaded();
    return root ? root->ComputerName() : QString();
}

QString cachePath()
{
    UserSettings_Class* user = UserSettingsIfLoaded();
    return user ? user->CachePath() : QString();
}

// Whether index file i (0 or 1) has any of its custom records switched on.
[[nodiscard]] bool indexFileInUse(ZDX_Class& zdx, int32_t i)
{
    return zdx.UseZDXOutputIndexHeaderRecordFormat(i) || zdx.UseZDXOutputIndexDataRecordFormat(i) ||
           zdx.UseZDXOutputIndexTrailerRecordFormat(i);
}

[[nodiscard]] bool anyFieldUsesOtherIndexValue(ZDX_Class& zdx)
{
    ZDX_Fields_Collection& fields = zdx.Fields();
    for (int32_t i = 0; i < fields.Count(); ++i)
        if (fields.item_index(i)->UsesOtherIndexValue()) return true;
    return false;
}

// A custom index file as it will be written: its text so far and the count of the record
// that comes next.
struct CustomIndexFile
{
    QString path;
    QString text;
    int32_t count = 1;
};
} // namespace

QString SecondIndexFile(const QString& indexFile)
{
    return withBaseSuffix(indexFile, QStringLiteral("_2"));
}

QString BackupIndexFile(const QString& indexFile)
{
    return withBaseSuffix(indexFile, QStringLiteral("_bak"));
}

QString ZoneExceptionFile(const QString& indexFile)
{
    return CompanionFiles::OfInput(indexFile, CompanionFiles::ZoneExceptionsExtension);
}

QString PendingNotePath(const QString& writtenDocument)
{
    const QFileInfo info(writtenDocument);
    return FileSystem::BuildPath(info.path(), u'.' + info.fileName() + QStringLiteral(".zdx-pending"));
}

void AddToPendingNote(const QString& note, const QString& key, const QString& value)
{
    QByteArray bytes;
    QFile existing(note);
    if (existing.open(QIODevice::ReadOnly)) bytes = existing.readAll();
    bytes += (key + u'=' + value + u'\n').toUtf8();
    QString error;
    if (!ReplaceFileContents(note, bytes, &error))
        logZdxIndexError(QStringLiteral("ProcessZDX"),
                         QStringLiteral("Cannot write ") + note + QStringLiteral(": ") + error);
}

QString PendingNoteValue(const QString& note, const QString& key)
{
    QFile file(note);
    if (!file.open(QIODevice::ReadOnly)) return QString();
    QString value;
    // A note is a few short lines; anything larger is not one of ours.
    const QByteArray bytes = file.read(64 * 1024);
    for (const QByteArray& line : bytes.split('\n')) {
        const QString text = QString::fromUtf8(line);
        if (text.startsWith(key + u'=')) value = text.mid(key.size() + 1);
    }
    return value;
}

int32_t IndexRecordCount(const QString& indexFile, const QString& record, bool xml)
{
    const QString text = readIndexText(indexFile);
    if (text.isEmpty()) return 0;
    if (xml) {
        QString escaped;
        for (const QChar c : record.toHtmlEscaped())
            escaped += c.unicode() > 0xFF ? QStringLiteral("&#%1;").arg(c.unicode()) : QString(c);
        return int32_t(text.count(QStringLiteral("<file name=\"") + escaped + u'"'));
    }
    const QStringList lines = indexLines(text);
    return int32_t(std::count(lines.begin(), lines.end(), record));
}

bool ZDXHost::RunUpload(const QString& uploadType, const QString& indexFile)
{
    logZdxIndexError(QStringLiteral("ProcessZDX"), QStringLiteral("No upload run is available here; ") +
                                                       indexFile + QStringLiteral(" was not uploaded as ") +
                                                       uploadType);
    return false;
}

bool ZDXHost::SendEmail(const QString& file)
{
    logZdxIndexError(QStringLiteral("Other_Dest_ZDX"), QStringLiteral("No e-mail is available here; ") +
                                                           file + QStringLiteral(" was not sent"));
    return false;
}

QString ZDXHost::JobInputFolder(const QString& jobName)
{
    VelmoraSettings_Class* root = SettingsIfLoaded();
    if (!root) return QString();
    auto job = root->UserSettings().Jobs().Item(jobName);
    if (!job) return QString();
    // A job that cannot be read gives no folder: nothing goes to a folder it does not name.
    if (!job->isLoaded() && !job->Load()) {
        logZdxIndexError(QStringLiteral("JobInputFolder"), QStringLiteral("The job ") + jobName +
                                                               QStringLiteral(" cannot be read"));
        return QString();
    }
    return job->DefInputDirectory();
}

bool ReplaceFileContents(const QString& path, const QByteArray& bytes, QString* error)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return FileOps::writeWhole(path, bytes, error);
}

QString RemoveOutputCharacters(ZDX_Field_Class& field, const QString& input)
{
    QString value = input;
    const QString remove = field.CharactersToRemove();
    if (!remove.isEmpty() && !value.isEmpty())
        for (const QChar c : remove)
            value.remove(c, Qt::CaseSensitive);
    const QString from = field.ReplaceOutputStringFrom();
    const QString to = field.ReplaceOutputStringTo();
    if (!from.isEmpty() || !to.isEmpty()) {
        if (!from.isEmpty() && value.contains(from, Qt::CaseSensitive))
            value.replace(from, to, Qt::CaseSensitive);
        else if (value.isEmpty() && from.isEmpty())
            value = to;
    }
    if (field.ZDXOutputFieldFormat() == QLatin1String("99 99999999") && value.size() == 10)
        value.insert(2, u' ');
    return value;
}

QStringList GetZoneValues(ZDX_Class& zdx)
{
    QStringList values;
    ZDX_Fields_Collection& fields = zdx.Fields();
    for (int32_t i = 0; i < fields.Count(); ++i) {
        ZDX_Field_Class& field = *fields.item_index(i);
        QString value;
        // An index never holds a value that could not be made: the document's index fails.
        if (!Trap(kProfileCodeZDXIndexModule, QStringLiteral("GetZoneValues"), [&] {
                value = RemoveOutputCharacters(field, ExpandFieldAffix(zdx, field.PrefixCharacters()) +
                                                          field.FieldValue() +
                                                          ExpandFieldAffix(zdx, field.SuffixCharacters()));
            }))
            throw AppError(0, QString(),
                           QStringLiteral("the index value of the field ") + field.name() +
                               QStringLiteral(" could not be made: ") + Err::current().description);
        values << value;
    }
    return values;
}

QStringList GetZoneFileNames(ZDX_Class& zdx, const QStringList& zoneValues, const QString& outputFileName)
{
    QStringList names;
    ZDX_Fields_Collection& fields = zdx.Fields();
    for (int32_t i = 0; i < fields.Count(); ++i) {
        ZDX_Field_Class& field = *fields.item_index(i);
        QString name;
        // An index never names a zone image by a name that could not be made.
        if (!Trap(kProfileCodeZDXIndexModule, QStringLiteral("GetZoneFileNames"), [&] {
            if (!field.UseZoneAsImage() || field.ZoneRight() == 0 || field.ZoneBottom() == 0) return;
            const QString type = field.ZoneImageOutputType().toLower();
            const int32_t n = field.ImageFilename();
            if (n != 0) {
                // Named by another field's value: one clean file name.
                const QString value = n >= 1 && n <= zoneValues.size() ? zoneValues[n - 1] : QString();
                name = OutputPaths::CleanComponent(value + u'.' + type);
            } else {
                const QFileInfo info(outputFileName);
                name = info.completeBaseName() + QStringLiteral("_z") + QString::number(field.Number()) +
                       u'.' + type;
            }
            }))
            throw AppError(0, QString(),
                           QStringLiteral("the zone image name of the field ") + field.name() +
                               QStringLiteral(" could not be made: ") + Err::current().description);
        names << name;
    }
    return names;
}

QString DefaultIndexRecord(const QStringList& values)
{
    QString record;
    for (int32_t i = 0; i < values.size(); ++i) {
        if (i) record += u',';
        QString value = values[i];
        value.replace(u'"', QStringLiteral("\"\""));
        record += u'"' + value + u'"';
    }
    return record;
}

QString FormatIndexRecord(ZDX_Class& zdx, const QString& templateText, const QString& delimiter,
                          int32_t fileNumber, const QStringList& systemValues, const QStringList& zoneValues,
                          const QStringList& zoneFileNames, int32_t recordCount, int64_t fileSize,
                          const QString& placedDocument, bool quoted, const QDateTime& now)
{
    using ZDX_Tokens::Kind;
    QString text = applyDelimiterRules(templateText, delimiter, quoted);
    if (quoted) {
        // The quotes written around a group token belong to the group's own quoting.
        static const QRegularExpression groupQuotes(QStringLiteral("\"?(<<[Gg][1-9][0-9]*>>)\"?"));
        text.replace(groupQuotes, QStringLiteral("\\1"));
    }
    const int32_t fileIndex = fileNumber >= 2 ? 1 : 0;
    const bool fixedWidth = zdx.UseFixedWidthFields(fileIndex);
    const QString joiner = delimiter == QLatin1String("\\t") ? QStringLiteral("\t") : delimiter;
    ZDX_Fields_Collection& fields = zdx.Fields();
    ZDX_OMRGroup_Collection& groups = zdx.OMRGroups();
    auto put = [&](const QString& value) { return customRecordValue(value, delimiter, quoted); };

    const auto resolve = [&](const ZDX_Tokens::Token& token) -> std::optional<QString> {
        const int32_t n = token.number;
        switch (token.kind()) {
        case Kind::Md5:
            return QFileInfo::exists(placedDocument) ? Crypt_Code::GetFileMD5String(placedDocument)
                                                     : QString();
        case Kind::System:
            if (n >= 1 && n <= systemValues.size()) return put(systemValues[n - 1]);
            return std::nullopt;
        case Kind::DateFormat:
        case Kind::TimeFormat:
            return FormatText::formatDate(now, token.format);
        case Kind::Field: {
            if (n < 1 || n > zoneValues.size()) return std::nullopt;
            QString value = put(zoneValues[n - 1]);
            if (fixedWidth && n <= fields.Count()) {
                const int32_t width = std::max<int32_t>(0, fields.item_index(n - 1)->MaxLength());
                // A longer value is cut: the record keeps its fixed columns.
                value = value.left(width).leftJustified(width, u' ');
            }
            return value;
        }
        case Kind::ZoneImage:
            if (n >= 1 && n <= zoneFileNames.size()) return put(zoneFileNames[n - 1]);
            return std::nullopt;
        case Kind::Group: {
            if (n < 1 || n > groups.Count()) return std::nullopt;
            QStringList members = groups.item_index(n - 1)->MemberOutputValues();
            for (QString& m : members)
                m = quoted ? u'"' + put(m) + u'"' : put(m);
            return members.join(joiner);
        }
        case Kind::GroupHits:
            if (n < 1 || n > groups.Count()) return std::nullopt;
            return put(groups.item_index(n - 1)->MemberHitValues().join(QString()));
        case Kind::Count:
            return QString::number(recordCount);
        case Kind::FileSize:
            return QString::number(fileSize);
        default:
            return std::nullopt;
        }
    };
    return ZDX_Tokens::Expand(
        text, [&](const ZDX_Tokens::Token& token) { return resolve(token).has_value(); }, resolve);
}

bool WriteXML_ZDX(ZDX_Class& zdx, const QString& indexFile, const QStringList& zoneValues,
                  const QString& documentPath, const QString& operatorName, const QDateTime& date,
                  const QString& pageText)
{
    const QString proc = QStringLiteral("WriteXML_ZDX");
    return TrapOr(kProfileCodeZDXIndexModule, proc, false, [&] {
        SimpleXMLNode_Class root;
        Xml::NodePtr node;
        if (QFileInfo::exists(indexFile)) node = root.LoadDocumentNode(indexFile, true, false, false);
        if (!node) {
            if (QFileInfo::exists(indexFile)) {
                // An index file that does not read as XML is kept aside, never overwritten.
                QString aside = withBaseSuffix(indexFile, QStringLiteral("_unreadable"));
                if (QFileInfo::exists(aside))
                    aside = FileSystem::BuildPath(
                        QFileInfo(aside).path(),
                        FirstFreeSubVersion(QFileInfo(aside).fileName(), [&](const QString& candidate) {
                            return QFileInfo::exists(
                                FileSystem::BuildPath(QFileInfo(aside).path(), candidate));
                        }));
                // One that cannot be kept aside is not written over either: the record fails.
                QString reason;
                if (!Common_Functions::MoveFileOver(indexFile, aside, &reason)) {
                    logZdxIndexError(proc, indexFile + QStringLiteral(" could not be read, and it cannot be kept as ") +
                                               aside + QStringLiteral(": ") + reason);
                    return false;
                }
                logZdxIndexError(proc,
                                 indexFile + QStringLiteral(" could not be read and was kept as ") + aside);
            }
            node = root.CreateDocumentNode(QStringLiteral("velmora_zdx_indexes"),
                                           SimpleXMLNode_Class::kDeclaration, true, false, false);
        }
        if (!node) return false;
        {
            std::shared_ptr<SimpleXMLNode_Class> file = root.CreateContainerNode(QStringLiteral("file"));
            // The record goes whole or not at all.
            bool whole = file && file->AddAttribute(QStringLiteral("name"), documentPath) &&
                         file->CreateTextNode(QStringLiteral("filename"), documentPath) &&
                         file->CreateTextNode(QStringLiteral("processed_by"), operatorName) &&
                         file->CreateTextNode(QStringLiteral("processed_date"),
                                              date.toString(QStringLiteral("yyyyMMdd"))) &&
                         file->CreateTextNode(QStringLiteral("processed_time"),
                                              date.toString(QStringLiteral("HH:mm:ss"))) &&
                         file->CreateTextNode(QStringLiteral("page_count"), pageText);
            ZDX_Fields_Collection& fields = zdx.Fields();
            for (int32_t i = 0; whole && i < fields.Count(); ++i)
                whole = file->CreateTextNode(xmlElementName(fields.item_index(i)->name()),
                                             i < zoneValues.size() ? zoneValues[i] : QString());
            if (!whole) {
                logZdxIndexError(proc, QStringLiteral("The index record of ") + documentPath +
                                           QStringLiteral(" could not be made for ") + indexFile);
                return false;
            }
        }
        // Written beside it and renamed over it: the index file is never missing.
        TempBeside replacement(indexFile);
        QString error;
        if (!replacement.created(&error) || !root.Save(replacement.path()) || !replacement.commit(&error)) {
            logZdxIndexError(proc, QStringLiteral("Cannot write ") + indexFile +
                                       (error.isEmpty() ? QString() : QStringLiteral(": ") + error));
            return false;
        }
        return true;
    });
}

namespace {
// Reads a custom index file and readies it for the next record: a new file gets its header,
// an existing one loses its trailer. The record count is that of the next data record.
CustomIndexFile prepareCustomFile(ZDX_Class& zdx, int32_t i, const QString& path,
                                  const QStringList& systemValues, const QStringList& zoneValues,
                                  const QStringList& zoneFileNames, const QString& placed,
                                  const QDateTime& now)
{
    CustomIndexFile file;
    file.path = path;
    const QString existing = readIndexText(path);
    if (existing.isEmpty()) {
        if (zdx.UseZDXOutputIndexHeaderRecordFormat(i))
            file.text = FormatIndexRecord(zdx, zdx.ZDXOutputIndexHeaderRecordFormat(i),
                                          zdx.ZDXOutputFieldDelimiter(i), i + 1, systemValues, zoneValues,
                                          zoneFileNames, 0, Output().OutputFileSize, placed,
                                          zdx.UseQuotedFields(i), now) +
                        kCrLf;
        file.count = 1;
        return file;
    }
    QStringList lines = indexLines(existing);
    if (zdx.UseZDXOutputIndexTrailerRecordFormat(i) && !lines.isEmpty()) lines.removeLast();
    file.text = lines.isEmpty() ? QString() : lines.join(kCrLf) + kCrLf;
    file.count = int32_t(lines.size()) - (zdx.UseZDXOutputIndexHeaderRecordFormat(i) ? 1 : 0) + 1;
    return file;
}

// Who an index file's records belong to.
enum class IndexHolder { Nobody, ThisDocument, Another };
// How the records of an index file are written.
enum class IndexLayout { Record, Xml, Custom };

// The text names the document path as a whole path (not as the end of a longer one, nor
// the start of a longer name).
[[nodiscard]] bool namesDocument(const QString& text, const QString& documentPath)
{
    if (documentPath.isEmpty()) return false;
    auto partOfName = [](QChar c) {
        return c.isLetterOrNumber() || c == u'/' || c == u'\\' || c == u'.' || c == u'_' || c == u'-';
    };
    for (qsizetype at = text.indexOf(documentPath); at >= 0; at = text.indexOf(documentPath, at + 1)) {
        const qsizetype end = at + documentPath.size();
        if ((at == 0 || !partOfName(text[at - 1])) && (end == text.size() || !partOfName(text[end])))
            return true;
    }
    return false;
}

// Whose records the file at path holds: nobody's when it is missing or holds no record;
// this document's when every record it holds names the document path; another's when any
// names another document, or when it cannot be read (a folder, a file that cannot be
// opened, XML that does not parse): what cannot be read is never taken for our own.
IndexHolder indexFileHolder(const QString& path, IndexLayout layout, const QString& documentPath)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) return IndexHolder::Nobody;
    if (!info.isFile()) return IndexHolder::Another;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return IndexHolder::Another;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return IndexHolder::Another;
    if (bytes.trimmed().isEmpty()) return IndexHolder::Nobody;
    const QString text = TextCodec::toCrLf(TextCodec::decode(bytes)); // as readIndexText reads it
    switch (layout) {
    case IndexLayout::Record: {
        const QString first = DefaultIndexRecord({documentPath});
        for (const QString& line : indexLines(text)) {
            if (line.isEmpty()) continue;
            if (!(line == first || line.startsWith(first + u','))) return IndexHolder::Another;
        }
        return IndexHolder::ThisDocument;
    }
    case IndexLayout::Xml: {
        SimpleXMLNode_Class root;
        if (!root.LoadDocumentNode(path, true, false, false)) return IndexHolder::Another;
        const qsizetype records = text.count(QStringLiteral("<file "));
        if (records == 0) return IndexHolder::Nobody;
        return IndexRecordCount(path, documentPath, true) == records ? IndexHolder::ThisDocument
                                                                     : IndexHolder::Another;
    }
    case IndexLayout::Custom:
        // A custom record names the document only when its template says so.
        return namesDocument(text, documentPath) ? IndexHolder::ThisDocument : IndexHolder::Another;
    }
    return IndexHolder::Another;
}

// The second index file that goes with index1: its "_2" file, with the extension of file 2.
QString secondIndexOf(const QString& index1, const QString& secondExtension)
{
    return withIndexExtension(SecondIndexFile(index1), secondExtension);
}

// Whether index2 is the second file of index1 (beside it, named after it).
[[nodiscard]] bool isSecondIndexOf(const QString& index1, const QString& index2)
{
    return !index2.isEmpty() && index2 == secondIndexOf(index1, QFileInfo(index2).suffix());
}

// The files of one document's index named index1: the index file, its second file (when
// the document writes one: secondExtension set), its zone-exception file (records of the
// default layout) and its backup copies (when they are made). Each with the layout its
// records are read by (the zone-exception file holds field numbers only: none).
QList<QPair<QString, std::optional<IndexLayout>>> indexFileSet(ZDX_Class& zdx, const QString& index1,
                                                               const std::optional<QString>& secondExtension,
                                                               IndexLayout layout)
{
    QList<QPair<QString, std::optional<IndexLayout>>> files;
    files << qMakePair(index1, std::optional<IndexLayout>(layout));
    const QString index2 = secondExtension ? secondIndexOf(index1, *secondExtension) : QString();
    if (secondExtension) files << qMakePair(index2, std::optional<IndexLayout>(IndexLayout::Custom));
    if (layout == IndexLayout::Record)
        files << qMakePair(ZoneExceptionFile(index1), std::optional<IndexLayout>());
    if (zdx.MakeBackupCopyOfIndexFiles()) {
        files << qMakePair(BackupIndexFile(index1), std::optional<IndexLayout>(layout));
        if (secondExtension)
            files << qMakePair(BackupIndexFile(index2), std::optional<IndexLayout>(IndexLayout::Custom));
    }
    return files;
}

[[nodiscard]] bool pathTaken(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Settles the name of a document's own index file (index1, with its second file when
// second): when every file of the name is free or holds only this document's records, the
// index files of an earlier output of the document are removed and written anew; when any
// holds another document's record or cannot be read, they all stay and index1 becomes the
// first sub-version of the name whose files are all free. False (logged) when none is.
[[nodiscard]] bool settleOwnIndexName(ZDX_Class& zdx, ZDXIndexPaths& paths, bool second, IndexLayout layout,
                                      const QString& documentPath, const QString& procedure)
{
    const std::optional<QString> secondExtension =
        second ? std::optional<QString>(QFileInfo(paths.index2).suffix()) : std::nullopt;
    // Whether any file of the index name holds another document's record (or cannot be read).
    const auto anotherHolds = [&](const QString& index1) {
        // The index file itself is read once: the first of its set.
        const IndexHolder indexHolder = indexFileHolder(index1, layout, documentPath);
        for (const auto& [file, fileLayout] : indexFileSet(zdx, index1, secondExtension, layout)) {
            if (fileLayout ? (file == index1 ? indexHolder : indexFileHolder(file, *fileLayout, documentPath)) ==
                                 IndexHolder::Another
                           // A zone-exception file is the document's own only beside its own index.
                           : pathTaken(file) && indexHolder != IndexHolder::ThisDocument)
                return true;
        }
        return false;
    };
    if (anotherHolds(paths.index1)) {
        const QString folder = QFileInfo(paths.index1).path();
        const QString free =
            FirstFreeSubVersion(QFileInfo(paths.index1).fileName(), [&](const QString& candidate) {
                return anotherHolds(FileSystem::BuildPath(folder, candidate));
            });
        if (free.isEmpty()) {
            logZdxIndexError(procedure,
                             paths.index1 +
                                 QStringLiteral(" holds the index record of another document, and no "
                                                "free name is left beside it: the index of ") +
                                 documentPath + QStringLiteral(" was not written"));
            return false;
        }
        paths.keptIndexFile = paths.index1;
        paths.index1 = FileSystem::BuildPath(folder, free);
        if (second) paths.index2 = secondIndexOf(paths.index1, *secondExtension);
        Debug_Code::LogMessage(kProfileCodeZDXIndexModule + u'.' + procedure + QStringLiteral(": ") +
                                   QDir::toNativeSeparators(paths.keptIndexFile) +
                                   QStringLiteral(" holds the index record of another document and is kept; "
                                                  "the index of ") +
                                   documentPath + QStringLiteral(" is stored in ") +
                                   QDir::toNativeSeparators(paths.index1),
                               Debug_Code::Warning);
    }
    // Free, or an earlier output of this same document: its index is written anew.
    Common_Functions::DeleteFileIfExists(paths.index1);
    if (second) Common_Functions::DeleteFileIfExists(paths.index2);
    if (layout == IndexLayout::Record) Common_Functions::DeleteFileIfExists(ZoneExceptionFile(paths.index1));
    return true;
}

// A free base name in folder for the document and its index and exception files.
QString freeRerouteBase(const QString& folder, const QString& base, const QString& extension)
{
    auto free = [&](const QString& b) {
        return !QFileInfo::exists(FileSystem::BuildPath(folder, b + extension)) &&
               !QFileInfo::exists(FileSystem::BuildPath(folder, b + QStringLiteral(".txt"))) &&
               !QFileInfo::exists(FileSystem::BuildPath(folder, b + QStringLiteral(".ze")));
    };
    if (free(base)) return base;
    for (int32_t n = 2;; ++n) {
        const QString candidate = base + u'(' + QString::number(n) + u')';
        if (free(candidate)) return candidate;
    }
}

// The backup copy of an index file (MakeBackupCopyOfIndexFiles). False (named in the log
// beside CopyFileOver's own line) when it was not made.
[[nodiscard]] bool keepIndexBackup(const QString& index, const QString& procedure)
{
    if (Common_Functions::CopyFileOver(index, BackupIndexFile(index))) return true;
    logZdxIndexError(procedure, QStringLiteral("The backup copy of ") + index + QStringLiteral(" was not made"));
    return false;
}
} // namespace

int32_t ProcessZDX(ZDX_Class& zdx, JobSettings_Class& job, ZDXHost& host, const ZDXIndexInput& in,
                   ZDXIndexPaths& paths)
{
    const QString proc = QStringLiteral("ProcessZDX");
    ProfilingGlobals& state = Profiling();
    const QDateTime now = QDateTime::currentDateTime();
    const QString placed = FileSystem::BuildPath(in.zdxFolder, in.baseName + in.extension);
    const bool pdfJob = IsPdfOutputJob(job);
    const QString jobUpload = job.UploadName();

    // ---- Values of this document
    const QString relativePrefix = zdx.ForceZDXOutputFileToTopLevel() ? in.relativeFolder : QString();
    const QString documentPath = relativePrefix + in.baseName + in.extension;
    QDateTime stamp = in.profileTime;
    if (zdx.ReplaceSystemDateTimeWithFileDateTimeValues() && QFileInfo::exists(placed))
        stamp = QFileInfo(placed).lastModified();
    const QString dateText = stamp.toString(QStringLiteral("yyyyMMdd"));
    const QString timeText = stamp.toString(QStringLiteral("HHmmss"));
    const QString pageText = QString::number(state.SavedPageCount);
    // What a finishing step did not do once the document and its index are stored: the
    // document stays stored (a second try would file it twice), and the operator is told
    // what is missing or left over (an unattended run has it in the log).
    QStringList unfinished;
    const auto removeOrName = [&](const QString& path, const QString& what) {
        if (!Common_Functions::RemoveFileOrName(kProfileCodeZDXIndexModule, proc, path))
            unfinished << what + u' ' + QDir::toNativeSeparators(path) + QStringLiteral(" could not be removed");
    };
    // The document's output is not finished: it stays in the index panel, and the index file
    // paths are handed back.
    const auto notDone = [&] {
        state.DocumentIndexed = false;
        state.ZDXDocumentDone = false;
        host.SetIndexPanelEnabled(true);
        paths.failed1 = paths.index1;
        paths.failed2 = paths.index2;
        return 0;
    };
    // An index that could not be stored: the operator is told why (an unattended run has it
    // in the log), and the document is not done.
    const auto indexNotStored = [&](const QString& why) {
        logZdxIndexError(proc, QStringLiteral("The index of ") + documentPath +
                                   QStringLiteral(" could not be stored: ") + why);
        if (!OCR_Code::IsUnattendedOcrRun())
            MsgBox(QStringLiteral("The index of ") + documentPath + QStringLiteral(" could not be stored: ") + why,
                   MsgBoxStyle::Critical);
        return notDone();
    };
    const QString outputFileName =
        Output().OutputFileName.isEmpty() ? in.baseName + in.extension : Output().OutputFileName;
    QStringList zoneValues;
    QStringList zoneFileNames;
    if (!Trap(kProfileCodeZDXIndexModule, proc, [&] {
            zoneValues = GetZoneValues(zdx);
            zoneFileNames = GetZoneFileNames(zdx, zoneValues, outputFileName);
        }))
        return indexNotStored(Err::current().description);
    const QString operatorName = CurrentOperatorName();
    const QStringList systemValues{
        documentPath,
        operatorName,
        dateText,
        timeText,
        pageText,
        state.CurrentWorkFile,
        OutputPaths::Join(job.DefInputDirectory(), Startup().InputSubFolder, state.CurrentWorkFile),
        computerName()};

    const bool xml = zdx.OutputZDXAsXML();
    const bool custom = !xml && (zdx.OutputZDXAsCustomFormat() || anyFieldUsesOtherIndexValue(zdx));

    // ---- Only the index data is kept
    if ((job.DeleteAfterSave() || zdx.DiscardZDXOutputimage()) && jobUpload.isEmpty()) {
        if (pdfJob)
            Common_Functions::DeleteFileIfExists(FileSystem::BuildPath(in.zdxFolder, in.baseName + ".pdf"));
        Common_Functions::DeleteFileIfExists(FileSystem::BuildPath(in.zdxFolder, in.baseName + ".tif"));
    }

    // ---- The index file paths
    const bool combined = zdx.CombineZDXOutput() || in.combinedName == QLatin1String("_Bypass");
    const IndexLayout layout = xml ? IndexLayout::Xml : custom ? IndexLayout::Custom : IndexLayout::Record;
    bool indexNamed = true;
    const bool pathsMade = Trap(kProfileCodeZDXIndexModule, proc, [&] {
        if (combined) {
            const QString named = OutputPaths::CleanComponent(state.ZDXOutputFileName);
            if (!named.isEmpty() &&
                (zdx.PromptForZDXOutPutFileName() || zdx.UseImportFileNameAsZDXOutputFileName()))
                paths.index1 = FileSystem::BuildPath(in.zdxFolder, named + QStringLiteral(".txt"));
            else
                paths.index1 = FileSystem::BuildPath(
                    zdx.ForceZDXOutputFileToTopLevel() ? job.DefOutputDirectory() : in.zdxFolder,
                    OutputPaths::CleanComponent(in.combinedName) + QStringLiteral(".txt"));
            if (xml) paths.index1 = withIndexExtension(paths.index1, QStringLiteral("xml"));
            paths.index2 = SecondIndexFile(paths.index1);
            if (zdx.OutputZDXAsCustomFormat()) {
                for (int32_t i = 0; i < 2; ++i) {
                    const QString folder = zdx.ZDXOptionalOutputFolder(i).trimmed();
                    if (folder.isEmpty()) continue;
                    QString& path = i == 0 ? paths.index1 : paths.index2;
                    if (FileSystem::FolderExists(folder))
                        path = FileSystem::BuildPath(folder, QFileInfo(path).fileName());
                    else
                        MsgBox(
                            QStringLiteral("Unable to override index file %1 location, folder ").arg(i + 1) +
                                folder + QStringLiteral(" could not be found!"),
                            MsgBoxStyle::Critical);
                }
            }
        }
        if (zdx.OutputZDXAsCustomFormat()) {
            paths.index1 = withIndexExtension(paths.index1, zdx.ZDXOutputFileExtension(0));
            if (!paths.index2.isEmpty())
                paths.index2 = withIndexExtension(paths.index2, zdx.ZDXOutputFileExtension(1));
        }
        if (combined && !jobUpload.isEmpty()) {
            // The upload run takes the records of the combined file, so each document starts it
            // anew; records the run has not taken (another document's) stay.
            VelmoraSettings_Class* root = SettingsIfLoaded();
            Upload_Class* upload = root ? root->CurrentUpload() : nullptr;
            const bool second =
                upload && upload->ODBCRunAsSecondUpload() && isSecondIndexOf(paths.index1, paths.index2);
            indexNamed = settleOwnIndexName(zdx, paths, second, layout, documentPath, proc);
        }
        if (!combined) {
            const bool second =
                custom && indexFileInUse(zdx, 1) && isSecondIndexOf(paths.index1, paths.index2);
            indexNamed = settleOwnIndexName(zdx, paths, second, layout, documentPath, proc);
        }
    });
    if (!pathsMade) return indexNotStored(Err::current().description);
    if (!indexNamed) {
        // No record was written: the document is not done (an unattended run has it in the log).
        if (!OCR_Code::IsUnattendedOcrRun())
            MsgBox(QStringLiteral("The index of ") + documentPath + QStringLiteral(" could not be stored: ") +
                       QDir::toNativeSeparators(paths.index1) +
                       QStringLiteral(" holds the index record of another document, and no free name is left "
                                      "beside it."),
                   MsgBoxStyle::Critical);
        return notDone();
    }

    // ---- The record
    if (!xml && !custom) {
        // An exception document rerouted on Submit takes its own index file with it: the
        // records of other documents stay where they are.
        const bool exceptions = !state.ExceptionFieldIndexes.isEmpty() && zdx.AutoRerouteExceptionsOnSubmit();
        QString rerouteFolder;
        if (exceptions && !zdx.DefaultRerouteDataExceptionJobType().isEmpty())
            rerouteFolder = host.JobInputFolder(zdx.DefaultRerouteDataExceptionJobType());
        if (!rerouteFolder.isEmpty() && combined) {
            paths.index1 = FileSystem::BuildPath(in.zdxFolder, in.baseName + QStringLiteral(".txt"));
            if (!settleOwnIndexName(zdx, paths, false, IndexLayout::Record, documentPath, proc))
                return indexNotStored(QDir::toNativeSeparators(paths.index1) +
                                      QStringLiteral(" holds the index record of another document, and no free "
                                                     "name is left beside it."));
        }
        if (!zdx.NoOutputFile()) {
            QStringList values{documentPath, operatorName, dateText, timeText, pageText};
            values += zoneValues;
            const QString record = DefaultIndexRecord(values);
            if (!in.pendingNote.isEmpty()) {
                AddToPendingNote(in.pendingNote, QStringLiteral("document"), documentPath);
                AddToPendingNote(in.pendingNote, QStringLiteral("record"), record);
                AddToPendingNote(in.pendingNote, QStringLiteral("records"),
                                 QString::number(IndexRecordCount(paths.index1, record, false)));
                AddToPendingNote(in.pendingNote, QStringLiteral("index"), paths.index1);
            }
            ZDXTesting::step("index named");
            if (!appendToIndexFile(paths.index1, record + kCrLf, proc))
                return indexNotStored(QStringLiteral("its record could not be written to ") +
                                      QDir::toNativeSeparators(paths.index1));
            ZDXTesting::step("record");
        }
        if (exceptions) {
            const QString ze = ZoneExceptionFile(paths.index1);
            if (!zdx.NoOutputFile()) {
                QStringList numbers;
                for (int32_t n : state.ExceptionFieldIndexes)
                    numbers << QString::number(n);
                if (appendToIndexFile(ze, numbers.join(u',') + kCrLf, proc)) paths.zoneExceptionFile = ze;
            }
            if (!rerouteFolder.isEmpty()) {
                // The rerouted document's index files go with it: ones that stay behind are
                // named, and the document is not done.
                QString indexLeft;
                const bool rerouted = Trap(kProfileCodeZDXIndexModule, proc, [&] {
                    Common_Functions::MakeDirectoryTree(rerouteFolder, true);
                    const QString base = freeRerouteBase(rerouteFolder, in.baseName, in.extension);
                    QString reason;
                    if (!Common_Functions::MoveFileOver(
                            placed, FileSystem::BuildPath(rerouteFolder, base + in.extension), &reason)) {
                        logZdxIndexError(proc, QStringLiteral("Cannot reroute ") + placed +
                                                   QStringLiteral(": ") + reason);
                        return;
                    }
                    paths.reroutedTo = rerouteFolder;
                    if (!in.pendingNote.isEmpty())
                        AddToPendingNote(in.pendingNote, QStringLiteral("placed"),
                                         FileSystem::BuildPath(rerouteFolder, base + in.extension));
                    if (zdx.NoOutputFile()) return;
                    const QString movedIndex = FileSystem::BuildPath(rerouteFolder, base + ".txt");
                    const QString movedZe = FileSystem::BuildPath(rerouteFolder, base + ".ze");
                    if (!Common_Functions::MoveFileOver(paths.index1, movedIndex, &reason)) {
                        indexLeft = paths.index1 + QStringLiteral(" did not follow it to ") + movedIndex +
                                    QStringLiteral(": ") + reason;
                        return;
                    }
                    if (!Common_Functions::MoveFileOver(ze, movedZe, &reason))
                        indexLeft = ze + QStringLiteral(" did not follow it to ") + movedZe + QStringLiteral(": ") + reason;
                    paths.index1 = movedIndex;
                    paths.zoneExceptionFile = FileSystem::BuildPath(rerouteFolder, base + ".ze");
                    if (!in.pendingNote.isEmpty())
                        AddToPendingNote(in.pendingNote, QStringLiteral("index"), paths.index1);
                });
                if (!rerouted) return indexNotStored(Err::current().description);
                if (!indexLeft.isEmpty())
                    return indexNotStored(QStringLiteral("the document was rerouted to ") + rerouteFolder +
                                          QStringLiteral(", but ") + indexLeft);
            }
        }
    } else if (xml) {
        if (Common_Functions::FileIsMissingOrEmpty(paths.index1))
            Common_Functions::DeleteFileIfExists(paths.index1);
        if (!in.pendingNote.isEmpty()) {
            AddToPendingNote(in.pendingNote, QStringLiteral("document"), documentPath);
            AddToPendingNote(in.pendingNote, QStringLiteral("records"),
                             QString::number(IndexRecordCount(paths.index1, documentPath, true)));
            AddToPendingNote(in.pendingNote, QStringLiteral("xml"), paths.index1);
        }
        ZDXTesting::step("index named");
        if (!WriteXML_ZDX(zdx, paths.index1, zoneValues, documentPath, operatorName, stamp, pageText))
            return indexNotStored(QStringLiteral("its record could not be written to ") +
                                  QDir::toNativeSeparators(paths.index1));
        ZDXTesting::step("record");
    } else {
        QString unwritten;
        const bool written = Trap(kProfileCodeZDXIndexModule, proc, [&] {
            const bool otherValues = anyFieldUsesOtherIndexValue(zdx);
            if (!otherValues && !(zdx.UseZDXOutputIndexDataRecordFormat(0) &&
                                  !zdx.ZDXOutputIndexDataRecordFormat(0).isEmpty()))
                MsgBox(QStringLiteral("An error was detected with the custom ZDX indexes settings!\r"
                                      "The custom data record for output file 1 has not been defined!"),
                       MsgBoxStyle::Critical);
            const bool second = indexFileInUse(zdx, 1) && !paths.index2.isEmpty();
            CustomIndexFile files[2];
            files[0] =
                prepareCustomFile(zdx, 0, paths.index1, systemValues, zoneValues, zoneFileNames, placed, now);
            if (second)
                files[1] = prepareCustomFile(zdx, 1, paths.index2, systemValues, zoneValues, zoneFileNames,
                                             placed, now);
            auto expand = [&](int32_t i, const QString& templateText) {
                return FormatIndexRecord(zdx, templateText, zdx.ZDXOutputFieldDelimiter(i), i + 1,
                                         systemValues, zoneValues, zoneFileNames, files[i].count,
                                         Output().OutputFileSize, placed, zdx.UseQuotedFields(i), now);
            };
            if (zdx.UseZDXOutputIndexDataRecordFormat(0)) {
                files[0].text += expand(0, zdx.ZDXOutputIndexDataRecordFormat(0)) + kCrLf;
            } else if (otherValues) {
                QStringList values{documentPath, operatorName, dateText, timeText, pageText};
                values += zoneValues;
                files[0].text += DefaultIndexRecord(values) + kCrLf;
            }
            if (second && zdx.UseZDXOutputIndexDataRecordFormat(1))
                files[1].text += expand(1, zdx.ZDXOutputIndexDataRecordFormat(1)) + kCrLf;
            for (int32_t i = 0; i < (second ? 2 : 1); ++i)
                if (zdx.UseZDXOutputIndexTrailerRecordFormat(i))
                    files[i].text += expand(i, zdx.ZDXOutputIndexTrailerRecordFormat(i)) + kCrLf;
            if (!in.pendingNote.isEmpty()) {
                // Index file 1 is written last: once it has changed, the document's records are in.
                AddToPendingNote(in.pendingNote, QStringLiteral("document"), documentPath);
                AddToPendingNote(in.pendingNote, QStringLiteral("custom"), paths.index1);
                AddToPendingNote(in.pendingNote, QStringLiteral("before"),
                                 Crypt_Code::GetFileMD5String(paths.index1));
                // A second file of this document's own (one index per document) goes again with
                // a try that stopped before index file 1 was written: it is written anew.
                if (second && !combined)
                    AddToPendingNote(in.pendingNote, QStringLiteral("own2"), paths.index2);
            }
            ZDXTesting::step("index named");
            for (int32_t i = second ? 1 : 0; i >= 0; --i) {
                QString error;
                if (!ReplaceFileContents(files[i].path, files[i].text.toUtf8(), &error)) {
                    unwritten = QStringLiteral("Cannot write ") + files[i].path + QStringLiteral(": ") + error;
                    logZdxIndexError(proc, unwritten);
                    return;
                }
                if (i == 1) ZDXTesting::step("second written");
            }
            ZDXTesting::step("record");
            if (zdx.MakeBackupCopyOfIndexFiles() && second && !keepIndexBackup(paths.index2, proc))
                unfinished << QStringLiteral("the backup copy of ") + QDir::toNativeSeparators(paths.index2);
        });
        if (!written) return indexNotStored(Err::current().description);
        if (!unwritten.isEmpty()) return indexNotStored(unwritten);
    }

    // ---- Finishing steps
    const QString kept =
        paths.keptIndexFile.isEmpty()
            ? QString()
            : QDir::toNativeSeparators(paths.keptIndexFile) +
                  QStringLiteral(" holds the index record of another document and was kept.");
    if (!zdx.SuppressZDXMessages() && !job.SuppressProfileMessages() && paths.reroutedTo.isEmpty())
        MsgBox(QStringLiteral("Document stored in ") + QDir::toNativeSeparators(placed) +
                   QStringLiteral("\rIndexes stored in ") + QDir::toNativeSeparators(paths.index1) +
                   (kept.isEmpty() ? QString() : u'\r' + kept),
               MsgBoxStyle::Information);
    else if (!kept.isEmpty() && !OCR_Code::IsUnattendedOcrRun())
        // Whoever takes the index files up looks for the usual name: the operator is told,
        // also when the usual messages are off (an unattended run has it in the log).
        MsgBox(QStringLiteral("The index of ") + documentPath + QStringLiteral(" is stored in ") +
                   QDir::toNativeSeparators(paths.index1) + QStringLiteral(": ") + kept,
               MsgBoxStyle::Exclamation);
    if (zdx.MakeBackupCopyOfIndexFiles() && QFileInfo::exists(paths.index1) && !keepIndexBackup(paths.index1, proc))
        unfinished << QStringLiteral("the backup copy of ") + QDir::toNativeSeparators(paths.index1);
    if (job.DeleteImportFileAfterProfiling() && !Startup().OpenedFilePath.isEmpty()) {
        // An import file that stays would be imported and delivered again.
        const QString opened = Startup().OpenedFilePath;
        removeOrName(opened, QStringLiteral("the imported file"));
        removeOrName(withIndexExtension(opened, QStringLiteral("xml")), QStringLiteral("the imported file's index"));
        removeOrName(withIndexExtension(opened, QStringLiteral("txt")), QStringLiteral("the imported file's index"));
    }
    // Zone images that index entry left in the cache folder.
    {
        ZDX_Fields_Collection& fields = zdx.Fields();
        const QString cache = cachePath();
        for (int32_t i = 0; i < fields.Count(); ++i) {
            ZDX_Field_Class& field = *fields.item_index(i);
            if (!field.UseZoneAsImage() || field.ZoneRight() == 0 || field.ZoneBottom() == 0) continue;
            // The index is stored; a zone image that did not reach the output folder is named.
            if (!Trap(kProfileCodeZDXIndexModule, proc, [&] {
                const QString type = field.ZoneImageOutputType().toLower();
                const QString source =
                    FileSystem::BuildPath(cache, QStringLiteral("zone_") + QString::number(field.Number()) +
                                                     QStringLiteral("_image.") + type);
                if (!QFileInfo::exists(source)) return;
                const QString target = FileSystem::BuildPath(
                    in.zdxFolder, QFileInfo(outputFileName).completeBaseName() + QStringLiteral("_z") +
                                      QString::number(field.Number()) + u'.' + type);
                if (Common_Functions::CopyFileOver(source, target) && QFileInfo::exists(target)) {
                    Common_Functions::DeleteFileIfExists(source); // the cache is swept at the next start
                } else {
                    logZdxIndexError(proc, QStringLiteral("The zone image ") + source +
                                               QStringLiteral(" was not copied to ") + target);
                    unfinished << QStringLiteral("the zone image ") + QDir::toNativeSeparators(target);
                }
            })) {
                logZdxIndexError(proc, QStringLiteral("The zone image of the field ") + field.name() +
                                           QStringLiteral(" was not copied to ") + in.zdxFolder);
                unfinished << QStringLiteral("the zone image of the field ") + field.name();
            }
        }
    }
    // The upload run.
    const bool upload = (!jobUpload.isEmpty() && jobUpload != QLatin1String("_Email")) ||
                        (jobUpload.isEmpty() && !zdx.UploadName().isEmpty());
    if (upload) {
        const QString uploadType = jobUpload.isEmpty() ? zdx.UploadName() : jobUpload;
        state.UploadInputFile = paths.index1;
        // The connectors read each date column in the order of the field that wrote it.
        if (layout == IndexLayout::Record) Common_Functions::NoteIndexFileDateMasks(paths.index1, recordDateMasks(zdx));
        const auto forgetMasks = qScopeGuard([&] { Common_Functions::NoteIndexFileDateMasks(paths.index1, {}); });
        if (!host.RunUpload(uploadType, paths.index1)) return notDone();
        VelmoraSettings_Class* root = SettingsIfLoaded();
        Upload_Class* uploadType_ = root ? root->UserSettings().Uploads().Item(uploadType).get() : nullptr;
        const bool keepForOdma = uploadType_ && uploadType_->EDRMSTab() == QLatin1String("ODMA") &&
                                 uploadType_->ODBCCopyToPath().isEmpty();
        if (!keepForOdma) {
            if (job.DeleteAfterSave() && pdfJob)
                removeOrName(FileSystem::BuildPath(in.zdxFolder, in.baseName + ".pdf"),
                             QStringLiteral("the uploaded document"));
            if (job.DeleteAfterSave() || pdfJob)
                removeOrName(FileSystem::BuildPath(in.zdxFolder, in.baseName + ".tif"),
                             QStringLiteral("the uploaded document"));
        }
    } else if (pdfJob) {
        removeOrName(FileSystem::BuildPath(in.zdxFolder, in.baseName + ".tif"),
                     QStringLiteral("the TIFF the PDF was made from"));
    }
    if (zdx.DiscardZDXOutputFile() && jobUpload != QLatin1String("_Email"))
        removeOrName(paths.index1, QStringLiteral("the index file to discard"));
    if (zdx.OutputBothTIFFormats() && !pdfJob && QFileInfo::exists(placed)) {
        // The document and its index are stored; single pages not written are named.
        if (!Trap(kProfileCodeZDXIndexModule, proc, [&] {
            const int pages = TiffFile::pageCount(placed);
            if (pages < 2) return;
            for (int page = 1; page <= pages; ++page) {
                const QString single = AddPageNumberSuffix(placed, page, job.PageNumberFormat());
                QString error;
                if (!TiffFile::writePages(placed, {page}, single, &error)) {
                    logZdxIndexError(proc,
                                     QStringLiteral("Cannot write ") + single + QStringLiteral(": ") + error);
                    unfinished << QStringLiteral("the single page ") + QDir::toNativeSeparators(single);
                }
            }
        }))
            unfinished << QStringLiteral("the single pages of ") + QDir::toNativeSeparators(placed);
    }
    if (!unfinished.isEmpty()) {
        const QString text = QStringLiteral("The document ") + QDir::toNativeSeparators(placed) +
                             QStringLiteral(" and its index are stored, but not all of its other files:\r") +
                             unfinished.join(u'\r') + QStringLiteral("\rThe details are in the error log.");
        logZdxIndexError(proc, text);
        if (!OCR_Code::IsUnattendedOcrRun()) MsgBox(text, MsgBoxStyle::Exclamation);
    }
    state.ZDXDocumentDone = true;
    state.DocumentIndexed = false;
    return 1;
}

QString CurrentOperatorName()
{
    VelmoraSettings_Class* root = SettingsIfLoaded();
    return root ? root->Username() : QString();
}
} // namespace Profile_Code

namespace ZDXTesting {
namespace {
std::function<void(const char*)>& zdxStepHook()
{
    static std::function<void(const char*)> hook;
    return hook;
}
} // namespace

void setStepHook(std::function<void(const char* step)> hook)
{
    zdxStepHook() = std::move(hook);
}

void step(const char* name)
{
    if (zdxStepHook()) zdxStepHook()(name);
}
} // namespace ZDXTesting
