#pragma once
// The record of one document's outputs while it is routed, so that a document taken up
// again after the program was ended (killed, a power cut) gets only the outputs it did not
// get yet. The record is a file in the route work folder's Lock folder ("route-journal",
// one file per document, named like it), written before the outputs start and at each
// step of each output, and removed when the document's files are removed. It is kept for
// the document's bytes: a record whose document now holds other bytes (a new document of
// the same name) is dropped as out of date.

#include "routing/engine/RoutingLogs.h"

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>

#include <functional>

namespace Routing_Code {

// The outputs of RouteDocument, in their order.
enum class RoutedOutput : int32_t { Copy = 0, Email = 1, Ftp = 2, Fax = 3, Backup = 4 };

// How far an output got: nothing recorded, begun (it may or may not have been made),
// made (the file is copied, the mail or the fax is handed over; its log lines may be
// missing), or done (its log lines written too).
enum class OutputStep : int32_t { None = 0, Begun = 1, Made = 2, Done = 3 };

class DocumentJournal
{
public:
    // The record of the document at path (a file in the route work folder): read when one
    // was written for the document's present bytes, dropped otherwise.
    explicit DocumentJournal(const QString& document);

    const QString& document() const { return document_; }
    // True when an earlier run recorded outputs of this document.
    [[nodiscard]] bool resumed() const { return resumed_; }
    OutputStep step(RoutedOutput output) const;
    // The result recorded with a done output.
    [[nodiscard]] bool result(RoutedOutput output) const { return results_.value(int32_t(output), true); }
    // What the output recorded when it began (an FTP upload: the temporary name of its put
    // on the server); empty when it recorded nothing.
    QByteArray note(RoutedOutput output) const { return notes_.value(int32_t(output)); }

    // The file the outputs were made from when the route named it (a ZDX route names it from
    // the fields, or takes a free name beside a waiting document of that name), recorded
    // before the outputs start: a run taken up again uses the same one. Empty when none
    // was recorded.
    QString outputName() const { return outputName_; }
    void setOutputName(const QString& path);

    // Where the output's audit line was to go when its writing began (the log and its size
    // then); invalid when none was recorded. A run ended after writing the line but before
    // recording the output done finds the line there and does not write it again.
    AuditLogPlace logPlace(RoutedOutput output) const { return logPlaces_.value(int32_t(output)); }
    void setLogPlace(RoutedOutput output, const AuditLogPlace& place);

    // False when the record could not be written (unwritten() says why): the output must
    // not be made, for a run taken up again would not know it was begun.
    [[nodiscard]] bool begin(RoutedOutput output, const QByteArray& note = QByteArray())
    {
        return write(output, OutputStep::Begun, true, note);
    }
    // A record of these that could not be written is kept in unwritten(): the outputs after
    // it are not made then (RouteDocument checks it), as for a beginning.
    void made(RoutedOutput output)
    {
        DropResult(write(output, OutputStep::Made, true), "a failed write is kept in unwritten()");
    }
    void done(RoutedOutput output, bool ok)
    {
        DropResult(write(output, OutputStep::Done, ok), "a failed write is kept in unwritten()");
    }

    // Removes the record (the document's files are gone, or it was set aside).
    void remove();

    // Why a beginning could not be recorded (the record's file and the system's reason);
    // empty while every beginning was recorded.
    const QString& unwritten() const { return unwritten_; }

private:
    [[nodiscard]] bool write(RoutedOutput output, OutputStep step, bool ok,
                             const QByteArray& note = QByteArray());
    [[nodiscard]] bool append(const QByteArray& line);
    // The document's bytes key, worked out again only when its size or time changed.
    QByteArray currentKey();

    QString document_;
    QByteArray key_;
    qint64 keySize_ = -1;
    QDateTime keyTime_;
    QString file_;
    bool resumed_ = false;
    QMap<int32_t, OutputStep> steps_;
    QMap<int32_t, bool> results_;
    QMap<int32_t, QByteArray> notes_;
    QMap<int32_t, AuditLogPlace> logPlaces_;
    QString outputName_;
    QString unwritten_;
};

// The folder of the records: the route work folder's Lock folder + "/route-journal".
QString RouteJournalFolder(const QString& workFolder);
// Removes the records whose document is no longer in the work folder (a run ended between
// removing a routed document's files and removing its record).
void RemoveLeftoverJournals(const QString& workFolder);

// The record RouteDocument keeps while the pass routes a document: set for the scope's
// life. RouteDocument called for another document, or outside the pass, keeps none.
class ActiveJournalScope
{
public:
    explicit ActiveJournalScope(DocumentJournal* journal);
    ~ActiveJournalScope();
    ActiveJournalScope(const ActiveJournalScope&) = delete;
    ActiveJournalScope& operator=(const ActiveJournalScope&) = delete;

private:
    DocumentJournal* previous_;
};
// The active record when it is the given document's, else nullptr.
DocumentJournal* ActiveJournalFor(const QString& document);

// Whether file, in the route work folder, is the output name (DocumentJournal::outputName)
// that the record of another document still waiting there names: it is made and removed with
// that document, and never taken up as a document of its own.
[[nodiscard]] bool IsOutputOfWaitingDocument(const QString& file);

// The documents of the work folder held in this pass because the record of their outputs
// could not be written (see DocumentJournal::unwritten): none of their outputs is made, they
// stay in the work folder, the pickup passes over them, and the next pass tries them again.
// Hold writes the document's error line (RoutingState's failure, which names it and the
// reason) and shows it in the window's status, the first time it is held only, not at
// each pass; Release forgets it once it leaves the work folder.
void HoldUnrecordedDocument(const QString& path);
[[nodiscard]] bool IsHeldUnrecordedDocument(const QString& path);
void ReleaseUnrecordedDocument(const QString& path);
// A new pass tries the held documents again.
void StartPassOverHeldDocuments();

// Called at each recorded step ("copy begun", "copy made", "copy logging", "copy done", ...)
// and once an output's audit line is written ("copy logged"); tests end the process there.
using OutputStepHook = std::function<void(const QString& step)>;
void SetOutputStepHook(OutputStepHook hook);
void ReachedOutputStep(RoutedOutput output, const char* step);

} // namespace Routing_Code
