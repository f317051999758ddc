#pragma once
// The rows of Completed_Work in the audit database the program uses now, newest first,
// each column by name: what a test reads back after the operator delivered documents.

#include "audit/Audit_Code_Database.h"
#include "platform/db/DbConnection.h"

#include <QList>
#include <QVariantMap>

inline QList<QVariantMap> completedWorkRows()
{
    Db::Connection c;
    const Audit_Code::AuditDatabase db = Audit_Code::CurrentAuditDatabase();
    if (!Audit_Code::OpenAuditConnection(c, db.path, db.useOdbc, db.dsn, db.user, db.password)) return {};
    const Db::Recordset r = c.query(QStringLiteral("select * from Completed_Work order by ID desc"));
    QList<QVariantMap> rows;
    for (int i = 0; !r.isNull() && i < r.rowCount(); ++i) {
        QVariantMap row;
        for (const QString& name : r.fieldNames())
            row.insert(name, r.value(i, name));
        rows << row;
    }
    return rows;
}
