// The ROUTE start mode: "velmora -ROUTE <route>" opens the Routing Admin window on that
// route, whose load presses Run Routing once: routing counts down to its first pass at
// once, unattended, and no message box stops it.
#include "foundation/Scrambler.h"
#include "mainwindow/Main_Form.h"
#include "routing/admin/Route_Form.h"
#include "routing/engine/RoutingGlobals.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "startup/RoutingStartUpTest.h"
#include "support/MsgBoxRecorder.h"

#include "support/SmtpTestServer.h"
#include "support/TempFolder.h"
#include "support/TiffTestFiles.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class RouteStartTest : public RoutingStartUpTest
{
protected:
    int answerRouteWindow(Route_Form& route) override
    {
        routeShown = route.cmbRoutingName->currentText();
        status = route.txtJobStatusValue->text();
        active = RoutingState().RoutingActive;
        timerOn = route.Polling_Timer->isActive();
        lockHeld = route.HoldsRouteLock();
        modeWhenShown = RequireSettings().RouteMode;
        if (whileUp) whileUp(route);
        return 0;
    }
    // The shipped settings with the routes "Night" (its keys) and "_Default"; routingKeys go
    // into the [Routing] section.
    void shipRoutes(const QByteArray& routingKeys = QByteArray(),
                    const QByteArray& nightKeys = "PollingInterval=60")
    {
        QByteArray cfg = shippedSettings();
        ASSERT_FALSE(cfg.contains("[Routing]"));
        cfg += "\r\n[Routing]\r\nRoutingNames=\"_Default;Night\"\r\n" +
               (routingKeys.isEmpty() ? QByteArray() : routingKeys + "\r\n") + "\r\n[Routing_Night]\r\n" +
               nightKeys + "\r\n";
        shipSettings(cfg);
    }

    // The shipped settings with the route "Desk": folder routing from source into target,
    // polled every second.
    void shipDeskRoute(const QString& sourcePath, const QByteArray& unmatchedKeys = QByteArray(),
                       const QByteArray& settingsKeys = QByteArray())
    {
        QByteArray cfg = shippedSettings();
        if (!settingsKeys.isEmpty()) {
            const qsizetype at = cfg.indexOf("[Settings]\r\n");
            ASSERT_GE(at, 0);
            cfg.insert(at + qsizetype(strlen("[Settings]\r\n")), settingsKeys + "\r\n");
        }
        cfg += "\r\n[Routing]\r\nRoutingNames=\"_Default;Desk\"\r\n\r\n[Routing_Desk]\r\nRoutingType=2\r\n"
               "PollingInterval=1\r\nOutputDensityH=0\r\nOutputDensityV=0\r\nSourcePath=\"" +
               sourcePath.toUtf8() + "\"\r\nAuditPath=\"" + logs.file(QStringLiteral("audit")).toUtf8() +
               "\"\r\nErrorPath=\"" + logs.file(QStringLiteral("errors")).toUtf8() +
               "\"\r\nRoutingRules=\"UNMATCHED\"\r\n\r\n[Routing_Desk_UNMATCHED]\r\nTargetPath=\"" +
               target.path().toUtf8() + "\"\r\n" + unmatchedKeys;
        shipSettings(cfg);
    }

    MsgBoxRecorder boxes{MsgBoxResult::OK};
    std::function<void(Route_Form&)> whileUp;
    TempFolder source, target, logs;
    QString routeShown, status;
    bool active = false, timerOn = false, lockHeld = false, modeWhenShown = true;
};

TEST_F(RouteStartTest, OpensTheRoutingWindowOnTheStartsRouteAndStartsRouting)
{
    shipRoutes();
    int exitCode = -1;
    ASSERT_TRUE(Globals_Code::StartUp(QStringLiteral("-ROUTE \"night\""), &exitCode, program.path()));
    ASSERT_NE(Main_Form::instance(), nullptr) << "the program goes on as in its base mode";
    EXPECT_EQ(modals.count(QStringLiteral("Route_Form")), 1);
    EXPECT_EQ(routeShown, QStringLiteral("Night"));
    EXPECT_EQ(status, QStringLiteral("Waiting..2 Secs"));
    EXPECT_TRUE(active);
    EXPECT_TRUE(timerOn);
    EXPECT_TRUE(lockHeld);
    EXPECT_FALSE(modeWhenShown) << "the start mode runs once";
    EXPECT_EQ(RequireUserSettings().LastRoutingName(), QStringLiteral("Night"));
    EXPECT_TRUE(boxes.requests().isEmpty()) << boxes.prompts().join(u'|').toStdString();
    EXPECT_FALSE(RoutingState().RoutingActive) << "closing the window stopped routing";
}

// A route name the start mistyped is refused: no box waits for a click, the Routing Admin
// window does not open, no other route runs, the route last used stays the last route, and
// the log says why.
TEST_F(RouteStartTest, AnUnknownRouteIsRefusedAndLoggedWithoutABox)
{
    shipRoutes("LastRoutingName=\"Night\"");
    // The log keeps what the program reports.
    program.write(QStringLiteral("override.ini"), "[Debug]\r\nLog Level=8\r\n");
    Debug_Code::setIsDebugMode(true);
    int exitCode = -1;
    ASSERT_TRUE(Globals_Code::StartUp(QStringLiteral("-ROUTE Nihgt"), &exitCode, program.path()));
    ASSERT_NE(Main_Form::instance(), nullptr) << "the program goes on as in its base mode";
    EXPECT_TRUE(boxes.requests().isEmpty()) << boxes.prompts().join(u'|').toStdString();
    EXPECT_EQ(modals.count(QStringLiteral("Route_Form")), 0) << modals.join(u'|').toStdString();
    EXPECT_FALSE(RoutingState().RoutingActive);
    EXPECT_EQ(RequireUserSettings().LastRoutingName(), QStringLiteral("Night"));
    EXPECT_FALSE(RequireSettings().RouteMode);
    bool logged = false;
    for (const Debug_Code::LogLine& line : Debug_Code::lines())
        logged =
            logged || (line.level == Debug_Code::Error && line.text.contains(QStringLiteral("\"Nihgt\"")) &&
                       line.text.contains(QStringLiteral("does not exist")));
    EXPECT_TRUE(logged) << "the log says which route was refused";
}

// Blanks around the route's name on the command line are no part of it (a route name has
// none): the route itself runs, with no box and no other route.
TEST_F(RouteStartTest, BlanksAroundTheRouteNameAreNoPartOfIt)
{
    shipRoutes();
    int exitCode = -1;
    ASSERT_TRUE(Globals_Code::StartUp(QStringLiteral("-ROUTE \"Night \""), &exitCode, program.path()));
    EXPECT_EQ(routeShown, QStringLiteral("Night"));
    EXPECT_TRUE(active);
    EXPECT_TRUE(boxes.requests().isEmpty()) << boxes.prompts().join(u'|').toStdString();
}

// A route whose stored polling interval is below 1 second (an older settings file) routes
// in the start mode with the default interval; no box waits for anyone.
TEST_F(RouteStartTest, AnIntervalBelowOneSecondRoutesWithTheDefault)
{
    shipRoutes(QByteArray(), "PollingInterval=0");
    int exitCode = -1;
    ASSERT_TRUE(Globals_Code::StartUp(QStringLiteral("-ROUTE Night"), &exitCode, program.path()));
    EXPECT_EQ(routeShown, QStringLiteral("Night"));
    EXPECT_EQ(status, QStringLiteral("Waiting..2 Secs"));
    EXPECT_TRUE(active);
    EXPECT_TRUE(timerOn);
    EXPECT_TRUE(boxes.requests().isEmpty()) << boxes.prompts().join(u'|').toStdString();
}

// Unattended: the documents in the source folder reach the target folder while the window
// is up, and no message box waits for anyone.
TEST_F(RouteStartTest, RoutesTheSourceFolderUnattended)
{
    shipDeskRoute(source.path());
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(
            TiffTestFiles::writeBilevel(source.file(QStringLiteral("scan%1.tif").arg(i)), {i, i + 1}));
    const QList<int> scan2 = TiffTestFiles::pageWidths(source.file(QStringLiteral("scan2.tif")));
    const auto files = [](const QString& folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); };
    bool routed = false;
    QString count;
    whileUp = [&](Route_Form& w) {
        routed =
            routeUntil([&] { return files(target.path()).size() == 3 && files(source.path()).isEmpty(); });
        count = w.lblRouteCount->text();
    };
    int exitCode = -1;
    ASSERT_TRUE(Globals_Code::StartUp(QStringLiteral("-ROUTE Desk"), &exitCode, program.path()));
    EXPECT_EQ(routeShown, QStringLiteral("Desk"));
    EXPECT_TRUE(routed) << "left: " << files(source.path()).join(u'|').toStdString();
    EXPECT_EQ(files(target.path()), (QStringList{"scan1.tif", "scan2.tif", "scan3.tif"}));
    EXPECT_EQ(TiffTestFiles::pageWidths(target.file(QStringLiteral("scan2.tif"))), scan2) << "both pages";
    EXPECT_EQ(count, QStringLiteral("Routed: 3"));
    EXPECT_TRUE(boxes.requests().isEmpty()) << boxes.prompts().join(u'|').toStdString();
}

// A source folder that is gone (a share that is down) stops no unattended run: no box waits
// for anyone. It is said once (the error log, one error notice, the window's status while it
// lasts), routing looks for it again at every pass, and once it is back its documents are
// routed. Starting routing saves the route, which makes a missing source folder; this one
// cannot be made while its parent is a file.
TEST_F(RouteStartTest, AMissingSourceFolderIsSaidOnceAndItsDocumentsRoutedWhenItIsBack)
{
    SmtpTestServer smtp;
    ASSERT_TRUE(smtp.start()) << smtp.failure().toStdString();
    source.write(QStringLiteral("plain"), "x");
    const QString missing = source.file(QStringLiteral("plain/gone"));
    shipDeskRoute(missing, "TargetEmail=\"desk@example.com\"\r\n",
                  "UseSMTPEmail=True\r\nSMTPHost=\"127.0.0.1:" + QByteArray::number(smtp.port()) +
                      "\"\r\nMailAllowPlainText=True\r\nSMTPReplyAddress=\"station@example.com\"\r\n"
                      "SMTPSendersName=\"Routing Station\"\r\nSMTPLogin=\"scanner\"\r\nSMTPPassword=\"" +
                      EncryptString(QStringLiteral("smtp-Secret-5")).toUtf8() + "\"");
    const QString said = QStringLiteral("Import Directory ") + missing + QStringLiteral(" does not exist!");
    // The log keeps each pass's start.
    program.write(QStringLiteral("override.ini"), "[Debug]\r\nLog Level=8\r\n");
    Debug_Code::setIsDebugMode(true);
    QString statusWhileGone, count;
    bool routed = false;
    whileUp = [&](Route_Form& w) {
        const auto status = [&w] { return w.txtJobStatusValue->text(); };
        ASSERT_TRUE(routeUntil([&] { return status().contains(said) && !smtp.messages().isEmpty(); }));
        statusWhileGone = status();
        // Two more passes find it gone.
        const auto passes = [] {
            int started = 0;
            for (const Debug_Code::LogLine& line : Debug_Code::lines())
                started += line.text.startsWith(QStringLiteral("Starting Route Desk")) ? 1 : 0;
            return started;
        };
        const int before = passes();
        ASSERT_TRUE(routeUntil(
            [&] { return passes() >= before + 2 && status().startsWith(QStringLiteral("Waiting..")); }));
        // The share is back, with a scan in it.
        ASSERT_TRUE(QFile::remove(source.file(QStringLiteral("plain"))));
        ASSERT_TRUE(QDir().mkpath(missing));
        ASSERT_TRUE(TiffTestFiles::writeBilevel(QDir(missing).filePath(QStringLiteral("scan.tif")), {1, 2}));
        routed = routeUntil([&] { return QFile::exists(target.file(QStringLiteral("scan.tif"))); });
        routeUntil(
            [&] { return !status().contains(said) && status().startsWith(QStringLiteral("Waiting..")); });
        count = w.lblRouteCount->text();
    };
    int exitCode = -1;
    ASSERT_TRUE(Globals_Code::StartUp(QStringLiteral("-ROUTE Desk"), &exitCode, program.path()));
    EXPECT_TRUE(boxes.requests().isEmpty()) << boxes.prompts().join(u'|').toStdString();
    EXPECT_TRUE(statusWhileGone.startsWith(QStringLiteral("Waiting.."))) << statusWhileGone.toStdString();
    EXPECT_TRUE(routed);
    EXPECT_EQ(count, QStringLiteral("Routed: 1"));
    const QStringList lines =
        QString::fromUtf8(
            TempFolder::read(QDir(logs.file(QStringLiteral("errors")))
                                 .filePath(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) +
                                           QStringLiteral("/error.log"))))
            .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith(said + QStringLiteral(" at "))) << lines[0].toStdString();
    const QList<QJsonObject> notices = smtp.messages();
    ASSERT_EQ(notices.size(), 1) << "one notice, however many passes found it gone";
    EXPECT_EQ(notices[0][QStringLiteral("headers")][QStringLiteral("subject")][0].toString(),
              QStringLiteral("Velmora Routing Error Notification"));
    EXPECT_TRUE(notices[0][QStringLiteral("body")].toString().contains(said));
}

// Names Linux holds (with : " ? | < > *) are kept as the documents arrived with them, and
// files routing cannot read at all are set aside into the error folder, each with its
// error log line, the "Errors Logged" button and the error notice mailed. Nothing waits on
// a message box.
TEST_F(RouteStartTest, KeepsNamesLinuxHoldsAndReportsEveryFileItCannotRead)
{
    SmtpTestServer smtp;
    ASSERT_TRUE(smtp.start()) << smtp.failure().toStdString();
    shipDeskRoute(source.path(), "TargetEmail=\"desk@example.com\"\r\n",
                  "UseSMTPEmail=True\r\nSMTPHost=\"127.0.0.1:" + QByteArray::number(smtp.port()) +
                      "\"\r\nMailAllowPlainText=True\r\nSMTPReplyAddress=\"station@example.com\"\r\n"
                      "SMTPSendersName=\"Routing Station\"\r\nSMTPLogin=\"scanner\"\r\nSMTPPassword=\"" +
                      EncryptString(QStringLiteral("smtp-Secret-5")).toUtf8() + "\"");
    const QStringList kept = {QStringLiteral("Scan 10:15:03.tif"), QStringLiteral("a\"b?c|d<e>f*g.tif")};
    for (int i = 0; i < kept.size(); ++i)
        ASSERT_TRUE(TiffTestFiles::writeBilevel(source.file(kept[i]), {i + 1, i + 2}));
    const struct
    {
        const char* name;
        QByteArray bytes;
    } unreadable[] = {{"notes.tif", "Just some text, not a picture.\r\n"},
                      {"photo.jpg", QByteArray("\xff\xd8\xff\xe0\0\x10JFIF", 10) + QByteArray(40, 'x')},
                      {"form.pdf", "%PDF-1.4\r\n1 0 obj broken\r\n"}};
    for (const auto& u : unreadable)
        source.write(QString::fromUtf8(u.name), u.bytes);
    const QString errorFolder = logs.file(QStringLiteral("errors"));
    const auto files = [](const QString& folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); };
    bool routed = false;
    bool errorButton = false;
    QString count;
    whileUp = [&](Route_Form& w) {
        routed = routeUntil([&] {
            return files(target.path()).size() == 2 && files(source.path()).isEmpty() &&
                   smtp.messages().size() >= 3;
        });
        count = w.lblRouteCount->text();
        errorButton = !w.cmdErrorWarning->isHidden();
    };
    int exitCode = -1;
    ASSERT_TRUE(Globals_Code::StartUp(QStringLiteral("-ROUTE Desk"), &exitCode, program.path()));
    EXPECT_TRUE(routed) << "left: " << files(source.path()).join(u'|').toStdString()
                        << "; target: " << files(target.path()).join(u'|').toStdString();
    EXPECT_EQ(files(target.path()), kept);
    EXPECT_EQ(count, QStringLiteral("Routed: 2"));
    // Not even the PDF conversion's own box, which the import windows show, waits for a click.
    EXPECT_TRUE(boxes.requests().isEmpty()) << boxes.prompts().join(u'|').toStdString();

    EXPECT_EQ(files(errorFolder), (QStringList{"form.pdf", "notes.tif", "photo.jpg"}));
    const QStringList lines =
        QString::fromUtf8(
            TempFolder::read(QDir(errorFolder)
                                 .filePath(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) +
                                           QStringLiteral("/error.log"))))
            .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    EXPECT_EQ(lines.size(), 3) << lines.join(u'\n').toStdString();
    for (const auto& u : unreadable)
        EXPECT_EQ(
            lines
                .filter(QString::fromUtf8(u.name) +
                        QStringLiteral(" could not be converted into a TIFF, moved to the error folder "))
                .size(),
            1)
            << u.name;
    EXPECT_TRUE(errorButton) << "the \"Errors Logged\" button";
    const QList<QJsonObject> notices = smtp.messages();
    ASSERT_EQ(notices.size(), 3);
    QStringList attached;
    for (const QJsonObject& notice : notices) {
        EXPECT_EQ(notice[QStringLiteral("headers")][QStringLiteral("subject")][0].toString(),
                  QStringLiteral("Velmora Routing Error Notification"));
        for (const auto& a : notice[QStringLiteral("attachments")].toArray())
            attached << a.toObject()[QStringLiteral("filename")].toString();
    }
    attached.sort();
    EXPECT_EQ(attached, (QStringList{"form.pdf", "notes.tif", "photo.jpg"}));
}

} // namespace
