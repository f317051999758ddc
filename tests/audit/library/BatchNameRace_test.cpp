// One name is one row where statements really run side by side: two capture stations,
// each a program of its own, save batches of the same names at the same moment through
// two relays on one PostgreSQL library. For every name exactly one station makes the
// batch and the other is told the name is taken; the library holds one row per name.

#include "audit/library/DocsGlobals.h"
#include "common/LibrarySeed.h"
#include "support/CaptureSettingsTest.h"
#include "support/RelayTestServer.h"
#include "support/StationProcess.h"

#include <gtest/gtest.h>

namespace {

class BatchNameRace : public CaptureSettingsTest, public testing::WithParamInterface<RelayLibrary>
{
};

TEST_P(BatchNameRace, TwoStationsSavingOneNameThroughTwoRelaysMakeOneRow)
{
    RelayTestServer first(GetParam());
    RELAY_TEST_SERVER_START(first);
    RelayTestServer second(GetParam());
    second.shareDatabase();
    RELAY_TEST_SERVER_START(second);
    Docs().TarvixLibraryName = QStringLiteral("VELMORA");
    LibrarySeed seed;
    ASSERT_NE(seed.addUser(QStringLiteral("ALICE"), QStringLiteral("Alice Archer"),
                           {QStringLiteral("VELMORA_SCAN")}),
              0)
        << seed.failure().toStdString();
    ASSERT_NE(
        seed.addUser(QStringLiteral("BOB"), QStringLiteral("Bob Baker"), {QStringLiteral("VELMORA_SCAN")}), 0)
        << seed.failure().toStdString();

    StationProcess alice, bob;
    ASSERT_TRUE(alice.start(QStringLiteral("VELMORA"), QStringLiteral("ALICE"), QStringLiteral("SCAN-1"),
                            first.port()))
        << alice.failure().toStdString();
    ASSERT_TRUE(
        bob.start(QStringLiteral("VELMORA"), QStringLiteral("BOB"), QStringLiteral("SCAN-2"), second.port()))
        << bob.failure().toStdString();

    constexpr int kRounds = 200;
    int aliceMade = 0, bobMade = 0;
    QStringList wrong;
    for (int round = 0; round < kRounds; ++round) {
        const QString name = QStringLiteral("RACE%1").arg(round);
        // Both stations get the name at once; each answers when its Save is done.
        alice.send(QStringLiteral("create ") + name);
        bob.send(QStringLiteral("create ") + name);
        const QString a = alice.answer(), b = bob.answer();
        const bool aMade = a == QLatin1String("made ") + name, bMade = b == QLatin1String("made ") + name;
        const bool aTaken = a == QLatin1String("taken ") + name, bTaken = b == QLatin1String("taken ") + name;
        aliceMade += aMade;
        bobMade += bMade;
        if (!((aMade && bTaken) || (aTaken && bMade))) wrong << a + QStringLiteral(" / ") + b;
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " rounds without exactly one maker: "
                                 << wrong.mid(0, 10).join(QStringLiteral("; ")).toStdString() << "\n"
                                 << alice.log().toStdString() << bob.log().toStdString();
    EXPECT_EQ(seed.first(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.SI_BATCH")), QString::number(kRounds));
    EXPECT_EQ(seed.first(QStringLiteral("SELECT COUNT(DISTINCT NAME) FROM DOCSADM.SI_BATCH")),
              QString::number(kRounds));
    EXPECT_EQ(aliceMade + bobMade, kRounds);
}

INSTANTIATE_RELAY_LIBRARIES(Libraries, BatchNameRace,
                            (std::vector<RelayLibrary>{{RelayDialect::SqlServer, RelayBackend::Postgres},
                                                       {RelayDialect::Oracle, RelayBackend::Postgres}}));
} // namespace
