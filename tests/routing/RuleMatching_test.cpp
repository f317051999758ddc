// Choosing a document's rule from its routing text on a real route: OCR and ZDX routes find
// keywords anywhere in the upper-cased text, barcode routes know the prefix and position
// forms, exclusion keywords veto before inclusion counts, disabled rules are passed over,
// folder routes always take the last rule, and a rule that cannot be read is never chosen.
#include "routing/RouteTest.h"
#include "routing/engine/RuleMatching.h"
#include "settings/RootSettings.h"
#include "settings/Route_Class.h"
#include "settings/VelmoraSettings_Class.h"

#include <gtest/gtest.h>

namespace {
struct MatchCase
{
    const char* what;
    QByteArray routeKeys;
    QList<std::pair<QByteArray, QByteArray>> rules; // name, keys
    QString text;
    QString chosen;   // the rule's name
    QString keywords; // RuleHitKeywords afterwards
};

QByteArray inc(const QByteArray& words, int min)
{
    return "IncludeKeyWords=\"" + words + "\"\r\nIncludeMinMatch=" + QByteArray::number(min);
}

const QByteArray kOcr = "RoutingType=1";
const QByteArray kBarcode = "RoutingType=0";

const QList<MatchCase>& matchCases()
{
    static const QList<MatchCase> cases = {
        {"two keywords asked, one found: the next rule",
         kOcr,
         {{"A", inc("INVOICE;TAX", 2)}, {"B", inc("INVOICE", 1)}},
         "Our Invoice for March",
         "B",
         "INVOICE"},
        {"one keyword asked: the first rule",
         kOcr,
         {{"A", inc("INVOICE;TAX", 1)}, {"B", inc("INVOICE", 1)}},
         "Our Invoice for March",
         "A",
         "INVOICE"},
        {"both keywords found, in the order of the rule",
         kOcr,
         {{"A", inc("TAX;INVOICE", 2)}},
         "invoice with tax",
         "A",
         "TAX,INVOICE"},
        {"exclusion vetoes before inclusion",
         kOcr,
         {{"A", inc("INVOICE", 1) + "\r\nExcludeKeyWords=\"CREDIT\"\r\nExcludeMinMatch=1"},
          {"B", inc("INVOICE", 1)}},
         "credit note and invoice",
         "B",
         "INVOICE"},
        {"exclusion count 0 never vetoes",
         kOcr,
         {{"A", inc("INVOICE", 1) + "\r\nExcludeKeyWords=\"CREDIT\"\r\nExcludeMinMatch=0"}},
         "credit note and invoice",
         "A",
         "INVOICE"},
        {"only UNMATCHED", kOcr, {}, "anything at all", "UNMATCHED", ""},
        {"disabled rule passed over",
         kOcr,
         {{"A", inc("INVOICE", 1) + "\r\nDisableRule=True"}, {"B", inc("NOTE", 1)}},
         "invoice note",
         "B",
         "NOTE"},
        {"counts of rules kept apart",
         kOcr,
         {{"A", inc("INVOICE;CREDIT", 2)}, {"B", inc("NOTE;ORDER", 2)}},
         "invoice note",
         "UNMATCHED",
         "NOTE"},
        {"inclusion count 0 never matches",
         kOcr,
         {{"A", inc("INVOICE", 0)}},
         "invoice",
         "UNMATCHED",
         "INVOICE"},
        {"OCR: a star is no wildcard", kOcr, {{"A", inc("INV*", 1)}}, "INV12345", "UNMATCHED", ""},
        {"OCR: a star is a character", kOcr, {{"A", inc("INV*", 1)}}, "code inv* here", "A", "INV*"},
        {"barcode prefix form", kBarcode, {{"A", inc("INV*", 1)}}, "INV12345", "A", "INV12345"},
        {"barcode prefix form, not at the start",
         kBarcode,
         {{"A", inc("12*", 1)}},
         "INV12345",
         "UNMATCHED",
         "INV12345"},
        {"barcode position form", kBarcode, {{"A", inc("???12*", 1)}}, "INV12345", "A", "INV12345"},
        {"barcode position form, elsewhere",
         kBarcode,
         {{"A", inc("??12*", 1)}},
         "INV12345",
         "UNMATCHED",
         "INV12345"},
        {"barcode contained", kBarcode, {{"A", inc("INV", 1)}}, "INV12345", "A", "INV12345"},
        {"barcode ?? without star is literal",
         kBarcode,
         {{"A", inc("??AB", 1)}},
         "XXAB",
         "UNMATCHED",
         "XXAB"},
        {"barcode keywords see the text upper-cased, hits keep it as read",
         kBarcode,
         {{"A", inc("INV*", 1)}},
         "inv12345",
         "A",
         "inv12345"},
        {"folder route: always the last rule",
         "RoutingType=2",
         {{"A", inc("INVOICE", 1)}},
         "invoice",
         "UNMATCHED",
         ""},
    };
    return cases;
}

class MatchRuleTest : public RouteTest, public ::testing::WithParamInterface<MatchCase>
{
};

TEST_P(MatchRuleTest, ChoosesTheRuleOfTheText)
{
    const MatchCase& c = GetParam();
    QList<Rule> rules;
    for (const auto& [name, keys] : c.rules)
        rules.append(Rule{name, keys});
    useRoute(c.routeKeys, rules);
    Route_Class* route = RequireSettings().CurrentRoute();
    ASSERT_NE(route, nullptr);
    const int32_t index = Routing_Code::MatchRule(c.text);
    ASSERT_GE(index, 0);
    ASSERT_LT(index, route->RoutingRules().items().size());
    EXPECT_EQ(route->RoutingRules().item_index(index)->name(), c.chosen) << c.what;
    EXPECT_EQ(RoutingState().RuleHitKeywords, c.keywords) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, MatchRuleTest, ::testing::ValuesIn(matchCases()));

// A rule named UNMATCHED ahead of others (the order held in memory before it is corrected)
// ends the search and is chosen, disabled or not; in a folder route it is not.
TEST_F(RouteTest, UnmatchedAheadOfOtherRulesEndsTheSearch)
{
    for (const QByteArray& routeKeys : {kOcr, QByteArray("RoutingType=2")}) {
        useRoute(routeKeys,
                 {{"A", inc("NOTE", 1)}, {"B", inc("INVOICE", 1)}, {"UNMATCHED", "DisableRule=True"}});
        Route_Class* route = RequireSettings().CurrentRoute();
        ASSERT_NE(route, nullptr);
        ASSERT_TRUE(route->RoutingRules().Reorder({"A", "UNMATCHED", "B"}));
        const int32_t chosen = Routing_Code::MatchRule(QStringLiteral("invoice"));
        EXPECT_EQ(route->RoutingRules().item_index(chosen)->name(),
                  routeKeys == kOcr ? QStringLiteral("UNMATCHED") : QStringLiteral("B"))
            << routeKeys.toStdString();
    }
}

// A rule whose settings raise an error when read is not chosen, even when its keywords are
// in the text: matching logs it and goes on with the next rule.
TEST_F(RouteTest, RuleThatCannotBeReadIsNeverChosen)
{
    useRoute(kOcr, {{"A", inc("INVOICE", 1)}, {"B", inc("INVOICE", 1)}});
    Route_Class* route = RequireSettings().CurrentRoute();
    ASSERT_NE(route, nullptr);
    const auto broken = route->RoutingRules().item_index(0);
    // Read from the store on every access, with no route to find its section in.
    broken->setAutoLoad(true);
    broken->setParent(nullptr);
    clearLog();
    EXPECT_EQ(route->RoutingRules().item_index(Routing_Code::MatchRule(QStringLiteral("invoice")))->name(),
              QStringLiteral("B"));
    EXPECT_TRUE(
        texts().filter(QStringLiteral("Routing_Code.MatchRule")).filter(QStringLiteral("rule 0")).size() == 1)
        << texts().join(u'\n').toStdString();
}
} // namespace
