#pragma once
// Rows of the library's batch audit table (DOCSADM.SI_AUDIT). One program-wide instance,
// Docs().AuditTable.

#include <QString>

#include <cstdint>

class AuditTable_Class
{
public:
    // Action codes.
    enum : int16_t {
        CreatedBatch = 0,
        ModifiedBatch = 1,
        DeletedBatch = 2,
        QAdBatch = 3,
        ProfiledBatch = 4,
        ChangedBatchName = 5,
        EditedDocument = 6,
        UnlockedBatch = 7,
        ReleasedBatch = 8
    };

    QString BatchID() const { return m_batchId; }
    void setBatchID(const QString& v) { m_batchId = v; }
    int16_t Action() const { return m_action; }
    void setAction(int16_t v) { m_action = v; }
    QString Message() const { return m_message; }
    void setMessage(const QString& v) { m_message = v; }
    QString UserID() const { return m_userId; }
    void setUserID(const QString& v) { m_userId = v; }

    // Inserts one audit row from the four properties; false when the request failed.
    // False when the row was not written, with the library's reason in *error (when given).
    [[nodiscard]] bool AuditAction(QString* error = nullptr);
    // Sets the properties (user "**NOUSER**" = the current user) and calls AuditAction.
    [[nodiscard]] bool QuickAudit(const QString& batchName, int16_t action, const QString& message,
                                  const QString& userId, QString* error = nullptr);

private:
    QString m_batchId;
    int16_t m_action = 0;
    QString m_message;
    QString m_userId;
};
