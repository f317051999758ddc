/*
 * Builds four small modal dialogs and hands them to the API layer through one object that
 * implements its window interface. A call from that layer creates the matching dialog on the
 * stack, runs it through ShowModal and reads the answer from its controls before the dialog goes
 * out of scope. The two list dialogs carry each entry's uri as hidden item data and answer 0 when
 * nothing was accepted. The button row and its wiring are shared by all four.
 * InstallTrim43ClientWindows has to run before that layer can reach these windows.
 */
#include "forms/dms/Trim43ClientWindows.h"

#include "forms/DialogButtons.h"
#include "foundation/MsgBox.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// OK and Cancel under the content, OK only while the choice allows it.
DialogButtons trim43ClosingButtons(QDialog* dialog, QLayout* content)
{
    // The caller must have filled no other layout into the dialog, because the QVBoxLayout made
    // here installs itself as the dialog's top-level layout and takes over the content layout.
    // Both buttons are returned so that a list dialog can tie OK to its selection.
    const DialogButtons buttons = MakeDialogButtons(dialog);
    QObject::connect(buttons.accept, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(buttons.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(dialog);
    layout->addLayout(content);
    layout->addLayout(buttons.row);
    return buttons;
}

QLabel* trim43DetailLabel(QWidget* owner, const QString& name, const QString& text)
{
    auto* label = new QLabel(text, owner);
    label->setObjectName(name);
    return label;
}

} // namespace

Trim43RecordType_Dialog::Trim43RecordType_Dialog(const QList<Trim43::RecordTypeChoice>& types,
                                                 QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Trim43RecordType_Dialog"));
    setWindowTitle(QStringLiteral("Select Record Type"));
    lstRecordTypes = new QListWidget(this);
    lstRecordTypes->setObjectName(QStringLiteral("lstRecordTypes"));
    for (const Trim43::RecordTypeChoice& type : types) {
        auto* item = new QListWidgetItem(type.displayName, lstRecordTypes);
        // The row shows only the name, so the uri travels with the item and selectedUri reads it
        // back from the same role.
        item->setData(Qt::UserRole, type.uri);
    }
    auto* content = new QVBoxLayout;
    content->addWidget(lstRecordTypes);
    const DialogButtons buttons = trim43ClosingButtons(this, content);
    OK_Button = buttons.accept;
    Cancel_Button = buttons.cancel;
    // No row is selected at the start, so OK begins disabled; the connection below runs only when
    // the selection changes. OK_Button must be assigned before that, since the lambda uses it.
    OK_Button->setEnabled(false);
    connect(lstRecordTypes, &QListWidget::itemSelectionChanged, this,
            [this] { OK_Button->setEnabled(selectedUri() != 0); });
}

// The comparison is exact and case-sensitive, and the first of several equal names wins. Making
// the row current also selects it, which fires itemSelectionChanged and so enables OK.
bool Trim43RecordType_Dialog::selectRecordType(const QString& name)
{
    for (int i = 0; i < lstRecordTypes->count(); ++i)
        if (lstRecordTypes->item(i)->text() == name) {
            lstRecordTypes->setCurrentRow(i);
            return true;
        }
    return false;
}

// Selecting a row stored with uri 57 gives 57 and enables OK; clearing the selection gives 0 and
// disables it again. An entry whose uri is 0 therefore cannot be confirmed.
int32_t Trim43RecordType_Dialog::selectedUri() const
{
    const QList<QListWidgetItem*> selected = lstRecordTypes->selectedItems();
    return selected.isEmpty() ? 0 : selected.front()->data(Qt::UserRole).toInt();
}

// OK stays enabled from the start, unlike in the list dialogs, because an empty search text is a
// valid answer.
Trim43Search_Dialog::Trim43Search_Dialog(const QString& text, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Trim43Search_Dialog"));
    setWindowTitle(QStringLiteral("Search for Records"));
    txtSearchText = new QLineEdit(text, this);
    txtSearchText->setObjectName(QStringLiteral("txtSearchText"));
    auto* content = new QFormLayout;
    content->addRow(QStringLiteral("Number or title contains"), txtSearchText);
    const DialogButtons buttons = trim43ClosingButtons(this, content);
    OK_Button = buttons.accept;
    Cancel_Button = buttons.cancel;
}

Trim43PickOne_Dialog::Trim43PickOne_Dialog(const QList<Trim43::RecordChoice>& records, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Trim43PickOne_Dialog"));
    setWindowTitle(QStringLiteral("Select a Record"));
    lstRecords = new QTreeWidget(this);
    lstRecords->setObjectName(QStringLiteral("lstRecords"));
    lstRecords->setRootIsDecorated(false);
    lstRecords->setHeaderLabels({QStringLiteral("Number"), QStringLiteral("Title")});
    for (const Trim43::RecordChoice& record : records) {
        auto* item = new QTreeWidgetItem(lstRecords, {record.number, record.title});
        // The uri sits in column 0 beside the number, and selectedUri must read that same column.
        item->setData(0, Qt::UserRole, record.uri);
    }
    lstRecords->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    auto* content = new QVBoxLayout;
    content->addWidget(lstRecords);
    const DialogButtons buttons = trim43ClosingButtons(this, content);
    OK_Button = buttons.accept;
    Cancel_Button = buttons.cancel;
    OK_Button->setEnabled(false);
    connect(lstRecords, &QTreeWidget::itemSelectionChanged, this,
            [this] { OK_Button->setEnabled(selectedUri() != 0); });
    resize(480, 320);
}

// Matches the number column exactly, not the title, and stops at the first hit. A miss leaves the
// current selection as it was.
bool Trim43PickOne_Dialog::selectRecord(const QString& number)
{
    for (int i = 0; i < lstRecords->topLevelItemCount(); ++i)
        if (lstRecords->topLevelItem(i)->text(0) == number) {
            lstRecords->setCurrentItem(lstRecords->topLevelItem(i));
            return true;
        }
    return false;
}

int32_t Trim43PickOne_Dialog::selectedUri() const
{
    const QList<QTreeWidgetItem*> selected = lstRecords->selectedItems();
    return selected.isEmpty() ? 0 : selected.front()->data(0, Qt::UserRole).toInt();
}

Trim43Confirm_Dialog::Trim43Confirm_Dialog(const Trim43::RecordDetails& details, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Trim43Confirm_Dialog"));
    setWindowTitle(QStringLiteral("Confirm Record Details"));
    lblRecordType = trim43DetailLabel(this, QStringLiteral("lblRecordType"), details.recordType);
    lblTitle = trim43DetailLabel(this, QStringLiteral("lblTitle"), details.title);
    lblContainer = trim43DetailLabel(this, QStringLiteral("lblContainer"), details.container);
    lblFile = trim43DetailLabel(this, QStringLiteral("lblFile"), details.file);
    auto* content = new QFormLayout;
    content->addRow(QStringLiteral("Record Type"), lblRecordType);
    content->addRow(QStringLiteral("Title"), lblTitle);
    content->addRow(QStringLiteral("Container"), lblContainer);
    content->addRow(QStringLiteral("File"), lblFile);
    const DialogButtons buttons = trim43ClosingButtons(this, content);
    OK_Button = buttons.accept;
    Cancel_Button = buttons.cancel;
}

namespace {

class Trim43Windows final : public Trim43::ClientWindows
{
public:
    int32_t PickRecordType(QWidget* owner, const QList<Trim43::RecordTypeChoice>& types) override
    {
        Trim43RecordType_Dialog dialog(types, owner);
        return ShowModal(dialog) == QDialog::Accepted ? dialog.selectedUri() : 0;
    }
    // The text goes in as the starting value and is overwritten only on OK, so a cancelled search
    // keeps the caller's words.
    [[nodiscard]] bool EditSearch(QWidget* owner, QString& text) override
    {
        Trim43Search_Dialog dialog(text, owner);
        if (ShowModal(dialog) != QDialog::Accepted) return false;
        text = dialog.txtSearchText->text();
        return true;
    }
    int32_t PickRecord(QWidget* owner, const QList<Trim43::RecordChoice>& records) override
    {
        Trim43PickOne_Dialog dialog(records, owner);
        return ShowModal(dialog) == QDialog::Accepted ? dialog.selectedUri() : 0;
    }
    [[nodiscard]] bool ConfirmRecord(QWidget* owner, const Trim43::RecordDetails& details) override
    {
        Trim43Confirm_Dialog dialog(details, owner);
        return ShowModal(dialog) == QDialog::Accepted;
    }
};

} // namespace

void InstallTrim43ClientWindows()
{
    // The object is static because its address is handed over and must outlive this function; a
    // repeated call passes the same object again.
    static Trim43Windows windows;
    Trim43::SetClientWindows(&windows);
}
