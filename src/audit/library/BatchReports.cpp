#include "audit/library/BatchReports.h"

#include "audit/library/Docs_Code.h"

namespace BatchReports {

QString ActionText(int code)
{
    static const char* const texts[] = {"CREATED BATCH",   "MODIFIED BATCH", "DELETED BATCH",
                                        "QA'D BATCH",      "PROFILED BATCH", "CHANGED BATCH NAME",
                                        "EDITED DOCUMENT", "UNLOCKED BATCH", "RELEASED BATCH"};
    if (code < 0 || code >= int(std::size(texts))) return QString();
    return QLatin1String(texts[code]);
}

QString ActionText(const QString& code)
{
    bool ok = false;
    const int n = code.trimmed().toInt(&ok);
    return ok ? ActionText(n) : QString();
}

QList<ActionEntry> AuditActionEntries()
{
    QList<ActionEntry> entries{{QString(), -1}};
    for (int code : {5, 0, 2, 1, 4, 3, 7})
        entries.append({ActionText(code), code});
    return entries;
}

QStringList StatisticsActionCaptions()
{
    return {QStringLiteral("Created Batch"),  QStringLiteral("Modified Batch"),
            QStringLiteral("Deleted Batch"),  QStringLiteral("QA'D Batch"),
            QStringLiteral("Profiled Batch"), QStringLiteral("Changed Name"),
            QStringLiteral("Unlocked Batch")};
}

QString ReportDay(const QDate& day)
{
    return day.toString(QStringLiteral("dd/MM/yyyy"));
}

QString CriterionText(const QString& value)
{
    return value.trimmed().isEmpty() ? QStringLiteral("ALL") : value;
}

QList<AuditLine> AuditLines(const TarvixResult& result)
{
    QList<AuditLine> lines;
    for (int32_t row = 0; row < result.rowCount; ++row)
        lines.append({result.value(row, 0), result.value(row, 1), result.value(row, 2), result.value(row, 5),
                      ActionText(result.value(row, 3)), result.value(row, 4)});
    if (lines.isEmpty()) lines.append(AuditLine{});
    return lines;
}

StatisticsFold FoldStatistics(const TarvixResult& result)
{
    StatisticsFold fold;
    int32_t row = 0;
    while (row < result.rowCount) {
        StatisticsLine line;
        line.name = result.value(row, 0);
        line.counts.fill(QStringLiteral("0"));
        for (; row < result.rowCount && result.value(row, 0) == line.name; ++row) {
            bool ok = false;
            const int code = result.value(row, 2).trimmed().toInt(&ok);
            const auto column = std::find(kStatisticsActions.begin(), kStatisticsActions.end(), code);
            if (!ok || column == kStatisticsActions.end()) continue;
            const auto index = std::distance(kStatisticsActions.begin(), column);
            const QString count = result.value(row, 1);
            line.counts[index] = count;
            fold.totals[index] += count.trimmed().toLongLong();
        }
        fold.lines.append(line);
    }
    return fold;
}

} // namespace BatchReports
