#include "upload/UploadRun.h"

#include "capture/Image_Code_OutgoingFile.h"
#include "connectors/common/Connector_Code.h"
#include "connectors/common/RowOutputs.h"
#include "connectors/common/UploadDocument.h"
#include "connectors/common/UploadGlobals.h"
#include "connectors/docushare/Docushare_Code.h"
#include "connectors/domino/Domino_Code.h"
#include "connectors/hummingbird/PowerDOCS5X_Code.h"
#include "connectors/meridio/Meridio_Code.h"
#include "connectors/objective/Objective63_Code.h"
#include "connectors/objective/Objective70_Code.h"
#include "connectors/odbc/ODBC_Code.h"
#include "connectors/trim_context/TRIMUpload_Code.h"
#include "connectors/worksite/WorkSite8X_Code.h"
#include "foundation/AppError.h"
#include "foundation/Array_Code.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Common_Functions_Paths.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/PopCSVFile_Class.h"
#include "foundation/ScreenPointer.h"
#include "foundation/Trap.h"
#include "output/DocumentHandover.h"
#include "output/ProfileGlobals.h"
#include "platform/system/FileOps.h"
#include "platform/system/FileSystem.h"
#include "platform/system/SystemInfo.h"
#include "platform/text/ControlCharacters.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/Upload_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "upload/UploadRunHost.h"
#include "upload/VelmoraArchiver_Code.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QThread>

#include <algorithm>

namespace Upload_Code {

namespace {

const QString kModule = QStringLiteral("Upload_Form");
const QString kArchive = QStringLiteral("Velmora Archiver");
const QString kODBC = QStringLiteral("ODBC");

RunStepHook& runStepHook()
{
    static RunStepHook hook;
    return hook;
}
void runStep(const QString& step)
{
    if (runStepHook()) runStepHook()(step);
}

// The document-management destinations whose rows delete their document.
const QStringList& deletingDestinations()
{
    static const QStringList list{QStringLiteral("DocuShare"),    QStringLiteral("Domino"),
                                  QStringLiteral("TRIM Context"), QStringLiteral("HummingbirdDM"),
                                  QStringLiteral("Objective63"),  QStringLiteral("Objective70"),
                                  QStringLiteral("WorkSite8X"),   QStringLiteral("Meridio44")};
    return list;
}

void logInfo(const QString& text)
{
    Debug_Code::LogMessage(text, Debug_Code::Info);
}

qint64 fileSize(const QString& path)
{
    return FileSystem::FileExists(path) ? QFileInfo(FileSystem::toNative(path)).size() : 0;
}

// The head of a file: the length and digest of its first bytes (up to kHeadBytes). A file
// that rows were taken from no longer begins with the head it had before; one that rows
// were only added to (profiling appends the next document's row) still does.
constexpr qint64 kHeadBytes = 256 * 1024;

QString fileHead(const QString& path)
{
    QFile f(FileSystem::toNative(path));
    if (!f.open(QIODevice::ReadOnly)) return QString();
    const QByteArray bytes = f.read(kHeadBytes);
    SystemInfo::Md5 digest;
    digest.addData(bytes.constData(), bytes.size());
    return QString::number(bytes.size()) + u':' + QString::fromLatin1(digest.result().toHex());
}

// Whether the file still begins with the head taken of it.
[[nodiscard]] bool stillBeginsWith(const QString& path, const QString& head)
{
    const qsizetype colon = head.indexOf(u':');
    if (colon < 1) return false;
    bool ok = false;
    const qint64 length = head.left(colon).toLongLong(&ok);
    if (!ok || length < 0) return false;
    QFile f(FileSystem::toNative(path));
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = f.read(length);
    if (bytes.size() != length) return false;
    SystemInfo::Md5 digest;
    digest.addData(bytes.constData(), bytes.size());
    return head.mid(colon + 1) == QString::fromLatin1(digest.result().toHex());
}

// A reader of one index file and the rows read from it since its last Pop.
struct RowReader
{
    PopCSVFile_Class file;
    int32_t readSincePop = 0;

    [[nodiscard]] bool read()
    {
        if (!file.Read()) return false;
        ++readSincePop;
        return true;
    }
};

// How far the row in hand got, kept beside its index file until the row is done.
struct Journal
{
    // "sending": handed to the writer; "committing": the writer is committing the row's
    // changes (it may have arrived); "sent": the destination took it; "done": the outcome is
    // known and recorded; "second": done, and the
    // row's second pass (the secondRows-th row read from the second file) not yet begun
    QString state;
    QString destination;
    QString row;                // the raw row
    QByteArray rowBytes;        // the row as the index file holds it
    int32_t rowsRead = 0;       // rows read since the last Pop, this one included
    int32_t archiveBefore = -1; // the archive's record count before the row
    QString evidence;           // the writer's UploadGlobals::CommitEvidence, once committing
    bool succeeded = false;
    bool consume = false; // the row leaves the index file
    QString indexHead;    // the index file's head (fileHead) before it did
    QString logPath, logLine;
    qint64 logSize = 0;
    QString errorPath;
    qint64 errorSize = 0;
    QString deletePath;     // the document to delete once the row has left the index file
    QString copyFile;       // the copy of the document the writer made (UploadGlobals::MadeCopy)
    QStringList made;       // what the writer noted before making it (UploadGlobals::BeforeMaking)
    int32_t secondRows = 0; // rows read from the second file with this one's pair
    QString secondHead;     // the second file's head when this row was done
    QString left;           // a failed row: what it left in the store (LeftInStoreColumn)
};

QString journalPath(const QString& indexPath)
{
    return indexPath + QStringLiteral("_journal");
}

// The journal keeps room for what a later state of the row adds to it (the outcome's log
// line and paths): it is written padded to at least twice its length and a few pages more.
// When the disk is full and the journal cannot be replaced, the new state is written over
// the old one in that room, so that a row sent while the disk filled up is still recorded
// as sent.
constexpr qsizetype kJournalRoom = 8192;

QByteArray paddedJournal(QByteArray bytes, qsizetype length)
{
    const QByteArray key = "pad=";
    if (bytes.size() + key.size() + 2 > length) return QByteArray();
    return bytes + key + QByteArray(length - bytes.size() - key.size() - 2, ' ') + "\r\n";
}

[[nodiscard]] bool writeJournal(const QString& indexPath, const Journal& j, QString* reason = nullptr)
{
    const QList<QPair<QByteArray, QString>> fields{
        {"state", j.state},
        {"destination", j.destination},
        {"row", j.row},
        {"rowBytes", QString::fromLatin1(j.rowBytes.toPercentEncoding())},
        {"rowsRead", QString::number(j.rowsRead)},
        {"archiveBefore", QString::number(j.archiveBefore)},
        {"evidence", j.evidence},
        {"succeeded", j.succeeded ? QStringLiteral("1") : QStringLiteral("0")},
        {"consume", j.consume ? QStringLiteral("1") : QStringLiteral("0")},
        {"indexHead", j.indexHead},
        {"logPath", j.logPath},
        {"logLine", j.logLine},
        {"logSize", QString::number(j.logSize)},
        {"errorPath", j.errorPath},
        {"errorSize", QString::number(j.errorSize)},
        {"deletePath", j.deletePath},
        {"copyFile", j.copyFile},
        {"made", j.made.join(u'\n')},
        {"secondRows", QString::number(j.secondRows)},
        {"secondHead", j.secondHead},
        {"left", j.left},
    };
    QByteArray bytes;
    for (const auto& [key, value] : fields)
        bytes += key + '=' + value.toUtf8().toPercentEncoding() + "\r\n";
    const QString path = journalPath(indexPath);
    QString error;
    if (FileOps::writeWhole(path, paddedJournal(bytes, bytes.size() * 2 + kJournalRoom), &error)) return true;
    const QByteArray inPlace = paddedJournal(bytes, QFileInfo(FileSystem::toNative(path)).size());
    QString inPlaceError;
    if (!inPlace.isEmpty() && FileOps::overwriteInPlace(path, inPlace, &inPlaceError)) {
        Debug_Code::LogMessage(QStringLiteral("%1 was written in place: %2").arg(path, error),
                               Debug_Code::Warning);
        return true;
    }
    const QString text = QStringLiteral("cannot write %1: %2").arg(path, error);
    Debug_Code::LogError(kModule, QStringLiteral("UploadRow"), text);
    if (reason) *reason = text;
    return false;
}

[[nodiscard]] bool readJournal(const QString& path, Journal* j)
{
    QFile f(FileSystem::toNative(path));
    if (!f.open(QIODevice::ReadOnly) || f.size() > 1 << 20) return false;
    QHash<QByteArray, QString> v;
    for (QByteArray line : f.readAll().split('\n')) {
        line = line.trimmed();
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            v.insert(line.left(eq), QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(eq + 1))));
    }
    j->state = v.value("state");
    j->destination = v.value("destination");
    j->row = v.value("row");
    j->rowBytes = QByteArray::fromPercentEncoding(v.value("rowBytes").toLatin1());
    if (j->rowBytes.isEmpty()) j->rowBytes = j->row.toUtf8();
    j->rowsRead = v.value("rowsRead").toInt();
    j->archiveBefore = v.value("archiveBefore", QStringLiteral("-1")).toInt();
    j->evidence = v.value("evidence");
    j->succeeded = v.value("succeeded") == QLatin1String("1");
    j->consume = v.value("consume") == QLatin1String("1");
    j->indexHead = v.value("indexHead");
    j->logPath = v.value("logPath");
    j->logLine = v.value("logLine");
    j->logSize = v.value("logSize").toLongLong();
    j->errorPath = v.value("errorPath");
    j->errorSize = v.value("errorSize").toLongLong();
    j->deletePath = v.value("deletePath");
    j->copyFile = v.value("copyFile");
    j->made = v.value("made").split(u'\n', Qt::SkipEmptyParts);
    j->secondRows = v.value("secondRows").toInt();
    j->secondHead = v.value("secondHead");
    j->left = v.value("left");
    return (j->state == QLatin1String("sending") || j->state == QLatin1String("committing") ||
            j->state == QLatin1String("sent") || j->state == QLatin1String("done") ||
            j->state == QLatin1String("second")) &&
           j->rowsRead > 0;
}

// Appends line unless it is there already: written as a line of its own after the file's
// size was taken (other runs sharing one log may have added lines too). False with the
// reason when the line could not be written whole onto the disk.
[[nodiscard]] bool appendOnce(const QString& path, qint64 size, const QByteArray& line, QString* reason)
{
    if (path.isEmpty()) return true;
    QFile f(FileSystem::toNative(path));
    if (f.open(QIODevice::ReadOnly) && f.size() > size && f.seek(size)) {
        const QByteArray added = "\r\n" + f.readAll();
        if (added.contains("\r\n" + line + "\r\n")) return true;
    }
    f.close();
    QString error;
    if (Common_Functions::AppendBytesToFile(path, line, true, &error)) return true;
    *reason = QStringLiteral("cannot write %1: %2").arg(path, error);
    return false;
}

// The line a failed row adds to the _error file: the row's bytes as the index file held them,
// without the note of what an earlier run left in the store, and with the note of what this
// one left, as a last column that a run reading the _error file as its index file takes up.
QByteArray errorRowBytes(const Journal& j, const QString& delimiter)
{
    QByteArray bytes = j.rowBytes;
    const QByteArray oldNote = delimiter.toUtf8() + "Left in ";
    if (const qsizetype at = bytes.lastIndexOf(oldNote); at >= 0) {
        QString destination;
        if (ReadLeftInStoreColumn(QString::fromUtf8(bytes.mid(at + delimiter.toUtf8().size())), &destination,
                                  nullptr) &&
            destination.compare(j.destination, Qt::CaseInsensitive) == 0)
            bytes.truncate(at);
    }
    if (!j.left.isEmpty()) bytes += delimiter.toUtf8() + j.left.toUtf8();
    return bytes;
}

// Takes the journal's row (and the rows read before it) off an index file that is still as
// the journal found it.
[[nodiscard]] bool popJournalRow(const QString& indexPath, const QString& delimiter, const Journal& j)
{
    if (!FileSystem::FileExists(indexPath) || !stillBeginsWith(indexPath, j.indexHead))
        return true; // done already
    PopCSVFile_Class reader;
    reader.setFileDelimiter(delimiter);
    if (!reader.OpenFile(indexPath)) return false;
    for (int32_t i = 0; i < j.rowsRead; ++i)
        if (!reader.Read()) return true;
    if (reader.ReadBuffer() != j.row) return true;
    return reader.Pop();
}

struct RunContext
{
    RunContext(UploadRunHost& h, Upload_Class& u) : host(h), upload(u) {}
    UploadRunHost& host;
    Upload_Class& upload;
    // The document the row before named, as a path: a row is a duplicate only when it names
    // the same file (the same path, or the same file on disk), letter case counting.
    QString previousPath;
    bool halted = false;
    bool failed = false;
    bool secondPass = false;
    QString secondFile;
    // The journal of an index-file row whose second pass has not begun: it goes once the
    // second file's row has a journal of its own.
    QString firstJournal;
    // Why the run stopped without recording what it did (a full disk); the run then says
    // so instead of "Upload completed".
    QString unrecorded;
    // Rows of the index file this run has read (the row in hand is row rowNumber).
    int32_t rowNumber = 0;
    // Where and why the run halted, as its end tells it: the row's number (0: before any
    // row), its document, the reason, and whether the row itself was tried.
    int32_t haltRow = 0;
    QString haltDocument;
    QString haltReason;
    bool haltRowTried = true;
};

// Halts the run at the row in hand for reason; the first halt of a run is the one told. A
// row that was not tried names its document itself (the current row is the one before).
void haltAt(RunContext& ctx, const QString& reason, bool rowTried = true, const QString& document = QString())
{
    ctx.halted = true;
    if (!ctx.haltReason.isEmpty()) return;
    ctx.haltRow = ctx.rowNumber;
    ctx.haltDocument = ctx.rowNumber == 0 ? QString() : rowTried ? UploadField(0) : document;
    ctx.haltReason = reason.isEmpty() ? QStringLiteral("the row failed") : reason;
    ctx.haltRowTried = rowTried;
}

QString rowsText(int32_t n)
{
    return n == 1 ? QStringLiteral("1 row") : QStringLiteral("%1 rows").arg(n);
}

// What the end of a halted run tells: where it halted, why, and what was not tried.
// untried: the rows of the index file after the halted one.
QString haltText(const RunContext& ctx, int32_t untried, const QString& indexFile)
{
    QString reason = ctx.haltReason.trimmed();
    while (reason.endsWith(u'.'))
        reason.chop(1);
    QString text = ctx.haltRow > 0 ? QStringLiteral("Upload halted at row %1 (%2): %3. ")
                                         .arg(ctx.haltRow)
                                         .arg(ctx.haltDocument, reason)
                                   : QStringLiteral("Upload halted: %1. ").arg(reason);
    if (ctx.haltRow > 0 && !ctx.haltRowTried)
        text += untried == 0
                    ? QStringLiteral("The row was not tried")
                    : QStringLiteral("The row and the %1 after it were not tried").arg(rowsText(untried));
    else if (ctx.haltRow > 0 && untried == 0)
        text += QStringLiteral("No row after it was left untried");
    else if (ctx.haltRow > 0)
        text +=
            QStringLiteral("%1 after it %2 not tried").arg(rowsText(untried), untried == 1 ? "was" : "were");
    else
        text += QStringLiteral("%1 %2 not tried").arg(rowsText(untried), untried == 1 ? "was" : "were");
    return text + QStringLiteral("; what is left stays in ") + indexFile + u'.';
}

// What a row's document was handed over to, and so whether it may leave its place: the
// destination's record, made when the row succeeded, and for an ODBC row with a copy-to
// folder the copy there, which must still be there holding the document as it left (sent:
// the document as it is seen).
DocumentHandover rowHandover(const Journal& j, const QString& sent)
{
    DocumentHandover handover;
    const int record = handover.want(QStringLiteral("upload to ") + j.destination);
    if (j.succeeded)
        handover.made(record);
    else
        handover.failed(record, QStringLiteral("the upload to %1 failed").arg(j.destination));
    if (j.destination == kODBC) {
        const int copy = handover.want(QStringLiteral("copy in the copy-to folder"));
        if (!j.copyFile.isEmpty()) handover.made(copy, j.copyFile, sent);
    }
    return handover;
}

// The writer of the destination, in the order the destinations are tested. A failed row
// always has a reason: the error the writer raised, else that it gave none.
[[nodiscard]] bool dispatch(const QString& destination, const QString& indexFile, const QString& rawRow)
{
    UploadState().Destination = destination;
    UploadState().LeftInStore.clear();
    UploadState().LeftInStoreText.clear();
    // The writers trap their own errors: what one trapped during the row is the current error.
    Err::clear();
    const bool result = TrapOr(kModule, QStringLiteral("UploadRow"), false, [&] {
        const bool written = [&] {
            if (destination == QLatin1String("DocuShare")) return Docushare_Code::Upload_DocuShare();
            if (destination == kODBC) return ODBC_Code::UploadODBC();
            if (destination == QLatin1String("Domino")) return Domino_Code::UploadDomino();
            if (destination == QLatin1String("TRIM Context")) return TRIMUpload_Code::UploadRecordToTRIM();
            if (destination == QLatin1String("HummingbirdDM")) return PowerDOCS5X_Code::Upload_PowerDOCS5X();
            if (destination == QLatin1String("WorkSite8X")) return WorkSite8X_Code::UploadWorkSite();
            if (destination == QLatin1String("Objective63")) return Objective63_Code::UploadObjective63();
            if (destination == QLatin1String("Objective70")) return Objective70_Code::UploadObjective70();
            if (destination == kArchive) return VelmoraArchiver_Code::Upload_VelmArchive(indexFile, rawRow);
            if (destination == QLatin1String("Meridio44")) return Meridio_Code::UploadMeridio(indexFile, true);
            UploadState().UploadErrorText = QStringLiteral("There is no writer for the destination \"") +
                                            destination + QStringLiteral("\"");
            return false;
        }();
        return written;
    });
    QString& reason = UploadState().UploadErrorText;
    if (!result && reason.trimmed().isEmpty()) {
        // A writer that failed in a call it trapped logged the error: the row says it too.
        const QString trapped = Err::current().description.trimmed();
        reason = !trapped.isEmpty() ? trapped
                                    : destination + QStringLiteral(" refused the row without giving a reason");
    }
    return result;
}

QString logFileOf(const QString& indexPath, Upload_Class& upload)
{
    if (upload.SingleLogFile())
        return FileSystem::BuildPath(FileSystem::GetParentFolderName(indexPath),
                                     upload.name() + QStringLiteral(".log"));
    return Common_Functions::ChangeFileExtension(indexPath, QStringLiteral("log"));
}

// Writes the recorded outcome of a row (each line once), takes the row off the index
// file when it leaves it, deletes its document, and forgets the journal. False when the
// row could not be taken off the index file (the journal then stays for the next run).
//
// A row of the index file that leaves it while a second pass runs keeps its journal, in the
// state "second", until its pair in the second file is dealt with: sent when the row
// succeeded, taken off the second file when it failed (the two files stay row for row).
[[nodiscard]] bool completeRow(const QString& indexPath, Journal j, RowReader* reader, RunContext& ctx)
{
    // The row leaves the index file only once its outcome is written: a line that cannot be
    // written stops the run with the journal kept, and the next run writes it.
    QString reason;
    if (!appendOnce(j.logPath, j.logSize, j.logLine.toUtf8(), &reason) ||
        // The error file keeps the row's bytes as the index file held them.
        (!j.succeeded &&
         !appendOnce(j.errorPath, j.errorSize, errorRowBytes(j, ctx.upload.FieldDelimiter()), &reason))) {
        ctx.unrecorded = QStringLiteral("The outcome of the row could not be recorded: ") + reason;
        Debug_Code::LogError(kModule, QStringLiteral("UploadRow"), ctx.unrecorded);
        return false;
    }
    if (j.consume) {
        bool popped = false;
        if (reader) {
            popped = reader->file.Pop();
            if (popped) reader->readSincePop = 0;
        } else {
            popped = popJournalRow(indexPath, ctx.upload.FieldDelimiter(), j);
        }
        if (!popped) {
            ctx.unrecorded = QStringLiteral("The row could not be taken off %1").arg(indexPath);
            Debug_Code::LogError(kModule, QStringLiteral("UploadRow"),
                                 QStringLiteral("cannot take the row off %1; the run stops").arg(indexPath));
            return false;
        }
    }
    if (!j.deletePath.isEmpty()) {
        logInfo(QStringLiteral("Deleting the uploaded file from the input directory"));
        QString why;
        // The copy-to folder's copy holds the document as it is seen: made again to compare.
        Image_Code::OutgoingFile leaving(j.deletePath);
        const bool compared = j.copyFile.isEmpty() || leaving.make(&why);
        if (!compared || !rowHandover(j, leaving.path()).release(j.deletePath, &why))
            Debug_Code::LogMessage(QStringLiteral("%1 is kept: %2").arg(j.deletePath, why),
                                   Debug_Code::Warning);
    }
    if (ctx.secondPass && indexPath != ctx.secondFile && j.consume && j.secondRows > 0) {
        j.state = QStringLiteral("second");
        j.secondHead = fileHead(ctx.secondFile);
        if (writeJournal(indexPath, j)) {
            ctx.firstJournal = journalPath(indexPath);
            return true;
        }
    }
    Common_Functions::DeleteFileIfExists(journalPath(indexPath));
    return true;
}

// Takes the rows read with a failed index-file row off the second file, unless they left
// it already; then forgets the index-file row's journal.
[[nodiscard]] bool dropSecondRows(int32_t rows, const QString& headBefore, RunContext& ctx)
{
    if (FileSystem::FileExists(ctx.secondFile) && stillBeginsWith(ctx.secondFile, headBefore)) {
        PopCSVFile_Class second;
        second.setFileDelimiter(ctx.upload.FieldDelimiter());
        if (!second.OpenFile(ctx.secondFile)) return false;
        for (int32_t i = 0; i < rows && second.Read(); ++i) {
        }
        if (!second.Pop()) return false;
    }
    Common_Functions::DeleteFileIfExists(ctx.firstJournal);
    ctx.firstJournal.clear();
    return true;
}

[[nodiscard]] bool UploadRow(RowReader& reader, const QString& destination, RunContext& ctx,
                             int32_t secondRows = 0);

// Why a row is not sent: a value holding a control character (a tab aside), which the
// destinations would cut at or drop, so what arrived would not be the index value. Empty
// when every value can go as it is.
QString controlCharacterIn(const QStringList& row)
{
    for (qsizetype column = 0; column < row.size(); ++column)
        if (const qsizetype at = ControlCharacters::First(row.at(column)); at >= 0)
            return QStringLiteral("Column %1 holds the control character U+%2, which cannot be "
                                  "uploaded as it is")
                .arg(column + 1)
                .arg(QString::number(row.at(column).at(at).unicode(), 16).toUpper().rightJustified(4, u'0'));
    return QString();
}

// Runs the second pass of an index-file row that a run ended before: the rows-th row of the
// second file.
[[nodiscard]] bool runDueSecondPass(int32_t rows, RunContext& ctx)
{
    RowReader second;
    second.file.setFileDelimiter(ctx.upload.FieldDelimiter());
    if (!second.file.OpenFile(ctx.secondFile)) return false;
    for (int32_t i = 0; i < rows; ++i)
        if (!second.read()) return false;
    logInfo(QStringLiteral("Commencing secondary upload using ODBC"));
    DropResult(UploadRow(second, kODBC, ctx), "a failed row is logged and counted in ctx by UploadRow");
    return !ctx.halted;
}

// The pair in the second file of an index-file row that left it.
[[nodiscard]] bool finishSecondPair(const Journal& j, RunContext& ctx)
{
    return j.succeeded ? runDueSecondPass(j.secondRows, ctx)
                       : dropSecondRows(j.secondRows, j.secondHead, ctx);
}

// Finishes the row a run left in hand when it ended early; false when it could not (the
// run must not read the index file then).
[[nodiscard]] bool recoverInterruptedRow(const QString& indexPath, RunContext& ctx,
                                         bool secondPassBegun = false)
{
    const QString path = journalPath(indexPath);
    if (!FileSystem::FileExists(path)) return true;
    return TrapOr(kModule, QStringLiteral("lxStoreData"), false, [&] {
        Journal j;
        if (!readJournal(path, &j)) {
            Debug_Code::LogError(kModule, QStringLiteral("lxStoreData"),
                                 QStringLiteral("%1 cannot be read; it is set aside").arg(path));
            return Common_Functions::MoveFileOver(path, path + QStringLiteral(".bad"));
        }
        if (j.state == QLatin1String("second")) {
            // The row is done; its pair is still to be dealt with, unless its second pass
            // began (the second file then had a journal of its own, finished before this).
            ctx.firstJournal = path;
            if (!ctx.secondPass || (j.succeeded && secondPassBegun)) {
                Common_Functions::DeleteFileIfExists(path);
                ctx.firstJournal.clear();
                return true;
            }
            return finishSecondPair(j, ctx);
        }
        if (j.state == QLatin1String("sending") || j.state == QLatin1String("committing") ||
            j.state == QLatin1String("sent")) {
            // A row the destination took is recorded as sent as soon as it answered. Before
            // that, whether the writer finished is known only where the destination keeps a
            // count, or, for a database row, where the database can tell (a row whose commit
            // had not begun cannot be there).
            const bool sent = j.state == QLatin1String("sent");
            bool archived = false;
            bool odbcArrived = false;
            bool told = sent;
            SetCurrentUploadRow(
                Array_Code::SplitQuoted(j.row, ctx.upload.FieldDelimiter(), true, -1, TextCompare), j.destination);
            if (sent) {
                logInfo(QStringLiteral("The row in hand when the last run ended was sent: ") + j.row);
            } else if (j.destination == kArchive && j.archiveBefore >= 0) {
                VelmoraArchiver_Code::OpenArchiveStore(ctx.host.ArchiveFieldNames());
                archived = VelmoraArchiver_Code::ArchiveRecordCount() == j.archiveBefore + 1;
                told = true;
            } else if (j.destination == kODBC && j.state == QLatin1String("committing")) {
                const ODBC_Code::RowArrival arrival = ODBC_Code::ODBCRowArrived(j.evidence);
                odbcArrived = arrival == ODBC_Code::RowArrival::Arrived;
                told = arrival != ODBC_Code::RowArrival::Unknown;
                if (odbcArrived)
                    logInfo(QStringLiteral("The row in hand when the last run ended is in the database: ") +
                            j.row);
            } else if (j.destination == kODBC) {
                told = true;
            }
            if (!sent && !archived && !odbcArrived) {
                logInfo(QStringLiteral("The row in hand when the last run ended is sent again: ") + j.row);
                if (!told) {
                    // The destination cannot say whether it took the document: the operator
                    // finds in the upload log that it went again.
                    const QString logPath = logFileOf(indexPath, ctx.upload);
                    ctx.host.SetLastLogFile(logPath);
                    if (!Common_Functions::AppendToFile(
                            logPath, UploadField(0) +
                                         QStringLiteral(" - sent again: the last run ended while it was "
                                                        "being sent, and ") +
                                         j.destination + QStringLiteral(" cannot tell whether it arrived"))) {
                        // The operator would not learn it went twice: the run counts it failed.
                        Debug_Code::LogError(kModule, QStringLiteral("lxStoreData"),
                                             QStringLiteral("The upload log %1 cannot say that %2 is sent again")
                                                 .arg(logPath, UploadField(0)));
                        ctx.failed = true;
                    }
                }
                // What the writer had made for it goes first; the new send makes it again.
                if (!j.made.isEmpty()) {
                    // What is taken away is checked against the row's document: one that cannot
                    // be named leaves them, and the row stays in hand.
                    QString document, outside;
                    if (!Connector_Code::UploadDocumentPath(UploadField(0), UploadState().UploadInputFile,
                                                            &document, &outside)) {
                        Debug_Code::LogError(kModule, QStringLiteral("lxStoreData"),
                                             QStringLiteral("What the last run made for %1 is kept: %2")
                                                 .arg(UploadField(0), outside));
                        return false;
                    }
                    if (!RowOutputs::UndoNoted(j.made, document)) return false;
                    j.made.clear();
                    if (!writeJournal(indexPath, j)) return false;
                }
                // A row of the second file is sent again at once, so that the two files stay
                // row for row. Its journal stays until the new send writes its own: a run
                // ended in between finds the row in hand again, and the next row of the index
                // file is never paired with it. A row of the index file is sent again by the
                // run, with its pair.
                if (indexPath == ctx.secondFile && ctx.secondPass) {
                    RowReader second;
                    second.file.setFileDelimiter(ctx.upload.FieldDelimiter());
                    if (!second.file.OpenFile(indexPath)) return false;
                    for (int32_t i = 0; i < j.rowsRead; ++i)
                        if (!second.read()) return false;
                    if (second.file.ReadBuffer() == j.row) {
                        runStep(QStringLiteral("second row sent again"));
                        DropResult(UploadRow(second, j.destination, ctx),
                                   "a failed row is logged and counted in ctx by UploadRow");
                        return !ctx.halted;
                    }
                }
                Common_Functions::DeleteFileIfExists(path);
                return !FileSystem::FileExists(path);
            }
            PopCSVFile_Class reader;
            reader.setFileDelimiter(ctx.upload.FieldDelimiter());
            if (reader.OpenFile(indexPath))
                for (int32_t i = 0; i < j.rowsRead && reader.Read(); ++i) {
                }
            const bool rowStillThere = reader.ReadBuffer() == j.row;
            reader.CloseFile();
            if (rowStillThere && (archived || (sent && j.destination == kArchive))) {
                VelmoraArchiver_Code::OpenArchiveStore(ctx.host.ArchiveFieldNames());
                VelmoraArchiver_Code::FinishArchivedRow();
            }
            if (odbcArrived || (sent && j.destination != kArchive))
                j.deletePath = DocumentToDelete(j.destination, UploadField(0), UploadState().UploadInputFile,
                                                ctx.host.IsVisible(), ctx.host.CopyToPath());
            j.state = QStringLiteral("done");
            j.succeeded = true;
            j.consume = true;
            j.indexHead = fileHead(indexPath);
            j.logPath = logFileOf(indexPath, ctx.upload);
            j.logLine = UploadField(0) + QStringLiteral(" - upload completed");
            j.logSize = fileSize(j.logPath);
            if (!writeJournal(indexPath, j)) return false;
        }
        logInfo(QStringLiteral("Finishing the row in hand when the last run ended: ") + j.row);
        if (!completeRow(indexPath, j, nullptr, ctx)) return false;
        // A failed row's error line was written by this run.
        if (!j.succeeded && j.state == QLatin1String("done")) ctx.failed = true;
        if (ctx.firstJournal.isEmpty()) return true;
        if (!readJournal(ctx.firstJournal, &j)) return false;
        return finishSecondPair(j, ctx);
    });
}

// Handles the row the reader has just read. secondRows > 0: an index-file row whose pair is
// the secondRows-th row read from the second file since it was last shortened.
[[nodiscard]] bool UploadRow(RowReader& reader, const QString& destination, RunContext& ctx,
                             int32_t secondRows)
{
    UploadRunHost& host = ctx.host;
    const QString raw = reader.file.ReadBuffer();
    Debug_Code::LogMessage(QStringLiteral("Line = ") + raw, Debug_Code::Detail);
    host.SetStatus(QStringLiteral("Getting field information..."));
    logInfo(QStringLiteral("Loading the text field array values"));
    SetCurrentUploadRow(reader.file.Data(), destination);
    logInfo(QStringLiteral("Loading completed for the text field array values"));
    host.ShowRowValues(UploadState().CurrentRow);

    const QString column1 = UploadField(0);
    bool result = true;
    const bool secondPassRow = destination == kODBC && ctx.upload.ODBCRunAsSecondUpload();
    const QString documentPath = Connector_Code::ResolveUploadPath(column1, UploadState().UploadInputFile);
    if (!secondPassRow && !ctx.previousPath.isEmpty() && !column1.trimmed().isEmpty() &&
        FileSystem::IsSameFile(ctx.previousPath, documentPath)) {
        logInfo(QStringLiteral("Ignoring row, looks like a duplicate filepath!"));
        // The operator finds the row that was passed over in the upload log.
        const QString logPath = logFileOf(reader.file.Path(), ctx.upload);
        host.SetLastLogFile(logPath);
        if (!Common_Functions::AppendToFile(
                logPath, column1 + QStringLiteral(" - skipped: the row before names the same document"))) {
            // A row passed over without a word in the log: the run counts it failed.
            Debug_Code::LogError(kModule, QStringLiteral("UploadRow"),
                                 QStringLiteral("The upload log %1 cannot say that %2 was skipped as a duplicate")
                                     .arg(logPath, column1));
            ctx.failed = true;
        }
    } else {
        const QString indexPath = reader.file.Path();
        Journal j;
        j.state = QStringLiteral("sending");
        j.destination = destination;
        j.row = raw;
        j.rowBytes = reader.file.ReadBytes();
        j.rowsRead = reader.readSincePop;
        j.secondRows = secondRows;
        j.archiveBefore = destination == kArchive ? VelmoraArchiver_Code::ArchiveRecordCount() : -1;
        QString journalError;
        if (!writeJournal(indexPath, j, &journalError)) {
            // A row the run could not note as in hand is not sent: a run ended during its
            // send could not tell it had gone, and the next run would send it again. It stays
            // at the top of the index file and the run stops, saying why.
            const QString logPath = logFileOf(indexPath, ctx.upload);
            host.SetLastLogFile(logPath);
            UploadState().UploadErrorText = QStringLiteral("The row was not sent: ") + journalError;
            if (!Common_Functions::AppendToFile(logPath, column1 + QStringLiteral(" - Could not upload. ") +
                                                             UploadState().UploadErrorText))
                Debug_Code::LogError(kModule, QStringLiteral("UploadRow"),
                                     QStringLiteral("The upload log %1 cannot say that %2 was not sent")
                                         .arg(logPath, column1));
            ctx.unrecorded = UploadState().UploadErrorText;
            ctx.failed = true;
            haltAt(ctx, ctx.unrecorded);
            ctx.previousPath = documentPath;
            host.HideRowValues();
            return false;
        }
        if (!ctx.firstJournal.isEmpty()) {
            // The second pass has begun: its own journal now answers for the row.
            Common_Functions::DeleteFileIfExists(ctx.firstJournal);
            ctx.firstJournal.clear();
        }
        runStep(indexPath == ctx.secondFile ? QStringLiteral("second row sending")
                                            : QStringLiteral("row sending"));

        logInfo(QStringLiteral("Entering Upload File Function"));
        // Just before the writer commits, the journal says the row may have arrived.
        UploadState().CommitEvidence.clear();
        UploadState().MadeCopy.clear();
        UploadState().BeforeMaking = [&](const QString& note) {
            j.made << note;
            QString reason;
            if (writeJournal(indexPath, j, &reason)) return QString();
            j.made.removeLast();
            return QStringLiteral("The row was not sent: ") + reason;
        };
        UploadState().BeforeCommit = [&] {
            j.state = QStringLiteral("committing");
            j.evidence = UploadState().CommitEvidence;
            j.copyFile = UploadState().MadeCopy;
            QString reason;
            if (!writeJournal(indexPath, j, &reason))
                return QStringLiteral("The row was not committed: ") + reason;
            runStep(indexPath == ctx.secondFile ? QStringLiteral("second row committing")
                                                : QStringLiteral("row committing"));
            return QString();
        };
        const QString refused = controlCharacterIn(UploadState().CurrentRow);
        if (refused.isEmpty()) {
            result = dispatch(destination, indexPath, raw);
            if (result) {
                // The destination took the row: that is recorded before anything else, so that
                // a run ended from here on never sends it again.
                j.state = QStringLiteral("sent");
                j.copyFile = UploadState().MadeCopy;
                QString sentError;
                if (!writeJournal(indexPath, j, &sentError))
                    Debug_Code::LogMessage(
                        QStringLiteral("The row was sent, but that could not be recorded: ") + sentError,
                        Debug_Code::Warning);
            }
        } else {
            UploadState().UploadErrorText = refused;
            result = false;
        }
        UploadState().BeforeCommit = nullptr;
        UploadState().BeforeMaking = nullptr;
        UploadState().LeavingDocument.reset();
        runStep(indexPath == ctx.secondFile ? QStringLiteral("second row sent") : QStringLiteral("row sent"));

        j.state = QStringLiteral("done");
        j.succeeded = result;
        j.copyFile = result ? UploadState().MadeCopy : QString();
        j.logPath = logFileOf(indexPath, ctx.upload);
        host.SetLastLogFile(j.logPath);
        j.logSize = fileSize(j.logPath);
        j.indexHead = fileHead(indexPath);
        if (result) {
            j.logLine = column1 + QStringLiteral(" - upload completed");
            j.consume = true;
            j.deletePath = DocumentToDelete(destination, column1, UploadState().UploadInputFile,
                                            host.IsVisible(), host.CopyToPath());
        } else {
            j.logLine = column1 + QStringLiteral(" - Could not upload. ") + UploadState().UploadErrorText;
            // What the row left in the store, and why it could not be taken out, follows.
            if (const QString left = Connector_Code::LeftInStoreText(); !left.isEmpty()) {
                while (j.logLine.endsWith(u' '))
                    j.logLine.chop(1);
                if (!j.logLine.endsWith(u'.')) j.logLine += u'.';
                j.logLine += u' ' + left;
            }
            j.left = LeftInStoreColumn(destination, UploadState().LeftInStore);
            j.errorPath = Common_Functions::AddFileNameSuffix(indexPath, QStringLiteral("_error"));
            j.errorSize = fileSize(j.errorPath);
            // A row that left something in the store leaves the index file even when the run
            // halts: sent again from there it would be filed a second time. Its _error line,
            // which notes what it left, is the one to send again.
            j.consume = !host.HaltOnError() || !j.left.isEmpty();
            ctx.failed = true;
            if (host.HaltOnError())
                haltAt(ctx, UploadState().UploadErrorText.trimmed().isEmpty()
                                ? QStringLiteral("the row failed, and Halt on Error is on")
                                : UploadState().UploadErrorText + QStringLiteral(" (Halt on Error is on)"));
        }
        QString doneError;
        if (!writeJournal(indexPath, j, &doneError)) {
            // The outcome cannot be recorded: the row stays where it is, in hand, and the run
            // stops. The next run finds it in hand and tells from the destination whether it
            // arrived. A row that failed was not sent: its log line says why, where it can.
            QString logError;
            if (!result && !appendOnce(j.logPath, j.logSize, j.logLine.toUtf8(), &logError))
                Debug_Code::LogError(kModule, QStringLiteral("UploadRow"),
                                     column1 + QStringLiteral(" was not sent, and the upload log ") + logError);
            ctx.unrecorded =
                (result ? QStringLiteral("The row was sent, but its outcome could not be recorded: ")
                        : QStringLiteral("The outcome of the row could not be recorded: ")) +
                doneError;
            haltAt(ctx, ctx.unrecorded);
            ctx.previousPath = documentPath;
            host.HideRowValues();
            return false;
        }

        if (result) {
            logInfo(QStringLiteral("Upload ") + destination + QStringLiteral(" Function Okay"));
            host.SetStatus(QStringLiteral("File Uploaded Okay"));
        }
        if (!completeRow(indexPath, j, &reader, ctx)) haltAt(ctx, ctx.unrecorded);
        if (!result)
            Debug_Code::LogMessage(QStringLiteral("Upload ") + destination +
                                       QStringLiteral(" Function Failed"),
                                   Debug_Code::SevereWarning);
    }

    ctx.previousPath = documentPath;
    host.HideRowValues();

    const QString delay = host.DelayText();
    if (!delay.isEmpty()) {
        host.SetStatus(QStringLiteral("Pausing for delay interval ") + delay + QStringLiteral(" seconds"));
        // The leading number of the text, as whole seconds.
        QString digits;
        for (const QChar c : delay.trimmed()) {
            if (!c.isDigit()) break;
            digits += c;
        }
        const qint64 ms = digits.left(9).toLongLong() * 1000;
        if (ms > 0) QThread::msleep(static_cast<unsigned long>(ms));
    }
    return result;
}

} // namespace

void SetRunStepHook(RunStepHook hook)
{
    runStepHook() = std::move(hook);
}

QString DocumentToDelete(const QString& destination, const QString& column1, const QString& indexFile,
                         bool dialogVisible, const QString& copyToPath)
{
    Upload_Class* upload = SettingsIfLoaded() ? SettingsIfLoaded()->CurrentUpload() : nullptr;
    if (!upload) return QString();
    JobSettings_Class* job = CurrentJobIfLoaded();
    const bool deleting =
        deletingDestinations().contains(destination) || (destination == kODBC && !copyToPath.isEmpty());
    if (!((job && job->DeleteAfterSave()) || dialogVisible) || upload->ODBCRunAsSecondUpload() ||
        upload->KeepUploadFile() || !deleting)
        return QString();
    QString path, reason;
    if (Connector_Code::UploadDocumentPath(column1, indexFile, &path, &reason)) return path;
    Debug_Code::LogMessage(reason + QStringLiteral("; it is not deleted"), Debug_Code::Warning);
    return QString();
}

bool lxStoreData(UploadRunHost& host)
{
    const QString proc = QStringLiteral("lxStoreData");
    Upload_Class* upload = SettingsIfLoaded() ? SettingsIfLoaded()->CurrentUpload() : nullptr;
    if (!upload) {
        Debug_Code::LogError(kModule, proc, QStringLiteral("No upload type is current"));
        return false;
    }
    UploadGlobals& globals = UploadState();
    globals.DialogVisible = host.IsVisible();
    // The dialog's selectors as they stand now decide the columns, applied or not.
    globals.InputFieldNumbers = host.InputFieldNumbers();
    // So does the copy-to path box: the ODBC writer copies to the folder the box names.
    globals.CopyToPath = host.CopyToPath();
    const auto forgetSelectors = qScopeGuard([&globals] {
        globals.InputFieldNumbers.clear();
        globals.CopyToPath.reset();
    });
    const QString inputFile = globals.UploadInputFile;
    const QString destination = host.DestinationText();
    RunContext ctx(host, *upload);

    logInfo(QStringLiteral("Opening input file for reading"));
    logInfo(QStringLiteral("Checking If Secondary Upload Should Be Run"));
    const bool secondPass = upload->ODBCRunAsSecondUpload();
    const QString secondFile = Common_Functions::AddFileNameSuffix(inputFile, QStringLiteral("_2"));
    if (secondPass && !FileSystem::FileExists(secondFile)) {
        host.SetStatus(QStringLiteral("Import Failed: Second Input File ") + secondFile +
                       QStringLiteral(" is Missing!"));
        return false;
    }

    const QString marker = inputFile + QStringLiteral("_rev_lck");
    if (host.ReverseFile() && !FileSystem::FileExists(marker)) {
        if (!lxReverseFile(inputFile)) {
            host.SetStatus(QStringLiteral("Import Failed: Fatal Error Reversing Input File Contents!"));
            return false;
        }
        if (secondPass && !lxReverseFile(secondFile)) {
            host.SetStatus(
                QStringLiteral("Import Failed: Fatal Error Reversing Second Input File Contents!"));
            return false;
        }
    }

    logInfo(QStringLiteral("Setting The Input Field Delimiter"));
    RowReader first, second;
    first.file.setFileDelimiter(upload->FieldDelimiter());
    second.file.setFileDelimiter(upload->FieldDelimiter());

    // A row a run left in hand is finished before any other row is read: the second file's
    // first, so that a pair whose second pass had begun is not sent a second time.
    ctx.secondPass = secondPass;
    ctx.secondFile = secondFile;
    const bool secondPassBegun = secondPass && FileSystem::FileExists(journalPath(secondFile));
    if ((secondPass && !recoverInterruptedRow(secondFile, ctx)) ||
        !recoverInterruptedRow(inputFile, ctx, secondPassBegun)) {
        if (ctx.unrecorded.isEmpty())
            ctx.unrecorded = QStringLiteral("The row in hand when the last run ended could not be finished");
        haltAt(ctx, ctx.unrecorded);
    }

    logInfo(QStringLiteral("Checking If we can open the input text file"));
    const bool opened = first.file.OpenFile(inputFile);
    if (!opened) {
        // Said in the window too: an unattended run shows no box.
        host.SetStatus(QStringLiteral("Unable to open file ") + inputFile);
        MsgBox(QStringLiteral("Unable to open file ") + inputFile, MsgBoxStyle::Critical);
    } else {
        logInfo(QStringLiteral("Opening input file was successful"));
        if (secondPass && second.file.OpenFile(secondFile))
            logInfo(QStringLiteral("Opening second input file was successful"));
        if (destination == kArchive) VelmoraArchiver_Code::OpenArchiveStore(host.ArchiveFieldNames());

        while (!ctx.halted && first.read()) {
            ++ctx.rowNumber;
            const QString rowDocument = first.file.Data().value(0);
            logInfo(QStringLiteral("Determining whether to run secondary upload using ODBC"));
            bool secondRead = true;
            if (secondPass && !second.read()) {
                host.SetStatus(QStringLiteral("Error reading second input file"));
                haltAt(ctx, QStringLiteral("Error reading second input file ") + secondFile, false,
                       rowDocument);
                secondRead = false;
            }
            // Each row starts with no failure and no record of an earlier row; the second
            // pass of the row sees what the first writer left.
            globals.UploadErrorText.clear();
            Profiling().SavedRecordNumber.clear();
            Profiling().SavedRecordNumberText.clear();
            Profiling().SavedRecordUri.clear();
            bool answeredNo = false;
            if (host.StopRequested()) {
                if (MsgBox(QStringLiteral("Upload halted.  Continue with import?"),
                           MsgBoxStyle::YesNo + MsgBoxStyle::Critical + MsgBoxStyle::DefaultButton2) ==
                    MsgBoxResult::No) {
                    host.SetStatus(QStringLiteral("Upload stopped by user..."));
                    haltAt(ctx, QStringLiteral("stopped by the operator"), false, rowDocument);
                    answeredNo = true;
                } else {
                    host.ClearStopRequest();
                }
            }
            if (!answeredNo) {
                if (!secondRead) {
                    MsgBox(QStringLiteral("Upload halted due to an error!"), MsgBoxStyle::Critical);
                    host.SetStatus(QStringLiteral("Upload halted due to an error..."));
                } else if (UploadRow(first, destination, ctx, secondPass ? second.readSincePop : 0)) {
                    if (secondPass && !ctx.halted) {
                        logInfo(QStringLiteral("Commencing secondary upload using ODBC"));
                        DropResult(UploadRow(second, kODBC, ctx),
                                   "a failed row is logged and counted in ctx by UploadRow");
                    }
                } else if (!ctx.firstJournal.isEmpty()) {
                    // The failed row left the index file: its pair leaves the second file.
                    if (second.file.Pop())
                        second.readSincePop = 0;
                    else
                        haltAt(ctx, QStringLiteral("The row could not be taken off ") + secondFile);
                    Common_Functions::DeleteFileIfExists(ctx.firstJournal);
                    ctx.firstJournal.clear();
                }
            }
            QCoreApplication::processEvents();
            logInfo(QStringLiteral("Get the next row if one exists"));
        }

        logInfo(QStringLiteral("Checking for errors"));
        // A halted run does not call itself completed: it says where it halted, why, and
        // how many rows it did not try, in the window and in the run's log (an unattended
        // run shows no box).
        if (ctx.halted) {
            // The rows the index file still holds beyond those read since it was last
            // shortened (the halted row among them, unless it left the file).
            int32_t untried = 0;
            if (FileSystem::FileExists(inputFile)) {
                PopCSVFile_Class rest;
                rest.setFileDelimiter(upload->FieldDelimiter());
                if (rest.OpenFile(inputFile))
                    while (rest.Read())
                        ++untried;
                rest.CloseFile();
            }
            untried = std::max(0, untried - first.readSincePop);
            const QString text = haltText(ctx, untried, inputFile);
            host.SetStatus(text);
            Debug_Code::LogMessage(text, Debug_Code::SevereWarning);
            const QString logPath = logFileOf(inputFile, *upload);
            // A log that cannot take the line (a full disk) is logged by the helper; the run,
            // halted, already reports failure.
            if (!Common_Functions::AppendBytesToFile(logPath, text.toUtf8(), true)) ctx.failed = true;
        } else {
            host.SetStatus(QStringLiteral("Upload completed") +
                           (ctx.failed ? QStringLiteral(" with errors.") : QStringLiteral(".")));
        }
        if (!ctx.failed && !ctx.halted) {
            Common_Functions::DeleteFileIfExists(marker);
            JobSettings_Class* job = CurrentJobIfLoaded();
            if (host.IsVisible() && job && !job->SuppressProfileMessages())
                MsgBox(QStringLiteral("Upload completed."), MsgBoxStyle::Information);
        }
    }

    logInfo(QStringLiteral("Finishing Up"));
    if (ctx.halted) host.EnableRunButtons();
    // An archive store that could not be written (or its volume usage not counted) is the
    // run's failure: logged by the archiver, said in the status, and the run reports it.
    if (destination == kArchive &&
        !TrapOr(kModule, proc, false,
                [&] { return VelmoraArchiver_Code::SaveArchiveStore(upload->VelmArchiveDiscPath()); })) {
        ctx.failed = true;
        host.SetStatus(QStringLiteral("Upload completed with errors: the archive store in ") +
                       upload->VelmArchiveDiscPath() + QStringLiteral(" was not saved."));
    }
    first.file.CloseFile();
    second.file.CloseFile();
    // What is left can only be rows skipped as duplicates, or blank lines.
    if (opened && !ctx.halted) Common_Functions::DeleteFileIfExists(inputFile);
    ScreenPointer::set(ScreenPointer::Default);
    return opened && !ctx.failed && !ctx.halted;
}

bool lxReverseFile(const QString& path)
{
    if (path.trimmed().isEmpty()) return true;
    if (!FileSystem::FileExists(path)) return false;
    return TrapOr(kModule, QStringLiteral("lxReverseFile"), false, [&] {
        QFile f(FileSystem::toNative(path));
        if (!f.open(QIODevice::ReadOnly))
            Err::raise(Err::PathFileAccessError, QStringLiteral("lxReverseFile"), f.errorString());
        QList<QByteArray> pieces;
        const QByteArray content = f.readAll();
        f.close();
        // Lines end in CR LF, or in LF alone in a file made here; both are read as lines.
        for (QByteArray piece : content.split('\n')) {
            if (piece.endsWith('\r')) piece.chop(1);
            pieces << piece;
        }
        std::reverse(pieces.begin(), pieces.end());
        QString error;
        // The reversed file replaces the file whole; the marker follows it.
        if (!FileOps::writeWhole(path, pieces.join("\r\n"), &error) ||
            !FileOps::writeWhole(path + QStringLiteral("_rev_lck"), "reverse file - lock file\r\n", &error))
            Err::raise(Err::PathFileAccessError, QStringLiteral("lxReverseFile"), error);
        return true;
    });
}

} // namespace Upload_Code
