// A route that copies each document into a target folder, whose work folder's Lock folder
// (where the record of each document's outputs is kept, so that a run taken up after a
// kill makes no output twice) is on a small disk of its own. Through the operator's Run
// Routing in the Route window and through the unattended "-ROUTE" start, on a fresh data
// folder from the shipped settings. With room, each document is copied once. With that
// disk full, no output whose beginning cannot be recorded is made: each document is held
// in the work folder with one error line naming it and the reason, the pass goes on with
// the next document, and once the disk has room again the next pass copies each document
// once. No box is shown; nothing is in two places, nothing is lost.
#include "routing/admin/Route_Form.h"
#include "routing/engine/RoutingGlobals.h"
#include "routing/engine/RoutingLogs.h"
#include "routing/engine/RoutingPickup.h"
#include "startup/RoutingStartUpTest.h"
#include "support/MsgBoxRecorder.h"
#include "support/SmallFileSystem.h"
#include "support/TempFolder.h"
#include "support/TiffTestFiles.h"

#include <QDate>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>

#include <memory>

#include <gtest/gtest.h>

namespace {


struct RecordDiskCase
{
    const char* name;
    bool full;
};

QByteArray recordQuoted(const QString& path)
{
    return "\"" + path.toUtf8() + "\"";
}

QStringList recordDocumentsIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

const QStringList kRecordDocuments{QStringLiteral("first.tif"), QStringLiteral("second.tif")};
const QString kLaterDocument = QStringLiteral("third.tif");

class RouteRecordDiskFullTest : public RoutingStartUpTest,
                                public ::testing::WithParamInterface<std::tuple<RecordDiskCase, RoutingRoad>>
{
protected:
    void TearDown() override
    {
        disk.reset();
        RoutingStartUpTest::TearDown();
    }
    int answerRouteWindow(Route_Form& w) override
    {
        pressRunRouting(w, std::get<1>(GetParam()));
        const QString work = Routing_Code::RouteWorkFolder();
        if (std::get<0>(GetParam()).full) {
            // Both documents left the source and wait, held, in the work folder, each named
            // in the error log; the pass did not stop at the first.
            heldSettled = routeUntil([&] {
                return recordDocumentsIn(source.path()).isEmpty() && recordDocumentsIn(work) == kRecordDocuments &&
                       errorLines().filter(QStringLiteral("output record")).size() >= 2 &&
                       w.txtJobStatusValue->text().startsWith(QStringLiteral("Waiting.."));
            });
            heldInWork = recordDocumentsIn(work);
            copiedWhileFull = recordDocumentsIn(targets.path());
            heldCount = w.lblRouteCount->text();
            // A later pass, while the disk is still full, with a document dropped meanwhile:
            // that one is held too, the first two still, each named once.
            TiffTestFiles::writeBilevel(source.file(kLaterDocument), {9, 10});
            morePasses = routeUntil([&] {
                return recordDocumentsIn(source.path()).isEmpty() && recordDocumentsIn(work).size() == 3 &&
                       errorLines().filter(QStringLiteral("output record")).size() >= 3 &&
                       w.txtJobStatusValue->text().startsWith(QStringLiteral("Waiting.."));
            });
            heldAfterPasses = recordDocumentsIn(work);
            disk->makeRoom();
        }
        settled = routeUntil([&] {
            return recordDocumentsIn(source.path()).isEmpty() && recordDocumentsIn(work).isEmpty() &&
                   recordDocumentsIn(targets.path()).size() >= (std::get<0>(GetParam()).full ? 3 : 2) &&
                   w.txtJobStatusValue->text().startsWith(QStringLiteral("Waiting.."));
        });
        count = w.lblRouteCount->text();
        stopRouting(w, std::get<1>(GetParam()));
        return 0;
    }
    QStringList errorLines() const { return todaysErrorLines(errors.path()); }

    MsgBoxRecorder boxes{MsgBoxResult::OK};
    TempFolder source, errors, audit, targets;
    std::unique_ptr<SmallFileSystem> disk;
    bool settled = false;
    bool heldSettled = false;
    bool morePasses = false;
    QStringList heldInWork, heldAfterPasses, copiedWhileFull;
    QString count, heldCount;
};

TEST_P(RouteRecordDiskFullTest, NoOutputIsMadeThatItsRecordCannotHold)
{
    const auto& [c, road] = GetParam();
    const QString lock = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                         QStringLiteral("/Pellinor/Velmora/RoutFlow/Desk/Lock");
    disk = std::make_unique<SmallFileSystem>(lock, 256);
    if (!disk->mounted()) GTEST_SKIP() << disk->failure().toStdString();
    if (c.full) ASSERT_TRUE(disk->fill());

    QByteArray cfg = shippedSettings();
    cfg += "\r\n[Routing]\r\nRoutingNames=\"_Default;Desk\"\r\nLastRoutingName=\"Desk\"\r\n\r\n[Routing_Desk]\r\n"
           "RoutingType=2\r\nPollingInterval=1\r\nHaltOnError=False\r\nEnableAuditLog=True\r\n"
           "OutputDensityH=0\r\nOutputDensityV=0\r\nSourcePath=" +
           recordQuoted(source.path()) + "\r\nAuditPath=" + recordQuoted(audit.path()) +
           "\r\nErrorPath=" + recordQuoted(errors.path()) +
           "\r\nRoutingRules=\"UNMATCHED\"\r\n\r\n[Routing_Desk_UNMATCHED]\r\nTargetPath=" +
           recordQuoted(targets.path()) + "\r\n";
    shipSettings(cfg);
    QList<QList<int>> pages;
    for (int i = 0; i < kRecordDocuments.size(); ++i) {
        ASSERT_TRUE(TiffTestFiles::writeBilevel(source.file(kRecordDocuments[i]), {3 + i, 4 + i}));
        pages << TiffTestFiles::pageWidths(source.file(kRecordDocuments[i]));
    }

    startRouting(road);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(boxes.requests().isEmpty()) << boxes.prompts().join(u'|').toStdString();
    if (c.full) {
        EXPECT_TRUE(heldSettled) << "in the work folder: " << heldInWork.join(u'|').toStdString() << "; error log: "
                                 << errorLines().join(u'\n').toStdString();
        EXPECT_TRUE(copiedWhileFull.isEmpty()) << "copied while their record could not be written: "
                                               << copiedWhileFull.join(u'|').toStdString();
        EXPECT_EQ(heldCount, QStringLiteral("Routed: 0"));
        EXPECT_TRUE(morePasses);
        EXPECT_EQ(heldAfterPasses, kRecordDocuments + QStringList{kLaterDocument});
        // Each held document named once, with the reason, however many passes held it.
        for (const QString& name : kRecordDocuments + QStringList{kLaterDocument})
            EXPECT_EQ(errorLines().filter(name).filter(QStringLiteral("output record")).size(), 1)
                << errorLines().join(u'\n').toStdString();
    }
    ASSERT_TRUE(settled) << "source: " << recordDocumentsIn(source.path()).join(u'|').toStdString()
                         << "; target: " << recordDocumentsIn(targets.path()).join(u'|').toStdString();
    // Each document copied once, none in the error folder.
    EXPECT_EQ(recordDocumentsIn(targets.path()),
              c.full ? kRecordDocuments + QStringList{kLaterDocument} : kRecordDocuments);
    for (int i = 0; i < kRecordDocuments.size(); ++i)
        EXPECT_EQ(TiffTestFiles::pageWidths(targets.file(kRecordDocuments[i])), pages[i]);
    EXPECT_TRUE(recordDocumentsIn(errors.path()).isEmpty()) << recordDocumentsIn(errors.path()).join(u'|').toStdString();
    EXPECT_EQ(count, c.full ? QStringLiteral("Routed: 3") : QStringLiteral("Routed: 2"));
}

INSTANTIATE_TEST_SUITE_P(Disk, RouteRecordDiskFullTest,
                         ::testing::Combine(::testing::Values(RecordDiskCase{"WorkFolderHasRoom", false},
                                                              RecordDiskCase{"RecordDiskFull", true}),
                                            ::testing::Values(RoutingRoad::RunRoutingButton, RoutingRoad::RouteStart)),
                         [](const ::testing::TestParamInfo<std::tuple<RecordDiskCase, RoutingRoad>>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    routingRoadSuffix(std::get<1>(info.param));
                         });

} // namespace
