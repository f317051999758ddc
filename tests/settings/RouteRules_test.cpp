/*
 * Covers the rules inside a route, whose order matters and is stored as RoutingRules in the
 * route's own section, while each rule has a section named after route and rule, such as
 * [Routing_Mail_Orders]. AddNew and CorrectOrder put UNMATCHED last, whereas Reorder and
 * CopyItemsTo leave it where it falls. A rule finds its section through its parent, so removing it
 * from the collection cuts it off from the file. The parameterised tests load a route written with
 * older keys, save it and load it again to show that the value survives the change of keys.
 */
#include "foundation/Debug_Code.h"
#include "settings/RoutingFixture.h"

#include <gtest/gtest.h>

namespace {
// Starts each test with the route Mail loaded, which holds the rules Invoices, Orders and
// UNMATCHED.
class Rules : public Routes
{
protected:
    // The base set-up runs first, because the routes are loaded from what it prepares. A failed
    // ASSERT here keeps the test body from running with a null mail.
    void SetUp() override
    {
        Routes::SetUp();
        ASSERT_TRUE(routes.Load(false));
        mail = loadedRoute("Mail");
    }
    // Refers into mail, so the result is valid only while that route lives.
    RouteRules_Collection& rules() { return mail->RoutingRules(); }
    std::shared_ptr<Route_Class> mail;
};
} // namespace

TEST_F(Rules, AddNewGoesBeforeUnmatchedAndStoresTheListAtOnce)
{
    ASSERT_TRUE(rules().AddNew(q("Urgent"), QString()));
    EXPECT_EQ(rules().names(), (QStringList{q("Invoices"), q("Orders"), q("Urgent"), q("UNMATCHED")}));
    EXPECT_TRUE(section("Routing_Mail").contains("RoutingRules=\"Invoices;Orders;Urgent;UNMATCHED\""));
    EXPECT_EQ(section("Routing_Mail_Urgent"), QByteArray()) << "no section until the rule is saved";

    // With a source, the new rule's section is written at once, and the copy belongs to this
    // collection.
    ASSERT_TRUE(rules().AddNew(q("Copy"), q("Invoices")));
    EXPECT_TRUE(section("Routing_Mail_Copy").contains("TargetFTPServer=\"ftp.example\""));
    EXPECT_EQ(rules().Item(q("Copy"))->Parent(), &rules());
    // The name matches Urgent without regard to case. AddNew refuses it with false and does not
    // throw.
    EXPECT_FALSE(rules().AddNew(q("urgent"), QString())) << "a name in use";
}

TEST_F(Rules, ReorderTakesTheGivenOrderOrNothing)
{
    const QStringList before = rules().names();
    // The first order names an unknown rule and the second names Orders twice in different case.
    // Each is refused as a whole, so the list stays as it was.
    EXPECT_FALSE(rules().Reorder({q("Orders"), q("Nope"), q("Invoices")}));
    EXPECT_FALSE(rules().Reorder({q("Orders"), q("orders")}));
    EXPECT_EQ(rules().names(), before);

    const auto invoices = rules().Item(q("Invoices"));
    // Names are matched in any case but keep their own spelling. Invoices is not in the given
    // order and so drops out of the collection.
    ASSERT_TRUE(rules().Reorder({q("unmatched"), q("orders")}));
    EXPECT_EQ(rules().names(), (QStringList{q("UNMATCHED"), q("Orders")}));
    EXPECT_FALSE(rules().Contains(q("Invoices")));
    // Reorder accepted UNMATCHED in first place; this call moves it back to the end.
    EXPECT_TRUE(rules().CorrectOrder());
    EXPECT_EQ(rules().names(), (QStringList{q("Orders"), q("UNMATCHED")}));
    ASSERT_TRUE(rules().Save(false));
    EXPECT_TRUE(section("Routing_Mail").contains("RoutingRules=\"Orders;UNMATCHED\""));
    EXPECT_FALSE(section("Routing_Mail_Invoices").isEmpty()) << "a rule left out keeps its section";
}

TEST_F(Rules, RemoveKeepsTheOrderAndClearsTheParent)
{
    // Held here so that its parent can be checked once the collection has let go of it.
    const auto orders = rules().Item(q("Orders"));
    EXPECT_TRUE(rules().Remove(q("orders"), false));
    EXPECT_EQ(rules().names(), (QStringList{q("Invoices"), q("UNMATCHED")}));
    EXPECT_EQ(orders->Parent(), nullptr);
    EXPECT_FALSE(section("Routing_Mail_Orders").isEmpty()) << "without purge the file is untouched";
    // The stored list is still the one the fixture wrote, with Orders in it and UNMATCHED in the
    // middle.
    EXPECT_TRUE(section("Routing_Mail").contains("RoutingRules=\"Invoices;UNMATCHED;Orders\""));

    // A purge writes the list from memory. Orders was already removed there, so UNMATCHED alone is
    // stored, and the file loses both names in one write.
    EXPECT_TRUE(rules().Remove(q("Invoices"), true));
    EXPECT_EQ(section("Routing_Mail_Invoices"), QByteArray());
    EXPECT_TRUE(section("Routing_Mail").contains("RoutingRules=\"UNMATCHED\""));

    // A rule without a parent has no section: it can neither load nor save.
    clearLog();
    EXPECT_FALSE(orders->Load());
    EXPECT_EQ(texts().size(), 1) << "only the error line, no INFO lines of rules";
    // Passes the logged line back as the expected text, so only its level is tested and not its
    // wording.
    EXPECT_TRUE(loggedLine(Debug_Code::Error, texts().value(0)));
}

TEST_F(Rules, CopyIntoAnotherRouteOverwritesOnlyWhenAsked)
{
    ASSERT_TRUE(routes.AddNew(q("Fax"), QString()));
    const auto fax = loadedRoute("Fax");
    // A new route already has the UNMATCHED rule, which makes that name a conflict in the copies
    // below.
    ASSERT_EQ(fax->RoutingRules().names(), (QStringList{q("UNMATCHED")}));
    // A marker that only the target has: it must survive the copy without overwrite and vanish in
    // the copy with it.
    fax->RoutingRules().Item(q("UNMATCHED"))->setTargetEmail(q("fax@example.com"));

    // The blank name is skipped, UNMATCHED is kept and Orders is appended after it. The copy
    // stores this order without moving UNMATCHED to the end.
    ASSERT_TRUE(rules().CopyItemsTo(*fax, {q("Orders"), q(" "), q("UNMATCHED")}, false));
    EXPECT_EQ(fax->RoutingRules().names(), (QStringList{q("UNMATCHED"), q("Orders")}));
    EXPECT_EQ(fax->RoutingRules().Item(q("Orders"))->SectionName(), q("Routing_Fax_Orders"));
    EXPECT_EQ(fax->RoutingRules().Item(q("UNMATCHED"))->TargetEmail(), q("fax@example.com"));
    EXPECT_TRUE(section("Routing_Fax_Orders").contains("TargetPath=\"/out/orders\""));
    EXPECT_TRUE(section("Routing_Fax").contains("RoutingRules=\"UNMATCHED;Orders\""));

    // The source rule has no address, so an empty one replaces the marker.
    ASSERT_TRUE(rules().CopyItemsTo(*fax, {q("UNMATCHED")}, true));
    EXPECT_EQ(fax->RoutingRules().Item(q("UNMATCHED"))->TargetEmail(), QString());
    EXPECT_EQ(fax->RoutingRules().Item(q("UNMATCHED"))->SectionName(), q("Routing_Fax_UNMATCHED"))
        << "an overwritten rule keeps its own route";
    EXPECT_TRUE(section("Routing_Fax_UNMATCHED").contains("TargetPath=\"/out/other\""));
}

TEST_F(Rules, RulesAreNotExportedWithoutTheirRoute)
{
    // Exporting rules alone is refused with false, and nothing is written to the file.
    EXPECT_FALSE(rules().ExportItemsTo(path("Rules.cfg"), {q("Orders")}, false));
    EXPECT_TRUE(fileBytes("Rules.cfg").isEmpty());
}

TEST_F(Rules, DefaultsOfANewRule)
{
    // This rule is not in the collection, so it needs both a store and a parent before Load: the
    // parent supplies the Routing_Mail part of its section name. That section does not exist yet,
    // so Load succeeds with default values.
    RouteRule_Class rule(q("New"));
    rule.setSettingsStore(&store);
    rule.setParent(&rules());
    ASSERT_TRUE(rule.Load());
    EXPECT_EQ(rule.TargetPath(), q("/data/velmora/Routing/Output"));
    EXPECT_EQ(rule.TargetEmailMessage(), q("The attached file has been routed to you by Velmora Routing"));
    EXPECT_EQ(rule.IncludeKeyWords(), QString());
    ASSERT_TRUE(rule.Save());
    EXPECT_EQ(section("Routing_Mail_New"),
              QByteArray("[Routing_Mail_New]\r\nTargetPath=\"/data/velmora/Routing/Output\"\r\n"
                         "RecreateImportSubDirectories=False\r\n"))
        << "the two always-written keys, whatever their values";
}

namespace {
struct RouteUpgradeCase
{
    // Becomes the suffix of the test name, so it must be unique and made of letters and digits.
    const char* name;
    QByteArray section; // older keys in [Routing_Old]
    // One of the Route_Class key constants, telling which value to compare after loading.
    int key;
    int32_t expected;
};
} // namespace

class RouteUpgrades : public Routes, public ::testing::WithParamInterface<RouteUpgradeCase>
{
};

TEST_P(RouteUpgrades, OlderKeysGiveTheValueAndLeaveAtTheNextSave)
{
    const RouteUpgradeCase& c = GetParam();
    // The case's keys come last in the text so that they fall into [Routing_Old]. OCR_Engine=1 in
    // [ROUTE DEFAULTS] is the value the engine takes when the route has no engine key at all.
    rewriteFile("[ROUTE DEFAULTS]\r\nOCR_Engine=1\r\n\r\n[Routing_Old]\r\nRoutingRules=\"\"\r\n" + c.section);
    Route_Class route(q("Old"));
    route.setSettingsStore(&store);
    ASSERT_TRUE(route.Load());
    EXPECT_EQ(route.value(c.key).toInt(), c.expected);
    // Loading converts in memory only. For the case without keys the searched text is empty, so
    // this check holds by itself.
    EXPECT_TRUE(fileBytes().contains(c.section)) << "the file changes with the next save";
    ASSERT_TRUE(route.Save());
    for (const char* old : {"UseBCRForRouting", "UseOCRForRouting", "UseTemplateForRouting", "UseOCREngine1",
                            "UseOP12", "UseOP14", "UseOP15"})
        EXPECT_FALSE(section("Routing_Old").contains(old)) << old;
    // What was saved reads back the same.
    Route_Class again(q("Old"));
    again.setSettingsStore(&store);
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.value(c.key).toInt(), c.expected);
}

// For the type, a RoutingType key wins; otherwise UseBCRForRouting=True gives 0 ahead of the
// template key, which gives 3, and with the template key off the result is 1. For the engine,
// UseOCREngine1=True gives 0 even beside OCR_Engine=3, but UseOP12=True loses to it. An old engine
// key that is off still counts as present: UseOP12=False gives 0, not the 1 from the defaults.
INSTANTIATE_TEST_SUITE_P(
    Routes, RouteUpgrades,
    ::testing::Values(
        RouteUpgradeCase{"BarcodeRouting", "UseBCRForRouting=True\r\nUseTemplateForRouting=True\r\n",
                         Route_Class::Key_RoutingType, 0},
        RouteUpgradeCase{"TemplateRouting", "UseBCRForRouting=False\r\nUseTemplateForRouting=Yes\r\n",
                         Route_Class::Key_RoutingType, 3},
        RouteUpgradeCase{"OldKeysOffMeanOCR", "UseTemplateForRouting=False\r\nUseOCRForRouting=True\r\n",
                         Route_Class::Key_RoutingType, 1},
        RouteUpgradeCase{"OCRKeyAloneIsNoRoutingType", "RoutingType=2\r\nUseOCRForRouting=True\r\n",
                         Route_Class::Key_RoutingType, 2},
        RouteUpgradeCase{"NewRoutingTypeWins", "RoutingType=2\r\nUseTemplateForRouting=True\r\n",
                         Route_Class::Key_RoutingType, 2},
        RouteUpgradeCase{"OmniPage14", "UseOP14=True\r\n", Route_Class::Key_OCREngine, 2},
        RouteUpgradeCase{"OldEngineKeysAllOff", "UseOP12=False\r\n", Route_Class::Key_OCREngine, 0},
        RouteUpgradeCase{"NoEngineKeyReadsTheDefaults", "", Route_Class::Key_OCREngine, 1},
        RouteUpgradeCase{"FirstOldEngineKeyWinsOverTheNewKey", "OCR_Engine=3\r\nUseOCREngine1=True\r\n",
                         Route_Class::Key_OCREngine, 0},
        RouteUpgradeCase{"NewEngineKeyWinsOverOtherOldKeys", "OCR_Engine=3\r\nUseOP12=True\r\n",
                         Route_Class::Key_OCREngine, 3}),
    [](const ::testing::TestParamInfo<RouteUpgradeCase>& info) { return std::string(info.param.name); });

// Rules copied into a route whose file cannot be written (its folder is gone): the copy
// reports the failure, and so does the copy of the whole route.
TEST_F(Rules, CopyIntoARouteThatCannotBeWrittenIsReported)
{
    SettingsStore_Class goneStore;
    goneStore.setFileName(tmp.file(q("gone/Other.cfg")));
    Route_Class fax(q("Fax"));
    fax.setSettingsStore(&goneStore);
    clearLog();

    EXPECT_FALSE(rules().CopyItemsTo(fax, {q("Orders")}, false));
    EXPECT_TRUE(loggedLine(Debug_Code::Error, q("RouteRules_Collection.CopyItemsTo: Failed to copy Orders")))
        << texts().join(u'\n').toStdString();
    // The rule whose copy failed must not stay in the target's list, where a later save would name
    // it.
    EXPECT_FALSE(fax.RoutingRules().Contains(q("Orders")));

    EXPECT_FALSE(mail->CopyTo(fax));
}
