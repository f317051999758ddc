#pragma once
// The statement texts of the batch audit and statistics reports over the library's batch
// audit table (DOCSADM.SI_AUDIT), in the SQL Server and the Oracle form. Pure: criteria and
// dialect in, text out. The batch name goes in through DocsSql::Text and the user id
// through DocsSql::Id (a user id that is not a library id refuses the statement); the
// action is written as its number.

#include "audit/library/DocsSql.h"

#include <QDate>
#include <QString>

namespace BatchReportSql {

using DocsSql::Dialect;
using DocsSql::Statement;

// "Use Date Range" and the two days; without it the dates are not looked at.
struct DateRange
{
    bool used = false;
    QDate start;
    QDate end;
};

// The audit report's criteria as the operator gave them: an empty (or blank) batch name
// or user means every one; action -1 means every action.
struct AuditCriteria
{
    DateRange dates;
    QString batchName;
    QString userId;
    int action = -1;
};

// A day as the statements write it: year, ".", month, ".", day, without leading zeros.
QString LibraryDay(const QDate& day);

// The audit report's rows: date, time, batch name, action code, message, user id; oldest
// first.
Statement AuditQuery(Dialect dialect, const AuditCriteria& criteria);

// The statistics report's rows: full name, count, action code; one row per user and action.
// An empty (or blank) user means every user.
Statement StatisticsQuery(Dialect dialect, const DateRange& dates, const QString& userId);

} // namespace BatchReportSql
