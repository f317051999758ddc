// Routing as the operator runs it: the real start-up on fresh data folders from the shipped
// Default.cfg with a route added, Run > Routing, Run Routing in the window, and the window
// left to route until its folders are empty. What the operator then finds: each document
// once in its place (a folder, a mailbox, an FTP root, the fax outbox), the audit log and
// the audit rows, the routed count, and the damaged file in the error folder with its
// error.log line and the notice mailed. Mail and FTP sources are fetched and routed once.
#include "audit/Audit_Code_Database.h"
#include "foundation/Debug_Code.h"
#include "mainwindow/Main_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "platform/fax/FaxOutbox.h"
#include "routing/admin/Route_Form.h"
#include "routing/engine/RoutingGlobals.h"
#include "routing/engine/RoutingPickup.h"
#include "settings/RootSettings.h"
#include "settings/RouteRule_Class.h"
#include "settings/RouteRules_Collection.h"
#include "settings/Route_Class.h"
#include "settings/Routing_Collection.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "startup/RoutingStartUpTest.h"
#include "support/AuditRows.h"
#include "support/BarcodeTestPages.h"
#include "support/FtpTestServer.h"
#include "support/MsgBoxRecorder.h"
#include "support/Pop3TestServer.h"
#include "support/SmtpTestServer.h"
#include "support/TempFolder.h"
#include "support/TestPages.h"
#include "support/TiffTestFiles.h"

#include <ZXing/BarcodeFormat.h>

#include <QAction>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

// Document n's pages are 1700 + 10 n pixels wide: every output tells which documents it holds.
constexpr int kRoadBaseWidth = 1700;

int roadDocOf(int width)
{
    return (width - kRoadBaseWidth) / 10;
}

// A page of document n: a Code 39 sheet ("DOC-n") when it starts the document, and the
// heading word printed large enough for the OCR of a 200 dpi page.
QImage roadPage(int n, const QString& heading, bool separator)
{
    std::vector<BarcodePlaced> placed;
    if (separator)
        placed.push_back(
            {barcodeSymbol(ZXing::BarcodeFormat::Code39, "DOC-" + std::to_string(n), 3), {200, 120}});
    QImage text = TestPages::canvas(1400, 400);
    {
        QPainter painter(&text);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(90);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRect(0, 0, 1400, 400), Qt::AlignLeft | Qt::AlignVCenter, heading);
    }
    placed.push_back({text, {150, 700}});
    return barcodeSheet({kRoadBaseWidth + 10 * n, 2200}, placed).image;
}

// The documents an output file holds, by its page widths (each document once).
QList<int> roadDocsIn(const QString& tiff)
{
    QList<int> docs;
    for (int w : TiffTestFiles::pageWidths(tiff))
        if (!docs.contains(roadDocOf(w))) docs << roadDocOf(w);
    return docs;
}

QStringList roadFiles(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

QByteArray roadQuoted(const QString& text)
{
    return "\"" + text.toUtf8() + "\"";
}

QString roadToday()
{
    return QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
}

QStringList roadLogLines(const QString& folder, const QString& name)
{
    const QByteArray bytes = TempFolder::read(QDir(folder).filePath(roadToday() + QLatin1Char('/') + name));
    return QString::fromUtf8(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

class RoadRoutingTest : public RoutingStartUpTest
{
protected:
    int answerRouteWindow(Route_Form& w) override { return runWindow(w); }

    // Starts the program on the shipped settings with the route "Docs" (its keys after its
    // source, audit and error folders) and its rules (name, keys), UNMATCHED last.
    void startWithRoute(const QByteArray& routeKeys, const QList<std::pair<QByteArray, QByteArray>>& rules)
    {
        QByteArray cfg = shippedSettings();
        ASSERT_FALSE(cfg.contains("[Routing]"));
        QByteArray names, sections;
        for (const auto& [name, keys] : rules) {
            names += (names.isEmpty() ? "" : ";") + name;
            sections += "\r\n[Routing_Docs_" + name + "]\r\n" + keys + "\r\n";
        }
        cfg += "\r\n[Routing]\r\nRoutingNames=\"_Default;Docs\"\r\nLastRoutingName=\"Docs\"\r\n\r\n[Routing_"
               "Docs]\r\n"
               "SourcePath=" +
               roadQuoted(source.path()) + "\r\nAuditPath=" + roadQuoted(audit.path()) +
               "\r\nErrorPath=" + roadQuoted(errors.path()) + "\r\nRoutingRules=\"" + names + "\"\r\n" +
               routeKeys + "\r\n" + sections;
        shipSettings(cfg);
        // The recognition language's dictionary, as an installation has it.
        program.write(QStringLiteral("ENGLISH.WDC"), "dictionary");
        int exitCode = -1;
        ASSERT_TRUE(Globals_Code::StartUp(QString(), &exitCode, program.path()));
        ASSERT_NE(Main_Form::instance(), nullptr);
        ASSERT_TRUE(Audit_Code::PrepareAuditDatabase());
        route = RequireUserSettings().Routes().Item(QStringLiteral("Docs")).get();
        ASSERT_NE(route, nullptr);
    }
    // The user's mail settings pointing at the SMTP server.
    void useSmtp(int port)
    {
        UserSettings_Class& user = RequireUserSettings();
        user.setUseSMTPEmail(true);
        user.setSMTPLogin(QStringLiteral("scanner"));
        user.setSMTPPassword(QStringLiteral("smtp-Secret-5"));
        user.setSMTPHost(QStringLiteral("127.0.0.1:%1").arg(port));
        user.setSMTPSendersName(QStringLiteral("Routing Station"));
        user.setSMTPReplyAddress(QStringLiteral("station@example.com"));
        user.setMailAllowPlainText(true);
    }

    // Run > Routing; in the window, Run Routing, then events run until done() holds (at most
    // a few minutes), then Stop Routing and Exit.
    void runRouting(std::function<bool(Route_Form&)> isDone)
    {
        done = std::move(isDone);
        QAction* item = Main_Form::instance()->menus->mnuRun[2];
        ASSERT_TRUE(item->isEnabled());
        item->trigger();
        EXPECT_EQ(modals.count(QStringLiteral("Route_Form")), 1);
    }
    int runWindow(Route_Form& w)
    {
        QObject::connect(w.txtJobStatusValue, &QLineEdit::textChanged,
                         [this](const QString& text) { statuses << text; });
        // Shown, as the real window is while it runs.
        w.show();
        w.cmdStartRouting->click();
        activeAfterRun = RoutingState().RoutingActive;
        const QDateTime giveUp = QDateTime::currentDateTime().addSecs(300);
        while (!(finished = done(w)) && QDateTime::currentDateTime() < giveUp)
            QTest::qWait(50);
        routeCount = w.lblRouteCount->text();
        errorButtonShown = !w.cmdErrorWarning->isHidden();
        w.cmdStopRouting->click();
        w.CmdExit->click();
        return w.result();
    }
    // Routing passes finished so far: the inbound stage ends its status with " Done".
    int passesDone() const
    {
        int passes = 0;
        for (const QString& s : statuses)
            if (s.endsWith(QStringLiteral(" Done"))) ++passes;
        return passes;
    }
    // Neither the source folder nor the route's work folder holds a file.
    bool foldersEmpty() const
    {
        return roadFiles(source.path()).isEmpty() && roadFiles(Routing_Code::RouteWorkFolder()).isEmpty();
    }
    // Waiting for the next pass, with every routed document counted on the window.
    static bool waiting(Route_Form& w)
    {
        return w.txtJobStatusValue->text().startsWith(QStringLiteral("Waiting.."));
    }

    // Writes documents as a multi-page TIFF in the source folder: document n's heading.
    void writeBatch(const QString& name, const QList<std::pair<int, QString>>& docs, int pagesEach = 1)
    {
        std::vector<PixImage> pages;
        for (const auto& [n, heading] : docs)
            for (int p = 0; p < pagesEach + (n % 3 == 0 ? 1 : 0); ++p)
                pages.push_back(barcodeScannedPage(roadPage(n, heading, p == 0), scratch.path()));
        ASSERT_TRUE(barcodeAppendPages(scratch.file(name), pages));
        // Into the source folder whole, as a scanner delivers a finished file.
        ASSERT_TRUE(QFile::rename(scratch.file(name), source.file(name)));
    }

    MsgBoxRecorder boxes{MsgBoxResult::OK};
    TempFolder source, audit, errors, outbound, targets, scratch;
    Route_Class* route = nullptr;
    std::function<bool(Route_Form&)> done;
    QStringList statuses;
    QString routeCount;
    bool finished = false, activeAfterRun = false, errorButtonShown = false;
};

// Thirty-one documents in three scanned files, split at their barcode sheets and sorted by
// the words printed on them; one damaged file beside them.
TEST_F(RoadRoutingTest, RunRoutingSortsScannedDocumentsIntoTheirPlacesOnce)
{
    SmtpTestServer smtp;
    smtp.requireLogin(QStringLiteral("scanner"), QStringLiteral("smtp-Secret-5"));
    ASSERT_TRUE(smtp.start()) << smtp.failure().toStdString();
    FtpTestServer ftp;
    ASSERT_TRUE(ftp.start()) << ftp.failure().toStdString();
    const QString invoices = targets.file(QStringLiteral("invoices"));
    const QString unmatched = targets.file(QStringLiteral("unmatched"));
    const QByteArray copyOff = "OutputOption_0=False\r\n";
    startWithRoute(
        "RoutingType=1\r\nOCR_Engine=0\r\nSeparatorType=2\r\nBarcodeType=\"CODE 39\"\r\nFixedPageCount=-1\r\n"
        "PollingInterval=1\r\nOutputDensityH=0\r\nOutputDensityV=0\r\nEnableAuditLog=True\r\n"
        "HaltOnError=False\r\nUpdateAuditDatabase=True\r\nOutboundFaxesPath=" +
            roadQuoted(outbound.path()),
        {{"INVOICE",
          "IncludeKeyWords=\"INVOICE\"\r\nIncludeMinMatch=1\r\nTargetPath=" + roadQuoted(invoices)},
         {"ORDER", "IncludeKeyWords=\"ORDER\"\r\nIncludeMinMatch=1\r\n" + copyOff +
                       "OutputOption_1=True\r\nTargetEmail=\"orders@example.com\"\r\n"
                       "TargetEmailMessage=\"A new order\""},
         {"STATEMENT", "IncludeKeyWords=\"STATEMENT\"\r\nIncludeMinMatch=1\r\n" + copyOff +
                           "OutputOption_2=True\r\nTargetFTPServer=\"127.0.0.1\"\r\nFTPPort=\"" +
                           QByteArray::number(ftp.port()) +
                           "\"\r\nTargetFTPUsername=" + roadQuoted(ftp.user()) + "\r\nFTPAllowPlain=True"},
         {"FAX", "IncludeKeyWords=\"FAX\"\r\nIncludeMinMatch=1\r\n" + copyOff +
                     "OutputOption_3=True\r\nTargetFaxNumber=\"0299998888\""},
         // The mail server refuses this address: the document is not delivered, so it goes to
         // the error folder (the route goes on with the others).
         {"REFUND", "IncludeKeyWords=\"REFUND\"\r\nIncludeMinMatch=1\r\n" + copyOff +
                        "OutputOption_1=True\r\nTargetEmail=\"refused@example.com\""},
         {"UNMATCHED", "TargetPath=" + roadQuoted(unmatched) +
                           "\r\nTargetEmail=\"admin@example.com\"\r\nTargetEmailMessage=\"Please look\""}});
    if (HasFatalFailure()) return;
    route->RoutingRules().Item(QStringLiteral("STATEMENT"))->setFTPPassword(ftp.password());
    useSmtp(smtp.port());

    const QStringList headings = {QStringLiteral("INVOICE"), QStringLiteral("ORDER"),
                                  QStringLiteral("STATEMENT"), QStringLiteral("FAX"), QStringLiteral("MEMO")};
    std::map<QString, QList<int>> expected; // heading -> documents
    for (int batch = 0; batch < 3; ++batch) {
        QList<std::pair<int, QString>> docs;
        for (int i = 0; i < 10; ++i) {
            const int n = batch * 10 + i;
            docs.push_back({n, headings[n % 5]});
            expected[headings[n % 5]] << n;
        }
        if (batch == 2) {
            docs.push_back({30, QStringLiteral("REFUND")});
            expected[QStringLiteral("REFUND")] << 30;
        }
        writeBatch(QStringLiteral("batch%1.tif").arg(batch + 1), docs);
        if (HasFatalFailure()) return;
    }
    // A scan cut off before its first page's directory: no page can be read.
    ASSERT_TRUE(TiffTestFiles::writeBilevel(scratch.file(QStringLiteral("damaged.tif")), {1, 2}));
    const QByteArray whole = TempFolder::read(scratch.file(QStringLiteral("damaged.tif")));
    const QByteArray damaged = whole.left(whole.size() / 3);
    source.write(QStringLiteral("damaged.tif"), damaged);

    runRouting([&](Route_Form& w) { return foldersEmpty() && waiting(w) && passesDone() > 0; });
    EXPECT_TRUE(finished) << "still in the source folder: "
                          << roadFiles(source.path()).join(u'|').toStdString();
    EXPECT_TRUE(activeAfterRun);
    EXPECT_FALSE(RoutingState().RoutingActive) << "closing the window stopped routing";

    // Copies: the invoices and the unmatched documents, each once.
    QList<int> got;
    for (const QString& f : roadFiles(invoices))
        got += roadDocsIn(QDir(invoices).filePath(f));
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected[QStringLiteral("INVOICE")]);
    got.clear();
    for (const QString& f : roadFiles(unmatched))
        got += roadDocsIn(QDir(unmatched).filePath(f));
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected[QStringLiteral("MEMO")]);

    // Mail: each order once to its address; the notice of the refused mail, with the
    // document, to the address of the last rule.
    got.clear();
    QList<int> notices;
    for (const QJsonObject& m : smtp.messages()) {
        const QString to = m[QStringLiteral("rcpt_to")].toArray().at(0).toString();
        const QString subject =
            m[QStringLiteral("headers")].toObject()[QStringLiteral("subject")].toArray().at(0).toString();
        const QJsonArray attachments = m[QStringLiteral("attachments")].toArray();
        if (to == QStringLiteral("admin@example.com")) {
            EXPECT_EQ(subject, QStringLiteral("Velmora Routing Error Notification"));
            for (const auto& a : attachments)
                notices += roadDocsIn(scratch.write(
                    QStringLiteral("notice.tif"),
                    QByteArray::fromBase64(a.toObject()[QStringLiteral("data")].toString().toLatin1())));
            continue;
        }
        EXPECT_EQ(to, QStringLiteral("orders@example.com"));
        EXPECT_EQ(subject, QStringLiteral("Velmora Routing Email Job Notification"));
        ASSERT_EQ(attachments.size(), 1);
        const QString file = scratch.write(
            QStringLiteral("mailed.tif"),
            QByteArray::fromBase64(attachments[0].toObject()[QStringLiteral("data")].toString().toLatin1()));
        got += roadDocsIn(file);
    }
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected[QStringLiteral("ORDER")]);
    EXPECT_EQ(notices, expected[QStringLiteral("REFUND")]);

    // FTP: each statement once in the server's folder.
    got.clear();
    for (const QString& f : roadFiles(ftp.root()))
        got += roadDocsIn(QDir(ftp.root()).filePath(f));
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected[QStringLiteral("STATEMENT")]);

    // Fax: a job in the outbox per fax document, dialled with the leading zero; the copy
    // handed over is kept in Sent_Faxes.
    got.clear();
    const QString sent = outbound.file(QStringLiteral("Sent_Faxes"));
    for (const QString& f : roadFiles(sent))
        got += roadDocsIn(QDir(sent).filePath(f));
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected[QStringLiteral("FAX")]);
    const QString outbox = RequireUserSettings().FaxOutboxFolder();
    const QStringList jobs = QDir(outbox).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    EXPECT_EQ(jobs.size(), expected[QStringLiteral("FAX")].size());
    for (const QString& job : jobs)
        EXPECT_TRUE(
            Fax::ReadJobRecipient(QDir(outbox).filePath(job)).contains(QStringLiteral("Number=0299998888")))
            << job.toStdString();

    // The error folder (beside today's error.log): the damaged file kept whole, and the document whose
    // mail was refused, each with its error line.
    const QString dated = QDir(errors.path()).filePath(roadToday());
    QStringList failed = roadFiles(dated);
    ASSERT_TRUE(failed.removeOne(QStringLiteral("damaged.tif"))) << failed.join(u'|').toStdString();
    failed.removeOne(QStringLiteral("error.log"));
    EXPECT_EQ(TempFolder::read(QDir(dated).filePath(QStringLiteral("damaged.tif"))), damaged);
    ASSERT_EQ(failed.size(), 1) << failed.join(u'|').toStdString();
    EXPECT_EQ(roadDocsIn(QDir(dated).filePath(failed[0])), expected[QStringLiteral("REFUND")]);
    QStringList errorLines = roadLogLines(errors.path(), QStringLiteral("error.log"));
    ASSERT_EQ(errorLines.size(), 3) << errorLines.join(u'\n').toStdString();
    const QStringList setAside = errorLines.filter(
        QStringLiteral("damaged.tif could not be converted into a TIFF, moved to the error folder "));
    ASSERT_EQ(setAside.size(), 1) << errorLines.join(u'\n').toStdString();
    errorLines.removeOne(setAside[0]);
    // The mail server's refusal, which routing shows in no box, is in the error log too: a
    // refusal for good, not sent again.
    EXPECT_TRUE(errorLines[0].startsWith(
        failed[0] + QStringLiteral(" The mail server refused the email, so it was not sent again.")))
        << errorLines[0].toStdString();
    EXPECT_TRUE(errorLines[0].contains(QStringLiteral("550"))) << errorLines[0].toStdString();
    EXPECT_TRUE(errorLines[1].startsWith(failed[0] + QStringLiteral(" FAILED emailed by rule REFUND to "
                                                                    "refused@example.com at ")))
        << errorLines[1].toStdString();

    // The audit log: a line per routed document under its rule.
    const QStringList auditLines = roadLogLines(audit.path(), QStringLiteral("audit.log"));
    const std::map<QString, QString> actions = {
        {QStringLiteral("INVOICE"), QStringLiteral(" copied by rule INVOICE to ") + invoices},
        {QStringLiteral("ORDER"), QStringLiteral(" emailed by rule ORDER to orders@example.com (ORDER)")},
        {QStringLiteral("STATEMENT"), QStringLiteral(" ftp'ed by rule STATEMENT to 127.0.0.1 (STATEMENT)")},
        {QStringLiteral("FAX"), QStringLiteral(" faxed by rule FAX to 0299998888 (FAX)")},
        {QStringLiteral("MEMO"), QStringLiteral(" copied by rule UNMATCHED to ") + unmatched},
        {QStringLiteral("REFUND"),
         QStringLiteral(" FAILED emailed by rule REFUND to refused@example.com (REFUND)")},
    };
    for (const auto& [heading, action] : actions) {
        SCOPED_TRACE(heading.toStdString());
        EXPECT_EQ(auditLines.filter(action).size(), expected[heading].size())
            << auditLines.join(u'\n').toStdString();
    }
    EXPECT_EQ(auditLines
                  .filter(QStringLiteral("damaged.tif could not be converted into a TIFF, moved to the "
                                         "error folder "))
                  .size(),
              1);
    EXPECT_EQ(auditLines.size(), 32) << auditLines.join(u'\n').toStdString();

    // The audit rows: one per document delivered, by rule.
    const QList<QVariantMap> rows = completedWorkRows();
    EXPECT_EQ(rows.size(), 30);
    std::map<QString, int> byRule;
    for (const QVariantMap& row : rows) {
        EXPECT_EQ(row.value(QStringLiteral("Module_Type")).toString(), QStringLiteral("ROUTING"));
        EXPECT_EQ(row.value(QStringLiteral("Job_Type")).toString(), QStringLiteral("Docs"));
        ++byRule[row.value(QStringLiteral("Routing_Rulename")).toString().section(u' ', 0, 0)];
    }
    EXPECT_EQ(byRule[QStringLiteral("INVOICE")], 6);
    EXPECT_EQ(byRule[QStringLiteral("ORDER")], 6);
    EXPECT_EQ(byRule[QStringLiteral("STATEMENT")], 6);
    EXPECT_EQ(byRule[QStringLiteral("FAX")], 6);
    EXPECT_EQ(byRule[QStringLiteral("UNMATCHED")], 6);

    // The refused mail's document did not arrive: it is set aside, not counted as routed.
    EXPECT_EQ(routeCount, QStringLiteral("Routed: 30"));
    EXPECT_TRUE(errorButtonShown) << "Errors Logged";
    // Routing runs unattended: the refused mail and the damaged file are said by the error
    // log and the "Errors Logged" button, and nothing waits on a box.
    EXPECT_TRUE(boxes.requests().isEmpty()) << boxes.prompts().join(u'|').toStdString();
}

// A scan whose second page cannot be read is not routed in part: the file is kept whole in
// the error folder, and both routing logs say so while the window is up; no box waits.
TEST_F(RoadRoutingTest, APartlyReadableScanIsSetAsideWholeAndLogged)
{
    const QString out = targets.file(QStringLiteral("out"));
    startWithRoute(
        "RoutingType=2\r\nPollingInterval=1\r\nOutputDensityH=0\r\nOutputDensityV=0\r\nEnableAuditLog=True",
        {{"UNMATCHED", "TargetPath=" + roadQuoted(out)}});
    if (HasFatalFailure()) return;
    ASSERT_TRUE(TiffTestFiles::writeBilevel(source.file(QStringLiteral("good.tif")), {3, 4}));
    const QString broken = scratch.file(QStringLiteral("broken.tif"));
    ASSERT_TRUE(TiffTestFiles::writeBilevel(broken, {1, 2}));
    QByteArray bytes = TempFolder::read(broken);
    const QList<uint64_t> strips = TiffTestFiles::stripOffsets(broken, 2);
    ASSERT_FALSE(strips.isEmpty());
    bytes.replace(qsizetype(strips[0]), 200, QByteArray(200, '\0'));
    source.write(QStringLiteral("broken.tif"), bytes);

    runRouting([&](Route_Form& w) { return foldersEmpty() && waiting(w) && passesDone() > 0; });
    EXPECT_TRUE(finished);
    EXPECT_EQ(roadFiles(out), QStringList{QStringLiteral("good.tif")});
    // Folder routing keeps failed files in the error folder itself.
    EXPECT_EQ(roadFiles(errors.path()), QStringList{QStringLiteral("broken.tif")});
    EXPECT_EQ(TempFolder::read(errors.file(QStringLiteral("broken.tif"))), bytes);
    EXPECT_TRUE(boxes.requests().isEmpty()) << boxes.prompts().join(u'|').toStdString();
    const QString line = QStringLiteral("broken.tifError 1 loading page number 2, a partial image load has "
                                        "occured. Moving image: ") +
                         source.file(QStringLiteral("broken.tif")) + QStringLiteral(" to Errors folder: ") +
                         errors.path();
    const QStringList errorLines = roadLogLines(errors.path(), QStringLiteral("error.log"));
    ASSERT_EQ(errorLines.size(), 1);
    EXPECT_TRUE(errorLines[0].startsWith(line + QStringLiteral(" at "))) << errorLines[0].toStdString();
    const QStringList auditLines = roadLogLines(audit.path(), QStringLiteral("audit.log"));
    ASSERT_EQ(auditLines.size(), 2) << auditLines.join(u'\n').toStdString();
    EXPECT_EQ(auditLines.filter(QStringLiteral("good.tif copied by rule UNMATCHED")).size(), 1);
    EXPECT_EQ(auditLines.filter(line + QStringLiteral(" () at ")).size(), 1)
        << auditLines.join(u'\n').toStdString();
}

// The routing history names the folder the last copy went to, after "Copy Successful to:".
TEST_F(RoadRoutingTest, TheHistoryNamesTheFolderTheCopyWentTo)
{
    const QString out = targets.file(QStringLiteral("sorted/other"));
    startWithRoute("RoutingType=2\r\nPollingInterval=1\r\nOutputDensityH=0\r\nOutputDensityV=0",
                   {{"UNMATCHED", "TargetPath=" + roadQuoted(out)}});
    if (HasFatalFailure()) return;
    ASSERT_TRUE(TiffTestFiles::writeBilevel(source.file(QStringLiteral("letter.tif")), {3}));
    QString history;

    runRouting([&](Route_Form& w) {
        history = w.lblFileName->text() + u'|' + w.lblRuleMatch->text() + u'|' + w.lblMatchingRule->text();
        return foldersEmpty() && waiting(w) && passesDone() > 0;
    });

    EXPECT_TRUE(finished);
    EXPECT_EQ(roadFiles(out), QStringList{QStringLiteral("letter.tif")});
    EXPECT_EQ(history,
              QStringLiteral("letter.tif|Copy Successful to: ") + out + QStringLiteral("|UNMATCHED"));
}

// Documents mailed to the route's POP3 mailbox and left on its FTP source are fetched,
// routed once, and gone from both servers; a second pass finds nothing new.
TEST_F(RoadRoutingTest, MailAndFtpSourcesAreFetchedAndRoutedOnce)
{
    Pop3TestServer pop3;
    ASSERT_TRUE(pop3.start()) << pop3.failure().toStdString();
    FtpTestServer ftp;
    ASSERT_TRUE(ftp.start()) << ftp.failure().toStdString();
    const QString out = targets.file(QStringLiteral("out"));
    startWithRoute(
        "RoutingType=0\r\nBarcodeType=\"CODE 39\"\r\nSeparatorType=3\r\nPollingInterval=1\r\n"
        "OutputDensityH=0\r\nOutputDensityV=0\r\n"
        "DownloadEmails1=True\r\nPOP3Server1=" +
            roadQuoted(pop3.host()) + "\r\nPOP3Username1=" + roadQuoted(pop3.user()) +
            "\r\nImportFTPFiles=True\r\nFTPImportEnabled0=True\r\nFTPImportServer0=\"127.0.0.1\"\r\n"
            "FTPImportPort0=\"" +
            QByteArray::number(ftp.port()) + "\"\r\nFTPImportUser0=" + roadQuoted(ftp.user()) +
            "\r\nFTPImportFolder0=\"in\"\r\nFTPImportAllowPlain0=True\r\nFilesToImport=\"*.tif\"",
        {{"UNMATCHED", "TargetPath=" + roadQuoted(out)}});
    if (HasFatalFailure()) return;
    RequireUserSettings().setMailAllowPlainText(true);
    route->setPOP3Password(pop3.password(), 1);
    route->setFTPImportPassword(ftp.password(), 0);

    // Two documents by mail, one message each, and two on the FTP server.
    for (int n : {1, 2}) {
        const QString file = scratch.file(QStringLiteral("mail%1.tif").arg(n));
        ASSERT_TRUE(barcodeAppendPages(
            file, {barcodeScannedPage(roadPage(n, QStringLiteral("MEMO"), true), scratch.path())}));
        pop3.addMessage(mimeMessageWithAttachments(
            QStringLiteral("scan %1").arg(n), QStringLiteral("queue@example.org"),
            {{QStringLiteral("scan%1.tif").arg(n), TempFolder::read(file), QStringLiteral("image/tiff")}}));
    }
    QDir().mkpath(QDir(ftp.root()).filePath(QStringLiteral("in")));
    for (int n : {3, 4})
        ASSERT_TRUE(barcodeAppendPages(
            QDir(ftp.root()).filePath(QStringLiteral("in/ftp%1.tif").arg(n)),
            {barcodeScannedPage(roadPage(n, QStringLiteral("MEMO"), true), scratch.path())}));

    QList<int> afterFirst;
    int passesAtFirst = 0;
    runRouting([&](Route_Form& w) {
        if (passesAtFirst == 0) {
            if (!(foldersEmpty() && waiting(w) && pop3.messageCount() == 0 &&
                  roadFiles(QDir(ftp.root()).filePath(QStringLiteral("in"))).isEmpty() &&
                  roadFiles(out).size() == 4))
                return false;
            passesAtFirst = passesDone();
            for (const QString& f : roadFiles(out))
                afterFirst += roadDocsIn(QDir(out).filePath(f));
            return false;
        }
        // One more whole pass.
        return passesDone() > passesAtFirst && waiting(w);
    });
    EXPECT_TRUE(finished) << "left on the servers: " << pop3.messageCount() << " messages";
    std::sort(afterFirst.begin(), afterFirst.end());
    EXPECT_EQ(afterFirst, (QList<int>{1, 2, 3, 4}));
    QList<int> atEnd;
    for (const QString& f : roadFiles(out))
        atEnd += roadDocsIn(QDir(out).filePath(f));
    std::sort(atEnd.begin(), atEnd.end());
    EXPECT_EQ(atEnd, afterFirst) << "the second pass routed nothing new";
    EXPECT_EQ(pop3.messageCount(), 0);
    EXPECT_TRUE(roadFiles(QDir(ftp.root()).filePath(QStringLiteral("in"))).isEmpty());
    EXPECT_EQ(routeCount, QStringLiteral("Routed: 4"));
    EXPECT_TRUE(boxes.requests().isEmpty()) << boxes.prompts().join(u'|').toStdString();
}

} // namespace
