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
#include "support/StateWait.h"
#include "support/SmtpUserSettings.h"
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
    // The Outstanding report of one job, displayed as HTML from the report window (left open
    // for more); its page in *html.
    ReportCriteria_Form* outstandingHtml(Main_Form* main, const QString& job, QString* html)
    {
        ReportCriteria_Form* w = openReports(main);
        EXPECT_NE(w, nullptr);
        if (!w) return nullptr;
        choose(w->Type_OptionButton[WorkReports::Outstanding]);
        choose(w->Display_OptionButton);
        choose(w->Format_Option[WorkReports::Html]);
        w->Name_ComboBox->setCurrentIndex(w->Name_ComboBox->findText(job));
        run(w);
        EXPECT_EQ(opened().size(), 1) << complaints().join(u'|').toStdString();
        *html = opened().isEmpty() ? QString() : QString::fromUtf8(TempFolder::read(opened().back()));
        return w;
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
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return main->JobButtons_Frame->isVisibleTo(main); }, kStateWaitMs));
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

    // Stores completed-work rows of this moment, each with the values of the columns it
    // names (bound), as the writers store them.
    static void storeCompleted(const QList<QVariantMap>& rows)
    {
        Db::Connection c;
        const Audit_Code::AuditDatabase db = Audit_Code::CurrentAuditDatabase();
        ASSERT_TRUE(Audit_Code::OpenAuditConnection(c, db.path, db.useOdbc, db.dsn, db.user, db.password));
        for (QVariantMap row : rows) {
            row.insert(QStringLiteral("Date_Time"), QDateTime::currentDateTime());
            if (!row.contains(QStringLiteral("Module_Type")))
                row.insert(QStringLiteral("Module_Type"), "QVX");
            if (!row.contains(QStringLiteral("Job_Type")))
                row.insert(QStringLiteral("Job_Type"), QStringLiteral("Import Files"));
            QStringList markers(row.size(), QStringLiteral("?"));
            ASSERT_TRUE(c.execute(QStringLiteral("insert into Completed_Work (%1) values (%2)")
                                      .arg(row.keys().join(QStringLiteral(", ")), markers.join(u',')),
                                  row.values()))
                << c.lastError().toStdString();
        }
    }
    // Runs the report on display (the temporary "report" file) as CSV with titles and gives
    // its lines.
    QList<QStringList> displayedCsv(ReportCriteria_Form* w)
    {
        [&] {
            // An option already chosen is left as it is.
            for (QRadioButton* option :
                 {w->Display_OptionButton, w->Format_Option[WorkReports::CsvWithTitles]})
                if (!option->isChecked()) {
                    ASSERT_NO_FATAL_FAILURE(choose(option));
                }
            ASSERT_TRUE(w->Display_OptionButton->isChecked());
            ASSERT_TRUE(w->Format_Option[WorkReports::CsvWithTitles]->isChecked());
            const qsizetype before = shellRequests.size();
            ASSERT_NO_FATAL_FAILURE(run(w));
            ASSERT_EQ(opened().mid(before),
                      QStringList{QDir(QDir::tempPath()).filePath(QStringLiteral("report.csv"))})
                << complaints().join(u'|').toStdString();
        }();
        lastCsv = QString::fromUtf8(
            TempFolder::read(QDir(QDir::tempPath()).filePath(QStringLiteral("report.csv"))));
        return csvLines(lastCsv);
    }

    Shell::Hook previousShell;
    QList<Shell::Request> shellRequests;
    QString lastCsv; // the text of the last CSV report displayedCsv read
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
// An output and a format are chosen independently, and a click on the option already
// chosen leaves it chosen: Display Only stays Display Only.
TEST_F(RoadAuditReports, AChosenOutputOrFormatStaysChosenWhenClickedAgain)
{
    Main_Form* main = start();
    ASSERT_NE(main, nullptr);
    ReportCriteria_Form* w = openReports(main);
    ASSERT_NE(w, nullptr);
    const QList<QRadioButton*> outputs{w->Display_OptionButton, w->SaveToFolder_OptionButton,
                                       w->Email_OptionButton};
    for (QRadioButton* output : outputs) {
        for (QRadioButton* format : w->Format_Option) {
            SCOPED_TRACE((output->objectName() + u' ' + format->objectName()).toStdString());
            for (int click = 0; click < 2; ++click) {
                ASSERT_NO_FATAL_FAILURE(choose(output));
                ASSERT_NO_FATAL_FAILURE(choose(format));
            }
            for (QRadioButton* o : outputs)
                EXPECT_EQ(o->isChecked(), o == output) << o->objectName().toStdString();
            for (QRadioButton* f : w->Format_Option)
                EXPECT_EQ(f->isChecked(), f == format) << f->objectName().toStdString();
        }
    }
}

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
        if (!job->isLoaded()) {
            ASSERT_TRUE(job->Load());
        }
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

// ---- What a report says ----------------------------------------------------------------

// A workstation or operator typed with blanks at either end finds the rows of the name
// the heading shows, as the same name typed without them does.
TEST_F(RoadAuditReports, FiltersTypedWithBlanksFindTheRowsOfTheNameTheHeadingShows)
{
    Main_Form* main = start();
    ASSERT_NE(main, nullptr);
    ASSERT_NO_FATAL_FAILURE(storeCompleted(
        {{{"Workstation_Name", "DESK-1"}, {"Operator_Name", "anna"}, {"Output_Filename", "anna-desk1.tif"}},
         {{"Workstation_Name", "DESK-2"}, {"Operator_Name", "anna"}, {"Output_Filename", "anna-desk2.tif"}},
         {{"Workstation_Name", "DESK-2"}, {"Operator_Name", "bob"}, {"Output_Filename", "bob-desk2.tif"}}}));
    ReportCriteria_Form* w = openReports(main);
    ASSERT_NE(w, nullptr);
    ASSERT_NO_FATAL_FAILURE(choose(w->Type_OptionButton[WorkReports::Completed]));
    ASSERT_NO_FATAL_FAILURE(choose(w->Jobs_OptionButton));
    w->DetailColumn_ListBox->clearSelection();
    w->DetailColumn_ListBox->item(3)->setSelected(true); // "Output Filename"

    struct Case
    {
        const char* pc;
        const char* user;
        const char* workstationHeading;
        const char* operatorHeading;
        QStringList outputs;
    };
    const Case cases[] = {
        {"DESK-1", "", "DESK-1", "All Operators", {"anna-desk1.tif"}},
        {" DESK-1", "", "DESK-1", "All Operators", {"anna-desk1.tif"}},
        {"DESK-2  ", "", "DESK-2", "All Operators", {"anna-desk2.tif", "bob-desk2.tif"}},
        {"", " anna", "All Workstations", "anna", {"anna-desk1.tif", "anna-desk2.tif"}},
        {" desk-2 ", "\tBOB ", "desk-2", "BOB", {"bob-desk2.tif"}},
        {"   ",
         " ",
         "All Workstations",
         "All Operators",
         {"anna-desk1.tif", "anna-desk2.tif", "bob-desk2.tif"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("PC '") + c.pc + "', User '" + c.user + "'");
        w->PC_TextBox->setText(QString::fromUtf8(c.pc));
        w->User_TextBox->setText(QString::fromUtf8(c.user));
        const QList<QStringList> lines = displayedCsv(w);
        EXPECT_TRUE(lines.contains(
            QStringList{QStringLiteral("Workstation: ") + QLatin1String(c.workstationHeading)}));
        EXPECT_TRUE(
            lines.contains(QStringList{QStringLiteral("Operator: ") + QLatin1String(c.operatorHeading)}));
        const ReportTable detail = csvTable(lines, QStringLiteral("Detail"));
        QStringList outputs;
        for (const QStringList& row : detail.rows)
            outputs << row.value(0);
        EXPECT_EQ(outputs, c.outputs) << lastCsv.toStdString();
    }
}

// Texts a spreadsheet would take as formulas (an output name or an input folder beginning
// with "=", "+", "-" or "@") are written as text: quoted, after a single quote. Numbers stay
// numbers, a negative one too. The Outstanding report writes the names of waiting files
// the same way.
TEST_F(RoadAuditReports, CsvCellsThatLookLikeFormulasAreWrittenAsText)
{
    Main_Form* main = start();
    ASSERT_NE(main, nullptr);
    const QString hyperlink = QStringLiteral("=HYPERLINK(\"http://evil.example/\",\"Invoice\")");
    ASSERT_NO_FATAL_FAILURE(storeCompleted({
        {{"Output_Filename", hyperlink}, {"Input_Directory", "/scans/in"}, {"Elapsed_Time", 12}},
        {{"Output_Filename", "+SUM(1,2)"}, {"Input_Directory", "=1+2"}, {"Elapsed_Time", -5}},
        {{"Output_Filename", "-2+3"}, {"Input_Directory", "@cmd"}, {"Elapsed_Time", 0}},
        {{"Output_Filename", "plain.tif"}, {"Input_Directory", "a=b"}, {"Elapsed_Time", 7}},
    }));
    ReportCriteria_Form* w = openReports(main);
    ASSERT_NE(w, nullptr);
    ASSERT_NO_FATAL_FAILURE(choose(w->Type_OptionButton[WorkReports::Completed]));
    ASSERT_NO_FATAL_FAILURE(choose(w->Jobs_OptionButton));
    w->DetailColumn_ListBox->clearSelection();
    for (int column : {3, 8, 14}) // Output Filename, Input Folder, Elapsed Time
        w->DetailColumn_ListBox->item(column)->setSelected(true);

    const ReportTable detail = csvTable(displayedCsv(w), QStringLiteral("Detail"));
    EXPECT_EQ(detail.headings, (QStringList{"Output Filename", "Input Folder", "Elapsed Time"}));
    const QList<QStringList> expected{
        {QStringLiteral("'") + hyperlink, "/scans/in", "12"},
        {"'+SUM(1,2)", "'=1+2", "-5"},
        {"'-2+3", "'@cmd", "0"},
        {"plain.tif", "a=b", "7"},
    };
    EXPECT_EQ(detail.rows, expected) << lastCsv.toStdString();
    // As the file holds them: each such cell quoted, the negative number bare.
    EXPECT_TRUE(
        lastCsv.contains(QStringLiteral("\"'=HYPERLINK(\"\"http://evil.example/\"\",\"\"Invoice\"\")\"")))
        << lastCsv.toStdString();
    EXPECT_TRUE(lastCsv.contains(QStringLiteral("\"'+SUM(1,2)\",\"'=1+2\",-5\r\n"))) << lastCsv.toStdString();
    EXPECT_TRUE(lastCsv.contains(QStringLiteral("\"'-2+3\",\"'@cmd\",0\r\n"))) << lastCsv.toStdString();

    // Files waiting in an input folder, named as formulas.
    auto job = RequireUserSettings().Jobs().Item(QStringLiteral("Import Files"));
    ASSERT_TRUE(job);
    if (!job->isLoaded()) {
        ASSERT_TRUE(job->Load());
    }
    const QString input = picked.file(QStringLiteral("in"));
    ASSERT_TRUE(QDir().mkpath(input));
    job->setDefInputDirectory(input);
    tiffOfWidths(QStringLiteral("in/=SUM(1,2).tif"), {300});
    tiffOfWidths(QStringLiteral("in/@x.tif"), {300});
    ASSERT_NO_FATAL_FAILURE(choose(w->Type_OptionButton[WorkReports::Outstanding]));
    w->Name_ComboBox->setCurrentIndex(w->Name_ComboBox->findText(QStringLiteral("Import Files")));
    const ReportTable waiting = csvTable(displayedCsv(w), QStringLiteral("Details"));
    QStringList names;
    for (const QStringList& row : waiting.rows)
        names << row.value(0);
    names.sort();
    EXPECT_EQ(names, (QStringList{"'=SUM(1,2).tif", "'@x.tif"})) << lastCsv.toStdString();
}

// An input folder that cannot be read (its share is down: the folder is not there; or a
// file stands in its place) is not reported as "0 files, 0 bytes" with "No outstanding work
// found": its job's summary row has no counts, and the report says the folder could not be
// read.
TEST_F(RoadAuditReports, OutstandingReportSaysWhenAnInputFolderCannotBeRead)
{
    Main_Form* main = start();
    ASSERT_NE(main, nullptr);
    JobsSettings_Collection& jobs = RequireUserSettings().Jobs();
    const QStringList names = jobs.jobnames();
    ASSERT_TRUE(names.contains(QStringLiteral("Import Files")));
    ASSERT_GE(names.size(), 2);
    const QString other = names[0] == QLatin1String("Import Files") ? names[1] : names[0];
    const QString offline = picked.file(QStringLiteral("share/offline"));
    const QString notAFolder = picked.write(QStringLiteral("in-a-file"), "a file where the folder was");
    for (const QString& name : names) {
        auto job = jobs.Item(name);
        ASSERT_TRUE(job);
        if (!job->isLoaded()) {
            ASSERT_TRUE(job->Load());
        }
        const QString folder = picked.file(QStringLiteral("in_") + QString(name).remove(u' '));
        ASSERT_TRUE(QDir().mkpath(folder));
        job->setDefInputDirectory(folder);
    }
    jobs.Item(QStringLiteral("Import Files"))->setDefInputDirectory(offline);
    jobs.Item(other)->setDefInputDirectory(notAFolder);
    const QString offlineNote = QStringLiteral("The input folder ") + offline +
                                QStringLiteral(" of job Import Files could not be read: it does not exist or "
                                               "cannot be reached");
    const QString fileNote = QStringLiteral("The input folder ") + notAFolder + QStringLiteral(" of job ") +
                             other + QStringLiteral(" could not be read: it is not a folder");

    // One job, as HTML: the detail says why it lists nothing.
    QString html;
    ReportCriteria_Form* w = outstandingHtml(main, QStringLiteral("Import Files"), &html);
    ASSERT_NE(w, nullptr);
    ASSERT_FALSE(HasFailure());
    const ReportTable summary = htmlTable(html, QStringLiteral("Summary"));
    ASSERT_EQ(summary.rows.size(), 1);
    EXPECT_EQ(summary.rows[0], (QStringList{"Import Files", "", "", "", "", ""}));
    EXPECT_TRUE(html.contains(QStringLiteral("<p>") + offlineNote.toHtmlEscaped() + QStringLiteral("</p>")))
        << html.toStdString();
    EXPECT_EQ(htmlTable(html, QStringLiteral("Detail")).rows, QList<QStringList>{{offlineNote}});
    EXPECT_FALSE(html.contains(QStringLiteral("No outstanding work found")));

    // Every job, as CSV: the jobs whose folders were read keep their counts.
    w->Name_ComboBox->setCurrentIndex(0);
    const QList<QStringList> lines = displayedCsv(w);
    const ReportTable all = csvTable(lines, QStringLiteral("Summary"));
    for (const QStringList& row : all.rows) {
        const bool unread = row.value(0) == QLatin1String("Import Files") || row.value(0) == other;
        if (row.size() == 1) continue; // a note
        EXPECT_EQ(row.value(1), unread ? QString() : QStringLiteral("0")) << row.join(u'|').toStdString();
        EXPECT_EQ(row.value(4).isEmpty(), unread) << row.join(u'|').toStdString();
    }
    EXPECT_TRUE(lines.contains(QStringList{offlineNote})) << lastCsv.toStdString();
    EXPECT_TRUE(lines.contains(QStringList{fileNote})) << lastCsv.toStdString();
}

// With sub-folders included, a sub-folder at any depth that cannot be read (a link to a share
// that is down) is not counted as empty: the report names it, and the job's row counts the
// files of the folders that were read.
TEST_F(RoadAuditReports, OutstandingReportNamesASubFolderThatCannotBeRead)
{
    Main_Form* main = start();
    ASSERT_NE(main, nullptr);
    JobsSettings_Collection& jobs = RequireUserSettings().Jobs();
    ASSERT_TRUE(jobs.Contains(QStringLiteral("Import Files")));
    auto job = jobs.Item(QStringLiteral("Import Files"));
    if (!job->isLoaded()) {
        ASSERT_TRUE(job->Load());
    }
    const QString input = picked.file(QStringLiteral("in_ImportFiles"));
    ASSERT_TRUE(QDir().mkpath(input + QStringLiteral("/one")));
    job->setDefInputDirectory(input);
    job->setIncludeSubDirectories(true);
    job->setIncludeMultiLevelSubDirectories(true);
    tiffOfWidths(QStringLiteral("in_ImportFiles/a.tif"), {300});
    tiffOfWidths(QStringLiteral("in_ImportFiles/one/b.tif"), {300});
    // Shares that are down: a link at the first level and one at the second.
    const QString down = picked.file(QStringLiteral("share/down"));
    const QString first = input + QStringLiteral("/scans");
    const QString second = input + QStringLiteral("/one/archive");
    ASSERT_TRUE(QFile::link(down + QStringLiteral("/scans"), first));
    ASSERT_TRUE(QFile::link(down + QStringLiteral("/archive"), second));
    const QString firstNote = QStringLiteral("The folder ") + first +
                              QStringLiteral(" in the input folder of job Import Files could not be read: it "
                                             "does not exist or cannot be reached");
    const QString secondNote = QString(firstNote).replace(first, second);

    QString html;
    ASSERT_NE(outstandingHtml(main, QStringLiteral("Import Files"), &html), nullptr);
    ASSERT_FALSE(HasFailure());
    const ReportTable summary = htmlTable(html, QStringLiteral("Summary"));
    ASSERT_EQ(summary.rows.size(), 1);
    EXPECT_EQ(summary.rows[0].value(1), QStringLiteral("2")) << "the files of the folders read";
    for (const QString& note : {firstNote, secondNote})
        EXPECT_TRUE(html.contains(QStringLiteral("<p>") + note.toHtmlEscaped() + QStringLiteral("</p>")))
            << note.toStdString() << "\n"
            << html.toStdString();
}

// ---- E-mail ----------------------------------------------------------------------------

// Email offers the report in the e-mail window, addressed by the supervisor; the current
// job sends its own output by itself to a customer, and the report never goes there. The
// message arrives at the address typed, with the report attached; a cancelled window sends
// nothing. Either way the temporary file is gone.
TEST_F(RoadAuditReports, EmailedReportGoesOnlyToWhomTheOperatorAddresses)
{
    SmtpTestServer smtp;
    ASSERT_TRUE(smtp.start()) << smtp.failure().toStdString();
    Email_Code::emailTransport().connectTimeoutSeconds = 5;
    Main_Form* main = startAndProfile(2);
    ASSERT_NE(main, nullptr);
    ASSERT_FALSE(HasFailure());
    useSmtpServer(RequireUserSettings(), smtp);
    // The job mails its documents to the customer by itself.
    JobSettings_Class* job = RequireSettings().CurrentJob();
    ASSERT_NE(job, nullptr);
    job->setAutoSendEmail(true);
    job->setEmailTo(QStringLiteral("customer@example.com"));
    job->setEmailCC(QStringLiteral("customer-office@example.com"));
    job->setEmailSubject(QStringLiteral("Your documents"));
    job->setEmailBody(QStringLiteral("Your scanned documents are attached."));

    ReportCriteria_Form* w = openReports(main);
    ASSERT_NE(w, nullptr);
    ASSERT_NO_FATAL_FAILURE(choose(w->Type_OptionButton[WorkReports::Completed]));
    ASSERT_NO_FATAL_FAILURE(choose(w->Email_OptionButton));
    EXPECT_FALSE(w->ReportFolder_TextBox->isEnabled());
    ASSERT_NO_FATAL_FAILURE(choose(w->Format_Option[WorkReports::CsvWithTitles]));

    struct Offered
    {
        QStringList texts; // To, CC, Subject, Message as the window opened
        QStringList attachments;
        bool saveSettings = true;
    };
    QList<Offered> offered;
    bool send = true;
    onWindow<SendEmail_Form>([&](SendEmail_Form& mail) {
        Offered o;
        o.texts = {mail.To_TextBox->text(), mail.CC_TextBox->text(), mail.Subject_TextBox->text(),
                   mail.Body_TextBox->toPlainText()};
        for (int i = 0; i < mail.Attachments_ListBox->count(); ++i)
            o.attachments << mail.Attachments_ListBox->item(i)->text();
        o.saveSettings = mail.SaveSettings_Button->isEnabled() && !mail.SaveSettings_Button->isHidden();
        offered << o;
        if (!send) {
            mail.Cancel_Button->click();
            return;
        }
        mail.To_TextBox->setText(QStringLiteral("supervisor@example.com"));
        mail.Subject_TextBox->setText(QStringLiteral("Work report"));
        mail.Body_TextBox->setPlainText(QStringLiteral("The report is attached."));
        mail.Email_Button->click();
    });
    ASSERT_NO_FATAL_FAILURE(run(w));

    ASSERT_EQ(offered.size(), 1) << "the e-mail window is shown";
    EXPECT_EQ(offered[0].texts, QStringList(4, QString())) << "nothing of the job's is offered";
    EXPECT_FALSE(offered[0].saveSettings) << "the report's addresses do not become the job's";
    ASSERT_EQ(offered[0].attachments.size(), 1);
    const QString name = QFileInfo(offered[0].attachments[0]).fileName();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^report_\\d{8}_\\d{6}\\.csv$")).match(name).hasMatch())
        << name.toStdString();
    const QList<QJsonObject> messages = smtp.messages();
    ASSERT_EQ(messages.size(), 1) << boxes.prompts().join(u'|').toStdString();
    EXPECT_EQ(messages[0][QStringLiteral("rcpt_to")].toArray(),
              QJsonArray{QStringLiteral("supervisor@example.com")});
    const QJsonArray attachments = messages[0][QStringLiteral("attachments")].toArray();
    ASSERT_EQ(attachments.size(), 1);
    EXPECT_EQ(attachments[0].toObject()[QStringLiteral("filename")].toString(), name);
    const QByteArray data =
        QByteArray::fromBase64(attachments[0].toObject()[QStringLiteral("data")].toString().toLatin1());
    const QList<QStringList> lines = csvLines(QString::fromUtf8(data));
    EXPECT_EQ(lines.value(0), QStringList{QStringLiteral("Velmora - Work Completed Report")});
    EXPECT_EQ(csvTable(lines, QStringLiteral("Detail")).rows.size(), 2);
    EXPECT_FALSE(QFileInfo::exists(offered[0].attachments[0])) << "the temporary file is gone";
    EXPECT_TRUE(filesIn(QDir::tempPath(), QStringLiteral("report_*")).isEmpty());
    EXPECT_TRUE(opened().isEmpty());
    EXPECT_EQ(job->EmailTo(), QStringLiteral("customer@example.com")) << "the job keeps its recipients";

    // Cancelled: nothing is sent, and no file is left.
    send = false;
    ASSERT_NO_FATAL_FAILURE(run(w));
    ASSERT_EQ(offered.size(), 2);
    EXPECT_EQ(offered[1].texts, QStringList(4, QString()));
    EXPECT_EQ(smtp.messages().size(), 1);
    EXPECT_TRUE(filesIn(QDir::tempPath(), QStringLiteral("report_*")).isEmpty());
}

} // namespace
