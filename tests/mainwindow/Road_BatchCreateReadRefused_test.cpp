// A new batch saved from the batch details window while the library refuses to read one
// of the batch's users (its error form, as a lock time-out answers): the read that failed
// is no answer of "the library does not know this user". Either the batch is stored with
// the users the operator chose, or Save says it could not store it and stores nothing; a
// batch row without its QA user (which that user's batch list never shows) is never made.
// The control row has every read answered.

#include "OperatorInput.h"
#include "audit/admin/Batch_Form.h"
#include "audit/admin/Processing_Form.h"
#include "audit/library/BatchTable_Class.h"
#include "audit/library/Docs_Code.h"
#include "forms/Job_Form.h"
#include "forms/SelectSource_Form.h"
#include "mainwindow/DocsModeTest.h"
#include "support/HoldingProxy.h"
#include "support/SaneRoadTest.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each case pairs a relay library with a flag: false for the run where every read is answered,
// true for the run where one is refused.
class RoadBatchCreateReadRefused : public SaneRoadTest,
                                   public testing::WithParamInterface<std::tuple<RelayLibrary, bool>>
{
protected:
    // The workstation state is forgotten here and again in TearDown, so a case neither starts from
    // what an earlier one left nor passes its own on.
    void SetUp() override
    {
        SaneRoadTest::SetUp();
        DocsLibraryFixture::forgetWorkstation();
    }
    void TearDown() override
    {
        // A failed ASSERT can leave the test body with the batch window still open, so it is
        // deleted here, before the base class tears down. When no window exists, instance() gives
        // null and nothing is deleted.
        if (Batch_Form* window = Batch_Form::instance()) delete window;
        DocsLibraryFixture::forgetWorkstation();
        SaneRoadTest::TearDown();
    }
    // Returns one value of the batch row with this name. The column text goes into the SELECT as
    // it stands, so an expression works too: COUNT(*) gives the number of rows. The name is put
    // between quotes without escaping, so it must hold no quote itself.
    QString batchValue(const QString& name, const QString& column) const
    {
        return library.seed.first(QStringLiteral("SELECT ") + column +
                                  QStringLiteral(" FROM DOCSADM.SI_BATCH WHERE NAME='") + name + u'\'');
    }
    // Collects the prompts of the critical and exclamation boxes shown since index from. Boxes of
    // other kinds are left out, so a mere notice does not count as telling the operator of a
    // failure.
    QStringList errors(qsizetype from) const
    {
        QStringList texts;
        const QList<MsgBoxRequest>& requests = boxes.requests();
        for (qsizetype i = from; i < requests.size(); ++i)
            if ((requests[i].style & 0x70) == MsgBoxStyle::Critical ||
                (requests[i].style & 0x70) == MsgBoxStyle::Exclamation)
                texts << requests[i].prompt;
        return texts;
    }

    // Mutable so that the const batchValue can query through library.seed.
    mutable DocsLibraryFixture library;
    TempFolder batchFolder;
};

TEST_P(RoadBatchCreateReadRefused, ANewBatchIsStoredWithItsUsersOrNotAtAll)
{
    const RelayLibrary relayLibrary = std::get<0>(GetParam());
    const bool refused = std::get<1>(GetParam());
    bool skip = false;
    // The text in why serves both outcomes, so skip is looked at first: with skip set it is the
    // reason for skipping, otherwise any text is a failure.
    const QString why = library.prepare(relayLibrary, QStringLiteral("ALICE"), &skip);
    if (skip) GTEST_SKIP() << why.toStdString();
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    ASSERT_NE(library.seed.addUser(QStringLiteral("ALICE"), QStringLiteral("Alice Archer"),
                                   {QStringLiteral("VELMORA_SCAN")}),
              0);
    // The id is kept because the stored QA_USER is compared with it at the end.
    const int bob = library.seed.addUser(QStringLiteral("BOB"), QStringLiteral("Bob Baker"),
                                         {QStringLiteral("VELMORA_SCAN")});
    ASSERT_NE(bob, 0);
    ASSERT_NE(library.seed.addUser(QStringLiteral("CAROL"), QStringLiteral("Carol Cooper"),
                                   {QStringLiteral("VELMORA_PROFILE")}),
              0);
    ASSERT_TRUE(library.seed.addConfig(QStringLiteral("Batch_Location"), batchFolder.path()));
    // The proxy stands in front of the relay's port, and its own port is written as the relay
    // server before the program starts, so the program's reads pass through it and one can be
    // refused.
    HoldingProxy proxy(library.relay->port());
    ASSERT_TRUE(proxy.start());
    QString error;
    ASSERT_TRUE(Docs_Code::WriteRelayServer(QStringLiteral("127.0.0.1"), quint16(proxy.port()), &error))
        << error.toStdString();
    DocsLibraryFixture::seedingDone();
    Main_Form* main = start(QStringLiteral("-BATCH"));
    ASSERT_NE(main, nullptr) << boxes.prompts().join(u'|').toStdString();
    RequireSettings().CurrentJob()->setUseADF(true);
    RequireSettings().CurrentJob()->setImageEnhancementEnabled(0);

    Processing_Form* list = Processing_Form::instance();
    ASSERT_NE(list, nullptr);
    list->cmdCreate->click();
    Batch_Form* window = Batch_Form::instance();
    ASSERT_NE(window, nullptr);
    typeAsOperator(window->txtName, QStringLiteral("INV300"));
    typeAsOperator(window->txtCount, QStringLiteral("2"));
    chooseEntry(window->cboUserFrom, QStringLiteral("Alice Archer"));
    chooseEntry(window->cboQAUser, QStringLiteral("Bob Baker"));
    chooseEntry(window->cboUser, QStringLiteral("Carol Cooper"));
    // The handler is handed over before the click that brings up the window. A failed ASSERT
    // inside it leaves only the lambda: the source is then not chosen and the test body goes on.
    onWindow<SelectSource_Form>([](SelectSource_Form& d) {
        const QList<QListWidgetItem*> test =
            d.Sources_List->findItems(QStringLiteral("test:0"), Qt::MatchExactly);
        ASSERT_EQ(test.size(), 1);
        d.Sources_List->setCurrentItem(test.front());
        d.OK_Button->click();
    });
    window->cmdSelect->click();
    onWindow<Job_Form>([](Job_Form& w) { w.Scan_Button->click(); });
    window->cmdScanDelete->click();
    ASSERT_TRUE(window->cmdSaveUpdate->isEnabled()) << boxes.prompts().join(u'|').toStdString();

    // The library answers the look-up of the QA user's id with its error form.
    if (refused)
        proxy.refuse("VELMORA:SELECT SYSTEM_ID FROM DOCSADM.PEOPLE WHERE USER_ID = 'BOB'",
                     "ERROR Lock request time out period exceeded.EOT__EOT");
    // Boxes shown before Save are not counted: with 3 requests so far, errors(seen) starts at
    // index 3.
    const qsizetype seen = boxes.requests().size();
    window->cmdSaveUpdate->click();
    // If the look-up's wording changed and the refusal no longer applied, the save would go
    // through normally and the checks below would pass without testing anything; this count
    // catches that.
    if (refused) EXPECT_GT(proxy.refused(), 0) << "the read was not refused: the case shows nothing";

    const QString rows = batchValue(QStringLiteral("INV300"), QStringLiteral("COUNT(*)"));
    // Exactly one row must carry the chosen QA user. Any other count goes to the else branch,
    // where only 0 passes, so a batch stored twice fails as well.
    if (rows == QLatin1String("1")) {
        EXPECT_EQ(batchValue(QStringLiteral("INV300"), QStringLiteral("QA_USER")), QString::number(bob))
            << "the batch was stored without the QA user the operator chose";
    } else {
        EXPECT_EQ(rows, QStringLiteral("0"));
        EXPECT_FALSE(errors(seen).isEmpty()) << "nothing was stored and the operator was not told";
    }
    // In the control case an error box is a failure even if the row was stored.
    if (!refused) EXPECT_TRUE(errors(seen).isEmpty()) << errors(seen).join(u'|').toStdString();
}

// Combine gives two cases for each relay library, and the name generator joins the flag's text and
// the library's name so that the two can be told apart.
INSTANTIATE_TEST_SUITE_P(Reads, RoadBatchCreateReadRefused,
                         testing::Combine(testing::ValuesIn(mainRelayLibraries()), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<RelayLibrary, bool>>& info) {
                             return std::string(std::get<1>(info.param) ? "UserReadRefusedOn"
                                                                        : "UserReadAnsweredOn") +
                                    relayLibraryName(std::get<0>(info.param));
                         });
} // namespace
