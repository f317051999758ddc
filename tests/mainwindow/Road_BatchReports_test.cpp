// The batch audit and statistics reports as an administrator makes them: the real "-BATCH"
// start on a library holding audit rows (each SQL dialect on its back end), the criteria
// dialog opened from the batch list's Reports menu, criteria chosen in its controls,
// Generate, and the report printed from its preview into a PDF file that poppler reads back:
// the header with the criteria ("ALL" for those not given), the column captions on every
// sheet, the rows oldest first with their action texts, the sheet numbers and the end line;
// the statistics with a line per user (zeros for a user of uncounted actions only) and a
// TOTAL line that sums the columns. A date range takes in the rows of its first and last day.

#include "audit/admin/AuditCriteria_Form.h"
#include "audit/admin/Processing_Form.h"
#include "audit/admin/Statistics_Form.h"
#include "audit/library/DocsSql.h"
#include "audit/library/Docs_Code.h"
#include "mainwindow/DocsModeTest.h"
#include "platform/print/PagePrinter.h"
#include "support/HoldingProxy.h"
#include "support/PdfReadBack.h"
#include "support/RoadTest.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace road_batch_reports {

struct AuditSeed
{
    const char* when;
    const char* user;
    int action;
    const char* batch;
    const char* message;
};
// Put in out of date order; CAROL has only actions the statistics do not count.
const AuditSeed kAuditSeed[] = {
    {"2026-03-13 23:59:59", "ALICE", 1, "B1", "lastday"},
    {"2026-03-01 09:00:00", "ALICE", 0, "B1", "firstrow"},
    {"2026-03-02 00:00:00", "BOB", 3, "B1", "firstday"},
    {"2026-03-14 00:00:00", "BOB", 7, "B2", "dayafter"},
    {"2026-03-04 12:00:00", "CAROL", 6, "B2", "edited"},
    {"2026-03-04 12:00:01", "CAROL", 8, "B2", "released"},
    {"2026-02-28 10:00:00", "BOB", 4, "B0", "profiled"},
    {"2026-03-05 10:00:00", "ALICE", 5, "O'NEIL", "renamed"},
};

class RoadBatchReports : public RoadTest, public testing::WithParamInterface<RelayLibrary>
{
protected:
    void SetUp() override
    {
        RoadTest::SetUp();
        DocsLibraryFixture::forgetWorkstation();
        onWindow<QPrintPreviewDialog>([this](QPrintPreviewDialog& preview) {
            ++previews;
            previewTitle = preview.windowTitle();
            // The preview's print: the report drawn on the shared printer (the test's PDF).
            if (auto* view = preview.findChild<QPrintPreviewWidget*>()) view->print();
        });
    }
    void TearDown() override
    {
        PagePrinter::setOutputFileForTests(QString());
        DocsLibraryFixture::forgetWorkstation();
        RoadTest::TearDown();
    }

    // The "-BATCH" start as BOB (administrator) on a library with the audit rows (and
    // fillerRows more rows of ALICE's on 2026-03-20). False with skipReason or failure.
    bool startAsAdministrator(int fillerRows = 0)
    {
        bool skip = false;
        const QString why = library.prepare(GetParam(), QStringLiteral("BOB"), &skip);
        if (!why.isEmpty()) {
            (skip ? skipReason : failure) = why;
            return false;
        }
        if (!library.addUser(QStringLiteral("ALICE"), QStringLiteral("Alice Archer"),
                             {QStringLiteral("VELMORA_SCAN")}) ||
            !library.addUser(QStringLiteral("BOB"), QStringLiteral("Bob O'Brien"),
                             {QStringLiteral("VELMORA_ADMIN")}) ||
            !library.addUser(QStringLiteral("CAROL"), QStringLiteral("Carol Cole"),
                             {QStringLiteral("VELMORA_PROFILE")})) {
            failure = library.seed.failure();
            return false;
        }
        for (const QString& id : extraScanUsers)
            if (!library.addUser(id, id, {QStringLiteral("VELMORA_SCAN")})) {
                failure = library.seed.failure();
                return false;
            }
        QList<AuditSeed> rows(std::begin(kAuditSeed), std::end(kAuditSeed));
        for (int i = 0; i < fillerRows; ++i)
            rows.append({"2026-03-20 08:00:00", "ALICE", 1, "B9", "filler"});
        for (const AuditSeed& r : rows) {
            if (!addAuditRow(r)) {
                failure = library.seed.failure();
                return false;
            }
        }
        if (throughProxy) {
            // The workstation reaches the library through a proxy that can answer for it.
            proxy = std::make_unique<HoldingProxy>(library.relay->port());
            QString error;
            if (!proxy->start() ||
                !Docs_Code::WriteRelayServer(QStringLiteral("127.0.0.1"), quint16(proxy->port()), &error)) {
                failure = QStringLiteral("no proxy: ") + error;
                return false;
            }
        }
        DocsLibraryFixture::seedingDone();
        if (!start(QStringLiteral("-BATCH")) || !Processing_Form::instance()) {
            failure = QStringLiteral("the batch list did not open: ") + boxes.prompts().join(u'|');
            return false;
        }
        return true;
    }
    bool addAuditRow(const AuditSeed& r)
    {
        const QString id =
            library.seed.first(QStringLiteral("select system_id from docsadm.people where user_id = '") +
                               QLatin1String(r.user) + u'\'');
        const QString when = QString::fromUtf8(r.when);
        const QString values = QStringLiteral("'%1',%2,%3,'%4','%5'")
                                   .arg(QLatin1String(r.message), id)
                                   .arg(r.action)
                                   .arg(DocsSql::Text(QString::fromUtf8(r.batch)), when);
        const bool sqlServer = GetParam().dialect == RelayDialect::SqlServer;
        return library.seed.run(
            sqlServer ? QStringLiteral(
                            "INSERT INTO DOCSADM.SI_AUDIT (MESSAGE,USER_ID,ACTION,BATCH_ID,ACTIVITY_DATE,"
                            "ACTIVITY_TIME) VALUES (%1,'%2')")
                            .arg(values, when.mid(11))
                      : QStringLiteral(
                            "INSERT INTO DOCSADM.SI_AUDIT (MESSAGE,USER_ID,ACTION,BATCH_ID,ACTIVITY_DATE) "
                            "VALUES (%1)")
                            .arg(values));
    }

    // The batch list's Reports menu, shown to an administrator, and one of its entries.
    static ::testing::AssertionResult chooseReport(QAction* Processing_Form::*entry)
    {
        Processing_Form* list = Processing_Form::instance();
        if (!list) return ::testing::AssertionFailure() << "no batch list";
        if (!list->mnuReports->menuAction()->isVisible())
            return ::testing::AssertionFailure() << "the Reports menu is hidden";
        return use(list->*entry);
    }

    // Generate in the dialog: the report's preview prints into a new PDF, read back.
    PdfReadBack::Document generate(QPushButton* button)
    {
        const QString pdf = picked.file(QStringLiteral("report%1.pdf").arg(++reports));
        PagePrinter::setOutputFileForTests(pdf);
        button->click();
        return PdfReadBack::read(pdf);
    }
    // The text of the sheets, ligatures (the font's "fi") read as their letters.
    static QString text(const PdfReadBack::Document& doc)
    {
        return doc.pageTexts.join(QStringLiteral("\n")).normalized(QString::NormalizationForm_KC);
    }
    // The messages of the audit rows in the order the report shows them.
    static QStringList messagesInOrder(const QString& report)
    {
        QList<std::pair<qsizetype, QString>> found;
        for (const AuditSeed& r : kAuditSeed) {
            const qsizetype at = report.indexOf(QLatin1String(r.message));
            if (at >= 0) found.append({at, QLatin1String(r.message)});
        }
        std::sort(found.begin(), found.end());
        QStringList out;
        for (const auto& f : found)
            out << f.second;
        return out;
    }

    DocsLibraryFixture library;
    bool throughProxy = false;
    std::unique_ptr<HoldingProxy> proxy;
    QStringList extraScanUsers; // more scan users of the library, their full names their ids
    QString skipReason, failure;
    int previews = 0;
    QString previewTitle;
    int reports = 0;
};

#define START_AS_ADMINISTRATOR(...)                                                                          \
    if (!startAsAdministrator(__VA_ARGS__) && !skipReason.isEmpty())                                         \
        GTEST_SKIP() << skipReason.toStdString();                                                            \
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString()

const QRegularExpression kPageOne(QStringLiteral("Page:\\s+1\\b"));
const QRegularExpression kPageTwo(QStringLiteral("Page:\\s+2\\b"));

TEST_P(RoadBatchReports, AuditReportListsTheRowsOfEachCriterionOldestFirst)
{
    START_AS_ADMINISTRATOR();
    struct Run
    {
        const char* what;
        std::function<void(AuditCriteria_Form&)> criteria;
        QStringList messages;
        QStringList header; // texts the header shows
    };
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    const QList<Run> runs = {
        {"no criteria",
         [](AuditCriteria_Form&) {},
         {"profiled", "firstrow", "firstday", "edited", "released", "renamed", "lastday", "dayafter"},
         {"Ostrel", "Audit Report", "Date Generated:", today, "Batch Name: ALL", "User ID: ALL",
          "Action: ALL"}},
        {"date range: the first and the last day are in",
         [](AuditCriteria_Form& f) {
             f.chkUseDates->click();
             f.dtpStartDate->setDate(QDate(2026, 3, 2));
             f.dtpEndDate->setDate(QDate(2026, 3, 13));
         },
         {"firstday", "edited", "released", "renamed", "lastday"},
         {"Start Date: 02/03/2026", "End Date: 13/03/2026", "User ID: ALL"}},
        {"batch name typed in lower case, with a quote",
         [](AuditCriteria_Form& f) { f.txtBatchName->setText(QStringLiteral("o'neil")); },
         {"renamed"},
         {"Batch Name: o'neil", "CHANGED BATCH NAME"}},
        {"user",
         [](AuditCriteria_Form& f) { f.cboUserID->setCurrentText(QStringLiteral("BOB")); },
         {"profiled", "firstday", "dayafter"},
         {"User ID: BOB", "PROFILED BATCH", "QA'D BATCH", "UNLOCKED BATCH"}},
        {"action",
         [](AuditCriteria_Form& f) { f.cboAction->setCurrentText(QStringLiteral("CREATED BATCH")); },
         {"firstrow"},
         {"Action: CREATED BATCH"}},
        {"nothing matches: one empty line",
         [](AuditCriteria_Form& f) { f.txtBatchName->setText(QStringLiteral("NONE")); },
         {},
         {"Batch Name: NONE"}},
    };

    QList<PdfReadBack::Document> documents;
    onWindow<AuditCriteria_Form>([&](AuditCriteria_Form& form) {
        // The user list: a blank entry, then the batch users.
        EXPECT_EQ(form.cboUserID->itemText(0), QStringLiteral(" "));
        for (const char* user : {"ALICE", "BOB", "CAROL"})
            EXPECT_GE(form.cboUserID->findText(QLatin1String(user)), 1) << user;
        EXPECT_FALSE(form.chkUseDates->isChecked());
        EXPECT_FALSE(form.dtpStartDate->isEnabled());
        for (const Run& run : runs) {
            run.criteria(form);
            documents.append(generate(form.cmdGenerate));
            // Back to no criteria for the next run.
            if (form.chkUseDates->isChecked()) form.chkUseDates->click();
            form.txtBatchName->clear();
            form.cboUserID->setCurrentIndex(0);
            form.cboAction->setCurrentIndex(0);
        }
        form.cmdExit->click();
    });
    ASSERT_TRUE(chooseReport(&Processing_Form::mnuReports_Audit));

    ASSERT_EQ(documents.size(), runs.size());
    EXPECT_EQ(previews, runs.size());
    EXPECT_EQ(previewTitle, QStringLiteral("Velmora - Audit Report"));
    for (qsizetype i = 0; i < runs.size(); ++i) {
        const PdfReadBack::Document& doc = documents[i];
        ASSERT_TRUE(doc.loaded) << runs[i].what;
        EXPECT_EQ(doc.title, QStringLiteral("Velmora - Audit Report"));
        ASSERT_EQ(doc.pageSizes.size(), 1) << runs[i].what;
        EXPECT_GT(doc.pageSizes[0].width(), doc.pageSizes[0].height()) << "landscape";
        const QString report = text(doc).simplified();
        EXPECT_EQ(messagesInOrder(report), runs[i].messages) << runs[i].what << "\n" << report.toStdString();
        for (const QString& shown : runs[i].header)
            EXPECT_TRUE(report.contains(shown)) << runs[i].what << ": " << shown.toStdString() << "\n"
                                                << report.toStdString();
        for (const char* caption : {"Date", "Time", "Batch Name", "UserID", "Action", "Message:"})
            EXPECT_TRUE(report.contains(QLatin1String(caption))) << caption;
        EXPECT_TRUE(report.contains(kPageOne)) << report.toStdString();
        EXPECT_TRUE(report.contains(QStringLiteral("*** END OF REPORT ***"))) << report.toStdString();
    }
    // No date range: both dates empty.
    EXPECT_TRUE(text(documents[0]).simplified().contains(QStringLiteral("Start Date: End Date:")))
        << text(documents[0]).toStdString();
}

// A listed user whose login cannot be an id in a statement (a quote in it) makes no
// statement: the operator is told, and no empty report is shown as if nothing matched.
TEST_P(RoadBatchReports, CriteriaThatMakeNoStatementAreSaidNotReportedEmpty)
{
    // A library login holding a quote, which no statement may carry as an id.
    extraScanUsers = {QStringLiteral("O'BRIEN")};
    START_AS_ADMINISTRATOR();
    onWindow<AuditCriteria_Form>([&](AuditCriteria_Form& form) {
        form.cboUserID->setCurrentText(QStringLiteral("O'BRIEN"));
        form.cmdGenerate->click();
        form.cmdExit->click();
    });
    ASSERT_TRUE(chooseReport(&Processing_Form::mnuReports_Audit));
    EXPECT_EQ(previews, 0);
    ASSERT_FALSE(boxes.prompts().isEmpty());
    EXPECT_TRUE(boxes.prompts().last().startsWith(QStringLiteral("The report was not made: \"O'BRIEN\" is not a "
                                                                 "library id")))
        << boxes.prompts().join(u'|').toStdString();
}

TEST_P(RoadBatchReports, ALongAuditReportRunsOnToMoreSheets)
{
    START_AS_ADMINISTRATOR(60);
    PdfReadBack::Document doc;
    onWindow<AuditCriteria_Form>([&](AuditCriteria_Form& form) {
        doc = generate(form.cmdGenerate);
        form.cmdExit->click();
    });
    ASSERT_TRUE(chooseReport(&Processing_Form::mnuReports_Audit));
    ASSERT_TRUE(doc.loaded);
    ASSERT_GE(doc.pageSizes.size(), 2);
    const qsizetype last = doc.pageTexts.size() - 1;
    for (qsizetype page = 0; page <= last; ++page) {
        const QString sheet = doc.pageTexts[page].normalized(QString::NormalizationForm_KC).simplified();
        EXPECT_TRUE(sheet.contains(QStringLiteral("Batch Name")) &&
                    sheet.contains(QStringLiteral("Message:")))
            << "captions on sheet " << page + 1;
        EXPECT_TRUE(sheet.contains(QRegularExpression(QStringLiteral("Page:\\s+%1\\b").arg(page + 1))))
            << sheet.toStdString();
        EXPECT_EQ(sheet.contains(QStringLiteral("*** END OF REPORT ***")), page == last) << page + 1;
        EXPECT_EQ(sheet.contains(QStringLiteral("Date Generated:")), page == 0) << page + 1;
    }
    EXPECT_EQ(text(doc).count(QStringLiteral("filler")), 60);
    EXPECT_TRUE(doc.pageTexts[0].simplified().contains(kPageOne));
    EXPECT_TRUE(doc.pageTexts[1].simplified().contains(kPageTwo));
}

// The statistics line of a user in the report's text: the name and seven counts.
QList<int> countsOf(const QString& report, const QString& name)
{
    const QRegularExpression line(QRegularExpression::escape(name) + QStringLiteral("((?:\\s+\\d+){7})"));
    const QRegularExpressionMatch m = line.match(report);
    QList<int> counts;
    if (!m.hasMatch()) return counts;
    for (const QString& n : m.captured(1).split(u' ', Qt::SkipEmptyParts))
        counts << n.toInt();
    return counts;
}

TEST_P(RoadBatchReports, StatisticsReportCountsEachUsersActionsAndTotalsTheColumns)
{
    START_AS_ADMINISTRATOR();
    QList<PdfReadBack::Document> documents;
    onWindow<Statistics_Form>([&](Statistics_Form& form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Velmora - Statistics Report"));
        EXPECT_EQ(form.cboUser->itemText(0), QString());
        documents.append(generate(form.cmdPrint));
        form.chkUseDates->click();
        form.dtpStartDate->setDate(QDate(2026, 3, 2));
        form.dtpEndDate->setDate(QDate(2026, 3, 13));
        documents.append(generate(form.cmdPrint));
        form.cboUser->setCurrentText(QStringLiteral("ALICE"));
        documents.append(generate(form.cmdPrint));
        form.cmdExit->click();
    });
    ASSERT_TRUE(chooseReport(&Processing_Form::mnuReports_Statistics));
    ASSERT_EQ(documents.size(), 3);
    EXPECT_EQ(previewTitle, QStringLiteral("Velmora - Statistics Report"));

    struct Expected
    {
        const char* what;
        QList<std::pair<QString, QList<int>>> lines;
        QStringList header;
    };
    const Expected expected[] = {
        {"every row",
         {{"Alice Archer", {1, 1, 0, 0, 0, 1, 0}},
          {"Bob O'Brien", {0, 0, 0, 1, 1, 0, 1}},
          {"Carol Cole", {0, 0, 0, 0, 0, 0, 0}}},
         {"Start Date: End Date: User ID: ALL"}},
        {"date range",
         {{"Alice Archer", {0, 1, 0, 0, 0, 1, 0}},
          {"Bob O'Brien", {0, 0, 0, 1, 0, 0, 0}},
          {"Carol Cole", {0, 0, 0, 0, 0, 0, 0}}},
         {"Start Date: 02/03/2026 End Date: 13/03/2026 User ID: ALL"}},
        {"date range and user", {{"Alice Archer", {0, 1, 0, 0, 0, 1, 0}}}, {"User ID: ALICE"}},
    };
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(documents[i].loaded);
        EXPECT_EQ(documents[i].title, QStringLiteral("Velmora - Statistics Report"));
        const QString report = text(documents[i]).simplified();
        for (const char* caption :
             {"User Name", "Created Batch", "Modified Batch", "Deleted Batch", "QA'D Batch", "Profiled Batch",
              "Changed Name", "Unlocked Batch", "Statistics Report", "*** END OF REPORT ***"})
            EXPECT_TRUE(report.contains(QLatin1String(caption))) << caption << "\n" << report.toStdString();
        for (const QString& shown : expected[i].header)
            EXPECT_TRUE(report.contains(shown)) << shown.toStdString() << "\n" << report.toStdString();
        EXPECT_TRUE(report.contains(kPageOne));
        QList<int> sums(7, 0);
        for (const auto& [name, counts] : expected[i].lines) {
            EXPECT_EQ(countsOf(report, name), counts)
                << expected[i].what << ": " << name.toStdString() << "\n"
                << report.toStdString();
            for (int c = 0; c < 7; ++c)
                sums[c] += counts[c];
        }
        for (const char* absent : {"Alice Archer", "Bob O'Brien", "Carol Cole"}) {
            const bool listed = std::any_of(expected[i].lines.begin(), expected[i].lines.end(),
                                            [&](const auto& l) { return l.first == QLatin1String(absent); });
            EXPECT_EQ(report.contains(QLatin1String(absent)), listed) << expected[i].what << ": " << absent;
        }
        EXPECT_EQ(countsOf(report, QStringLiteral("TOTAL")), sums) << expected[i].what;
    }
}

TEST_P(RoadBatchReports, AnEndDateBeforeTheStartDateIsRefused)
{
    START_AS_ADMINISTRATOR();
    onWindow<AuditCriteria_Form>([&](AuditCriteria_Form& form) {
        form.chkUseDates->click();
        EXPECT_TRUE(form.dtpStartDate->isEnabled());
        form.dtpStartDate->setDate(QDate(2026, 3, 10));
        form.dtpEndDate->setDate(QDate(2026, 3, 12));
        form.dtpEndDate->setDate(QDate(2026, 3, 9));
        // The changed picker is back at today; the start date stays.
        EXPECT_EQ(form.dtpEndDate->date(), QDate::currentDate());
        EXPECT_EQ(form.dtpStartDate->date(), QDate(2026, 3, 10));
        form.cmdExit->click();
    });
    ASSERT_TRUE(chooseReport(&Processing_Form::mnuReports_Audit));
    EXPECT_EQ(complaints(), QStringList{QStringLiteral("End Date cannot be earlier than Start Date!")});
}

// A report's query the library refuses (its error form, as a lock time-out answers while
// other stations write audit rows) is no answer of "nothing matches": the operator is told
// the report was not made, with the library's reason, and no report is shown. Each report
// is run answered first, then refused.
TEST_P(RoadBatchReports, AQueryTheLibraryRefusesIsSaidNotReportedEmpty)
{
    throughProxy = true;
    START_AS_ADMINISTRATOR();
    struct Report
    {
        const char* name;
        QAction* Processing_Form::*menu;
        QString answeredHolds; // a line the answered report shows
    };
    const Report reports[] = {
        {"the audit report", &Processing_Form::mnuReports_Audit, QStringLiteral("firstrow")},
        {"the statistics report", &Processing_Form::mnuReports_Statistics, QStringLiteral("Alice Archer")},
    };
    for (const Report& r : reports)
        for (const bool refused : {false, true}) {
            SCOPED_TRACE(std::string(r.name) + (refused ? ", its query refused" : ", its query answered"));
            proxy->refuse(refused ? QByteArray("VELMORA:SELECT ") : QByteArray(),
                          "ERROR Lock request time out period exceeded.EOT__EOT", "DOCSADM.SI_AUDIT");
            const int previewsBefore = previews;
            const int refusedBefore = proxy->refused();
            const qsizetype boxesBefore = boxes.requests().size();
            const QString pdf = picked.file(QStringLiteral("%1-%2.pdf").arg(r.name).arg(refused));
            const auto run = [&](QPushButton* make, QPushButton* exit) {
                PagePrinter::setOutputFileForTests(pdf);
                make->click();
                exit->click();
            };
            if (r.menu == &Processing_Form::mnuReports_Audit)
                onWindow<AuditCriteria_Form>([&](AuditCriteria_Form& f) { run(f.cmdGenerate, f.cmdExit); });
            else
                onWindow<Statistics_Form>([&](Statistics_Form& f) { run(f.cmdPrint, f.cmdExit); });
            ASSERT_TRUE(chooseReport(r.menu));
            const QString report =
                QFileInfo::exists(pdf) ? text(PdfReadBack::read(pdf)).simplified() : QString();
            const QStringList said = boxes.prompts().mid(boxesBefore);
            if (refused) {
                EXPECT_GT(proxy->refused(), refusedBefore)
                    << "the query was not refused: the case shows nothing";
                ASSERT_EQ(said.size(), 1) << "the operator was not told: " << report.toStdString();
                EXPECT_TRUE(said.front().startsWith(QStringLiteral("The report was not made")) &&
                            said.front().contains(QStringLiteral("Lock request time out period exceeded")))
                    << said.front().toStdString();
                EXPECT_EQ(previews, previewsBefore) << "an empty report was shown as if nothing matched";
                EXPECT_TRUE(report.isEmpty()) << report.toStdString();
            } else {
                EXPECT_EQ(previews, previewsBefore + 1);
                EXPECT_TRUE(said.isEmpty()) << said.join(u'|').toStdString();
                EXPECT_TRUE(report.contains(r.answeredHolds)) << report.toStdString();
            }
        }
}

INSTANTIATE_RELAY_LIBRARIES(Libraries, RoadBatchReports, mainRelayLibraries());

} // namespace road_batch_reports
