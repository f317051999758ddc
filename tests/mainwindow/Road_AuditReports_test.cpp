// The work-report road as a supervisor walks it: the real start on a fresh data folder from
// the shipped settings, Options > "&Audit Reporting" behind the reporting password, and the
// "Report Criteria" window's Run Report over an audit database that profiling filled (its
// rows then multiplied to 10,000). The report comes out as HTML or CSV in a report folder,
// opened through the desktop, or mailed to a real SMTP server (aiosmtpd on 127.0.0.1); what
// it lists is checked row by row against the database. The Outstanding report lists the
// files waiting in the jobs' input folders.

#include "audit/admin/ReportCriteria_Form.h"
#include "forms/Password_Form.h"
#include "forms/SendEmail_Form.h"
#include "foundation/Globals_Code_SendEmails.h"
#include "platform/system/FileSystem.h"
#include "platform/system/Shell.h"
#include "settings/JobsSettings_Collection.h"
#include "settings/Report_Class.h"
#include "support/RoadTest.h"
#include "support/SmtpTestServer.h"
#include "upload/Email_Code.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QListWidget>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A table of a report as the reader sees it: the heading row, then the rows.
struct ReportTable
{
    QStringList headings;
    QList<QStringList> rows;
};

QString htmlText(QString s)
{
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    s.remove(tag);
    static const QRegularExpression numeric(QStringLiteral("&#(x?)([0-9A-Fa-f]+);"));
    QString out;
    qsizetype at = 0;
    for (auto m = numeric.globalMatch(s); m.hasNext();) {
        const auto hit = m.next();
        out += s.mid(at, hit.capturedStart() - at);
        out += QChar(hit.captured(2).toUInt(nullptr, hit.captured(1).isEmpty() ? 10 : 16));
        at = hit.capturedEnd();
    }
    out += s.mid(at);
    out.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    out.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    out.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    out.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    out.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    out.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return out;
}

// The first table after the heading "<h2>" + title + "</h2>" of an HTML report.
ReportTable htmlTable(const QString& html, const QString& title)
{
    ReportTable table;
    const qsizetype heading = html.indexOf(QStringLiteral("<h2>") + title + QStringLiteral("</h2>"));
    if (heading < 0) return table;
    const qsizetype start = html.indexOf(QStringLiteral("<table"), heading);
    const qsizetype end = html.indexOf(QStringLiteral("</table>"), start);
    if (start < 0 || end < 0) return table;
    const QString body = html.mid(start, end - start);
    static const QRegularExpression row(QStringLiteral("<tr[^>]*>(.*?)</tr>"),
                                        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression cell(QStringLiteral("<t([dh])[^>]*>(.*?)</t[dh]>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    for (auto r = row.globalMatch(body); r.hasNext();) {
        QStringList cells;
        bool heads = false;
        const QString inner = r.next().captured(1);
        for (auto c = cell.globalMatch(inner); c.hasNext();) {
            const auto hit = c.next();
            heads = hit.captured(1) == QLatin1String("h");
            cells << htmlText(hit.captured(2));
        }
        if (heads)
            table.headings = cells;
        else
            table.rows << cells;
    }
    return table;
}

// The lines of a CSV file as values: a quoted value keeps its commas, doubled quotes and
// line breaks.
QList<QStringList> csvLines(const QString& text)
{
    QList<QStringList> lines;
    QStringList values;
    QString value;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (quoted) {
            if (ch == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                value += u'"';
                ++i;
            } else if (ch == u'"') {
                quoted = false;
            } else {
                value += ch;
            }
        } else if (ch == u'"') {
            quoted = true;
        } else if (ch == u',') {
            values << value;
            value.clear();
        } else if (ch == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
            values << value;
            lines << values;
            values.clear();
            value.clear();
            ++i;
        } else {
            value += ch;
        }
    }
    if (!value.isEmpty() || !values.isEmpty()) lines << (values << value);
    return lines;
}

// The table under the line that is the title alone, after the empty line below it.
ReportTable csvTable(const QList<QStringList>& lines, const QString& title, bool withHeadings = true)
{
    ReportTable table;
    qsizetype at = -1;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i] == QStringList{title}) {
            at = i;
            break;
        }
    if (at < 0) return table;
    qsizetype i = at + 1;
    while (i < lines.size() && lines[i] == QStringList{QString()})
        ++i;
    if (withHeadings && i < lines.size()) table.headings = lines[i++];
    for (; i < lines.size() && lines[i] != QStringList{QString()}; ++i)
        table.rows << lines[i];
    return table;
}

// A stored time as a report shows it.
QString shownTime(const QVariant& v)
{
    if (v.isNull()) return QString();
    QDateTime t = v.toDateTime();
    if (!t.isValid()) t = QDateTime::fromString(v.toString().left(19).replace(u' ', u'T'), Qt::ISODate);
    return t.isValid() ? t.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) : v.toString();
}

// The columns of Completed_Work in the detail list's order (index 0 .. 25).
const char* const kDetailColumns[] = {"Date_Time",
                                      "ID",
                                      "Job_Type",
                                      "Output_Filename",
                                      "Number_Of_Pages",
                                      "Module_Type",
                                      "Other_Destination",
                                      "Input_Filename",
                                      "Input_Directory",
                                      "Output_Directory",
                                      "Output_Email_Address",
                                      "Output_FTPServer_Address",
                                      "Output_File_Format",
                                      "Output_File_Size",
                                      "Elapsed_Time",
                                      "Routing_Rulename",
                                      "Processed_By",
                                      "ZDX_Index_File",
                                      "ZDX_Index_File2",
                                      "Key_Strokes",
                                      "Workstation_Name",
                                      "Operator_Name",
                                      "Zone_Errors",
                                      "Scanner_Settings",
                                      "Enhancement_Settings",
                                      "File_Creation_Date_Time"};

class RoadAuditReports : public RoadTest
{
protected:
    void SetUp() override
    {
        RoadTest::SetUp();
        // The report template is installed beside the program.
        QFile::copy(QStringLiteral(VELMORA_SOURCE_DIR "/resources/Velmora_Report_Template.html"),
                    program.file("Velmora_Report_Template.html"));
        previousShell = Shell::Testing::setHook([this](const Shell::Request& request) {
            shellRequests << request;
            return true;
        });
    }
    void TearDown() override
    {
        Shell::Testing::setHook(previousShell);
        RoadTest::TearDown();
    }

    // Options > "&Audit Reporting"; the window it opened, or null.
    ReportCriteria_Form* openReports(Main_Form* main)
    {
        EXPECT_TRUE(use(main->menus->Options_MenuItem.value(1)));
        QCoreApplication::processEvents();
        return main->reportWindow();
    }
    static void choose(QRadioButton* option)
    {
        ASSERT_TRUE(option->isEnabled()) << option->objectName().toStdString();
        option->click();
    }
    // Runs the report and answers the questions with the queued answers.
    static void run(ReportCriteria_Form* w)
    {
        ASSERT_TRUE(w->RunReport_Button->isEnabled());
        w->RunReport_Button->click();
        QCoreApplication::processEvents();
    }
    static QStringList filesIn(const QString& folder, const QString& pattern)
    {
        return QDir(folder).entryList({pattern}, QDir::Files, QDir::Name);
    }
    // The files the desktop was asked to open, as local paths.
    QStringList opened() const
    {
        QStringList paths;
        for (const Shell::Request& r : shellRequests)
            if (r.verb == QLatin1String("open")) paths << QUrl(r.target).toLocalFile();
        return paths;
    }

    // Starts the program and imports the operator's files one by one with the shipped
    // "Import Files" job button, profiling each as a document, so that the audit database
    // holds the rows profiling writes.
    Main_Form* startAndProfile(int count)
    {
        Main_Form* main = start();
        EXPECT_NE(main, nullptr);
        if (!main) return nullptr;
        for (int i = 0; i < count; ++i) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return main->JobButtons_Frame->isVisibleTo(main); }, 20000));
            QPushButton* button = main->Job_Button[1];
            EXPECT_TRUE(button && button->text().endsWith(QStringLiteral("Import Files")));
            if (!button) return main;
            files = {tiffOfWidths(QStringLiteral("doc%1.tif").arg(i), {300 + 20 * i, 310 + 20 * i})};
            button->click();
            EXPECT_TRUE(main->isDocumentLoaded()) << i << complaints().join(u'|').toStdString();
            EXPECT_TRUE(use(main->menus->mnuProfile));
            EXPECT_FALSE(main->isDocumentLoaded()) << complaints().join(u'|').toStdString();
        }
        EXPECT_EQ(auditRows(QStringLiteral("Completed_Work")), count);
        return main;
    }

    // Multiplies the profiled rows of Completed_Work to total rows by bound inserts over
    // the last 40 days, with jobs, operators and workstations whose names hold a quote,
    // markup and a comma; some rows are routing's.
    static void multiplyCompletedRows(int total)
    {
        Db::Connection c;
        const Audit_Code::AuditDatabase db = Audit_Code::CurrentAuditDatabase();
        ASSERT_TRUE(Audit_Code::OpenAuditConnection(c, db.path, db.useOdbc, db.dsn, db.user, db.password));
        const Db::Recordset seed = c.query(QStringLiteral("select * from Completed_Work order by ID"));
        ASSERT_FALSE(seed.isNull()) << c.lastError().toStdString();
        ASSERT_GT(seed.rowCount(), 0);
        QStringList columns;
        for (const QString& name : seed.fieldNames())
            if (name.compare(QLatin1String("ID"), Qt::CaseInsensitive) != 0) columns << name;
        QStringList markers;
        for (qsizetype i = 0; i < columns.size(); ++i)
            markers << QStringLiteral("?");
        const QString insert =
            QStringLiteral("insert into Completed_Work (%1) values (%2)")
                .arg(columns.join(QStringLiteral(", ")), markers.join(QStringLiteral(", ")));
        const QStringList jobs{QStringLiteral("Import Files"), QStringLiteral("O'Brien & Sons"),
                               QStringLiteral("<b>Invoices</b>, North")};
        const QStringList operators{QStringLiteral("anna"), QStringLiteral("d'arcy"),
                                    QStringLiteral("<i>bob</i>"), QStringLiteral("Smith, Jo")};
        const QStringList stations{QStringLiteral("DESK-1"), QStringLiteral("desk \"2\""),
                                   QStringLiteral("PC,3")};
        const QDateTime midnight(QDate::currentDate(), QTime(0, 0));
        Db::Transaction transaction(c);
        ASSERT_TRUE(transaction.isActive()) << c.lastError().toStdString();
        for (int n = seed.rowCount(); n < total; ++n) {
            const QVariantList& from = seed.row(n % seed.rowCount());
            QVariantList values;
            for (const QString& column : columns) {
                QVariant v = from.value(seed.fieldIndex(column));
                if (column == QLatin1String("Date_Time"))
                    v = midnight.addSecs(-qint64(n) * 347 % (40 * 86400));
                else if (column == QLatin1String("Job_Type"))
                    v = jobs[n % jobs.size()];
                else if (column == QLatin1String("Operator_Name"))
                    v = operators[n % operators.size()];
                else if (column == QLatin1String("Workstation_Name"))
                    v = stations[n % stations.size()];
                else if (column == QLatin1String("Module_Type") && n % 7 == 0)
                    v = QStringLiteral("ROUTING");
                else if (column == QLatin1String("Number_Of_Pages"))
                    v = 1 + n % 9;
                else if (column == QLatin1String("Output_Filename"))
                    v = QStringLiteral("out_%1.tif").arg(n);
                values << v;
            }
            ASSERT_TRUE(c.execute(insert, values)) << c.lastError().toStdString();
        }
        ASSERT_TRUE(transaction.commit()) << c.lastError().toStdString();
    }

    // The rows the Completed report lists for the period, as it shows them: every column of
    // the detail list, in ID order, routing's rows left out.
    static QList<QStringList> expectedDetail(const QDate& from, const QDate& to)
    {
        Db::Connection c;
        const Audit_Code::AuditDatabase db = Audit_Code::CurrentAuditDatabase();
        EXPECT_TRUE(Audit_Code::OpenAuditConnection(c, db.path, db.useOdbc, db.dsn, db.user, db.password));
        const Db::Recordset r = c.query(QStringLiteral("select * from Completed_Work order by ID"));
        const QDateTime start(from, QTime(0, 0));
        const QDateTime end(to.addDays(1), QTime(0, 0));
        QList<QStringList> rows;
        for (int i = 0; i < r.rowCount(); ++i) {
            if (r.value(i, QStringLiteral("Module_Type"))
                    .toString()
                    .compare(QLatin1String("Routing"), Qt::CaseInsensitive) == 0)
                continue;
            const QString when = shownTime(r.value(i, QStringLiteral("Date_Time")));
            const QDateTime at = QDateTime::fromString(when, QStringLiteral("dd/MM/yyyy hh:mm:ss"));
            if (at < start || at > end) continue;
            QStringList row;
            for (const char* column : kDetailColumns) {
                const QString name = QString::fromLatin1(column);
                const QVariant v = r.value(i, name);
                row << (name.endsWith(QLatin1String("Date_Time")) ? shownTime(v)
                                                                  : (v.isNull() ? QString() : v.toString()));
            }
            rows << row;
        }
        return rows;
    }

    Shell::Hook previousShell;
    QList<Shell::Request> shellRequests;
};

// ---- The menu entry --------------------------------------------------------------------

TEST_F(RoadAuditReports, ReportingPasswordOpensOneWindowBesideTheMainWindow)
{
    Main_Form* main = start();
    ASSERT_NE(main, nullptr);
    RequireUserSettings().setReportingPassword(QStringLiteral("Count-3"));
    QString typed;
    QStringList offered;
    onWindow<Password_Form>([&](Password_Form& w) {
        offered.clear();
        for (int i = 0; i < w.User_ComboBox->count(); ++i)
            offered << w.User_ComboBox->itemText(i);
        w.User_ComboBox->setCurrentIndex(w.User_ComboBox->findText(QStringLiteral("Reporting User")));
        w.Password_TextBox->setText(typed);
        w.accept();
    });

    typed = QStringLiteral("count-3");
    EXPECT_EQ(openReports(main), nullptr) << "a wrong password opens nothing";
    EXPECT_TRUE(offered.contains(QStringLiteral("Reporting User"))) << offered.join(u'|').toStdString();
    EXPECT_FALSE(complaints().isEmpty());

    typed = QStringLiteral("Count-3");
    ReportCriteria_Form* w = openReports(main);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->isWindow());
    EXPECT_FALSE(w->isModal());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Report Criteria"));
    EXPECT_TRUE(main->isEnabled()) << "the main window is not blocked";

    // Chosen again while it is open: the same window comes to the front.
    w->showMinimized();
    EXPECT_EQ(openReports(main), w);
    EXPECT_FALSE(w->isMinimized());
    EXPECT_EQ(main->findChildren<ReportCriteria_Form*>().size(), 1);

    // Closed, it goes.
    w->Close_Button->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(main->reportWindow(), nullptr);
    EXPECT_TRUE(main->findChildren<ReportCriteria_Form*>().isEmpty());
}

// ---- The Completed report --------------------------------------------------------------

// Profiled rows, multiplied to 10,000, reported with every detail column as HTML and as CSV
// into the report folder: the detail table is the database's rows of the period, row by
// row; the summary counts each job's documents.
TEST_F(RoadAuditReports, CompletedReportWithDetailListsTheDatabaseRowByRow)
{
    Main_Form* main = startAndProfile(3);
    ASSERT_NE(main, nullptr);
    ASSERT_FALSE(HasFailure());
    ASSERT_NO_FATAL_FAILURE(multiplyCompletedRows(10000));
    ASSERT_EQ(auditRows(QStringLiteral("Completed_Work")), 10000);

    ReportCriteria_Form* w = openReports(main);
    ASSERT_NE(w, nullptr);
    ASSERT_NO_FATAL_FAILURE(choose(w->Type_OptionButton[WorkReports::Completed]));
    ASSERT_NO_FATAL_FAILURE(choose(w->Jobs_OptionButton));
    ASSERT_EQ(w->Name_ComboBox->currentText(), QStringLiteral("(All)"));
    ASSERT_EQ(w->DetailColumn_ListBox->count(), 26);
    w->DetailColumn_ListBox->selectAll();
    const QDate to = QDate::currentDate();
    const QDate from = to.addDays(-20);
    w->From_DTPicker->setDate(from);
    w->To_DTPicker->setDate(to);
    ASSERT_NO_FATAL_FAILURE(choose(w->SaveToFolder_OptionButton));
    const QString folder = picked.file(QStringLiteral("reports"));
    ASSERT_TRUE(QDir().mkpath(folder));
    w->ReportFolder_TextBox->setText(folder);

    const QList<QStringList> expected = expectedDetail(from, to);
    ASSERT_GT(expected.size(), 3000);
    ASSERT_LT(expected.size(), 10000) << "the period and the module leave rows out";
    // Documents per job, as the summary counts them.
    QMap<QString, int> perJob;
    for (const QStringList& row : expected)
        ++perJob[row[2]];

    ASSERT_NO_FATAL_FAILURE(choose(w->Format_Option[WorkReports::Html]));
    ASSERT_NO_FATAL_FAILURE(run(w));
    EXPECT_TRUE(complaints().isEmpty()) << complaints().join(u'|').toStdString();
    QStringList written = filesIn(folder, QStringLiteral("report_*.html"));
    ASSERT_EQ(written.size(), 1);
    const QString htmlPath = QDir(folder).filePath(written[0]);
    EXPECT_EQ(opened(), QStringList{htmlPath}) << "the report is opened";
    const QString html = QString::fromUtf8(TempFolder::read(htmlPath));
    const ReportTable htmlDetail = htmlTable(html, QStringLiteral("Detail"));
    EXPECT_EQ(htmlDetail.headings.size(), 26);
    ASSERT_EQ(htmlDetail.rows.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        ASSERT_EQ(htmlDetail.rows[i], expected[i]) << "HTML row " << i;
    const ReportTable htmlSummary = htmlTable(html, QStringLiteral("Summary"));
    ASSERT_EQ(htmlSummary.rows.size(), perJob.size());
    for (const QStringList& row : htmlSummary.rows)
        EXPECT_EQ(row.value(1), QString::number(perJob.value(row.value(0)))) << row.join(u'|').toStdString();

    ASSERT_NO_FATAL_FAILURE(choose(w->Format_Option[WorkReports::CsvWithTitles]));
    QTest::qWait(1100); // a new second, so a new file name
    ASSERT_NO_FATAL_FAILURE(run(w));
    EXPECT_TRUE(complaints().isEmpty()) << complaints().join(u'|').toStdString();
    written = filesIn(folder, QStringLiteral("report_*.csv"));
    ASSERT_EQ(written.size(), 1);
    const QList<QStringList> lines =
        csvLines(QString::fromUtf8(TempFolder::read(QDir(folder).filePath(written[0]))));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines[0], QStringList{QStringLiteral("Velmora - Work Completed Report")});
    const ReportTable csvDetail = csvTable(lines, QStringLiteral("Detail"));
    EXPECT_EQ(csvDetail.headings, htmlDetail.headings);
    ASSERT_EQ(csvDetail.rows.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        ASSERT_EQ(csvDetail.rows[i], expected[i]) << "CSV row " << i;

    // The definition keeps what the run used.
    Report_Class* current = RequireSettings().CurrentReport();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->SelectedType(), WorkReports::Completed);
    EXPECT_EQ(current->SelectedFolder(), folder);
    EXPECT_EQ(current->SelectedFormat(), WorkReports::CsvWithTitles);
    EXPECT_EQ(current->SelectedOutputType(), WorkReports::SaveToFolder);
    EXPECT_TRUE(current->SelectedDetails());
}

// ---- The Outstanding report ------------------------------------------------------------

// The files waiting in a job's input folder: of one job a summary and a detail listing
// them, of "(All)" a summary of every job only.
TEST_F(RoadAuditReports, OutstandingReportListsTheFilesWaitingInTheInputFolders)
{
    Main_Form* main = start();
    ASSERT_NE(main, nullptr);
    JobsSettings_Collection& jobs = RequireUserSettings().Jobs();
    const QStringList names = jobs.jobnames();
    ASSERT_TRUE(names.contains(QStringLiteral("Import Files")));
    QString input;
    for (const QString& name : names) {
        auto job = jobs.Item(name);
        ASSERT_TRUE(job);
        if (!job->isLoaded()) ASSERT_TRUE(job->Load());
        const QString folder = picked.file(QStringLiteral("in_") + QString(name).remove(u' '));
        ASSERT_TRUE(QDir().mkpath(folder));
        job->setDefInputDirectory(folder);
        if (name == QLatin1String("Import Files")) input = folder;
    }
    // Three pages waiting to be imported, and a file the job does not import.
    const QStringList waiting{QStringLiteral("a, b.tif"), QStringLiteral("c.tif"), QStringLiteral("<d>.tif")};
    for (const QString& name : waiting)
        tiffOfWidths(QStringLiteral("in_ImportFiles/") + name, {300});
    picked.write(QStringLiteral("in_ImportFiles/notes.txt"), "not a page");

    ReportCriteria_Form* w = openReports(main);
    ASSERT_NE(w, nullptr);
    ASSERT_NO_FATAL_FAILURE(choose(w->Type_OptionButton[WorkReports::Outstanding]));
    EXPECT_FALSE(w->DetailColumn_ListBox->isEnabled());
    EXPECT_FALSE(w->Routes_OptionButton->isEnabled());
    ASSERT_NO_FATAL_FAILURE(choose(w->Display_OptionButton));
    EXPECT_FALSE(w->ReportFolder_TextBox->isEnabled());
    EXPECT_FALSE(w->Browse_Button->isEnabled());
    ASSERT_NO_FATAL_FAILURE(choose(w->Format_Option[WorkReports::Html]));

    // One job: its waiting files are the detail.
    w->Name_ComboBox->setCurrentIndex(w->Name_ComboBox->findText(QStringLiteral("Import Files")));
    ASSERT_NO_FATAL_FAILURE(run(w));
    EXPECT_TRUE(complaints().isEmpty()) << complaints().join(u'|').toStdString();
    ASSERT_EQ(opened().size(), 1);
    EXPECT_EQ(opened()[0], QDir(QDir::tempPath()).filePath(QStringLiteral("report.html")));
    QString html = QString::fromUtf8(TempFolder::read(opened()[0]));
    ReportTable summary = htmlTable(html, QStringLiteral("Summary"));
    ASSERT_EQ(summary.rows.size(), 1);
    EXPECT_EQ(summary.rows[0].value(0), QStringLiteral("Import Files"));
    EXPECT_EQ(summary.rows[0].value(1), QStringLiteral("3"));
    EXPECT_EQ(summary.rows[0].value(5), QStringLiteral("1")) << "the file it does not import";
    const ReportTable detail = htmlTable(html, QStringLiteral("Detail"));
    QStringList listed;
    for (const QStringList& row : detail.rows)
        listed << row.value(0);
    listed.sort();
    QStringList sorted = waiting;
    sorted.sort();
    EXPECT_EQ(listed, sorted);

    // "(All)": a summary line per job, no detail.
    w->Name_ComboBox->setCurrentIndex(0);
    ASSERT_NO_FATAL_FAILURE(choose(w->Format_Option[WorkReports::CsvWithTitles]));
    ASSERT_NO_FATAL_FAILURE(run(w));
    EXPECT_TRUE(complaints().isEmpty()) << complaints().join(u'|').toStdString();
    ASSERT_EQ(opened().size(), 2);
    EXPECT_EQ(opened()[1], QDir(QDir::tempPath()).filePath(QStringLiteral("report.csv")));
    const QList<QStringList> lines = csvLines(QString::fromUtf8(TempFolder::read(opened()[1])));
    EXPECT_EQ(lines.value(0), QStringList{QStringLiteral("Velmora - Work Outstanding Report")});
    const ReportTable all = csvTable(lines, QStringLiteral("Summary"));
    QStringList jobsListed;
    for (const QStringList& row : all.rows)
        jobsListed << row.value(0);
    EXPECT_EQ(jobsListed, names);
    for (const QStringList& row : all.rows)
        EXPECT_EQ(row.value(1),
                  row.value(0) == QLatin1String("Import Files") ? QStringLiteral("3") : QStringLiteral("0"));
    EXPECT_TRUE(csvTable(lines, QStringLiteral("Details")).rows.isEmpty());
    for (const QStringList& line : lines)
        EXPECT_NE(line, QStringList{QStringLiteral("Details")});
}

// ---- E-mail ----------------------------------------------------------------------------

// Email hands the report to the program's e-mail sending (the job sends by itself over
// SMTP): the message arrives with the report attached, and the temporary file is gone.
TEST_F(RoadAuditReports, EmailedReportArrivesAttachedAndLeavesNoFile)
{
    SmtpTestServer smtp;
    ASSERT_TRUE(smtp.start()) << smtp.failure().toStdString();
    Email_Code::emailTransport().connectTimeoutSeconds = 5;
    Main_Form* main = startAndProfile(2);
    ASSERT_NE(main, nullptr);
    ASSERT_FALSE(HasFailure());
    UserSettings_Class& user = RequireUserSettings();
    user.setUseSMTPEmail(true);
    user.setSMTPHost(QStringLiteral("127.0.0.1:%1").arg(smtp.port()));
    user.setSMTPLogin(QStringLiteral("reports"));
    user.setSMTPPassword(QStringLiteral("smtp-Secret-8"));
    user.setSMTPSendersName(QStringLiteral("Report Station"));
    user.setSMTPReplyAddress(QStringLiteral("station@example.com"));
    user.setMailAllowPlainText(true);
    JobSettings_Class* job = RequireSettings().CurrentJob();
    ASSERT_NE(job, nullptr);
    job->setAutoSendEmail(true);
    job->setEmailTo(QStringLiteral("supervisor@example.com"));
    job->setEmailSubject(QStringLiteral("Work report"));
    job->setEmailBody(QStringLiteral("The report is attached."));

    ReportCriteria_Form* w = openReports(main);
    ASSERT_NE(w, nullptr);
    ASSERT_NO_FATAL_FAILURE(choose(w->Type_OptionButton[WorkReports::Completed]));
    ASSERT_NO_FATAL_FAILURE(choose(w->Email_OptionButton));
    EXPECT_FALSE(w->ReportFolder_TextBox->isEnabled());
    ASSERT_NO_FATAL_FAILURE(choose(w->Format_Option[WorkReports::CsvWithTitles]));
    ASSERT_NO_FATAL_FAILURE(run(w));

    const QList<QJsonObject> messages = smtp.messages();
    ASSERT_EQ(messages.size(), 1) << boxes.prompts().join(u'|').toStdString();
    EXPECT_EQ(messages[0][QStringLiteral("rcpt_to")].toArray().at(0).toString(),
              QStringLiteral("supervisor@example.com"));
    const QJsonArray attachments = messages[0][QStringLiteral("attachments")].toArray();
    ASSERT_EQ(attachments.size(), 1);
    const QString name = attachments[0].toObject()[QStringLiteral("filename")].toString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^report_\\d{8}_\\d{6}\\.csv$")).match(name).hasMatch())
        << name.toStdString();
    const QByteArray data =
        QByteArray::fromBase64(attachments[0].toObject()[QStringLiteral("data")].toString().toLatin1());
    const QList<QStringList> lines = csvLines(QString::fromUtf8(data));
    EXPECT_EQ(lines.value(0), QStringList{QStringLiteral("Velmora - Work Completed Report")});
    EXPECT_EQ(csvTable(lines, QStringLiteral("Detail")).rows.size(), 2);
    EXPECT_FALSE(QFileInfo::exists(QDir(QDir::tempPath()).filePath(name))) << "the temporary file is gone";
    EXPECT_TRUE(filesIn(QDir::tempPath(), QStringLiteral("report_*")).isEmpty());
    EXPECT_TRUE(opened().isEmpty());
}

} // namespace
