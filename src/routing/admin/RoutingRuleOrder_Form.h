#pragma once
// The "Routing Rule Order" dialog: the rules of the current route in the order matching
// tries them, moved one place up or down; the rule "UNMATCHED" stays last. Only the list
// changes while the dialog is open; OK reorders the route's rules to it, Cancel leaves them.

#include <QDialog>

class QListWidget;
class QPushButton;
class RouteRules_Collection;

class RoutingRuleOrder_Form : public QDialog
{
    Q_OBJECT
public:
    // The caller fills RoutingRule_ListBox with the rule names in rule order.
    explicit RoutingRuleOrder_Form(RouteRules_Collection& rules, QWidget* parent = nullptr);

    void MoveRuleUp_Button_Click();
    void MoveRuleDown_Button_Click();
    void OK_Button_Click();
    void Cancel_Button_Click();

    QListWidget* RoutingRule_ListBox = nullptr;
    QPushButton* MoveRuleUp_Button = nullptr;
    QPushButton* MoveRuleDown_Button = nullptr;
    QPushButton* OK_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;

private:
    // Exchanges the texts of entries a and b and selects the entry at select.
    void swapEntries(int a, int b, int select);

    RouteRules_Collection& m_rules;
};
