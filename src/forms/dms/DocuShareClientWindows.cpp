#include "forms/dms/DocuShareClientWindows.h"

#include "forms/DialogButtons.h"
#include "foundation/MsgBox.h"

#include <QApplication>
#include <QFormLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString withSlash(const QString& address)
{
    const QString a = address.trimmed();
    return a.endsWith(u'/') ? a : a + u'/';
}

} // namespace

DocuShareServerList_Dialog::DocuShareServerList_Dialog(const QString& title, const QString& prompt,
                                                       const QStringList& addresses, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("DocuShareServerList_Dialog"));
    setWindowTitle(title);
    lblPrompt = new QLabel(prompt, this);
    lblPrompt->setObjectName(QStringLiteral("lblPrompt"));
    lstServers = new QListWidget(this);
    lstServers->setObjectName(QStringLiteral("lstServers"));
    lstServers->setSelectionMode(QAbstractItemView::SingleSelection);
    lstServers->addItems(addresses);
    txtUser = new QLineEdit(this);
    txtUser->setObjectName(QStringLiteral("txtUser"));
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    const DialogButtons buttons = MakeDialogButtons(this);
    OK_Button = buttons.accept;
    Cancel_Button = buttons.cancel;
    OK_Button->setEnabled(false);
    connect(lstServers, &QListWidget::itemSelectionChanged, this, [this] { OK_Button->setEnabled(chosenIndex() >= 0); });
    connect(lstServers, &QListWidget::itemDoubleClicked, this, [this] {
        if (chosenIndex() >= 0) accept();
    });
    connect(OK_Button, &QPushButton::clicked, this, [this] {
        if (chosenIndex() >= 0) accept();
    });
    connect(Cancel_Button, &QPushButton::clicked, this, &QDialog::reject);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&User:"), txtUser);
    form->addRow(QStringLiteral("&Password:"), txtPassword);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblPrompt);
    layout->addWidget(lstServers);
    layout->addLayout(form);
    layout->addLayout(buttons.row);
    if (addresses.size() == 1) lstServers->setCurrentRow(0);
    resize(440, 320);
}

bool DocuShareServerList_Dialog::selectServer(const QString& address)
{
    for (int i = 0; i < lstServers->count(); ++i)
        if (withSlash(lstServers->item(i)->text()).compare(withSlash(address), Qt::CaseInsensitive) == 0) {
            lstServers->setCurrentRow(i);
            return true;
        }
    return false;
}

int32_t DocuShareServerList_Dialog::chosenIndex() const
{
    const QList<QListWidgetItem*> selected = lstServers->selectedItems();
    return selected.isEmpty() ? -1 : lstServers->row(selected.front());
}

DocuShareCollectionChooser_Dialog::DocuShareCollectionChooser_Dialog(
    const QString& caption, const QList<DocuShare::CollectionNode>& collections, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("DocuShareCollectionChooser_Dialog"));
    setWindowTitle(caption);
    treeCollections = new QTreeWidget(this);
    treeCollections->setObjectName(QStringLiteral("treeCollections"));
    treeCollections->setHeaderHidden(true);
    treeCollections->setSelectionMode(QAbstractItemView::SingleSelection);
    // Each collection under its parent; one whose parent is not listed goes to the top.
    QHash<int32_t, QTreeWidgetItem*> byHandle;
    for (const DocuShare::CollectionNode& node : collections) {
        auto* item = new QTreeWidgetItem(QStringList{node.title});
        item->setData(0, Qt::UserRole, node.handle);
        byHandle.insert(node.handle, item);
    }
    for (const DocuShare::CollectionNode& node : collections) {
        QTreeWidgetItem* item = byHandle.value(node.handle);
        QTreeWidgetItem* parentItem = byHandle.value(node.parentHandle);
        if (parentItem && parentItem != item)
            parentItem->addChild(item);
        else
            treeCollections->addTopLevelItem(item);
    }
    const DialogButtons buttons = MakeDialogButtons(this);
    OK_Button = buttons.accept;
    Cancel_Button = buttons.cancel;
    OK_Button->setEnabled(false);
    connect(treeCollections, &QTreeWidget::itemSelectionChanged, this,
            [this] { OK_Button->setEnabled(chosenHandle() != 0); });
    connect(treeCollections, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (chosenHandle() != 0) accept();
    });
    connect(OK_Button, &QPushButton::clicked, this, [this] {
        if (chosenHandle() != 0) accept();
    });
    connect(Cancel_Button, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(treeCollections);
    layout->addLayout(buttons.row);
    resize(420, 380);
}

bool DocuShareCollectionChooser_Dialog::selectPath(const QStringList& titles)
{
    QTreeWidgetItem* found = nullptr;
    for (int depth = 0; depth < titles.size(); ++depth) {
        const int count = found ? found->childCount() : treeCollections->topLevelItemCount();
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < count && !next; ++i) {
            QTreeWidgetItem* item = found ? found->child(i) : treeCollections->topLevelItem(i);
            if (item->text(0).compare(titles[depth], Qt::CaseInsensitive) == 0) next = item;
        }
        if (!next) return false;
        found = next;
    }
    if (!found) return false;
    for (QTreeWidgetItem* up = found->parent(); up; up = up->parent())
        up->setExpanded(true);
    treeCollections->setCurrentItem(found);
    found->setSelected(true);
    return true;
}

int32_t DocuShareCollectionChooser_Dialog::chosenHandle() const
{
    const QList<QTreeWidgetItem*> selected = treeCollections->selectedItems();
    return selected.isEmpty() ? 0 : selected.front()->data(0, Qt::UserRole).toInt();
}

QStringList DocuShareCollectionChooser_Dialog::rootTitles() const
{
    QStringList titles;
    for (int i = 0; i < treeCollections->topLevelItemCount(); ++i)
        titles << treeCollections->topLevelItem(i)->text(0);
    return titles;
}

namespace {

class DocuShareClientWindows final : public DocuShare::ClientWindows
{
public:
    int32_t selectServer(QWidget* owner, const QString& title, const QString& prompt, const QStringList& addresses,
                         QString* user, QString* password) override
    {
        DocuShareServerList_Dialog dialog(title, prompt, addresses, owner ? owner : QApplication::activeWindow());
        if (user) dialog.txtUser->setText(*user);
        if (ShowModal(dialog) != QDialog::Accepted) return -1;
        if (user) *user = dialog.txtUser->text();
        if (password) *password = dialog.txtPassword->text();
        return dialog.chosenIndex();
    }
    int32_t chooseCollection(QWidget* owner, const QString& caption,
                             const QList<DocuShare::CollectionNode>& collections) override
    {
        DocuShareCollectionChooser_Dialog dialog(caption, collections, owner ? owner : QApplication::activeWindow());
        if (ShowModal(dialog) != QDialog::Accepted) return 0;
        return dialog.chosenHandle();
    }
};

} // namespace

void InstallDocuShareClientWindows()
{
    static DocuShareClientWindows windows;
    DocuShare::SetClientWindows(&windows);
}
