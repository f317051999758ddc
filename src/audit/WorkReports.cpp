// PLACEHOLDER: replaced by the work reports' implementation.
#include "audit/WorkReports.h"

namespace WorkReports {
const QStringList& DetailColumnCaptions()
{
    static const QStringList captions;
    return captions;
}
QString Title(WorkType) { return QString(); }
QString BuildDetailColumnList(const QList<int32_t>&, Db::Dialect) { return QString(); }
Statement SummaryStatement(const Criteria&, Db::Dialect) { return {}; }
Statement DetailStatement(const Criteria&, Db::Dialect) { return {}; }
bool RunDatabaseReport(const Criteria&, Tables*, QString*, RunFailure*) { return false; }
QString OutputPath(OutputType, Format, const QString&, const QString&, const QDateTime&, const QString&)
{
    return QString();
}
Headings HeadingsFor(const Criteria&, const QString&) { return {}; }
QString TemplatePath() { return QString(); }
bool ProduceHTMLReport(const QString&, const QString&, const Db::Recordset&, const Db::Recordset&, const Headings&,
                       QString*)
{
    return false;
}
bool ProduceCSVReport(const QString&, const Db::Recordset&, const Db::Recordset&, bool, const Headings&, QString*)
{
    return false;
}
} // namespace WorkReports

namespace Audit_Code {
bool ProduceOutstandingWorkReport(const QString&, const QString&, int32_t, QString*) { return false; }
bool ProduceOutstandingWorkHTML(const QString&, const QString&, const Db::Recordset&, const Db::Recordset&,
                                const QString&, QString*)
{
    return false;
}
bool ProduceOutstandingWorkCSV(const QString&, const Db::Recordset&, const Db::Recordset&, bool, const QString&,
                               QString*)
{
    return false;
}
} // namespace Audit_Code
