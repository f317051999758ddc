#pragma once
// The library's batch table (DOCSADM.SI_BATCH): the only code that reads and writes it.
// Creates, loads, updates, renames, locks, releases, unlocks and deletes batch rows and
// loads the batch list. One program-wide instance, Docs().BatchTable.

#include "audit/library/DocsSql.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

struct BatchListEntry
{
    QString SystemId; // the row key
    QString Name;
    QString ScanUser, QAUser, ProfileUser, InUseBy;                 // user ids, upper case
    QString ScanUserName, QAUserName, ProfileUserName, InUseByName; // full names
    QString Date, Time, Message, QAComplete, Pages;
};

// What a holder's write of its batch does with the batch's image (the batch name with
// ".tif" in the current job's output folder) once the row is written.
struct BatchImageStep
{
    enum Kind { Keep, Replace, Remove };
    Kind kind = Keep;
    QString source;     // Replace: the file whose copy becomes the image
    QString keepCopyIn; // Remove: a folder that gets a copy first; without the copy the image stays
};

// What came of a holder's write.
struct HeldBatchWrite
{
    enum Outcome {
        Written,         // the row and the image
        NotHeld,         // nothing: this program does not hold the batch (or the library did not answer)
        ImageNotWritten, // the row only; reason says why not the image
    };
    Outcome outcome = NotHeld;
    QString image;    // the image's path ("" when the name cannot name one)
    QString reason;   // ImageNotWritten: why; NotHeld: the library's refusal or failure, "" when the
                      // batch is simply not held here
    QString keptCopy; // Remove with keepCopyIn: where the copy went
    [[nodiscard]] bool rowWritten() const { return outcome != NotHeld; }
};

// What a read of one batch row found.
enum class BatchRead {
    Found,   // the row, read now
    NoRow,   // the library answered: there is no such row
    NotRead, // the library did not answer or refused the read: nothing is known (LastFailure says why)
};

class BatchTable_Class
{
public:
    // The batch record.
    QString Batch_ID() const { return m_batchId; }
    void setBatch_ID(const QString& v) { m_batchId = v; }
    QString Message() const { return m_message; }
    void setMessage(const QString& v) { m_message = v; }
    QString ScannedBy() const { return m_scannedBy; }
    void setScannedBy(const QString& v) { m_scannedBy = v; }
    QString QAUser() const { return m_qaUser; }
    void setQAUser(const QString& v) { m_qaUser = v; }
    QString ProfileUser() const { return m_profileUser; }
    void setProfileUser(const QString& v) { m_profileUser = v; }
    QString ScanDate() const { return m_scanDate; }
    void setScanDate(const QString& v) { m_scanDate = v; }
    QString ScanTime() const { return m_scanTime; }
    void setScanTime(const QString& v) { m_scanTime = v; }
    QString InUseBy() const { return m_inUseBy; }
    void setInUseBy(const QString& v) { m_inUseBy = v; }
    QString Pages() const { return m_pages; }
    void setPages(const QString& v) { m_pages = v; }
    QString QA_Complete() const { return m_qaComplete; }
    void setQA_Complete(const QString& v) { m_qaComplete = v; }
    QString oldbatchname() const { return m_oldBatchName; }
    void setoldbatchname(const QString& v) { m_oldBatchName = v; }
    [[nodiscard]] bool UserHasBatch() const { return m_userHasBatch; }
    int32_t SortColumn() const { return m_sortColumn; }
    void setSortColumn(int32_t v) { m_sortColumn = v; }
    int32_t Count() const { return static_cast<int32_t>(m_list.size()); }
    const QList<BatchListEntry>& BatchList() const { return m_list; }

    // The row the operator chose in the batch list, by its SYSTEM_ID. While it is chosen,
    // every statement of this table about that name (lock, read, write, release, unlock,
    // delete) acts on that row only, so that in a library whose names were doubled before
    // its unique key one Open locks one row and one Delete removes one. An empty or 0 id
    // (a row key the list did not give) leaves the name as the key: a name is one row.
    void ChooseRow(const QString& batchName, const QString& systemId);
    // The chosen row's SYSTEM_ID when batchName is the chosen name, else "".
    QString ChosenRowId(const QString& batchName) const;
    // Why the library's batch table needs its unique key on NAME: names that more than one
    // row holds (the message names them and says how to resolve them and add the key). ""
    // when no name is doubled, or when the library cannot be asked.
    QString MissingNameKey();

    // Loads the row of that name into the record; NoRow and NotRead leave the record as it was.
    BatchRead GetBatch(const QString& batchName);
    // Inserts the batch record as a new row. With a holder in InUseBy the row is made held
    // by that user in this running program. The row is this Create's own only when it was
    // not there before the insert and this program holds it after it; a try whose outcome
    // could not be read (its reply lost and the library out of reach) is remembered, so that
    // the next Create of the same name finds its row. Any other row of the name, whoever
    // holds it, is taken (NameTaken): a name is one row.
    [[nodiscard]] bool Create();
    // The last Create found the name taken by a row this Create did not make.
    [[nodiscard]] bool NameTaken() const { return m_nameTaken; }
    // A row of the name is this program's own, made by a Create whose outcome could not be
    // read.
    [[nodiscard]] bool OwnUnconfirmedRow(const QString& batchName);
    // Writes the batch record to the row of batchName (or of oldbatchname) in one statement
    // that applies only while this program holds the batch, then reads back that it still
    // does: true only for a write that was made. The audit row follows only then.
    // A statement the library refuses (its error reply) or a request that fails is a failure:
    // false with LastFailure saying why, and nothing after it (no audit row) is written.
    // The rename (oldbatchname) belongs to this write alone: written or not, it is forgotten.
    [[nodiscard]] bool Update(const QString& batchName, bool noAudit);
    // The holder's one road to write its batch: the row (the record by Update, or, with
    // deleteRow, its deletion) by one statement that applies only while this running program
    // holds the batch, confirmed by reading the row back; then, only when it was written,
    // the image step. A batch taken meanwhile keeps its row and its image as they are.
    HeldBatchWrite WriteHeld(const QString& batchName, bool deleteRow, bool noAudit,
                             const BatchImageStep& image);
    // WriteHeld's deletion with the batch's image at imagePath: the image (Remove) is moved
    // aside while the batch is held here, then the row is deleted as its holder; once the
    // row is gone the image goes (after its copy), else it is put back. A run ended between
    // the steps leaves a record, settled by FinishLeftDeletes.
    HeldBatchWrite DeleteHeld(const QString& batchName, const QString& imagePath,
                              const BatchImageStep& image);
    // Settles the images that runs of this computer, ended by a kill or a crash, set aside to
    // delete their batches: back under the batch's name while a row of it is in the
    // library, else removed after their copy as the delete would have. A library that does
    // not answer leaves them for the next time. Called by every reading of the batch list,
    // held delete and lock.
    void FinishLeftDeletes();
    // Called at the named steps of a held delete ("image set aside", "row deleted"); tests
    // end the process there. Returns the hook before.
    using DeleteStepHook = std::function<void(const QString& step)>;
    static DeleteStepHook SetDeleteStepHook(DeleteStepHook hook);
    // This program holds the batch (read now; false when the library does not answer, and
    // then *notRead, when given, is true).
    [[nodiscard]] bool HeldHere(const QString& batchName, bool* notRead = nullptr);
    // Why the library's batch table cannot take this program's locks and new rows: it has
    // no workstation column (the message says how to add it). "" when it has, or when the
    // library cannot be asked.
    QString MissingWorkstationColumn();
    // The operator's words for a write refused because this program does not hold the
    // batch (any more).
    static QString NotHeldMessage(const QString& batchName);
    [[nodiscard]] bool Delete(const QString& batchName, const QString& message);
    // The reads below answer false (or "") also when the library cannot be read; *notRead
    // (when given) tells that apart from an answer: true when nothing is known.
    [[nodiscard]] bool BatchNameExists(const QString& batchName, bool* notRead = nullptr);
    // With a user id: that user holds the batch at this workstation.
    [[nodiscard]] bool BatchIsLocked(const QString& batchName, const QString& userId,
                                     bool* notRead = nullptr);
    // The workstation that holds the batch, as people are shown it (its computer's name);
    // empty when nobody does (or it cannot be read).
    QString HolderWorkstation(const QString& batchName, bool* notRead = nullptr);
    // Who holds the batch: the holder's user id and INUSEAT as stored. False when the row
    // cannot be read (or there is none).
    [[nodiscard]] bool ReadHolder(const QString& batchName, QString* userId, QString* tag,
                                  bool* notRead = nullptr);
    // This computer's name as this program's locks carry it (what people are shown).
    static QString Workstation();
    // What this running program's locks carry: the computer and this copy of the program.
    static QString HolderTag();
    // Takes the lock for the user with one write that changes only a free row, so of two
    // workstations only one can win; a lock the same user left at this computer in a copy
    // of the program that no longer runs (or in the older form naming no copy) is taken
    // over. Then reads back whether the user holds the batch here (UserHasBatch) and, when
    // so, loads the batch into the record. A record that could not be read then is no
    // batch to work on: the lock just taken is let go (only the hold changes), UserHasBatch
    // is false, RecordNotRead true and LastFailure says why. No audit row.
    void LockBatch(const QString& batchName, const QString& userId);
    // The last LockBatch took the lock but could not read the batch's record.
    [[nodiscard]] bool RecordNotRead() const { return m_recordNotRead; }
    // ... and the library did not let that lock go either: the batch stays held here.
    [[nodiscard]] bool LockKept() const { return m_lockKept; }
    // False, with LastFailure saying why, when the row could not be read or the library
    // refused the write: the batch stays held (UserHasBatch unchanged) and no audit row is
    // written. True also when there was nothing to let go.
    [[nodiscard]] bool ReleaseBatch(const QString& batchName, bool override);
    [[nodiscard]] bool UnlockBatch(const QString& batchName, bool override);
    // The one road by which a window lets its batch go: ReleaseBatch, and when the library
    // did not let the lock go, the operator is told the batch and why (and the log has it).
    [[nodiscard]] bool ReleaseOrSay(const QString& batchName);
    // The operator's words for a lock the library did not let go.
    static QString StillHeldMessage(const QString& batchName, const QString& reason);
    // Why the last operation on the batch table failed: the library's refusal (its error
    // reply), a request that failed, or a statement that could not be sent. "" when the last
    // operation met no such failure (a batch simply not held is no failure of the library).
    QString LastFailure() const { return m_lastFailure; }
    // The operator's words for a write of the batch that did not happen: the library's
    // reason when there is one, else NotHeldMessage.
    static QString NotWrittenMessage(const QString& batchName, const QString& reason);
    void SetReturnCriteria(const QString& batchName, const QString& scanUser, const QString& qaUser,
                           const QString& profileUser, const QString& inUse, const QString& qaComplete);
    // The batch list, sorted by SortColumn: one tab-separated line per batch.
    QStringList GetBatchArray();
    // The last GetBatchArray could not read the list (the request failed or was refused;
    // the log says why): its empty list says nothing of the library's batches.
    [[nodiscard]] bool ListReadFailed() const { return m_listReadFailed; }

private:
    // The PEOPLE system id of a user id through the user table; "" when it does not hold the user.
    static QString SystemIdOf(const QString& userId);
    // The user at this workstation, as the lock names a holder.
    static DocsSql::BatchHolder HolderHere(const QString& userId);
    QString GetAuditText(const QString& oldBatchName = QString());
    [[nodiscard]] bool CompareBatches(const BatchListEntry& a, const BatchListEntry& b) const;
    void SortBatchList();
    static QString FormatBatchLine(const BatchListEntry& entry);
    // The statement about batchName narrowed to the chosen row when batchName is chosen.
    DocsSql::Statement ofChosenRow(const DocsSql::Statement& statement, const QString& batchName) const;
    [[nodiscard]] bool FreeBatch(const QString& batchName, bool override, bool unlock);
    // Sends through the relay; a failure's reason becomes LastFailure.
    [[nodiscard]] bool send(const DocsSql::Statement& statement, TarvixResult& result,
                            const QString& procedure);

    QString m_batchId, m_message, m_scannedBy, m_qaUser, m_profileUser, m_scanDate, m_scanTime, m_inUseBy,
        m_pages, m_qaComplete, m_oldBatchName;
    bool m_userHasBatch = false;
    // The row chosen in the batch list: its name and SYSTEM_ID.
    QString m_chosenName, m_chosenId;
    bool m_recordNotRead = false;
    bool m_lockKept = false;
    bool m_nameTaken = false;
    // The name of a Create whose insert was sent but whose outcome could not be read.
    QString m_unconfirmedInsert;
    int32_t m_sortColumn = 0;
    QString m_returnCriteria;
    // Why the criteria of SetReturnCriteria cannot be used (a user id that is not an id);
    // the next GetBatchArray then reads as a failed request.
    QString m_criteriaRefused;
    QList<BatchListEntry> m_list;
    bool m_listReadFailed = false;
    QString m_lastFailure;
};
