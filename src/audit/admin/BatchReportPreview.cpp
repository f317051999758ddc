/*
 * Carries the steps that batch reports have in common, from running the statement to the modal
 * preview. A report first calls RunQuery, calls SayNotMade if that fails, and otherwise lays
 * itself out and passes the result to Show. Show borrows the shared printer and repaints the
 * report whenever the preview asks for pages.
 */
#include "audit/admin/BatchReportPreview.h"

#include "audit/library/BatchReports.h"
#include "audit/library/DocsGlobals.h"
#include "audit/library/UserTable_Class.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "platform/print/PagePrinter.h"

#include <QDate>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace BatchReportPreview {

bool RunQuery(const QString& sql, const QString& module, TarvixResult* rows, QString* why)
{
    TarvixResult& result = *rows;
    // Rows left from an earlier use of the caller's object must not mix with the new answer.
    result = TarvixResult();
    QString reason;
    // A statement that was refused while it was built (its reason is in the log) reads as a
    // failed request.
    const bool ran = !sql.isEmpty() && Docs_Code::ExecuteTarvixSQL(sql, result, &reason);
    if (!ran) {
        if (sql.isEmpty()) reason = QStringLiteral("no statement was made");
        Debug_Code::LogError(module, QStringLiteral("ActiveReport_ReportStart"),
                             QStringLiteral("The report's query failed (") + reason + QStringLiteral("): ") +
                                 sql);
        result.rows.clear();
        // -1 keeps a failed query apart from one that ran and found 0 rows.
        result.rowCount = -1;
        result.colCount = -1;
    }
    if (why) *why = reason;
    return ran;
}

void SayNotMade(const QString& why)
{
    MsgBox(QStringLiteral("The report was not made: the library did not answer its query (") + why +
               QStringLiteral(")."),
           MsgBoxStyle::Exclamation);
}

QStringList BatchUserIds()
{
    QStringList ids;
    if (!Docs().UserTable) return ids;
    const Collection& users = Docs().UserTable->AllUsers();
    // The collection counts from 1, so the last index is Count() itself.
    for (int32_t i = 1; i <= users.Count(); ++i)
        ids.append(users.Item(i).toString().toUpper());
    return ids;
}

ColumnReport::HeaderLine DateGeneratedLine()
{
    return {{QStringLiteral(" Date Generated:"), true},
            {BatchReports::ReportDay(QDate::currentDate()), false}};
}

int Show(const ColumnReport& report, const QString& tag, QWidget* owner)
{
    QPrinter& printer = PagePrinter::printer();
    PagePrinter::applyOutputFileForTests();
    // The report's sheet is its own: page printing gets the printer back as it was.
    const QPageLayout layoutBefore = printer.pageLayout();
    const QString nameBefore = printer.docName();
    // The destructor gives the printer back on every way out of Show. As restore is declared
    // before the preview, it is destroyed after it, when the preview no longer uses the printer.
    struct Restore
    {
        QPrinter& printer;
        QPageLayout layout;
        QString name;
        ~Restore()
        {
            printer.setPageLayout(layout);
            printer.setDocName(name);
        }
    } restore{printer, layoutBefore, nameBefore};
    ColumnReport::prepareDevice(printer);
    printer.setDocName(tag);

    QPrintPreviewDialog preview(&printer, owner);
    preview.setObjectName(QStringLiteral("ReportPreview"));
    preview.setWindowTitle(tag);
    preview.resize(1100, 800);
    // The captured references stay valid because ShowModal returns only after the dialog has
    // closed.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&report, &tag](QPrinter* p) {
        QString error;
        if (!report.paint(*p, &error)) Debug_Code::LogError(tag, QStringLiteral("Show"), error);
    });
    return ShowModal(preview);
}

} // namespace BatchReportPreview
