#pragma once
// The library's batch table (DOCSADM.SI_BATCH): the only code that reads and writes it.
// Creates, loads, updates, renames, locks, releases, unlocks and deletes batch rows and
// loads the batch list. One program-wide instance, Docs().BatchTable.

#include "audit/library/DocsSql.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

struct BatchListEntry
{
    QString SystemId; // SQL Server only
    QString Name;
    QString ScanUser, QAUser, ProfileUser, InUseBy;                 // user ids, upper case
    QString ScanUserName, QAUserName, ProfileUserName, InUseByName; // full names
    QString Date, Time, Message, QAComplete, Pages;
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
    bool UserHasBatch() const { return m_userHasBatch; }
    int32_t SortColumn() const { return m_sortColumn; }
    void setSortColumn(int32_t v) { m_sortColumn = v; }
    int32_t Count() const { return static_cast<int32_t>(m_list.size()); }
    const QList<BatchListEntry>& BatchList() const { return m_list; }

    void GetBatch(const QString& batchName);
    // Inserts the batch record as a new row. With a holder in InUseBy the row is made held
    // by that user at this workstation, and a row so held here already (a try whose reply
    // was lost) counts as made; a name another workstation took first is not (NameTaken).
    bool Create();
    // The last Create found the name taken by a row made elsewhere.
    bool NameTaken() const { return m_nameTaken; }
    bool Update(const QString& batchName, bool noAudit);
    bool Delete(const QString& batchName, const QString& message);
    bool BatchNameExists(const QString& batchName);
    // With a user id: that user holds the batch at this workstation.
    bool BatchIsLocked(const QString& batchName, const QString& userId);
    // The workstation that holds the batch; empty when nobody does (or it cannot be read).
    QString HolderWorkstation(const QString& batchName);
    // The name this workstation's locks carry.
    static QString Workstation();
    // Takes the lock for the user with one write that changes only a free row, so of two
    // workstations only one can win; then reads back whether the user holds the batch
    // (UserHasBatch) and, when so, loads the batch into the record. No audit row.
    void LockBatch(const QString& batchName, const QString& userId);
    void ReleaseBatch(const QString& batchName, bool override);
    void UnlockBatch(const QString& batchName, bool override);
    void SetReturnCriteria(const QString& batchName, const QString& scanUser, const QString& qaUser,
                           const QString& profileUser, const QString& inUse, const QString& qaComplete);
    // The batch list, sorted by SortColumn: one tab-separated line per batch.
    QStringList GetBatchArray();
    // The last GetBatchArray could not read the list (the request failed or was refused;
    // the log says why): its empty list says nothing of the library's batches.
    bool ListReadFailed() const { return m_listReadFailed; }

private:
    // The PEOPLE system id of a user id through the user table; "" when it does not hold the user.
    static QString SystemIdOf(const QString& userId);
    // The user at this workstation, as the lock names a holder.
    static DocsSql::BatchHolder HolderHere(const QString& userId);
    QString GetAuditText();
    bool CompareBatches(const BatchListEntry& a, const BatchListEntry& b) const;
    void SortBatchList();
    static QString FormatBatchLine(const BatchListEntry& entry);
    void FreeBatch(const QString& batchName, bool override, bool unlock);

    QString m_batchId, m_message, m_scannedBy, m_qaUser, m_profileUser, m_scanDate, m_scanTime, m_inUseBy,
        m_pages, m_qaComplete, m_oldBatchName;
    bool m_userHasBatch = false;
    bool m_nameTaken = false;
    int32_t m_sortColumn = 0;
    QString m_returnCriteria;
    // Why the criteria of SetReturnCriteria cannot be used (a user id that is not an id);
    // the next GetBatchArray then reads as a failed request.
    QString m_criteriaRefused;
    QList<BatchListEntry> m_list;
    bool m_listReadFailed = false;
};
