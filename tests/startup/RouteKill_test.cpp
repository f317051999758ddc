// Routing as the built program runs it ("velmora -ROUTE <route>", a process of its own) on a
// barcode route that copies each document into the folder of its rule: ended by SIGKILL (as
// a power cut) at moments drawn from a seeded generator and started again until everything
// is routed, and two copies of the program with data folders of their own routing one
// source folder into one set of target folders at the same time. Either way every document
// arrives exactly once: no version names, the page as it was, one audit line each, nothing
// left in the source, work and claims folders.

#include "startup/StartUpTestSupport.h"
#include "startup/VelmoraProcess.h"
#include "support/BarcodeTestPages.h"
#include "support/TempFolder.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <functional>
#include <random>
#include <sys/types.h>

#include <gtest/gtest.h>

namespace {

// The documents are small cards (5 x 6.5 in at 200 dpi): what is killed is the routing of
// each document, whatever its size, and a small page keeps a hundred of them quick.
const QSize kPageSize(1000, 1300);

// One copy of the program: its XDG folders (empty: the test program's own) and its audit
// and error folders.
struct RoutingCopy
{
    QString xdgRoot;
    QString auditFolder, errorFolder;
    QProcess process;

    QString dataHome() const
    {
        return xdgRoot.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                                 : xdgRoot + QStringLiteral("/data");
    }
    QString configHome() const
    {
        return xdgRoot.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                                 : xdgRoot + QStringLiteral("/config");
    }
    QString dataFolder() const { return dataHome() + QStringLiteral("/Pellinor/Velmora"); }
    QString workFolder() const { return dataFolder() + QStringLiteral("/RoutFlow/Kill"); }
    QString auditLog() const
    {
        return auditFolder + QLatin1Char('/') + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) +
               QStringLiteral("/audit.log");
    }
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = VelmoraProcess::environment();
        if (xdgRoot.isEmpty()) return env;
        for (const char* name : {"data", "config", "cache", "runtime"}) {
            const QString folder = xdgRoot + QLatin1Char('/') + QLatin1String(name);
            QDir().mkpath(folder);
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome());
        env.insert(QStringLiteral("XDG_CACHE_HOME"), xdgRoot + QStringLiteral("/cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), xdgRoot + QStringLiteral("/runtime"));
        return env;
    }
    void start()
    {
        VelmoraProcess::startChild(
            process, {QStringLiteral("-DEBUGFILE"), QStringLiteral("-ROUTE"), QStringLiteral("Kill")},
            environment());
    }
    bool running() const { return process.state() != QProcess::NotRunning; }
    void kill() { VelmoraProcess::killChild(process); }
    int auditLines() const { return int(TempFolder::read(auditLog()).count("\r\n")); }
    QString logTail() const { return VelmoraProcess::debugLogTail(dataFolder()); }
};

QStringList visibleFiles(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

class RouteKillTest : public StartUpRunTest<>
{
protected:
    void SetUp() override
    {
        removeDataFolders();
        StartUpRunTest::SetUp();
    }
    void TearDown() override
    {
        for (RoutingCopy* copy : {&first, &second})
            if (copy->running()) {
                ::kill(static_cast<pid_t>(copy->process.processId()), SIGKILL);
                copy->process.waitForFinished(5000);
            }
        StartUpRunTest::TearDown();
    }

    QString source() const { return work.file(QStringLiteral("source")); }
    QString target(const char* rule) const
    {
        return work.file(QStringLiteral("targets/") + QLatin1String(rule));
    }

    // The shipped settings with the barcode route "Kill": Code 39 "A-..." to folder A,
    // "B-..." to folder B, anything else to folder UNMATCHED, each copied there and logged.
    void writeSettings(RoutingCopy& copy, const QString& name)
    {
        copy.auditFolder = work.file(name + QStringLiteral("/audit"));
        copy.errorFolder = work.file(name + QStringLiteral("/errors"));
        QByteArray cfg = TempFolder::read(QStringLiteral(VELMORA_SOURCE_DIR "/resources/Default.cfg"));
        const QByteArray last = "LastSettingName=\"Scan Documents\"";
        ASSERT_TRUE(cfg.contains(last));
        ASSERT_FALSE(cfg.contains("[Routing]"));
        cfg.replace(last, last + "\r\nShowStartupHints=False");
        const auto quoted = [](const QString& path) { return "\"" + path.toUtf8() + "\""; };
        cfg += "\r\n[Routing]\r\nRoutingNames=\"_Default;Kill\"\r\n\r\n[Routing_Kill]\r\nSourcePath=" +
               quoted(source()) + "\r\nAuditPath=" + quoted(copy.auditFolder) +
               "\r\nErrorPath=" + quoted(copy.errorFolder) +
               "\r\nOutboundFaxesPath=" + quoted(work.file(name + QStringLiteral("/outbound"))) +
               "\r\nRoutingType=0\r\nBarcodeType=\"CODE 39\"\r\nEnableAuditLog=True\r\nPollingInterval=1\r\n"
               "HaltOnError=False\r\nRoutingRules=\"A;B;UNMATCHED\"\r\n\r\n"
               "[Routing_Kill_A]\r\nIncludeKeyWords=\"A-*\"\r\nIncludeMinMatch=1\r\nTargetPath=" +
               quoted(target("A")) +
               "\r\n\r\n[Routing_Kill_B]\r\nIncludeKeyWords=\"B-*\"\r\nIncludeMinMatch=1\r\nTargetPath=" +
               quoted(target("B")) +
               "\r\n\r\n[Routing_Kill_UNMATCHED]\r\nTargetPath=" + quoted(target("UNMATCHED")) + "\r\n";
        QDir().mkpath(copy.dataFolder());
        QFile file(copy.dataFolder() + QStringLiteral("/Velmora.cfg"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(cfg);
    }

    // count single-page 1-bit G4 documents D000.tif ...: every tenth without a barcode
    // (UNMATCHED), the others "A-nnn" or "B-nnn" by turns. Their bytes are kept.
    void writeDocuments(int count)
    {
        QDir().mkpath(source());
        QDir().mkpath(work.file(QStringLiteral("scratch")));
        for (int i = 0; i < count; ++i) {
            const QString value =
                i % 10 == 9
                    ? QString()
                    : QStringLiteral("%1-%2").arg(QChar(i % 2 ? u'B' : u'A')).arg(i, 3, 10, QLatin1Char('0'));
            std::vector<BarcodePlaced> placed;
            if (!value.isEmpty())
                placed.push_back(
                    {barcodeSymbol(ZXing::BarcodeFormat::Code39, value.toStdString(), 3), {200, 150}});
            const QString name = QStringLiteral("D%1.tif").arg(i, 3, 10, QLatin1Char('0'));
            const QString path = work.file(QStringLiteral("originals/") + name);
            QDir().mkpath(QFileInfo(path).absolutePath());
            ASSERT_TRUE(barcodeAppendPages(path, {barcodeScannedPage(barcodeSheet(kPageSize, placed).image,
                                                                     work.file(QStringLiteral("scratch")))}));
            documents << Document{name,
                                  value.isEmpty()          ? "UNMATCHED"
                                  : value.startsWith(u'A') ? "A"
                                                           : "B",
                                  TempFolder::read(path)};
            ASSERT_TRUE(QFile::copy(path, source() + QLatin1Char('/') + name));
        }
    }

    bool routingDone(const QList<RoutingCopy*>& copies) const
    {
        if (!visibleFiles(source()).isEmpty()) return false;
        for (const RoutingCopy* copy : copies)
            if (!visibleFiles(copy->workFolder()).isEmpty()) return false;
        return true;
    }
    // The claim files still in the source folder's claims folders, each as "copy/file".
    QStringList claimsLeft() const
    {
        QStringList left;
        const QString claimsRoot = source() + QStringLiteral("/.velmora-claims");
        for (const QString& claims : QDir(claimsRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            for (const QString& file :
                 QDir(claimsRoot + QLatin1Char('/') + claims).entryList(QDir::Files | QDir::Hidden))
                left << claims + QLatin1Char('/') + file;
        return left;
    }
    // The state the last run is left to reach before it is ended: every document routed and
    // audited, and the pass's last steps (its claims given up) done.
    bool allRouted(const QList<RoutingCopy*>& copies, int documents) const
    {
        int lines = 0;
        for (const RoutingCopy* copy : copies)
            lines += copy->auditLines();
        return routingDone(copies) && lines >= documents && claimsLeft().isEmpty();
    }

    // Each document exactly once in the target folders, in its rule's, with its page, no
    // version names; one "copied" line each across the copies' audit logs; nothing left in
    // the source folder and its claims folders.
    void expectEachDocumentOnce(const QList<RoutingCopy*>& copies)
    {
        QStringList routed;
        for (const char* rule : {"A", "B", "UNMATCHED"})
            for (const QString& name : visibleFiles(target(rule)))
                routed << QLatin1String(rule) + QLatin1Char('/') + name;
        QStringList expected;
        for (const Document& d : std::as_const(documents))
            expected << QLatin1String(d.rule) + QLatin1Char('/') + d.name;
        routed.sort();
        expected.sort();
        EXPECT_EQ(routed, expected) << copies.first()->logTail().toStdString();
        // No run, killed or not, left a temporary file of a copy in a target folder.
        for (const char* rule : {"A", "B", "UNMATCHED"})
            EXPECT_TRUE(QDir(target(rule)).entryList({QStringLiteral(".~*")}, QDir::Files | QDir::Hidden).isEmpty())
                << rule;
        // The pickup writes each document in the system's form: its page is what it was.
        for (const Document& d : std::as_const(documents)) {
            const QImage copied(target(d.rule) + QLatin1Char('/') + d.name);
            EXPECT_FALSE(copied.isNull()) << d.name.toStdString();
            EXPECT_TRUE(copied.convertToFormat(QImage::Format_Grayscale8) ==
                        QImage::fromData(d.bytes).convertToFormat(QImage::Format_Grayscale8))
                << d.name.toStdString();
        }
        QString audit;
        for (const RoutingCopy* copy : copies)
            audit += QString::fromUtf8(TempFolder::read(copy->auditLog()));
        for (const Document& d : std::as_const(documents))
            EXPECT_EQ(audit.count(d.name + QStringLiteral(" copied by rule ") + QLatin1String(d.rule) +
                                  QStringLiteral(" to ")),
                      1)
                << d.name.toStdString();
        EXPECT_EQ(audit.count(QStringLiteral("\r\n")), documents.size()) << audit.toStdString();
        EXPECT_TRUE(visibleFiles(source()).isEmpty()) << visibleFiles(source()).join(u' ').toStdString();
        EXPECT_EQ(claimsLeft(), QStringList());
        for (const RoutingCopy* copy : copies)
            EXPECT_TRUE(visibleFiles(copy->workFolder()).isEmpty())
                << visibleFiles(copy->workFolder()).join(u' ').toStdString();
    }

    struct Document
    {
        QString name;
        const char* rule;
        QByteArray bytes;
    };
    QList<Document> documents;
    TempFolder work;
    RoutingCopy first, second;
};

TEST_F(RouteKillTest, KilledAtRandomMomentsAndStartedAgainEveryDocumentIsRoutedOnce)
{
    constexpr int kDocuments = 100;
    constexpr int kKills = 9;
    writeSettings(first, QStringLiteral("first"));
    writeDocuments(kDocuments);
    if (HasFatalFailure()) return;

    std::mt19937 random(20261215);
    int kills = 0;
    for (int round = 0; round < kKills && !routingDone({&first}); ++round) {
        const int before = first.auditLines();
        first.start();
        if (HasFatalFailure()) return;
        // Documents are being routed: the kill comes at some moment of the next ones (a
        // document takes a little over half a second).
        ASSERT_TRUE(VelmoraProcess::waitUntil(
            [&] { return !first.running() || first.auditLines() > before || routingDone({&first}); },
            kChildStateWaitMs))
            << first.logTail().toStdString();
        ASSERT_TRUE(first.running()) << first.logTail().toStdString();
        QThread::msleep(std::uniform_int_distribution<int>(0, 3000)(random));
        first.kill();
        if (HasFatalFailure()) return;
        ++kills;
    }
    ASSERT_GE(kills, 5);
    // The last run routes what is left; the program goes on polling once it is done.
    first.start();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(VelmoraProcess::waitUntil([&] { return !first.running() || allRouted({&first}, kDocuments); },
                                          kChildStateWaitMs))
        << first.logTail().toStdString();
    ASSERT_TRUE(first.running()) << first.logTail().toStdString();
    first.kill();
    if (HasFatalFailure()) return;

    expectEachDocumentOnce({&first});
}

// Its own suite, so that it runs beside the kills.
using RouteTwoCopiesTest = RouteKillTest;

TEST_F(RouteTwoCopiesTest, TwoCopiesOnOneSourceFolderRouteEveryDocumentOnce)
{
    constexpr int kDocuments = 60;
    TempFolder secondRoot;
    second.xdgRoot = secondRoot.path();
    writeSettings(first, QStringLiteral("first"));
    writeSettings(second, QStringLiteral("second"));
    writeDocuments(kDocuments);
    if (HasFatalFailure()) return;

    first.start();
    second.start();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(VelmoraProcess::waitUntil(
        [&] {
            return !first.running() || !second.running() || allRouted({&first, &second}, kDocuments);
        },
        kChildStateWaitMs))
        << first.logTail().toStdString() << second.logTail().toStdString();
    ASSERT_TRUE(first.running()) << first.logTail().toStdString();
    ASSERT_TRUE(second.running()) << second.logTail().toStdString();
    first.kill();
    second.kill();
    if (HasFatalFailure()) return;

    expectEachDocumentOnce({&first, &second});
    EXPECT_GT(first.auditLines(), 0) << "both copies routed documents";
    EXPECT_GT(second.auditLines(), 0) << "both copies routed documents";
}

} // namespace
