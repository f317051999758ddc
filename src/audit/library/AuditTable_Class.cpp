/*
 * Writes rows of the batch audit table from the four properties held in the object. QuickAudit
 * overwrites those properties and hands over to AuditAction, which turns the user id into a system
 * id and sends one insert. The properties keep their values afterwards, so a later AuditAction
 * without new values would send the same ones again.
 */
#include "audit/library/AuditTable_Class.h"

#include "audit/library/DocsGlobals.h"
#include "audit/library/DocsSql.h"
#include "audit/library/Docs_Code.h"
#include "audit/library/UserTable_Class.h"

namespace {
const QString kAuditTableModule = QStringLiteral("AuditTable_Class");
const QString kAuditNoUser = QStringLiteral("**NOUSER**");
} // namespace

bool AuditTable_Class::AuditAction(QString* error)
{
    // The acting user's PEOPLE system id; a user the user table does not hold is written
    // as 0.
    QString systemId;
    // Without a user table the system id stays empty and the insert is still sent.
    if (UserTable_Class* users = Docs().UserTable.get()) {
        systemId = users->GetSystem_ID(users->GetUserIndex(m_userId));
    }
    TarvixResult result;
    return DocsSql::Send(
        DocsSql::AuditInsert(DocsSql::CurrentDialect(), m_message, systemId, m_action, m_batchId), result,
        kAuditTableModule, QStringLiteral("AuditAction"), error);
}

bool AuditTable_Class::QuickAudit(const QString& batchName, int16_t action, const QString& message,
                                  const QString& userId, QString* error)
{
    m_batchId = batchName;
    m_action = action;
    m_message = message;
    if (userId == kAuditNoUser) {
        UserTable_Class* users = Docs().UserTable.get();
        m_userId = users ? users->CurrentUserID() : QString();
    } else {
        m_userId = userId;
    }
    return AuditAction(error);
}
