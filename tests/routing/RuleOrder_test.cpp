// The rule order dialog: moves up and down that never put a rule after UNMATCHED nor move
// UNMATCHED, its messages, Cancel that changes nothing, and OK whose order reaches the
// settings file with the next save of the route.
#include "routing/RuleEditorTest.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Tests the rule order dialog in two ways. The table test puts a fresh dialog over a list filled
// by hand for each row, clicks one of its move buttons and compares the list, the selection and
// the message recorded in `boxes`. The other test goes through the rule editor's window: `onOrder`
// holds the steps to run in the dialog that the window's button opens, and the result is followed
// from the rule list and the route to the raw settings file. Because of that, `onOrder` has to be
// set before the button is clicked.
class RuleOrderTest : public RuleEditorTest
{
protected:
    static QStringList entries(const RoutingRuleOrder_Form& d)
    {
        QStringList out;
        for (int i = 0; i < d.RoutingRule_ListBox->count(); ++i)
            out << d.RoutingRule_ListBox->item(i)->text();
        return out;
    }
    // The list is filled here and not from the route, so a row can start from an order the route
    // does not have, such as A, UNMATCHED, B. The tests compare the whole list, so they rely on
    // the constructor leaving it empty.
    std::unique_ptr<RoutingRuleOrder_Form> dialogOver(const QStringList& names)
    {
        auto d = std::make_unique<RoutingRuleOrder_Form>(route().RoutingRules());
        d->RoutingRule_ListBox->addItems(names);
        return d;
    }
    // Cuts the raw text from the key up to, but without, the carriage return, quotes included, so
    // a comparison covers the exact stored form. A file without the key gives an empty array.
    static QByteArray storedOrder(const QByteArray& file)
    {
        const int at = file.indexOf("RoutingRules=");
        return at < 0 ? QByteArray() : file.mid(at, file.indexOf('\r', at) - at);
    }
};

TEST_F(RuleOrderTest, MovesKeepUnmatchedLastAndSayWhyTheyRefuse)
{
    // Only A and B are passed in; the check after the loop still expects UNMATCHED as the route's
    // third rule.
    useRoute("", {{"A", ""}, {"B", ""}});
    const QString ruleA = QStringLiteral("A"), ruleB = QStringLiteral("B"),
                  unmatched = QStringLiteral("UNMATCHED");
    const QString failed = QStringLiteral("Move Action Failed");
    const int exclamation = MsgBoxStyle::Exclamation;
    // A move swaps the selected rule with its neighbour and the selection follows it: "B up" takes
    // row 1 to row 0 and gives B, A, UNMATCHED. The refusals also fix which reason wins: UNMATCHED
    // alone in the list is told it is already first when moved up, but that it can not be moved
    // when moved down.
    const struct
    {
        const char* what;
        QStringList list;
        int selected; // -1: none
        bool up;
        QStringList after;
        // With -1 the current row is not compared after the click.
        int selectedAfter;
        QString message; // empty: none
        // Style and title are compared only in rows that expect a message; the 0 and the empty
        // title elsewhere are fillers.
        int style;
        QString title;
    } cases[] = {
        {"B up", {ruleA, ruleB, unmatched}, 1, true, {ruleB, ruleA, unmatched}, 0, QString(), 0, QString()},
        {"A down",
         {ruleA, ruleB, unmatched},
         0,
         false,
         {ruleB, ruleA, unmatched},
         1,
         QString(),
         0,
         QString()},
        {"B down",
         {ruleA, ruleB, unmatched},
         1,
         false,
         {ruleA, ruleB, unmatched},
         1,
         QStringLiteral("The rule ' B' can not be moved below the 'UNMATCHED' rule."),
         exclamation,
         failed},
        {"A up",
         {ruleA, ruleB, unmatched},
         0,
         true,
         {ruleA, ruleB, unmatched},
         0,
         QStringLiteral("The rule 'A' is already the first rule in the list."),
         exclamation,
         failed},
        {"UNMATCHED up",
         {ruleA, ruleB, unmatched},
         2,
         true,
         {ruleA, ruleB, unmatched},
         2,
         QStringLiteral("The 'UNMATCHED' rule can not be moved."),
         exclamation,
         failed},
        {"UNMATCHED down",
         {ruleA, ruleB, unmatched},
         2,
         false,
         {ruleA, ruleB, unmatched},
         2,
         QStringLiteral("The 'UNMATCHED' rule can not be moved."),
         exclamation,
         failed},
        {"up under UNMATCHED",
         {ruleA, unmatched, ruleB},
         2,
         true,
         {ruleA, unmatched, ruleB},
         2,
         QStringLiteral("Can not move selected rule above the 'UNMATCHED' rule."),
         exclamation,
         failed},
        {"only UNMATCHED up",
         {unmatched},
         0,
         true,
         {unmatched},
         0,
         QStringLiteral("The rule 'UNMATCHED' is already the first rule in the list."),
         exclamation,
         failed},
        {"only UNMATCHED down",
         {unmatched},
         0,
         false,
         {unmatched},
         0,
         QStringLiteral("The 'UNMATCHED' rule can not be moved."),
         exclamation,
         failed},
        {"nothing selected up",
         {ruleA, ruleB, unmatched},
         -1,
         true,
         {ruleA, ruleB, unmatched},
         -1,
         QStringLiteral("Please select a rule"),
         MsgBoxStyle::Information,
         QStringLiteral("Error")},
        {"nothing selected down",
         {ruleA, ruleB, unmatched},
         -1,
         false,
         {ruleA, ruleB, unmatched},
         -1,
         QStringLiteral("Please select a rule"),
         MsgBoxStyle::Information,
         QStringLiteral("Error")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The recorder is shared by all rows and keeps the earlier requests, so each row counts
        // from here.
        const int before = int(boxes.requests().size());
        auto d = dialogOver(c.list);
        if (c.selected >= 0) d->RoutingRule_ListBox->setCurrentRow(c.selected);
        (c.up ? d->MoveRuleUp_Button : d->MoveRuleDown_Button)->click();
        EXPECT_EQ(entries(*d), c.after);
        if (c.selectedAfter >= 0) {
            EXPECT_EQ(d->RoutingRule_ListBox->currentRow(), c.selectedAfter);
        }
        if (c.message.isEmpty()) {
            EXPECT_EQ(boxes.requests().size(), before);
            continue;
        }
        // Exactly one more box: a second one would fail too. Without a new box, the checks below
        // would read the message of an earlier row, so the test stops here.
        ASSERT_EQ(boxes.requests().size(), before + 1);
        EXPECT_EQ(boxes.requests().constLast().prompt, c.message);
        EXPECT_EQ(boxes.requests().constLast().style, c.style);
        EXPECT_EQ(boxes.requests().constLast().title, c.title);
    }
    // No row clicks OK, so the route must still have its first order after all the moves.
    EXPECT_EQ(route().RoutingRules().names(), (QStringList{ruleA, ruleB, unmatched}))
        << "moves change only the dialog's list";
}

TEST_F(RuleOrderTest, OkReordersTheRouteAndTheNextSaveStoresIt)
{
    openWindow({{"A", ""}, {"B", ""}, {"C", ""}});
    // A is shown on purpose: the new order moves it from row 0 to row 1, which tells a selection
    // kept by rule from one kept by row.
    selectRule(QStringLiteral("A"));
    const QByteArray before = storedOrder(settingsFile());
    EXPECT_EQ(before, QByteArray("RoutingRules=\"A;B;C;UNMATCHED\""));

    // Cancel after moves: nothing changes.
    onOrder = [](RoutingRuleOrder_Form& d) {
        // Row 2 is C. Two moves up give A, C, B and then C, A, B, so there is a real change for
        // Cancel to drop.
        d.RoutingRule_ListBox->setCurrentRow(2);
        d.MoveRuleUp_Button->click();
        d.MoveRuleUp_Button->click();
        d.Cancel_Button->click();
    };
    form->cmdOrderRules->click();
    // Without this check the unchanged lists below would also pass if the dialog had never opened.
    EXPECT_TRUE(shown.contains(QStringLiteral("RoutingRuleOrder_Form")));
    EXPECT_EQ(ruleList(), (QStringList{"A", "B", "C", "UNMATCHED"}));
    EXPECT_EQ(route().RoutingRules().names(), ruleList());

    // OK: C first; the rule list follows, the shown rule stays selected.
    QStringList offered;
    onOrder = [&](RoutingRuleOrder_Form& d) {
        // Taken before the moves, to show that the dialog starts again from the route's order and
        // not from the cancelled one.
        offered = entries(d);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Routing Rule Order"));
        d.RoutingRule_ListBox->setCurrentRow(2);
        d.MoveRuleUp_Button->click();
        d.MoveRuleUp_Button->click();
        d.OK_Button->click();
    };
    form->cmdOrderRules->click();
    EXPECT_EQ(offered, (QStringList{"A", "B", "C", "UNMATCHED"}));
    EXPECT_EQ(route().RoutingRules().names(), (QStringList{"C", "A", "B", "UNMATCHED"}));
    EXPECT_EQ(ruleList(), (QStringList{"C", "A", "B", "UNMATCHED"}));
    EXPECT_EQ(form->cmbRoutingRule->currentText(), QStringLiteral("A"));
    EXPECT_TRUE(form->cmbRoutingRule->isEnabled());
    EXPECT_EQ(storedOrder(settingsFile()), before) << "the order is kept in memory until the route is saved";

    form->cmdSave->click();
    EXPECT_EQ(storedOrder(settingsFile()), QByteArray("RoutingRules=\"C;A;B;UNMATCHED\""));
    // The raw line was compared above; this checks the order as the stored route gives it back.
    EXPECT_EQ(stored().ruleNames(), (QStringList{"C", "A", "B", "UNMATCHED"}));
}

} // namespace
