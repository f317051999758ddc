/*
 * Lets the user pick one or several texts from a list in a modal window that remembers its place.
 * Two list boxes share one frame, and the mode given to ShowDialog decides which is visible; the
 * selecting and reading methods reach it through ActiveListBox. ShowDialog fills and preselects
 * the list, runs the window and returns whether it was accepted, after which the selection can be
 * read from the object.
 */
#include "forms/ChooseFromList_Form.h"

#include "forms/DialogButtons.h"
#include "forms/FormControls_Code.h"
#include "forms/Form_Code_Lists.h"
#include "foundation/MsgBox.h"
#include "foundation/Trap.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kChooseFromListPositionKey = QStringLiteral("ChooseFromList_Form");
}

ChooseFromList_Form::ChooseFromList_Form(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ChooseFromList_Form"));

    Items_Frame = new QGroupBox(this);
    Items_Frame->setObjectName(QStringLiteral("Items_Frame"));
    SingleSelect_ListBox = new QListWidget(Items_Frame);
    SingleSelect_ListBox->setObjectName(QStringLiteral("SingleSelect_ListBox"));
    SingleSelect_ListBox->setSelectionMode(QAbstractItemView::SingleSelection);
    MultiSelect_ListBox = new QListWidget(Items_Frame);
    MultiSelect_ListBox->setObjectName(QStringLiteral("MultiSelect_ListBox"));
    MultiSelect_ListBox->setSelectionMode(QAbstractItemView::MultiSelection);
    MultiSelect_ListBox->hide();
    auto* frameLayout = new QVBoxLayout(Items_Frame);
    frameLayout->addWidget(SingleSelect_ListBox);
    frameLayout->addWidget(MultiSelect_ListBox);

    const DialogButtons dialogButtons = MakeDialogButtons(this);
    OK_Button = dialogButtons.accept;
    Cancel_Button = dialogButtons.cancel;
    QHBoxLayout* buttons = dialogButtons.row;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Items_Frame);
    layout->addLayout(buttons);

    connect(OK_Button, &QPushButton::clicked, this, [this] { finish(true); });
    connect(Cancel_Button, &QPushButton::clicked, this, [this] { finish(false); });
    // Mouse events of a list view arrive at its viewport, so a filter on the list itself would
    // miss them.
    for (QListWidget* list : {SingleSelect_ListBox, MultiSelect_ListBox})
        list->viewport()->installEventFilter(this);

    resize(360, 320);
    FormControls_Code::PositionFormFromSettings(*this, kChooseFromListPositionKey, true);
}

ChooseFromList_Form::~ChooseFromList_Form()
{
    // The cursor is still pushed here only if ShowDialog did not run to its end. Each override has
    // to be popped once or it stays for the whole application.
    if (m_cursorPushed) QApplication::restoreOverrideCursor();
    FormControls_Code::SaveFormPosition(*this, kChooseFromListPositionKey);
}

QListWidget* ChooseFromList_Form::ActiveListBox() const
{
    return m_multiSelect ? MultiSelect_ListBox : SingleSelect_ListBox;
}

bool ChooseFromList_Form::ShowDialog(const QString& caption, const QString& listTooltip,
                                     const QStringList& items, const QStringList& preselectedNames,
                                     const QList<int32_t>& preselectedIndexes, bool allowMultiSelect,
                                     const QString& frameCaption)
{
    setWindowTitle(caption + QStringLiteral(" - ") + QStringLiteral("Velmora"));
    Items_Frame->setTitle(frameCaption.isEmpty() ? caption : frameCaption);
    // Assumes cancel until finish(true) runs, so the close box and Escape count as cancelled.
    m_userCancelled = true;
    // Has to be set before ActiveListBox is used, since it alone picks the box that is filled,
    // selected and read.
    m_multiSelect = allowMultiSelect;
    SingleSelect_ListBox->setVisible(!allowMultiSelect);
    MultiSelect_ListBox->setVisible(allowMultiSelect);

    QListWidget* list = ActiveListBox();
    list->setToolTip(listTooltip);
    Form_Code::FillListBox(*list, items, true, false);
    SelectNames(preselectedNames);
    SelectIndexes(preselectedIndexes);

    // Lays an arrow over an override cursor that may already be set, such as a wait cursor;
    // popping it brings the earlier one back.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    m_cursorPushed = true;
    ShowModal(*this);
    // When a button was used, finish has already popped the cursor; this covers the close box, and
    // the flag prevents a second pop.
    if (m_cursorPushed) {
        QApplication::restoreOverrideCursor();
        m_cursorPushed = false;
    }
    return !m_userCancelled;
}

QString ChooseFromList_Form::SelectedValue() const
{
    // Null when there is no current item, for example in an empty list, which gives an empty
    // string.
    const QListWidgetItem* item = ActiveListBox()->currentItem();
    return item ? item->text() : QString();
}

QStringList ChooseFromList_Form::SelectedNames() const
{
    return Form_Code::GetSelectedListItems(*ActiveListBox());
}

QList<int32_t> ChooseFromList_Form::SelectedIndexes() const
{
    return Form_Code::GetSelectedListIndexes(*ActiveListBox());
}

void ChooseFromList_Form::SelectNames(const QStringList& names)
{
    DropResult(Form_Code::SelectListItems(*ActiveListBox(), names, TextCompare), "names not listed stay unselected");
}

void ChooseFromList_Form::SelectIndexes(const QList<int32_t>& positions)
{
    DropResult(Form_Code::ListBox_CheckIndexes(*ActiveListBox(), positions), "positions not listed stay unticked");
}

bool ChooseFromList_Form::eventFilter(QObject* watched, QEvent* event)
{
    for (QListWidget* list : {SingleSelect_ListBox, MultiSelect_ListBox}) {
        if (watched != list->viewport()) continue;
        if (event->type() == QEvent::MouseButtonRelease) {
            // A click enables OK exactly when the list has a selection.
            OK_Button->setEnabled(!list->selectedItems().isEmpty());
        } else if (event->type() == QEvent::MouseButtonDblClick && list == SingleSelect_ListBox &&
                   !list->selectedItems().isEmpty()) {
            // A double click with an entry selected acts as OK, in the single list only, since in
            // the other one clicks toggle entries. Returning true keeps the event from a list
            // whose window is closing.
            finish(true);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ChooseFromList_Form::finish(bool ok)
{
    if (ok) m_userCancelled = false;
    if (m_cursorPushed) {
        QApplication::restoreOverrideCursor();
        m_cursorPushed = false;
    }
    if (ok)
        accept();
    else
        reject();
}
