// The routing logs as files on disk: the line forms of the audit and error logs in today's
// date folder, the error folder a failed document is moved into (replacing a file of its
// name), with and without the audit log, and a file already gone.
#include "foundation/StartupGlobals.h"
#include "recognition/BarcodeGlobals.h"
#include "routing/RouteTest.h"
#include "routing/engine/RoutingLogs.h"
#include "settings/RootSettings.h"
#include "settings/Route_Class.h"
#include "settings/VelmoraSettings_Class.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {
class RoutingLogsTest : public RouteTest
{
protected:
    void SetUp() override
    {
        RouteTest::SetUp();
        started = QDateTime::currentDateTime().addSecs(-1);
    }
    void TearDown() override
    {
        Barcodes().LastBarcodeType.clear();
        Startup().InputSubFolder.clear();
        RouteTest::TearDown();
    }
    static QStringList lines(const QString& folder, const QString& name)
    {
        return QString::fromUtf8(TempFolder::read(QDir(folder).filePath(today() + QLatin1Char('/') + name)))
            .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    // The text followed by " at " and a time since the test started.
    ::testing::AssertionResult isLogLine(const QString& line, const QString& text) const
    {
        for (QDateTime t = started; t <= QDateTime::currentDateTime().addSecs(1); t = t.addSecs(1))
            if (line == text + QStringLiteral(" at ") + Routing_Code::LogTimeText(t))
                return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << line.toStdString() << " is not " << text.toStdString() << " at <now>";
    }
    QDateTime started;
    TempFolder work;
};

// Audit lines of OCR and barcode routes, the printed form, and an error line, byte for byte.
TEST_F(RoutingLogsTest, LineForms)
{
    useRoute("RoutingType=1");
    Routing_Code::WriteAuditLogLine(QStringLiteral("/in/Doc.tif"),
                                    QStringLiteral(" copied by rule INVOICES to "),
                                    QStringLiteral("/out/Doc.tif"), QStringLiteral("INVOICE,TAX"));
    Routing_Code::WriteAuditLogLine(QStringLiteral("/in/Doc.tif"), QStringLiteral(" printed to the"),
                                    QStringLiteral(" windows default printer"), QString());
    useRoute("RoutingType=0");
    Barcodes().LastBarcodeType = QStringLiteral("Code 39");
    Routing_Code::WriteAuditLogLine(QStringLiteral("Doc.tif"), QStringLiteral(" copied by rule A to "),
                                    QStringLiteral("/out/Doc.tif"), QString());
    Routing_Code::WriteErrorLogLine(QStringLiteral("/work/Doc.tif.bad"),
                                    QStringLiteral("ProcessImage failed, renaming file with.bad extension"),
                                    QStringLiteral("Unknown"));
    const QStringList audited = lines(audit.path(), QStringLiteral("audit.log"));
    ASSERT_EQ(audited.size(), 3);
    EXPECT_TRUE(isLogLine(audited[0],
                          QStringLiteral("Doc.tif copied by rule INVOICES to /out/Doc.tif (INVOICE,TAX)")));
    EXPECT_TRUE(isLogLine(audited[1], QStringLiteral("Doc.tif printed to the windows default printer ()")));
    EXPECT_TRUE(
        isLogLine(audited[2], QStringLiteral("Doc.tif copied by rule A to /out/Doc.tif (BT=Code 39: BV=)")));
    const QStringList failed = lines(errors.path(), QStringLiteral("error.log"));
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(
        isLogLine(failed[0],
                  QStringLiteral("Doc.tif.badProcessImage failed, renaming file with.bad extensionUnknown")));
}

// Without the audit log a failure still writes the error log and moves the file, beside
// an earlier one of its name (kept); a last rule without an address mails nothing; a file already gone is
// still logged.
TEST_F(RoutingLogsTest, MoveToErrorFolder)
{
    useRoute("RoutingType=1\r\nEnableAuditLog=False");
    const QString file = work.write(QStringLiteral("Doc.tif.bad"), "new");
    const QString dated = QDir(errors.path()).filePath(today());
    QDir().mkpath(dated);
    QFile old(QDir(dated).filePath(QStringLiteral("Doc.tif.bad")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    EXPECT_TRUE(Routing_Code::MoveToErrorFolder(file,
                                                QStringLiteral("ProcessImage failed, renaming file with.bad extension"),
                                                QStringLiteral("Unknown"), QStringLiteral("Unknown")));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(monitor.errorButtonShown) << "every failed document shows Errors Logged";
    EXPECT_EQ(TempFolder::read(QDir(dated).filePath(QStringLiteral("Doc.tif.bad"))), QByteArray("old"));
    EXPECT_EQ(TempFolder::read(QDir(dated).filePath(QStringLiteral("Doc.tif (2).bad"))), QByteArray("new"));
    EXPECT_FALSE(QFile::exists(QDir(audit.path()).filePath(today() + QStringLiteral("/audit.log"))));
    EXPECT_TRUE(boxes.prompts().isEmpty()) << "no notice without an address";
    EXPECT_TRUE(
        loggedLine(4, QStringLiteral("Moving error file '") + file + QStringLiteral("' to '") + dated +
                          QStringLiteral("' due to error: ProcessImage failed, renaming file with.bad "
                                         "extension")));

    EXPECT_TRUE(Routing_Code::MoveToErrorFolder(file, QStringLiteral(" FAILED copied by rule A to "),
                                                QStringLiteral("/out"), QString()));
    const QStringList failed = lines(errors.path(), QStringLiteral("error.log"));
    ASSERT_EQ(failed.size(), 2);
    EXPECT_TRUE(isLogLine(failed[1], QStringLiteral("Doc.tif.bad FAILED copied by rule A to /out")));
}

// Folder routes: the error log and the error folder take the document's source sub-folder.
TEST_F(RoutingLogsTest, FolderRouteErrorFolderTakesTheSubFolder)
{
    useRoute("RoutingType=2");
    RequireSettings().CurrentRoute()->setErrorPath(errors.path() + QStringLiteral("<<SF>>"));
    Startup().InputSubFolder = QStringLiteral("/A");
    const QString file = work.write(QStringLiteral("Doc.tif"), "doc");
    EXPECT_TRUE(Routing_Code::MoveToErrorFolder(file, QStringLiteral(" FAILED copied by rule A to "),
                                                QStringLiteral("/out"), QString()));
    const QString folder = QDir(errors.path()).filePath(QStringLiteral("A"));
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath(QStringLiteral("Doc.tif"))));
    ASSERT_EQ(lines(folder, QStringLiteral("error.log")).size(), 1);
}
} // namespace
