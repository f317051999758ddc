/*
 * Lets the operator move rules within the list box and passes the resulting sequence of names to
 * the collection in one Reorder call. The move handlers first test the selection and the list's
 * ends, then the place of the "UNMATCHED" rule, and leave the exchange itself to swapEntries.
 * Until OK, the list box is the sole holder of the new order, so Cancel has nothing to undo. The
 * caller must fill the list before showing the dialog, and the collection must outlive it, since
 * only a reference is kept.
 */
#include "routing/admin/RoutingRuleOrder_Form.h"

#include "foundation/MsgBox.h"
#include "foundation/Trap.h"
#include "settings/RouteRule_Class.h"
#include "settings/RouteRules_Collection.h"

#include <QApplication>
#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kOrderModule = QStringLiteral("RoutingRuleOrder_Form");
const QString kMoveFailed = QStringLiteral("Move Action Failed");

QPushButton* orderFormButton(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // Keeps Enter from pressing one of these buttons as the dialog's automatic default.
    b->setAutoDefault(false);
    return b;
}

// Shared by the refused moves, so they all appear under the same title; the list is unchanged when
// it is called.
void orderMoveRefused(const QString& text)
{
    MsgBox(text, MsgBoxStyle::Exclamation, kMoveFailed);
}

void orderNoRuleSelected()
{
    MsgBox(QStringLiteral("Please select a rule"), MsgBoxStyle::Information, QStringLiteral("Error"));
}
} // namespace

RoutingRuleOrder_Form::RoutingRuleOrder_Form(RouteRules_Collection& rules, QWidget* parent)
    : QDialog(parent), m_rules(rules)
{
    setObjectName(QStringLiteral("RoutingRuleOrder_Form"));
    setWindowTitle(QStringLiteral("Routing Rule Order"));
    auto* layout = new QGridLayout(this);
    RoutingRule_ListBox = new QListWidget(this);
    RoutingRule_ListBox->setObjectName(QStringLiteral("RoutingRule_ListBox"));
    // The list spans three grid rows, which leaves rows 0 and 1 beside it for the two arrows.
    layout->addWidget(RoutingRule_ListBox, 0, 0, 3, 1);
    // Captions "5" and "6" are the up and down arrows of the symbol font; shown as arrows.
    MoveRuleUp_Button = orderFormButton(this, QStringLiteral("MoveRuleUp_Button"), QStringLiteral("\u25B2"));
    MoveRuleDown_Button =
        orderFormButton(this, QStringLiteral("MoveRuleDown_Button"), QStringLiteral("\u25BC"));
    MoveRuleUp_Button->setToolTip(QStringLiteral("Move the selected rule up"));
    MoveRuleDown_Button->setToolTip(QStringLiteral("Move the selected rule down"));
    layout->addWidget(MoveRuleUp_Button, 0, 1);
    layout->addWidget(MoveRuleDown_Button, 1, 1);
    auto* buttons = new QVBoxLayout;
    OK_Button = orderFormButton(this, QStringLiteral("OK_Button"), QStringLiteral("&OK"));
    Cancel_Button = orderFormButton(this, QStringLiteral("Cancel_Button"), QStringLiteral("&Cancel"));
    buttons->addWidget(OK_Button);
    buttons->addWidget(Cancel_Button);
    buttons->addStretch(1);
    layout->addLayout(buttons, 0, 2, 3, 1);

    connect(MoveRuleUp_Button, &QPushButton::clicked, this, [this] { MoveRuleUp_Button_Click(); });
    connect(MoveRuleDown_Button, &QPushButton::clicked, this, [this] { MoveRuleDown_Button_Click(); });
    connect(OK_Button, &QPushButton::clicked, this, [this] { OK_Button_Click(); });
    connect(Cancel_Button, &QPushButton::clicked, this, [this] { Cancel_Button_Click(); });
}

// Only the texts trade places while the items stay where they are, so anything else stored on an
// item would not move with its rule. Both rows must exist, because item() returns null outside the
// list; the callers check this beforehand. The select argument is the row the moved rule ends up
// in, so repeated clicks carry the same rule further.
void RoutingRuleOrder_Form::swapEntries(int a, int b, int select)
{
    QListWidgetItem* first = RoutingRule_ListBox->item(a);
    QListWidgetItem* second = RoutingRule_ListBox->item(b);
    const QString text = first->text();
    first->setText(second->text());
    second->setText(text);
    RoutingRule_ListBox->setCurrentRow(select);
}

void RoutingRuleOrder_Form::MoveRuleUp_Button_Click()
{
    const int i = RoutingRule_ListBox->currentRow();
    // The current row is -1 when there is none, and a current row can also exist without being
    // selected, so both are tested.
    if (i < 0 || !RoutingRule_ListBox->item(i)->isSelected()) return orderNoRuleSelected();
    const QString name = RoutingRule_ListBox->item(i)->text();
    // Must come before the look at row i - 1, which does not exist for the first row.
    if (i == 0) {
        orderMoveRefused(QStringLiteral("The rule '") + name +
                         QStringLiteral("' is already the first rule in the list."));
        QApplication::beep();
        return;
    }
    if (name == RouteRule_Class::Unmatched)
        return orderMoveRefused(QStringLiteral("The 'UNMATCHED' rule can not be moved."));
    // Keeps a rule listed after "UNMATCHED" from being lifted over it.
    if (RoutingRule_ListBox->item(i - 1)->text() == RouteRule_Class::Unmatched)
        return orderMoveRefused(QStringLiteral("Can not move selected rule above the 'UNMATCHED' rule."));
    // In the list A, B, C with C selected, i is 2: rows 1 and 2 are exchanged, giving A, C, B with
    // row 1 selected.
    swapEntries(i - 1, i, i - 1);
}

void RoutingRuleOrder_Form::MoveRuleDown_Button_Click()
{
    const int i = RoutingRule_ListBox->currentRow();
    if (i < 0 || !RoutingRule_ListBox->item(i)->isSelected()) return orderNoRuleSelected();
    const QString name = RoutingRule_ListBox->item(i)->text();
    // The last row is refused here before row i + 1 is read, since there is no item below it.
    if (i == RoutingRule_ListBox->count() - 1 || name == RouteRule_Class::Unmatched)
        return orderMoveRefused(QStringLiteral("The 'UNMATCHED' rule can not be moved."));
    if (RoutingRule_ListBox->item(i + 1)->text() == RouteRule_Class::Unmatched)
        return orderMoveRefused(QStringLiteral("The rule ' ") + name +
                                QStringLiteral("' can not be moved below the 'UNMATCHED' rule."));
    // In the list A, B, UNMATCHED with A selected, i is 0: rows 0 and 1 are exchanged, giving B,
    // A, UNMATCHED with row 1 selected.
    swapEntries(i, i + 1, i + 1);
}

void RoutingRuleOrder_Form::OK_Button_Click()
{
    // The names are all that Reorder receives, so each must match a rule of the collection. Every
    // row is included, "UNMATCHED" too.
    QStringList order;
    for (int i = 0; i < RoutingRule_ListBox->count(); ++i)
        order << RoutingRule_ListBox->item(i)->text();
    // A list the collection cannot take (its rules changed meanwhile) leaves the order as it
    // was: said, and the window stays open with the order shown (Cancel leaves it).
    if (!TrapOr(kOrderModule, QStringLiteral("OK_Button_Click"), false, [&] { return m_rules.Reorder(order); })) {
        // Reached both when Reorder returns false and when it fails inside the trap, as false is
        // the fallback value.
        MsgBox(QStringLiteral("The rules could not be put in this order: the route's rules are not those listed."),
               MsgBoxStyle::Exclamation);
        return;
    }
    accept();
}

void RoutingRuleOrder_Form::Cancel_Button_Click()
{
    reject();
}
