/*
 * Appends a tab-separated line for each step of a document's outputs and reads those lines back
 * when the document is taken up again. The constructor accepts a record if one of its lines
 * carries the hash of the document's present bytes. Steps then pass through write and append, and
 * a failed append leaves its reason in unwritten_. Function-local statics hold what the whole
 * process shares: the active journal, the held documents and the step hook.
 */
#include "routing/engine/RoutingJournal.h"

#include "foundation/Common_Functions_Files.h"
#include "foundation/Debug_Code.h"
#include "foundation/Trap.h"
#include "platform/system/FileOps.h"
#include "platform/system/FileSystem.h"
#include "routing/engine/RouteMonitorHost.h"
#include "routing/engine/RoutingGlobals.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace Routing_Code {
namespace {
// Indexed by the number of an OutputStep, so the order must follow that enum.
const char* const kStepNames[] = {"none", "begun", "made", "done"};
// Indexed by the number of a RoutedOutput, 0 to 4. A new output needs a name here and a wider
// range check in the constructor.
const char* const kOutputNames[] = {"copy", "email", "ftp", "fax", "backup"};
const QByteArray kNameLine = QByteArrayLiteral("name");
const QByteArray kLogLine = QByteArrayLiteral("log");

// The document's bytes as the record names them; empty for a missing document.
QByteArray bytesKey(const QString& document)
{
    QFile file(document);
    if (!file.open(QIODevice::ReadOnly)) return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Reads the file through to its end; a read error gives the same empty key as a file that
    // cannot be opened.
    if (!hash.addData(&file)) return QByteArray();
    return hash.result().toHex();
}

// Returns the pointer by reference, so that ActiveJournalScope can both read and replace it.
DocumentJournal*& activeJournal()
{
    static DocumentJournal* journal = nullptr;
    return journal;
}

// The two sets live for different times: a document held in ten passes enters thisPass ten times
// but stays in noted from the first, and so gets one error line.
struct UnrecordedHolds
{
    QSet<QString> thisPass; // passed over until the next pass
    QSet<QString> noted;    // their error line is written
};
UnrecordedHolds& unrecordedHolds()
{
    static UnrecordedHolds holds;
    return holds;
}
// Made absolute, so that a relative and a full path to one file give the same key.
QString holdKey(const QString& path)
{
    return QFileInfo(path).absoluteFilePath();
}

OutputStepHook& outputStepHook()
{
    static OutputStepHook hook;
    return hook;
}
} // namespace

QString RouteJournalFolder(const QString& workFolder)
{
    return FileSystem::BuildPath(FileSystem::BuildPath(workFolder, QStringLiteral("Lock")),
                                 QStringLiteral("route-journal"));
}

// Parses the record into local maps first and copies them to the members once a key matches, so a
// stale record leaves no trace in the object. With no record file the journal starts empty.
DocumentJournal::DocumentJournal(const QString& document)
    : document_(document), file_(FileSystem::BuildPath(RouteJournalFolder(QFileInfo(document).absolutePath()),
                                                       QFileInfo(document).fileName()))
{
    QFile file(file_);
    if (!file.open(QIODevice::ReadOnly)) return;
    const QList<QByteArray> lines = file.readAll().split('\n');
    file.close();
    // Each line: output, step, result ("ok" or "failed"), the document's bytes key then,
    // and on a begun line the output's note (hex) where it gave one.
    QSet<QByteArray> keys;
    QMap<int32_t, OutputStep> steps;
    QMap<int32_t, bool> results;
    QMap<int32_t, QByteArray> notes;
    QMap<int32_t, AuditLogPlace> logPlaces;
    QString outputName;
    QSet<int32_t> made;
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.trimmed().split('\t');
        // The output name: "name", the path (hex of its UTF-8), the bytes key.
        if (fields.size() == 3 && fields[0] == kNameLine) {
            keys.insert(fields[2]);
            outputName = QString::fromUtf8(QByteArray::fromHex(fields[1]));
            continue;
        }
        // An audit line about to be written: "log", output, the log (hex of its UTF-8),
        // its size then, the bytes key.
        if (fields.size() == 5 && fields[0] == kLogLine) {
            bool outputOk = false, offsetOk = false;
            const int32_t output = fields[1].toInt(&outputOk);
            const qint64 offset = fields[3].toLongLong(&offsetOk);
            if (!outputOk || !offsetOk || output < 0 || output > 4 || offset < 0) continue;
            keys.insert(fields[4]);
            logPlaces[output] = AuditLogPlace{QString::fromUtf8(QByteArray::fromHex(fields[2])), offset};
            continue;
        }
        // Lines that fit no known form are skipped, as is the empty piece that split leaves after
        // the last newline.
        if (fields.size() != 4 && fields.size() != 5) continue;
        bool outputOk = false, stepOk = false;
        const int32_t output = fields[0].toInt(&outputOk);
        const int32_t step = fields[1].toInt(&stepOk);
        if (!outputOk || !stepOk || output < 0 || output > 4 || step < 1 || step > 3) continue;
        keys.insert(fields[3]);
        // The furthest step wins: lines with steps 1, 2 and 3 for one output leave it at Done.
        if (step > int32_t(steps.value(output, OutputStep::None))) steps[output] = OutputStep(step);
        // Kept apart, because steps holds the furthest step alone and a Done would hide whether
        // Made was ever recorded.
        if (step == int32_t(OutputStep::Made)) made.insert(output);
        if (step == int32_t(OutputStep::Done)) results[output] = fields[2] == "ok";
        if (fields.size() == 5) notes[output] = QByteArray::fromHex(fields[4]);
    }
    // An output that failed without being made (a halted run) is tried again by the next.
    for (auto it = results.begin(); it != results.end();) {
        // Begun followed by a failed Done goes back to None. With a Made line as well, the output
        // stays Done with its failed result, so it is not made twice.
        if (!it.value() && !made.contains(it.key())) {
            steps.remove(it.key());
            it = results.erase(it);
        } else {
            ++it;
        }
    }
    const QByteArray key = bytesKey(document);
    // One matching line is enough, since each line carries the key of its own moment and the bytes
    // may change between steps. An empty key means the document could not be read and proves
    // nothing.
    if (!key.isEmpty() && keys.contains(key)) {
        resumed_ = true;
        steps_ = steps;
        results_ = results;
        notes_ = notes;
        logPlaces_ = logPlaces;
        outputName_ = outputName;
        Debug_Code::LogMessage(
            QStringLiteral(
                "Routing: %1 was being routed when routing ended; the outputs it got are not made again")
                .arg(document),
            Debug_Code::Info);
        return;
    }
    Debug_Code::LogMessage(
        QStringLiteral(
            "Routing: the output record of %1 is out of date (the document holds other bytes) and is dropped")
            .arg(document),
        Debug_Code::Warning);
    // Deletes the file as well, so that new lines do not join the stale ones.
    remove();
}

OutputStep DocumentJournal::step(RoutedOutput output) const
{
    return steps_.value(int32_t(output), OutputStep::None);
}

void DocumentJournal::setOutputName(const QString& path)
{
    // A resumed run that sets the name it read back adds no second line.
    if (path == outputName_) return;
    outputName_ = path;
    // The path is written as hex, so that no tab or newline in it can split the line.
    DropResult(append(kNameLine + '\t' + path.toUtf8().toHex() + '\t' + currentKey() + '\n'),
               "a failed write is kept in unwritten(), which stops the outputs");
}

void DocumentJournal::setLogPlace(RoutedOutput output, const AuditLogPlace& place)
{
    logPlaces_[int32_t(output)] = place;
    DropResult(append(kLogLine + '\t' + QByteArray::number(int32_t(output)) + '\t' + place.file.toUtf8().toHex() +
                      '\t' + QByteArray::number(place.offset) + '\t' + currentKey() + '\n'),
               "a failed write is kept in unwritten(), which stops the outputs");
    ReachedOutputStep(output, "logging");
}

// A failure sets unwritten_, and no later success clears it: one lost line marks this journal for
// the rest of its life.
bool DocumentJournal::append(const QByteArray& line)
{
    Common_Functions::MakeDirectoryTree(QFileInfo(file_).absolutePath(), true);
    // One write of one line: a process ended at any moment leaves whole lines. A line cut
    // short (a full disk) is taken back, so the record holds whole lines only.
    QString error;
    if (FileOps::appendWhole(file_, line, false, &error)) return true;
    Debug_Code::LogMessage(QStringLiteral("Routing: the output record %1 could not be written: %2").arg(file_, error),
                           Debug_Code::Warning);
    unwritten_ = QStringLiteral("the output record %1 could not be written: %2").arg(file_, error);
    return false;
}

// Updates the maps before the file, so step() and result() answer for this run even when the line
// could not be written. A fax begun without a note gives the fields 3, 1, ok and the key.
bool DocumentJournal::write(RoutedOutput output, OutputStep step, bool ok, const QByteArray& note)
{
    const int32_t index = int32_t(output);
    steps_[index] = step;
    if (step == OutputStep::Done) results_[index] = ok;
    if (!note.isEmpty()) notes_[index] = note;
    const bool written = append(QByteArray::number(index) + '\t' + QByteArray::number(int32_t(step)) + '\t' +
                                (ok ? "ok" : "failed") + '\t' + currentKey() +
                                (note.isEmpty() ? QByteArray() : '\t' + note.toHex()) + '\n');
    // Called after the append, so a process ended inside the hook leaves this step on record if
    // the write succeeded.
    ReachedOutputStep(output, kStepNames[int32_t(step)]);
    return written;
}

QByteArray DocumentJournal::currentKey()
{
    const QFileInfo info(document_);
    const qint64 size = info.exists() ? info.size() : -1;
    const QDateTime time = info.exists() ? info.lastModified() : QDateTime();
    // A missing document counts as size -1 with an invalid time. An empty key is worked out again
    // at each call, so a document that was unreadable for a moment gets its key later.
    if (key_.isEmpty() || size != keySize_ || time != keyTime_) {
        key_ = bytesKey(document_);
        keySize_ = size;
        keyTime_ = time;
    }
    return key_;
}

// Forgets the recorded steps in memory too, but keeps unwritten_ and the cached key.
void DocumentJournal::remove()
{
    steps_.clear();
    results_.clear();
    notes_.clear();
    logPlaces_.clear();
    outputName_.clear();
    resumed_ = false;
    if (QFileInfo::exists(file_)) Common_Functions::DeleteFileIfExists(file_);
}

void HoldUnrecordedDocument(const QString& path)
{
    UnrecordedHolds& holds = unrecordedHolds();
    // Done before the check of noted, because each new pass empties this set and the document must
    // be held afresh.
    holds.thisPass.insert(holdKey(path));
    if (holds.noted.contains(holdKey(path))) return;
    holds.noted.insert(holdKey(path));
    const RoutingGlobals& state = RoutingState();
    // Without a recorded failure file the line names the document itself.
    const QString named = state.FailureFile.isEmpty() ? FileSystem::GetFileName(path) : state.FailureFile;
    if (RouteMonitorHost* monitor = state.Monitor) {
        monitor->SetErrorButtonVisible();
        monitor->UpdateJobStatus(u'"' + named + u'"' + state.FailureText + state.FailureTarget);
    }
    WriteRecordLine(QStringLiteral("Routing_Code"), QStringLiteral("HoldUnrecordedDocument"),
                    QStringLiteral("the error line ") + named + state.FailureText + state.FailureTarget,
                    [&] { WriteErrorLogLine(named, state.FailureText, state.FailureTarget); });
}

bool IsHeldUnrecordedDocument(const QString& path)
{
    return unrecordedHolds().thisPass.contains(holdKey(path));
}

// Clears both sets, so that a later document of the same name is tried at once and gets its own
// error line.
void ReleaseUnrecordedDocument(const QString& path)
{
    unrecordedHolds().thisPass.remove(holdKey(path));
    unrecordedHolds().noted.remove(holdKey(path));
}

// Leaves noted alone; clearing it would repeat the error line at every pass.
void StartPassOverHeldDocuments()
{
    unrecordedHolds().thisPass.clear();
}

void RemoveLeftoverJournals(const QString& workFolder)
{
    const QString folder = RouteJournalFolder(workFolder);
    // A record bears its document's name, so looking for that name in the work folder is enough.
    // Hidden files are listed too, or their records would stay behind.
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        if (!QFileInfo::exists(FileSystem::BuildPath(workFolder, name)))
            Common_Functions::DeleteFileIfExists(FileSystem::BuildPath(folder, name));
}

// Reads the record files directly, because constructing a DocumentJournal would hash each document
// and delete a record found out of date.
bool IsOutputOfWaitingDocument(const QString& file)
{
    const QString workFolder = QFileInfo(file).absolutePath();
    const QString folder = RouteJournalFolder(workFolder);
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        const QString document = FileSystem::BuildPath(workFolder, name);
        // Passes over the file's own record and those whose document has gone.
        if (FileSystem::IsSameFile(document, file) || !QFileInfo::exists(document)) continue;
        QFile record(FileSystem::BuildPath(folder, name));
        if (!record.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& line : record.readAll().split('\n')) {
            const QList<QByteArray> fields = line.trimmed().split('\t');
            // Any name line counts here, whereas the constructor keeps the last one.
            if (fields.size() == 3 && fields[0] == kNameLine &&
                FileSystem::IsSameFile(QString::fromUtf8(QByteArray::fromHex(fields[1])), file))
                return true;
        }
    }
    return false;
}

// Remembers the journal that was active, so nested scopes restore it in turn. The scope does not
// own the journal, which must outlive it.
ActiveJournalScope::ActiveJournalScope(DocumentJournal* journal) : previous_(activeJournal())
{
    activeJournal() = journal;
}

ActiveJournalScope::~ActiveJournalScope()
{
    activeJournal() = previous_;
}

DocumentJournal* ActiveJournalFor(const QString& document)
{
    DocumentJournal* journal = activeJournal();
    return journal && FileSystem::IsSameFile(journal->document(), document) ? journal : nullptr;
}

void SetOutputStepHook(OutputStepHook hook)
{
    outputStepHook() = std::move(hook);
}

// Does nothing without a hook. Fax with "made" is passed on as "fax made".
void ReachedOutputStep(RoutedOutput output, const char* step)
{
    if (const OutputStepHook& hook = outputStepHook())
        hook(QString::fromLatin1(kOutputNames[int32_t(output)]) + QLatin1Char(' ') +
             QString::fromLatin1(step));
}

} // namespace Routing_Code
