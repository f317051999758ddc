/*
 * Builds the SELECT texts of two reports over the audit table joined to the people table, one
 * listing single audit rows and one counting them per full name and action. AuditQuery and
 * StatisticsQuery append their conditions piece by piece to one string, sharing the date
 * conditions and the dialect test. Most pieces bring their own leading blank, so they can be
 * joined in the order the code puts them. A refused user id does not stop the building. It is
 * checked at the end, where the finished text is dropped and only the reason goes back.
 */
#include "audit/library/BatchReportSql.h"

namespace BatchReportSql {

namespace {

// A dialect other than SqlServer takes the Oracle branch wherever this is asked.
[[nodiscard]] bool reportIsSqlServer(Dialect dialect)
{
    return dialect == Dialect::SqlServer;
}

// The condition that keeps the rows on or after the range's first day.
QString reportStartCondition(Dialect dialect, const QDate& start)
{
    // Both forms compare by the sign of a difference: datediff counts the day borders from the
    // start to the row, so a row of the first day gives 0 at any hour and is kept.
    return reportIsSqlServer(dialect) ? QStringLiteral(" and datediff(dd,'") + LibraryDay(start) +
                                      QStringLiteral("', activity_date) >= 0 ")
                                : QStringLiteral(" and months_between(activity_date,'") + LibraryDay(start) +
                                      QStringLiteral("') >= 0 ");
}

// The condition that keeps the rows up to the range's last day, without the blank that
// follows it when more of the statement comes.
QString reportEndCondition(Dialect dialect, const QDate& end)
{
    // The last day counts whole. With an end of 5 March, a row of 5 March 17:00 still gives 0 in
    // either dialect, where a plain comparison with the day would drop it as later than midnight.
    return reportIsSqlServer(dialect) ? QStringLiteral(" and datediff(dd,'") + LibraryDay(end) +
                                      QStringLiteral("', activity_date) <= 0")
                                : QStringLiteral(" and months_between(activity_date,'") + LibraryDay(end) +
                                      QStringLiteral("') <= 0");
}

// The leading blank lets this follow a closing quote or bracket directly.
const QString kReportGroupBy = QStringLiteral(" group by docsadm.people.full_name, action");

} // namespace

// 5 March 2024 gives "2024.3.5". An invalid QDate gives "0.0.0", so a range that is used needs two
// valid days.
QString LibraryDay(const QDate& day)
{
    return QStringLiteral("%1.%2.%3").arg(day.year()).arg(day.month()).arg(day.day());
}

Statement AuditQuery(Dialect dialect, const AuditCriteria& criteria)
{
    // AuditLines reads these columns by position, so both dialects must keep the same six in the
    // same order; the differing column names do not matter to it.
    QString sql =
        reportIsSqlServer(dialect)
            ? QStringLiteral("select convert(varchar(20), activity_date, 103) as date,  ") +
                  QStringLiteral(" convert(varchar(20), activity_time, 108) as time, batch_id, action, "
                                 "message, docsadm.people.user_id ")
            : QStringLiteral("select to_char(activity_date, 'DD/MM/YYYY') as date_of_activity,  ") +
                  QStringLiteral(" to_char(activity_date, 'HH24:MI:SS') as time_of_activity, batch_id, "
                                 "action, message, docsadm.people.user_id ");
    sql += QStringLiteral(
        " from docsadm.si_audit, docsadm.people where docsadm.si_audit.user_id = docsadm.people.system_id ");
    // The blank added here makes up for the one the end condition leaves out.
    if (criteria.dates.used)
        sql +=
            reportStartCondition(dialect, criteria.dates.start) + reportEndCondition(dialect, criteria.dates.end) + u' ';
    if (!criteria.batchName.isEmpty())
        sql += QStringLiteral(" and batch_id = '") + DocsSql::Text(DocsSql::BatchNameCapitals(criteria.batchName)) +
               QStringLiteral("' ");
    QString refused;
    if (!criteria.userId.trimmed().isEmpty()) {
        const DocsSql::Piece user = DocsSql::Id(criteria.userId.toUpper());
        refused = user.refused;
        sql += QStringLiteral(" and docsadm.people.user_id = '") + user.text + QStringLiteral("' ");
    }
    // 0 is a real action code, so only a negative number means no condition.
    if (criteria.action >= 0) sql += QStringLiteral(" and action = ") + QString::number(criteria.action);
    // SQL Server sorts by its separate date and time columns. The Oracle form reads both from
    // activity_date and sorts them as text with the year first, so that text order is also time
    // order.
    sql += reportIsSqlServer(dialect) ? QStringLiteral(" order by activity_date, activity_time")
                                : QStringLiteral(" order by to_char(activity_date, 'YYYY/MM/DD HH24:MI:SS')");
    if (!refused.isEmpty()) return Statement{QString(), refused};
    return Statement{sql, QString()};
}

Statement StatisticsQuery(Dialect dialect, const DateRange& dates, const QString& userId)
{
    // The name and action are the grouping columns, so max() just returns the one value each group
    // has.
    QString sql = QStringLiteral(
        "select max(docsadm.people.full_name) as max_name, count(action) as count_action, max(action) as "
        "max_action ");
    const bool byUser = !userId.trimmed().isEmpty();
    const DocsSql::Piece user = DocsSql::Id(byUser ? userId : QString());
    if (dates.used) {
        sql += QStringLiteral(" from docsadm.si_audit, docsadm.people ") +
               QStringLiteral(" where docsadm.si_audit.user_id = docsadm.people.system_id ") +
               reportStartCondition(dialect, dates.start) + reportEndCondition(dialect, dates.end);
        // The audit table holds the person's system id, not the library user id, so the subselect
        // translates one into the other. The branch without dates filters the joined people row
        // instead.
        if (byUser)
            sql += QStringLiteral(
                       "  and docsadm.si_audit.user_id = (select system_id from docsadm.people where ") +
                   QStringLiteral(" user_id ='") + user.text + QStringLiteral("')");
        sql += kReportGroupBy;
    } else if (byUser) {
        sql += QStringLiteral(" from docsadm.si_audit, docsadm.people ") +
               QStringLiteral(" where docsadm.si_audit.user_id = docsadm.people.system_id and ") +
               QStringLiteral(" docsadm.people.user_id = '") + user.text + u'\'' + kReportGroupBy;
    } else {
        sql += QStringLiteral(" from docsadm.si_audit, docsadm.people where docsadm.si_audit.user_id = "
                              "docsadm.people.system_id") +
               kReportGroupBy;
    }
    // As in AuditQuery, a refusal leaves no SQL text that could be sent by mistake.
    if (!user.refused.isEmpty()) return Statement{QString(), user.refused};
    return Statement{sql, QString()};
}

} // namespace BatchReportSql
