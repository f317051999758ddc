#include "upload/VelmoraArchiver_Code.h"

#include "capture/Image_Code_OutgoingFile.h"
#include "connectors/common/Connector_Code.h"
#include "connectors/common/RowOutputs.h"
#include "connectors/common/UploadDocument.h"
#include "connectors/common/UploadGlobals.h"
#include "foundation/AppError.h"
#include "foundation/Array_Code.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/SimpleXMLNode_Class.h"
#include "foundation/Trap.h"
#include "output/DocumentHandover.h"
#include "platform/system/FileLocks.h"
#include "platform/system/FileOps.h"
#include "platform/system/FileSystem.h"
#include "settings/RootSettings.h"
#include "settings/Upload_Class.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>

namespace VelmoraArchiver_Code {

namespace {

const QString kModule = QStringLiteral("VelmoraArchiver_Code");
const QString kStoreFile = QStringLiteral("store.xml");
const QString kVolumeFile = QStringLiteral("Volume_Disk_Usage.cfg");
// Held by the station that reads, adds to and writes the store (several stations may archive
// into one folder); the file stays.
const QString kStoreLockFile = QStringLiteral("store.lock");
// How long a row waits for another station to finish writing the store.
constexpr int kStoreLockWaitMs = 120000;
constexpr int kStoreLockPollMs = 50;
const QByteArray kVolumeStart = QByteArrayLiteral("20000\r\n");

// The open store, kept between calls: one store at a time.
struct ArchiveState
{
    std::shared_ptr<SimpleXMLNode_Class> storeDocument; // ArchiveStoreDocument
    std::shared_ptr<SimpleXMLNode_Class> dataNode;      // ArchiveDataNode
    QStringList fieldNames;                             // ArchiveFieldNames, by mapping row
    QString documentsFolder;                            // ArchiveDocumentsFolder
    int32_t nextRecordIndex = 1;                        // ArchiveNextRecordIndex
    qint64 addedBytes = 0;                              // ArchiveAddedBytes
    QString storeFolder;                                // the folder the open store was read from or made in
    QString openError;                                  // why the last store could not be opened
};

ArchiveState& state()
{
    static ArchiveState s;
    return s;
}

void logInfo(const char* text)
{
    Debug_Code::LogMessage(QString::fromLatin1(text), Debug_Code::Info);
}

[[nodiscard]] bool fail(const QString& reason)
{
    return Connector_Code::FailUpload(reason);
}

Upload_Class& currentUpload()
{
    Upload_Class* upload = RequireSettings().CurrentUpload();
    if (!upload)
        Err::raise(Err::InvalidProcedureCall, QStringLiteral("CurrentUpload"),
                   QStringLiteral("No upload type is current"));
    return *upload;
}

qint64 fileLength(const QString& path)
{
    return FileSystem::FileExists(path) ? QFileInfo(FileSystem::toNative(path)).size() : 0;
}

// Whether both files hold the same bytes.
[[nodiscard]] bool sameContent(const QString& a, const QString& b)
{
    return Handover_Code::SameBytes(FileSystem::toNative(a), FileSystem::toNative(b));
}

// Deletes the archived document from where it waited, only while its record is in the store
// and its copy in Documents holds it.
// sent: the file the copy was made from (the document, or the document as it is seen).
void releaseArchived(const QString& document, const QString& copy, const QString& sent)
{
    logInfo("Deleting Source Document");
    DocumentHandover handover;
    handover.made(handover.want(QStringLiteral("record in the archive store")));
    handover.made(handover.want(QStringLiteral("copy in the archive")), FileSystem::toNative(copy),
                  FileSystem::toNative(sent));
    QString why;
    if (!handover.release(FileSystem::toNative(document), &why))
        Debug_Code::LogMessage(document + QStringLiteral(" is kept: ") + why, Debug_Code::Warning);
}

[[nodiscard]] bool fileEndsWith(const QString& path, const QByteArray& tail)
{
    QFile f(FileSystem::toNative(path));
    if (!f.open(QIODevice::ReadOnly) || f.size() < tail.size()) return false;
    return f.seek(f.size() - tail.size()) && f.read(tail.size()) == tail;
}

// The document paths ("Documents/...") the records of the open store name.
QStringList recordedPaths()
{
    QStringList paths;
    const ArchiveState& s = state();
    if (!s.dataNode || !s.dataNode->Node()) return paths;
    for (const Xml::NodePtr& record : s.dataNode->Node()->childElements())
        if (record->name() == QLatin1String("record"))
            if (const Xml::NodePtr path = record->firstChildElement(QStringLiteral("path")))
                paths << path->text();
    return paths;
}

// The store as store.xml holds it: the closing line breaks that letting go of the data
// node and saving add are added for the bytes and taken off again, so the open store can
// be written after each row and still be written once more at the end.
QByteArray storeBytes(QString* error)
{
    ArchiveState& s = state();
    const std::shared_ptr<Xml::Document>& document = s.storeDocument->ParentDocument();
    if (s.dataNode) s.dataNode->AddNewLine(0);
    s.storeDocument->AddNewLine(0);
    const QByteArray bytes = document->toBytes(s.storeDocument->AddFormattingWhitespace());
    s.storeDocument->RemoveLastNewLine();
    if (s.dataNode) s.dataNode->RemoveLastNewLine();
    if (bytes.isEmpty() && error) *error = document->lastError();
    return bytes;
}

// Writes store.xml as a whole new file renamed over the old one.
[[nodiscard]] bool writeStore(const QString& folder, QString* error)
{
    const QByteArray bytes = storeBytes(error);
    if (bytes.isEmpty()) return false;
    return FileOps::writeWhole(FileSystem::BuildPath(folder, kStoreFile), bytes, error);
}

// Takes the last record element (and the layout text before it) out of the data node.
void dropLastRecord()
{
    ArchiveState& s = state();
    const Xml::NodePtr data = s.dataNode ? s.dataNode->Node() : nullptr;
    if (!data || !data->lastChild() || !data->lastChild()->isElement()) return;
    DropResult(data->removeChild(data->lastChild()), "the node was just found as the data node's last child");
    s.dataNode->RemoveLastNewLine();
}

// Copies the search files into a new archive folder; false (logged) when one was not copied.
[[nodiscard]] bool copySearchFiles(const QString& folder)
{
    return CopySearchFiles(folder, SearchFilesSource(currentUpload()));
}

[[nodiscard]] bool loadStore(const QString& storePath)
{
    ArchiveState& s = state();
    const Xml::NodePtr root = s.storeDocument->LoadDocumentNode(storePath, true, false, false);
    std::shared_ptr<SimpleXMLNode_Class> data;
    if (root && root->name() == QLatin1String("store")) data = s.storeDocument->LoadFirstNodeByName("data");
    if (!data || !data->Node()) {
        s.openError =
            root ? QStringLiteral("it holds no store") : s.storeDocument->ParentDocument()->lastError();
        s.storeDocument.reset();
        return false;
    }
    s.dataNode = data;
    int32_t records = 0;
    for (const Xml::NodePtr& child : data->Node()->childElements())
        if (child->name() == QLatin1String("record")) ++records;
    s.nextRecordIndex = records + 1;
    return true;
}

void createStore()
{
    ArchiveState& s = state();
    s.storeDocument->CreateDocumentNode(QStringLiteral("store"), SimpleXMLNode_Class::kDeclaration, true,
                                        false, false);
    auto structure = s.storeDocument->CreateContainerNode(QStringLiteral("structure"));
    s.dataNode = s.storeDocument->CreateContainerNode(QStringLiteral("data"));
    auto fields = structure->CreateContainerNode(QStringLiteral("fields"));
    int32_t position = 0;
    for (int32_t row = 1; row < s.fieldNames.size(); ++row) {
        if (s.fieldNames.at(row).isEmpty()) continue;
        auto field = fields->CreateContainerNode(QStringLiteral("field"));
        // A store whose structure lacks a field would not read back its records' values.
        if (!field->AddAttribute(QStringLiteral("index"), QString::number(++position)) ||
            !field->CreateTextNode(QStringLiteral("name"), s.fieldNames.at(row)))
            throw AppError(0, kModule, QStringLiteral("The field ") + s.fieldNames.at(row) +
                                           QStringLiteral(" cannot be described in the archive store"));
    }
    s.nextRecordIndex = 1;
}

// Holds the archive folder's store lock, waiting while another station holds it.
class StoreLock
{
public:
    explicit StoreLock(const QString& folder) : m_lock(FileSystem::BuildPath(folder, kStoreLockFile)) {}
    [[nodiscard]] bool take(QString* error)
    {
        for (int waited = 0;; waited += kStoreLockPollMs) {
            const FileLocks::FolderLock::State state = m_lock.tryLock();
            if (state == FileLocks::FolderLock::State::Held) return true;
            if (state == FileLocks::FolderLock::State::Unknown || waited >= kStoreLockWaitMs) {
                *error = QStringLiteral("The archive store cannot be locked: ") + m_lock.lastError();
                return false;
            }
            QThread::msleep(kStoreLockPollMs);
        }
    }

private:
    FileLocks::FolderLock m_lock;
};

// Reads the store again (under its lock), so that what another station added since it was
// opened is kept when this one writes it. A store not yet written stays as it was made.
[[nodiscard]] bool reloadStore(const QString& folder, QString* error)
{
    ArchiveState& s = state();
    const QString storePath = FileSystem::BuildPath(folder, kStoreFile);
    if (!FileSystem::FileExists(storePath)) return true;
    s.dataNode.reset();
    s.storeDocument = std::make_shared<SimpleXMLNode_Class>();
    if (loadStore(storePath)) return true;
    *error = storePath + QStringLiteral(": ") + s.openError;
    return false;
}

[[nodiscard]] bool readUsage(const QString& path, qint64* value, QString* error)
{
    if (!FileSystem::FileExists(path) && !FileOps::writeWhole(path, kVolumeStart, error)) return false;
    QFile f(FileSystem::toNative(path));
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = f.errorString();
        return false;
    }
    // The number is on the first line; a file larger than any such line is no usage file.
    constexpr qint64 kMaxUsageFileBytes = 1 << 20;
    if (f.size() > kMaxUsageFileBytes) {
        if (error) *error = QStringLiteral("Type mismatch");
        return false;
    }
    return ParseVolumeUsage(f.readAll(), value, error);
}

} // namespace

bool ParseVolumeUsage(const QByteArray& content, qint64* value, QString* error)
{
    QByteArray line = content.left(content.indexOf('\n') < 0 ? content.size() : content.indexOf('\n'));
    line = line.trimmed();
    bool ok = !line.isEmpty();
    for (qsizetype i = 0; ok && i < line.size(); ++i)
        ok = (line[i] >= '0' && line[i] <= '9') ||
             (i == 0 && (line[i] == '-' || line[i] == '+') && line.size() > 1);
    const qint64 number = ok ? line.toLongLong(&ok) : 0;
    if (!ok) {
        if (error) *error = QStringLiteral("Type mismatch");
        return false;
    }
    if (value) *value = number;
    return true;
}

void OpenArchiveStore(const QStringList& names)
{
    ArchiveState& s = state();
    if (s.storeDocument) return;
    // A store that does not open fails each row that would go into it, with openError; one
    // that opened without all its parts (a search file not copied) is logged and used.
    const bool opened = Trap(kModule, QStringLiteral("OpenArchiveStore"), [&] {
        bool none = true;
        for (const QString& name : s.fieldNames)
            none = none && name.isEmpty();
        if (none) {
            s.fieldNames.clear();
            for (const QString& name : names)
                s.fieldNames << name.trimmed();
        }
        Upload_Class& upload = currentUpload();
        if (!CreateVelmArchive(upload.VelmArchiveDiscPath(), upload.VelmArchiveStoreIndexes()))
            Debug_Code::LogError(kModule, QStringLiteral("OpenArchiveStore"),
                                 QStringLiteral("The archive store in ") + upload.VelmArchiveDiscPath() +
                                     (s.storeDocument ? QStringLiteral(" opened without all its parts")
                                                      : QStringLiteral(" cannot be used: ") + s.openError));
    });
    if (!opened) {
        s.dataNode.reset();
        s.storeDocument.reset();
        if (s.openError.isEmpty()) s.openError = Err::current().description;
    }
}

bool CreateVelmArchive(const QString& folder, bool)
{
    const QString proc = QStringLiteral("CreateVelmArchive");
    ArchiveState& s = state();
    s.dataNode.reset();
    s.storeDocument = std::make_shared<SimpleXMLNode_Class>();
    s.openError.clear();
    s.storeFolder = folder;
    s.addedBytes = 0;
    if (folder.trimmed().isEmpty()) {
        s.openError = QStringLiteral("no archive folder is set");
        s.storeDocument.reset();
        Debug_Code::LogError(kModule, proc, s.openError);
        return false;
    }
    bool result = Trap(kModule, proc, [&] { Common_Functions::MakeDirectoryTree(folder, false); });
    s.documentsFolder = FileSystem::BuildPath(folder, "Documents");
    result =
        Trap(kModule, proc, [&] { Common_Functions::MakeDirectoryTree(s.documentsFolder, false); }) && result;

    const QString storePath = FileSystem::BuildPath(folder, kStoreFile);
    if (FileSystem::FolderExists(storePath)) {
        // Something other than a file holds the store's name: the store can be neither read
        // nor written.
        s.openError = storePath + QStringLiteral(" is a folder, not a store file");
        s.storeDocument.reset();
        Debug_Code::LogError(kModule, proc, s.openError);
        return false;
    }
    if (FileSystem::FileExists(storePath)) {
        // The store comes from outside: it is read without any document type, so nothing
        // beyond the file is ever fetched. A store that does not read is never saved over.
        if (loadStore(storePath)) return result;
        Debug_Code::LogError(kModule, proc, storePath + QStringLiteral(": ") + s.openError);
        return false;
    }
    result = TrapOr(kModule, proc, false, [&] { return copySearchFiles(folder); }) && result;
    if (!Trap(kModule, proc, [&] { createStore(); })) {
        s.dataNode.reset();
        s.storeDocument.reset();
        s.openError = Err::current().description;
        return false;
    }
    return result;
}

bool Upload_VelmArchive(const QString& indexFile, const QString& rawRow)
{
    const QString proc = QStringLiteral("Upload_VelmArchive");
    return TrapOr(kModule, proc, false, [&] {
        Upload_Class& upload = currentUpload();
        const QList<Connector_Code::UploadMappingRow> rows =
            Connector_Code::UploadMappingRows(QStringLiteral("VelmArchive"));
        QString documentPath;
        QString sentPath;
        if (!Connector_Code::UploadDocumentFile(rows, &sentPath, &documentPath)) return false;
        QStringList values;
        for (const Connector_Code::UploadMappingRow& row : rows)
            values << Connector_Code::MappingValue(row);
        if (!state().storeDocument)
            return fail(QStringLiteral("The archive store in ") + upload.VelmArchiveDiscPath() +
                        QStringLiteral(" cannot be used: ") + state().openError);
        return UploadToVelmArchive(upload.VelmArchiveDiscPath(), upload.VelmArchiveStoreIndexes(),
                                   upload.VelmArchiveStoreImagesWithOriginalFilenames(), values, indexFile,
                                   documentPath, rawRow, sentPath);
    });
}

bool UploadToVelmArchive(const QString& folder, bool storeIndexes, bool ownNames, const QStringList& values,
                         const QString& indexFile, const QString& document, const QString& rawRow,
                         const QString& sentPath)
{
    // What is archived is the file that leaves (the document as it is seen); the document
    // itself is what the row releases.
    const QString& documentPath = sentPath.isEmpty() ? document : sentPath;
    const QString proc = QStringLiteral("UploadToVelmArchive");
    ArchiveState& s = state();
    // A folder that cannot be made fails the row with the reason: in the row's log line, never a
    // box (an unattended run has nobody to answer one).
    Err::clear();
    const bool folderMade = Trap(kModule, proc, [&] { Common_Functions::MakeDirectoryTree(folder, false); });
    if (!folderMade || !FileSystem::FolderExists(folder))
        return fail(QStringLiteral("Error creating folder '") + folder + QStringLiteral("': ") +
                    (Err::current().description.isEmpty() ? QStringLiteral("it does not exist")
                                                          : Err::current().description));
    if (!s.storeDocument || !s.dataNode)
        return fail(QStringLiteral("The archive store in ") + folder + QStringLiteral(" is not open"));
    // From here to the written record the store is this station's: another station's row
    // waits, and the store is read again so that its records stay.
    StoreLock lock(folder);
    QString lockError;
    if (!lock.take(&lockError) || !reloadStore(folder, &lockError)) {
        Debug_Code::LogError(kModule, proc, lockError);
        return fail(lockError);
    }

    logInfo("Checking if Archive space is okay");
    if (!CheckArchiveSpace(folder, documentPath, rawRow)) return fail(UploadState().UploadErrorText);
    qint64 rowBytes = fileLength(documentPath);

    // The stored name. A file of that name that no record names and that holds this very
    // document is the copy of a row that was stopped before its record was written: it is
    // taken as the row's copy, not for a clash. A numbered name is the first number from the
    // record count on that no file has: a delivery never replaces a file.
    const QString extension = FileSystem::GetExtensionName(documentPath);
    QString storedName;
    int32_t number = s.nextRecordIndex;
    bool copied = false;
    if (ownNames) {
        logInfo("Store Image With Original Filename");
        storedName = FileSystem::GetFileName(documentPath);
        const QString existing = FileSystem::BuildPath(s.documentsFolder, storedName);
        if (FileSystem::FileExists(existing) &&
            (recordedPaths().contains(QStringLiteral("Documents/") + storedName) ||
             !sameContent(existing, documentPath)))
            return fail(QStringLiteral("Target file  ") + storedName +
                        QStringLiteral(" already exists! You are supposed to be using unique filenames!"));
        copied = FileSystem::FileExists(existing);
    } else {
        while (FileSystem::FileExists(
            FileSystem::BuildPath(s.documentsFolder, QString::number(number) + u'.' + extension)))
            ++number;
        storedName = QString::number(number) + u'.' + extension;
    }
    QString target = FileSystem::BuildPath(s.documentsFolder, storedName);

    // What the row puts in the archive ahead of its record goes again when the record is not
    // written: the copy it made and the line it added to the index copy.
    RowOutputs made(documentPath);
    QString noteError;

    // The copy, as a new file (a numbered name another program took meanwhile gives way to
    // the next number), checked against the document before anything refers to it.
    logInfo("Copy Image To Documents Folder");
    int copyError = copied ? 0 : made.copyToNew(target, &noteError);
    for (int tries = 0; copyError == EEXIST && !ownNames && tries < 1000; ++tries) {
        storedName = QString::number(++number) + u'.' + extension;
        target = FileSystem::BuildPath(s.documentsFolder, storedName);
        copyError = made.copyToNew(target, &noteError);
    }
    if (copyError == EACCES && !noteError.isEmpty()) return fail(noteError);
    if (copyError == EEXIST && ownNames)
        return fail(QStringLiteral("Target file  ") + storedName +
                    QStringLiteral(" already exists! You are supposed to be using unique filenames!"));
    if (copyError != 0 || !sameContent(documentPath, target)) {
        const QString reason = QStringLiteral("Cannot copy %1 to %2: %3")
                                   .arg(documentPath, target,
                                        copyError ? QString::fromLocal8Bit(std::strerror(copyError))
                                                  : QStringLiteral("the copy differs"));
        Debug_Code::LogError(kModule, proc, reason);
        // The copy never replaces a file: a copy that differs is the row's own.
        if (copyError == 0) Common_Functions::DeleteFileIfExists(target);
        return fail(reason);
    }

    if (storeIndexes) {
        logInfo("Store Indexes With Images");
        const QString delimiter = currentUpload().FieldDelimiter();
        QStringList parts = Array_Code::SplitQuoted(rawRow, delimiter, false, -1, TextCompare);
        if (parts.isEmpty()) parts << QString();
        parts[0] = rawRow.startsWith(u'"') ? u'"' + storedName + u'"' : storedName;
        const QString line = parts.join(delimiter);
        const QString copyName =
            ownNames ? FileSystem::GetFileName(indexFile)
                     : QString::number(number) + u'.' + FileSystem::GetExtensionName(indexFile);
        const QString copyPath = FileSystem::BuildPath(s.documentsFolder, copyName);
        logInfo("Write To The Index File");
        // A line already at the end is the copy of a row stopped before its record was written.
        const QByteArray lineBytes = line.toUtf8() + "\r\n";
        if (!fileEndsWith(copyPath, lineBytes) && (!made.noteAppend(copyPath, lineBytes, &noteError) ||
                                                   !Common_Functions::AppendToFile(copyPath, line)))
            return noteError.isEmpty() ? false : fail(noteError);
        logInfo("Calculate File Size Increase");
        rowBytes += lineBytes.size();
    }

    logInfo("Creating XML Container Node");
    const bool recorded = Trap(kModule, proc, [&] {
        auto record = s.dataNode->CreateContainerNode(QStringLiteral("record"));
        // A record that lacks a value or its document's path is no record of the row.
        const auto refused = [&](const QString& what) {
            throw AppError(0, kModule, QStringLiteral("The record cannot hold ") + what);
        };
        if (!record->AddAttribute(QStringLiteral("index"), QString::number(s.nextRecordIndex)))
            refused(QStringLiteral("its number"));
        const std::shared_ptr<Xml::Document>& document = s.storeDocument->ParentDocument();
        for (int32_t row = 1; row < s.fieldNames.size() && row < values.size(); ++row) {
            if (s.fieldNames.at(row).isEmpty()) continue;
            logInfo("Creating XML Text Node");
            // A field name that is no element name the store can hold (one outside the store's
            // ISO-8859-1, say) adds nothing; the row still goes.
            if (!document->isWritableName(SimpleXMLNode_Class::CleanNodeName(s.fieldNames.at(row)))) continue;
            if (!record->CreateTextNode(s.fieldNames.at(row), values.at(row)))
                refused(QStringLiteral("the value of ") + s.fieldNames.at(row));
        }
        logInfo("Creating Text Node");
        if (!record->CreateTextNode(QStringLiteral("path"), QStringLiteral("Documents/") + storedName))
            refused(QStringLiteral("the document's path"));
    });
    QString error;
    const qint64 storeBefore = fileLength(FileSystem::BuildPath(folder, kStoreFile));
    if (!recorded || !writeStore(folder, &error)) {
        const QString reason =
            recorded
                ? QStringLiteral("Cannot write the archive store ") +
                      FileSystem::BuildPath(folder, kStoreFile) + QStringLiteral(": ") + error
                : QStringLiteral("Cannot add the record to the archive store: ") + Err::current().description;
        Debug_Code::LogError(kModule, proc, reason);
        dropLastRecord();
        return fail(reason);
    }
    made.keep();
    ++s.nextRecordIndex;
    s.addedBytes += rowBytes + fileLength(FileSystem::BuildPath(folder, kStoreFile)) - storeBefore;

    QString inside;
    if (Connector_Code::UploadDocumentPath(document, UploadState().UploadInputFile, &inside, nullptr))
        releaseArchived(inside, target, documentPath);
    return true;
}

bool CheckArchiveSpace(const QString& folder, const QString& documentPath, const QString& rawRow)
{
    const int32_t sizeMB = TrapOr(kModule, QStringLiteral("CheckArchiveSpace"), 0,
                                  [] { return currentUpload().VelmArchiveVolumeSizeInMB(); });
    if (sizeMB <= 0) {
        UploadState().UploadErrorText.clear();
        return true;
    }
    qint64 used = 0;
    QString error;
    if (!readUsage(FileSystem::BuildPath(folder, kVolumeFile), &used, &error)) {
        UploadState().UploadErrorText =
            QStringLiteral("Archive Volume size could not be calculated, reason is: ") + error;
        return false;
    }
    const qint64 needed = used + fileLength(documentPath) + rawRow.size() + 1000;
    if (needed > qint64(sizeMB) * 1048576) {
        UploadState().UploadErrorText = QStringLiteral(
            "Archive volume size exceeded! Please start a new archive directory or increase existing "
            "archive directory size.");
        return false;
    }
    UploadState().UploadErrorText.clear();
    return true;
}

bool SaveArchiveStore(const QString& folder)
{
    ArchiveState& s = state();
    if (!s.storeDocument) return true;
    // Each row wrote the store with its record; a store this run made and no row wrote is
    // written now. One written already is left as it is: another station may have added to
    // it since.
    QString error;
    StoreLock lock(folder);
    bool saved = lock.take(&error);
    const QString storePath = FileSystem::BuildPath(folder, kStoreFile);
    qint64 growth = 0;
    if (saved && !FileSystem::FileExists(storePath)) {
        saved = writeStore(folder, &error);
        growth = fileLength(storePath);
    }
    if (!saved)
        Debug_Code::LogError(kModule, QStringLiteral("SaveArchiveStore"),
                             folder + QStringLiteral(": ") + error);
    s.dataNode.reset();
    s.storeDocument.reset();
    // A volume whose usage was not counted would let the archive grow past its size: logged by
    // UpdateVolumeUsage, and the save reports it.
    if (saved && !UpdateVolumeUsage(folder, s.addedBytes, growth)) saved = false;
    s.addedBytes = 0;
    return saved;
}

bool UpdateVolumeUsage(const QString& folder, qint64 addedBytes, qint64 storeGrowth)
{
    const QString path = FileSystem::BuildPath(folder, kVolumeFile);
    qint64 used = 0;
    QString error;
    if (!readUsage(path, &used, &error)) {
        Debug_Code::LogError(kModule, QStringLiteral("UpdateVolumeUsage"),
                             path + QStringLiteral(": ") + error);
        return false;
    }
    // The usage is a 32-bit count.
    const qint64 sum = used + addedBytes + storeGrowth;
    if (used > std::numeric_limits<int32_t>::max() || used < std::numeric_limits<int32_t>::min() ||
        sum > std::numeric_limits<int32_t>::max() || sum < std::numeric_limits<int32_t>::min()) {
        Debug_Code::LogError(kModule, QStringLiteral("UpdateVolumeUsage"),
                             path + QStringLiteral(": Overflow"));
        return false;
    }
    if (FileOps::writeWhole(path, QByteArray::number(sum) + "\r\n", &error)) return true;
    Debug_Code::LogError(kModule, QStringLiteral("UpdateVolumeUsage"), path + QStringLiteral(": ") + error);
    return false;
}

void ResetArchiveStore()
{
    ArchiveState& s = state();
    s.dataNode.reset();
    s.storeDocument.reset();
    s.fieldNames.clear();
    s.openError.clear();
    s.addedBytes = 0;
}

QStringList ArchiveFieldTypes()
{
    static const QStringList types = QStringLiteral(";String").split(u';');
    return types;
}

int32_t ArchiveRecordCount()
{
    return state().storeDocument ? state().nextRecordIndex - 1 : -1;
}

QString ArchiveStoreError()
{
    return state().openError;
}

void FinishArchivedRow()
{
    // Only lets go of a document archived before; one not let go stays where it is (logged).
    TrapAndGoOn(kModule, QStringLiteral("FinishArchivedRow"), [] {
        const QStringList paths = recordedPaths();
        if (paths.isEmpty()) return;
        const int32_t documentField = Connector_Code::InputFieldNumberOf(currentUpload(), 0);
        QString documentPath;
        if (documentField < 1 ||
            !Connector_Code::UploadDocumentPath(UploadField(documentField - 1), UploadState().UploadInputFile,
                                                &documentPath, nullptr))
            return;
        const QString archived = FileSystem::BuildPath(state().storeFolder, paths.last());
        // The archived copy is the document as it is seen, made again to compare.
        Image_Code::OutgoingFile leaving(documentPath);
        if (FileSystem::FileExists(documentPath) && leaving.make())
            releaseArchived(documentPath, archived, leaving.path());
    });
}

QString PrivateSearchFilesFolder(Upload_Class& upload)
{
    return FileSystem::BuildPath(
        FileSystem::BuildPath(FileSystem::BuildPath(RequireUserSettings().ApplicationDataPath(), "Upload"),
                              upload.name()),
        "Archiver");
}

QString SearchFilesSource(Upload_Class& upload)
{
    return upload.VelmArchiveUsePrivateSearchFiles()
               ? PrivateSearchFilesFolder(upload)
               : FileSystem::BuildPath(RequireSettings().ApplicationPath(), "Archiver");
}

bool CopySearchFiles(const QString& folder, const QString& source)
{
    if (!FileSystem::FolderExists(source)) return true;
    bool all = true;
    for (const QString& name : QDir(FileSystem::toNative(source)).entryList(QDir::Files | QDir::Hidden))
        all = Common_Functions::CopyFileOver(FileSystem::BuildPath(source, name),
                                             FileSystem::BuildPath(folder, name)) &&
              all;
    return all;
}

} // namespace VelmoraArchiver_Code
