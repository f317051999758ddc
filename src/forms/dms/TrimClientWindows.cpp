/*
 * Draws the TRIM Context SDK's pick-one list and search dialog and hands them to the SDK.
 * InstallTrimClientWindows registers one TrimClientWindows object; its pickOne and editSearch each
 * build a dialog on the stack, show it modally and read the answer from it while it still exists.
 * A cancelled dialog gives -1 or false, and neither dialog calls the SDK for data: rows and
 * criteria come in through the constructors.
 */
#include "forms/dms/TrimClientWindows.h"

#include "forms/DialogButtons.h"
#include "foundation/MsgBox.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TrimPickOne_Dialog::TrimPickOne_Dialog(const QString& caption, const QStringList& columns,
                                       const QList<QStringList>& rows, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TrimPickOne_Dialog"));
    setWindowTitle(caption);
    lblCaption = new QLabel(caption, this);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    lstItems = new QTreeWidget(this);
    lstItems->setObjectName(QStringLiteral("lstItems"));
    lstItems->setRootIsDecorated(false);
    lstItems->setSelectionMode(QAbstractItemView::SingleSelection);
    lstItems->setUniformRowHeights(true);
    lstItems->setHeaderLabels(columns);
    QList<QTreeWidgetItem*> items;
    items.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        auto* item = new QTreeWidgetItem(rows[i]);
        // The row's place in the caller's list is stored with the item, so chosenIndex can answer
        // in the caller's terms: a pick of the third row gives 2.
        item->setData(0, Qt::UserRole, i);
        items.append(item);
    }
    // The items are made without a parent and added in one call, which passes their ownership to
    // the tree.
    lstItems->addTopLevelItems(items);
    lstItems->header()->setSectionResizeMode(QHeaderView::Interactive);
    // Each column but the last is as wide as its longest entry, so names are read whole.
    for (int column = 0; column + 1 < columns.size(); ++column)
        lstItems->resizeColumnToContents(column);
    const DialogButtons buttons = MakeDialogButtons(this);
    OK_Button = buttons.accept;
    Cancel_Button = buttons.cancel;
    // Nothing is selected at the start; from here on the selection signal alone switches the
    // button.
    OK_Button->setEnabled(false);
    connect(lstItems, &QTreeWidget::itemSelectionChanged, this, [this] { OK_Button->setEnabled(chosenIndex() >= 0); });
    connect(lstItems, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (chosenIndex() >= 0) accept();
    });
    connect(OK_Button, &QPushButton::clicked, this, [this] {
        if (chosenIndex() >= 0) accept();
    });
    connect(Cancel_Button, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblCaption);
    layout->addWidget(lstItems);
    layout->addLayout(buttons.row);
    resize(520, 380);
}

bool TrimPickOne_Dialog::selectRow(const QString& text)
{
    for (int i = 0; i < lstItems->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lstItems->topLevelItem(i);
        // An exact, case-sensitive comparison; when several rows have the same text the first one
        // wins.
        if (item->text(0) == text) {
            lstItems->setCurrentItem(item);
            // The selection, not the current item, is what chosenIndex reads and what enables OK.
            item->setSelected(true);
            return true;
        }
    }
    return false;
}

int32_t TrimPickOne_Dialog::chosenIndex() const
{
    const QList<QTreeWidgetItem*> selected = lstItems->selectedItems();
    // -1 cannot clash with a row, since stored indexes start at 0.
    return selected.isEmpty() ? -1 : selected.front()->data(0, Qt::UserRole).toInt();
}

TrimSearch_Dialog::TrimSearch_Dialog(const TrimContext::SearchCriteria& criteria, QWidget* parent)
    : QDialog(parent), m_kind(criteria.kind)
{
    setObjectName(QStringLiteral("TrimSearch_Dialog"));
    // A kind other than kSearchContainers gets the records title.
    const bool containers = criteria.kind == TrimContext::kSearchContainers;
    setWindowTitle(containers ? QStringLiteral("Search For Containers") : QStringLiteral("Search For Records"));
    lblKind = new QLabel(QStringLiteral("Record number or title contains (blank: all):"), this);
    lblKind->setObjectName(QStringLiteral("lblKind"));
    txtSearch = new QLineEdit(criteria.text, this);
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    const DialogButtons buttons = MakeDialogButtons(this);
    OK_Button = buttons.accept;
    Cancel_Button = buttons.cancel;
    connect(OK_Button, &QPushButton::clicked, this, &QDialog::accept);
    connect(Cancel_Button, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblKind);
    layout->addWidget(txtSearch);
    layout->addLayout(buttons.row);
    setMinimumWidth(380);
}

TrimContext::SearchCriteria TrimSearch_Dialog::criteria() const
{
    TrimContext::SearchCriteria c;
    // The kind cannot be changed in the dialog, so it goes back as it came; the text is returned
    // untrimmed.
    c.kind = m_kind;
    c.text = txtSearch->text();
    return c;
}

namespace {

class TrimClientWindows final : public TrimContext::ClientWindows
{
public:
    int32_t pickOne(QWidget* owner, const QString& caption, const QStringList& columns,
                    const QList<QStringList>& rows) override
    {
        // Without an owner the dialog is placed over the active window, which can itself be null;
        // the dialog then has no parent.
        TrimPickOne_Dialog dialog(caption, columns, rows, owner ? owner : QApplication::activeWindow());
        if (ShowModal(dialog) != QDialog::Accepted) return -1;
        return dialog.chosenIndex();
    }
    [[nodiscard]] bool editSearch(QWidget* owner, TrimContext::SearchCriteria& criteria) override
    {
        TrimSearch_Dialog dialog(criteria, owner ? owner : QApplication::activeWindow());
        if (ShowModal(dialog) != QDialog::Accepted) return false;
        // Written only after OK, so a cancelled dialog leaves the caller's criteria as they were.
        criteria = dialog.criteria();
        return true;
    }
};

} // namespace

void InstallTrimClientWindows()
{
    // SetClientWindows receives an address, so the object has to outlive this call. Being static,
    // it lasts until the program ends, and a second call registers the same object again.
    static TrimClientWindows windows;
    TrimContext::SetClientWindows(&windows);
}
