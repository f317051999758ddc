/*
 * Shows the WorkSite folders as a tree and returns the id of the one picked. The constructor
 * builds the tree in two passes over the entries, first making the nodes and then hanging each
 * folder under its parent. Each folder item carries its id and whether it may be picked, and
 * chosenId checks both; the OK button and the double click depend on its answer.
 * InstallWorkSiteClientWindows registers the object whose BrowseFolder runs the dialog.
 */
#include "forms/dms/WorkSite8XFolderBrowse.h"

#include "forms/DialogButtons.h"
#include "foundation/MsgBox.h"

#include <QHash>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kIdRole = Qt::UserRole;
// Server and database nodes carry neither role, so chosenId has no id to give for them.
constexpr int kSelectableRole = Qt::UserRole + 1;

} // namespace

WorkSite8XFolderBrowse_Dialog::WorkSite8XFolderBrowse_Dialog(const QString& title,
                                                             const QList<WorkSite::BrowseEntry>& entries,
                                                             QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("WorkSite8XFolderBrowse_Dialog"));
    setWindowTitle(title);
    trvFolders = new QTreeWidget(this);
    trvFolders->setObjectName(QStringLiteral("trvFolders"));
    trvFolders->setHeaderHidden(true);
    trvFolders->setSelectionMode(QAbstractItemView::SingleSelection);
    // One node per server and database, the folders below their parents (or the database).
    QHash<QString, QTreeWidgetItem*> databases;
    QHash<QString, QTreeWidgetItem*> folders;
    QHash<QString, QTreeWidgetItem*> servers;
    for (const WorkSite::BrowseEntry& e : entries) {
        // A reference into the hash: an unseen server gets a null entry, and the assignment below
        // stores the new node there. Lower-case keys let "SRV1" and "srv1" share one node.
        QTreeWidgetItem*& server = servers[e.server.toLower()];
        if (!server) {
            server = new QTreeWidgetItem(trvFolders, {e.server});
            // Enabled but not selectable, so a heading can be shown and expanded but not picked.
            server->setFlags(Qt::ItemIsEnabled);
        }
        QTreeWidgetItem*& database = databases[e.database.toLower()];
        if (!database) {
            database = new QTreeWidgetItem(server, {e.database});
            database->setFlags(Qt::ItemIsEnabled);
        }
        // Made without a parent, because the folder it belongs under may come later in the
        // entries; the second pass attaches it.
        auto* item = new QTreeWidgetItem({e.name});
        item->setData(0, kIdRole, e.id);
        item->setData(0, kSelectableRole, e.selectable);
        folders.insert(e.id.toLower(), item);
    }
    for (const WorkSite::BrowseEntry& e : entries) {
        QTreeWidgetItem* item = folders.value(e.id.toLower());
        QTreeWidgetItem* parentItem = e.parentId.isEmpty() ? nullptr : folders.value(e.parentId.toLower());
        // A folder without a parent id, with a parent that is not among the entries, or naming
        // itself as parent goes directly under its database. That node exists, since the first
        // pass made one for each entry's database.
        if (!parentItem || parentItem == item) parentItem = databases.value(e.database.toLower());
        parentItem->addChild(item);
    }
    trvFolders->expandAll();
    const DialogButtons buttons = MakeDialogButtons(this);
    OK_Button = buttons.accept;
    Cancel_Button = buttons.cancel;
    OK_Button->setEnabled(false);
    connect(trvFolders, &QTreeWidget::itemSelectionChanged, this,
            [this] { OK_Button->setEnabled(!chosenId().isEmpty()); });
    connect(trvFolders, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (!chosenId().isEmpty()) accept();
    });
    connect(OK_Button, &QPushButton::clicked, this, [this] {
        if (!chosenId().isEmpty()) accept();
    });
    connect(Cancel_Button, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(trvFolders);
    layout->addLayout(buttons.row);
    resize(420, 440);
}

bool WorkSite8XFolderBrowse_Dialog::selectFolder(const QString& id)
{
    // The wildcard with MatchRecursive collects the nodes of all levels, not just the top one.
    const QList<QTreeWidgetItem*> all =
        trvFolders->findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive);
    for (QTreeWidgetItem* item : all)
        if (item->data(0, kIdRole).toString().compare(id, Qt::CaseInsensitive) == 0) {
            trvFolders->setCurrentItem(item);
            item->setSelected(true);
            return true;
        }
    return false;
}

QString WorkSite8XFolderBrowse_Dialog::chosenId() const
{
    const QList<QTreeWidgetItem*> selected = trvFolders->selectedItems();
    // A folder that may not be picked can still be highlighted; it counts as no choice here, which
    // keeps OK disabled.
    if (selected.isEmpty() || !selected.front()->data(0, kSelectableRole).toBool()) return QString();
    return selected.front()->data(0, kIdRole).toString();
}

namespace {

class WorkSiteClientWindows final : public WorkSite::ClientWindows
{
public:
    QString BrowseFolder(const QString& title, const QList<WorkSite::BrowseEntry>& entries, QObject* parent) override
    {
        // The cast gives null when the parent is not a widget, and the dialog then opens without
        // one.
        WorkSite8XFolderBrowse_Dialog dialog(title, entries, qobject_cast<QWidget*>(parent));
        // A cancel gives "", the same value chosenId uses for no choice.
        if (ShowModal(dialog) != QDialog::Accepted) return QString();
        return dialog.chosenId();
    }
};

} // namespace

void InstallWorkSiteClientWindows()
{
    // Static, because the client is given its address and uses it after this function has
    // returned.
    static WorkSiteClientWindows windows;
    WorkSite::SetClientWindows(&windows);
}
