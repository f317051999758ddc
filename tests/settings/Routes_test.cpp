/*
 * Runs a collection of routes against a settings file on disk and compares the resulting bytes,
 * section order, events and log lines. Loading has two steps: loading the collection yields routes
 * known by name, and a route's own load then brings its values and its nested rules. Saving,
 * copying and removing go the other way and must keep the route's section, its rule sections and
 * the two name lists in step. The tests share the fixture's store and collection as well as the
 * cache in ProfileFile, which some of them drop so that a second store reads from disk.
 */
#include "foundation/AppError.h"
#include "foundation/Debug_Code.h"
#include "settings/RoutingFixture.h"

#include <gtest/gtest.h>

TEST_F(Routes, LoadReadsTheRouteAndItsRulesInOrder)
{
    // The fixture lists UNMATCHED between Invoices and Orders, so this test also shows that
    // loading moves it to the end.
    ASSERT_TRUE(routes.Load(true));
    EXPECT_EQ(routes.names(), (QStringList{q("Mail"), q("_Default")}));
    EXPECT_TRUE(texts().contains(q("Load Routes - Suceeded")));
    const auto mail = routes.Item(q("mail"));
    ASSERT_FALSE(mail->isLoaded());
    EXPECT_EQ(mail->RoutingRules().Count(), 0) << "the rules come with the route's load";

    // Clearing the log here lets the check on the whole log further down see the route's load
    // alone.
    clearLog();
    ASSERT_TRUE(mail->Load());
    EXPECT_EQ(mail->RoutingRules().names(), (QStringList{q("Invoices"), q("Orders"), q("UNMATCHED")}));
    // The route's own 30 wins over the 10 in [ROUTE DEFAULTS].
    EXPECT_EQ(mail->PollingInterval(), 30);
    EXPECT_EQ(mail->HaltOnError(), true);
    EXPECT_EQ(mail->POP3Server(1), q("pop.example"));
    EXPECT_EQ(mail->SourcePath(), q("/in/mail"));
    // The file has no AuditPath. The value is built from the data folder that the fixture fixes at
    // /data/velmora, which is why it can be compared as text.
    EXPECT_EQ(mail->AuditPath(), q("/data/velmora/Routing/Audit"))
        << "a folder's default lies in the routing folder";
    EXPECT_EQ(mail->LastRoutingRule(), q("Orders"));
    ASSERT_NE(mail->CurrentRule(), nullptr);
    EXPECT_EQ(mail->CurrentRule()->name(), q("Orders"));
    EXPECT_EQ(texts(), (QStringList{q("Loading Route Mail"), q("Route loaded Mail Successfully")}))
        << "rules log nothing of their loads";

    // Rules are found whatever the case of the name, but the section name keeps the spelling from
    // the rule list.
    const auto invoices = mail->RoutingRules().Item(q("INVOICES"));
    EXPECT_TRUE(invoices->isLoaded());
    EXPECT_EQ(invoices->Parent(), &mail->RoutingRules());
    EXPECT_EQ(invoices->SectionName(), q("Routing_Mail_Invoices"));
    EXPECT_EQ(invoices->IncludeKeyWords(), q("invoice;bill")) << "empty keywords are dropped";
    EXPECT_EQ(invoices->FTPServer(), q("ftp.example"));
    // The rule's section has no port, so 2121 comes from [ROUTE RULE DEFAULTS].
    EXPECT_EQ(invoices->FTPPort(), q("2121"));
    // Positions count from 0, so with three rules 2 is the last. Position 3 gives a null pointer
    // and does not raise.
    EXPECT_EQ(mail->RoutingRules().item_index(2)->name(), q("UNMATCHED"));
    EXPECT_EQ(mail->RoutingRules().item_index(3), nullptr);
}

// OutputOption 0 keeps its own defaults entry (True); 1 to 3 share the entry of index 1.
TEST_F(Routes, OutputOptionsReadTheirOwnDefaultsEntries)
{
    // UNMATCHED has no section here, so its values can come only from the defaults. Orders sets
    // options 0 and 2 itself and leaves 1 and 3 to the defaults.
    rewriteFile(
        "[ROUTE RULE DEFAULTS]\r\nOutputOption_1=True\r\n\r\n[Routing]\r\nRoutingNames=\"Mail\"\r\n\r\n"
        "[Routing_Mail]\r\nRoutingRules=\"UNMATCHED;Orders\"\r\n\r\n"
        "[Routing_Mail_Orders]\r\nOutputOption_0=False\r\nOutputOption_2=False\r\n");
    ASSERT_TRUE(routes.Load(false));
    const auto orders = loadedRoute("Mail")->RoutingRules().Item(q("Orders"));
    // Options 0 and 2 are the rule's own False. Option 1 is True from OutputOption_1 in the
    // defaults section, and option 3 is True because it falls back to that same entry.
    EXPECT_EQ((QList<bool>{orders->OutputOption(0), orders->OutputOption(1), orders->OutputOption(2),
                           orders->OutputOption(3)}),
              (QList<bool>{false, true, false, true}));
    const auto unmatched = routes.Item(q("Mail"))->RoutingRules().Item(q("UNMATCHED"));
    EXPECT_TRUE(unmatched->OutputOption(0)) << "built-in True for the first output";
    // Reading a missing default adds it to the cached defaults section. That happens for index 0,
    // while index 2 leaves no entry because its default is looked up under index 1.
    EXPECT_TRUE(cached("ROUTE RULE DEFAULTS", "OutputOption_0"));
    EXPECT_FALSE(cached("ROUTE RULE DEFAULTS", "OutputOption_2"));
    // The valid indexes are 0 to 3.
    EXPECT_THROW(unmatched->OutputOption(4), AppError);
}

TEST_F(Routes, SaveWritesTheRouteItsRulesAndTheirOrder)
{
    ASSERT_TRUE(routes.Load(false));
    const auto mail = loadedRoute("Mail");
    mail->setPollingInterval(10); // the defaults-section value: the key goes
    // The change is made on a rule, yet the collection's Save below has to carry it to the file
    // through the route.
    mail->RoutingRules().Item(q("Orders"))->setTargetEmail(q("orders@example.com"));
    ASSERT_TRUE(routes.Save(true));
    // Keys that differ from the defaults, the four folders always, the rule list in order.
    EXPECT_EQ(
        section("Routing_Mail"),
        QByteArray(
            "[Routing_Mail]\r\nRoutingRules=\"Invoices;Orders;UNMATCHED\"\r\nPOP3Server1=\"pop.example\"\r\n"
            "AuditPath=\"/data/velmora/Routing/Audit\"\r\nErrorPath=\"/data/velmora/Routing/Errors\"\r\n"
            "OutboundFaxesPath=\"/data/velmora/Routing/Outbound\"\r\nLastRoutingRule=\"Orders\"\r\n"
            "SourcePath=\"/in/mail\"\r\n"));
    // FTPPort is absent because the rule still has the 2121 of the defaults section. Only the new
    // address and the values that differ from the defaults are written.
    EXPECT_EQ(
        section("Routing_Mail_Orders"),
        QByteArray(
            "[Routing_Mail_Orders]\r\nTargetEmail=\"orders@example.com\"\r\nTargetPath=\"/out/orders\"\r\n"
            "RecreateImportSubDirectories=False\r\n"));
    // The keyword list read as "invoice;;bill" is written back without its empty entry, so a load
    // and save tidies the file even where nothing was set.
    EXPECT_EQ(section("Routing_Mail_Invoices"),
              QByteArray(
                  "[Routing_Mail_Invoices]\r\nIncludeKeyWords=\"invoice;bill\"\r\nIncludeMinMatch=1\r\n"
                  "OutputOption_1=True\r\nTargetFTPServer=\"ftp.example\"\r\nTargetPath=\"/out/invoices\"\r\n"
                  "RecreateImportSubDirectories=False\r\n"));
    EXPECT_TRUE(fileBytes().contains("[Routing]\r\nRoutingNames=\"Mail;_Default\"\r\n"));
}

// A route that was not loaded holds no values from the file. Save reports success without writing,
// since writing would replace the stored section with blanks.
TEST_F(Routes, NeverLoadedRouteSavesNothing)
{
    ASSERT_TRUE(routes.Load(false));
    const QByteArray before = fileBytes();
    EXPECT_TRUE(routes.Item(q("Mail"))->Save());
    EXPECT_EQ(fileBytes(), before);
}

namespace {
// One input section for a route named R, with the rule list and current rule expected after its
// load.
struct CurrentRuleCase
{
    // Becomes the suffix of the test's name, so it must be unique among the cases and use letters
    // and digits only.
    const char* name;
    QByteArray routeSection; // the keys of [Routing_R]
    // The expected names in their order after the load, which can differ from the order in the
    // file.
    QStringList rules;
    // The expected name after the load, not the one written in routeSection.
    const char* lastRule;
    // Whether the load must log the warning that no rule is available. False means that the line
    // must be absent.
    bool warned;
};
} // namespace

// Joins the routing fixture with the case parameter, so each case starts from a fresh file and
// collection.
class RouteCurrentRule : public Routes, public ::testing::WithParamInterface<CurrentRuleCase>
{
};

TEST_P(RouteCurrentRule, LoadPointsTheLastRuleAtARuleOfTheRoute)
{
    const CurrentRuleCase& c = GetParam();
    // No rule has a section of its own here. The rule names come from the list in the route's
    // section alone.
    rewriteFile("[Routing]\r\nRoutingNames=\"R\"\r\n\r\n[Routing_R]\r\n" + c.routeSection);
    ASSERT_TRUE(routes.Load(false));
    const auto route = loadedRoute("R");
    EXPECT_EQ(route->RoutingRules().names(), c.rules);
    EXPECT_EQ(route->LastRoutingRule(), q(c.lastRule));
    EXPECT_EQ(loggedLine(Debug_Code::Warning, q("No rules available to set the current rule")), c.warned);
}

// A missing RoutingRules key and an empty one differ: the first gives the single rule UNMATCHED,
// the second gives no rules, keeps the stored name and warns. In " A ;unmatched;B;a" the blanks
// around A are trimmed, "a" is dropped as a repeat of A, and unmatched goes last. "Gone" is not
// among them, so the last rule takes its place. A name that matches except for case is kept as
// spelled in the file.
INSTANTIATE_TEST_SUITE_P(
    Routes, RouteCurrentRule,
    ::testing::Values(CurrentRuleCase{"NoRuleListGivesUnmatched",
                                      "LastRoutingRule=\"Gone\"\r\n",
                                      {QStringLiteral("UNMATCHED")},
                                      "UNMATCHED",
                                      false},
                      CurrentRuleCase{"EmptyRuleListKeepsTheName",
                                      "RoutingRules=\"\"\r\nLastRoutingRule=\"Gone\"\r\n",
                                      {},
                                      "Gone",
                                      true},
                      CurrentRuleCase{"MissingRuleBecomesTheLast",
                                      "RoutingRules=\" A ;unmatched;B;a\"\r\nLastRoutingRule=\"Gone\"\r\n",
                                      {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("unmatched")},
                                      "unmatched",
                                      false},
                      CurrentRuleCase{"NamedRuleInOtherCaseStays",
                                      "RoutingRules=\"A;B\"\r\nLastRoutingRule=\"a\"\r\n",
                                      {QStringLiteral("A"), QStringLiteral("B")},
                                      "a",
                                      false}),
    [](const ::testing::TestParamInfo<CurrentRuleCase>& info) { return std::string(info.param.name); });

// A route copied into a collection of another store takes its rules along: the export
// holds the route's section, one section per rule under it, both lists, and nothing else.
TEST_F(Routes, ExportTakesTheRulesAlongInTheirOrder)
{
    ASSERT_TRUE(routes.Load(false));
    // Nothing in the test has loaded Mail yet. The comparisons below hold only because the export
    // loads the route and its rules itself.
    ASSERT_TRUE(routes.ExportItemsTo(path("Export.cfg"), {q("Mail")}, false));
    // The order shows how the copy is written: the rules first, then the route that lists them,
    // and the collection's list of names last. No defaults section is taken along.
    EXPECT_EQ(sectionNames("Export.cfg"),
              (QStringList{q("Routing_Mail_Invoices"), q("Routing_Mail_Orders"), q("Routing_Mail_UNMATCHED"),
                           q("Routing_Mail"), q("Routing")}));
    const QByteArray route = section("Routing_Mail", "Export.cfg");
    EXPECT_TRUE(route.contains("RoutingRules=\"Invoices;Orders;UNMATCHED\"\r\n"));
    EXPECT_TRUE(route.contains("LastRoutingRule=\"Orders\"\r\n")) << route.toStdString();
    EXPECT_TRUE(route.contains("PollingInterval=30\r\n"));
    EXPECT_TRUE(fileBytes("Export.cfg").endsWith("[Routing]\r\nRoutingNames=\"Mail\"\r\n"));

    // With the cache dropped, the second store has to read the exported file from disk, so the
    // comparison covers what was really written.
    ProfileFile::DropCache();
    SettingsStore_Class exportStore;
    exportStore.setFileName(path("Export.cfg"));
    Routing_Collection exported;
    exported.setSettingsStore(&exportStore);
    ASSERT_TRUE(exported.Load(false));
    // Load alone gives the route by name. CompleteLoad is needed before its values and rules can
    // be compared.
    ASSERT_TRUE(exported.CompleteLoad());
    const auto copy = exported.Item(q("Mail"));
    const auto mail = routes.Item(q("Mail"));
    EXPECT_TRUE(copy->SameValuesAs(*mail));
    ASSERT_EQ(copy->RoutingRules().names(), mail->RoutingRules().names());
    for (const QString& rule : mail->RoutingRules().names())
        EXPECT_TRUE(copy->RoutingRules().Item(rule)->SameValuesAs(*mail->RoutingRules().Item(rule)))
            << rule.toStdString();
}

TEST_F(Routes, AddNewCopiesARouteWithItsRulesInTheSameStore)
{
    ASSERT_TRUE(routes.Load(false));
    const auto mail = loadedRoute("Mail");
    const QByteArray mailSection = section("Routing_Mail");
    // The second argument names the route to copy. The new route is already loaded afterwards,
    // unlike one that comes from the collection's name list.
    ASSERT_TRUE(routes.AddNew(q("Fax"), q("Mail")));
    const auto fax = routes.Item(q("Fax"));
    EXPECT_TRUE(fax->isLoaded());
    EXPECT_EQ(fax->RoutingRules().names(), mail->RoutingRules().names());
    // The rule's section follows the new route's name, so the two routes do not share rule
    // sections.
    EXPECT_EQ(fax->RoutingRules().Item(q("Orders"))->SectionName(), q("Routing_Fax_Orders"));
    EXPECT_TRUE(section("Routing_Fax_Invoices").contains("TargetFTPServer=\"ftp.example\""));
    EXPECT_TRUE(section("Routing_Fax").contains("RoutingRules=\"Invoices;Orders;UNMATCHED\""));
    EXPECT_TRUE(section("Routing_Fax").contains("PollingInterval=30"));
    EXPECT_EQ(section("Routing_Mail"), mailSection) << "the source stays as it was";
    EXPECT_TRUE(fileBytes().contains("RoutingNames=\"Mail;_Default;Fax\""));
}

// Removing a route with purge removes its rules' sections too, also when the route was
// never loaded, so that a new route of that name does not find the old rules again.
TEST_F(Routes, PurgedRouteTakesItsRuleSectionsAlongLoadedOrNot)
{
    // The second pass matters most: with the route not loaded, its rule names are not in memory,
    // and the removal still has to find their sections.
    for (const bool load : {true, false}) {
        SCOPED_TRACE(load ? "loaded" : "not loaded");
        // Without this the second pass could meet the cached result of the first one and not the
        // fixture just written.
        ProfileFile::DropCache();
        writeFile(fixture());
        SettingsStore_Class fresh;
        fresh.setFileName(path());
        routes.setSettingsStore(&fresh);
        ASSERT_TRUE(routes.Load(false));
        if (load) {
            ASSERT_TRUE(routes.Item(q("Mail"))->Load());
        }
        EXPECT_TRUE(routes.Remove(q("Mail"), true));
        EXPECT_EQ(sectionNames(), (QStringList{q("ROUTE DEFAULTS"), q("ROUTE RULE DEFAULTS"), q("Routing")}));
        EXPECT_TRUE(fileBytes().contains("RoutingNames=\"_Default\""));

        // An empty source name asks for a new route with no values copied from another.
        ASSERT_TRUE(routes.AddNew(q("Mail"), QString()));
        ASSERT_TRUE(routes.Item(q("Mail"))->Load());
        // The old UNMATCHED section had "/out/other". Getting the default folder proves that none
        // of the old section was picked up again.
        EXPECT_EQ(routes.Item(q("Mail"))->RoutingRules().Item(q("UNMATCHED"))->TargetPath(),
                  q("/data/velmora/Routing/Output"));
    }
}

TEST_F(Routes, PurgingTheBuiltInRouteKeepsItsSectionButNotItsRules)
{
    rewriteFile(fixture() + "\r\n[Routing__Default]\r\nRoutingRules=\"UNMATCHED\"\r\n\r\n"
                            "[Routing__Default_UNMATCHED]\r\nTargetEmail=\"x@example.com\"\r\n");
    ASSERT_TRUE(routes.Load(true));
    EXPECT_TRUE(routes.Remove(q("_Default"), true));
    EXPECT_FALSE(routes.Contains(q("_Default")));
    // The section stays with an explicitly empty rule list. Without the key, the next load would
    // bring back an UNMATCHED rule.
    EXPECT_EQ(section("Routing__Default"), QByteArray("[Routing__Default]\r\nRoutingRules=\"\"\r\n"));
    EXPECT_EQ(section("Routing__Default_UNMATCHED"), QByteArray());
    // The route has left the collection in memory, but its name remains in the stored list.
    EXPECT_TRUE(fileBytes().contains("RoutingNames=\"Mail;_Default\""));
}

TEST_F(Routes, OverwritingCopyReplacesTheTargetRouteAndItsRules)
{
    // The target has a route of the same name with one rule the source lacks, Old, and one that
    // both have, UNMATCHED. This tells replacing apart from merging.
    writeFile("[Routing]\r\nRoutingNames=\"Mail\"\r\n\r\n[Routing_Mail]\r\nRoutingRules=\"Old;UNMATCHED\"\r\n"
              "PollingInterval=99\r\n\r\n[Routing_Mail_Old]\r\nTargetEmail=\"old@example.com\"\r\n\r\n"
              "[Routing_Mail_UNMATCHED]\r\nTargetEmail=\"keep@example.com\"\r\n",
              "Other.cfg");
    SettingsStore_Class otherStore;
    otherStore.setFileName(path("Other.cfg"));
    Routing_Collection other;
    other.setSettingsStore(&otherStore);
    ASSERT_TRUE(other.Load(false));
    ASSERT_TRUE(routes.Load(false));

    CollectionEvents source(routes, "src", &Routing_Collection::RouteTransfering,
                            &Routing_Collection::RouteCopying, &Routing_Collection::RouteLoading,
                            &Routing_Collection::RouteTransfered, &Routing_Collection::RouteCopied);
    CollectionEvents target(other, "dst", &Routing_Collection::RouteTransfering,
                            &Routing_Collection::RouteCopying, &Routing_Collection::RouteLoading,
                            &Routing_Collection::RouteTransfered, &Routing_Collection::RouteCopied);
    // An existing route that is not overwritten still counts as success, and both collections
    // raise their events: the source the copying pair, the target the transfer pair.
    ASSERT_TRUE(routes.CopyItemsTo(other, {q("Mail")}, false));
    EXPECT_TRUE(section("Routing_Mail", "Other.cfg").contains("PollingInterval=99"))
        << "kept without overwrite";
    EXPECT_EQ(source.seen, (QStringList{q("src Copying Mail"), q("src Copied Mail")}));
    EXPECT_EQ(target.seen, (QStringList{q("dst Transfering Mail"), q("dst Transfered Mail")}));

    ASSERT_TRUE(routes.CopyItemsTo(other, {q("Mail")}, true));
    // [Routing] keeps its place at the top, while the route's sections are removed and written
    // anew behind it. The section of Old is gone.
    EXPECT_EQ(sectionNames("Other.cfg"),
              (QStringList{q("Routing"), q("Routing_Mail_Invoices"), q("Routing_Mail_Orders"),
                           q("Routing_Mail_UNMATCHED"), q("Routing_Mail")}));
    EXPECT_TRUE(section("Routing_Mail", "Other.cfg").contains("PollingInterval=30"));
    EXPECT_FALSE(fileBytes("Other.cfg").contains("keep@example.com")) << "the old rule's values are gone";
}

TEST_F(Routes, CompleteLoadLoadsEachRouteWithItsRulesAndClearEmptiesThem)
{
    rewriteFile(fixture() + "\r\n[Routing__Default]\r\nRoutingRules=\"A;UNMATCHED\"\r\n");
    ASSERT_TRUE(routes.Load(false));
    // Loading this route beforehand shows that CompleteLoad passes over routes already loaded: the
    // recorder below sees a loading event for Mail alone.
    ASSERT_TRUE(routes.Item(q("_Default"))->Load());
    CollectionEvents events(routes, "r", &Routing_Collection::RouteTransfering,
                            &Routing_Collection::RouteCopying, &Routing_Collection::RouteLoading,
                            &Routing_Collection::RouteTransfered, &Routing_Collection::RouteCopied);
    ASSERT_TRUE(routes.CompleteLoad());
    EXPECT_EQ(events.seen, (QStringList{q("r Loading Mail")}));
    const auto mail = routes.Item(q("Mail"));
    EXPECT_EQ(mail->RoutingRules().Count(), 3);
    for (const auto& rule : mail->RoutingRules().items())
        EXPECT_TRUE(rule->isLoaded()) << rule->name().toStdString();

    // The shared pointers keep both routes alive past Clear, so the test can see that their rule
    // collections were emptied and not merely released.
    const auto held = routes.Item(q("_Default"));
    routes.Clear();
    EXPECT_EQ(routes.Count(), 0);
    EXPECT_EQ(mail->RoutingRules().Count(), 0);
    EXPECT_EQ(held->RoutingRules().Count(), 0);
}

TEST_F(Routes, StoreReachesTheRulesAndDeleteLetsItGo)
{
    ASSERT_TRUE(routes.Load(false));
    const auto mail = loadedRoute("Mail");
    SettingsStore_Class other;
    mail->setSettingsStore(&other);
    EXPECT_EQ(mail->RoutingRules().SettingsStore(), &other);
    EXPECT_EQ(mail->RoutingRules().Item(q("Orders"))->SettingsStore(), &other);
    // The fixture's store is put back first, because Delete works on the store the route has at
    // that moment.
    mail->setSettingsStore(&store);
    EXPECT_TRUE(mail->Delete());
    EXPECT_EQ(section("Routing_Mail"), QByteArray());
    // Delete detaches the rules from the store together with the route.
    EXPECT_EQ(mail->RoutingRules().Item(q("Orders"))->SettingsStore(), nullptr);
    EXPECT_FALSE(section("Routing_Mail_Orders").isEmpty()) << "a route's Delete leaves the rule sections";
}
