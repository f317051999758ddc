/*
 * Supplies the tree handling and library searches the Objective choosers are built from. Nodes
 * carry their object id and picture number in item data roles, and the helpers read them back from
 * there. SearchHits runs a query, filters the ids and collects Hit values, which a caller can turn
 * into nodes with AddChildNode. Failures travel as text in refused until TellRefused shows them,
 * so a search itself opens no message box.
 */
#include "forms/dms/ObjectiveTreeNodes.h"

#include "connectors/objective/Objective63_Code.h"
#include "connectors/objective/Objective70_Code.h"
#include "connectors/objective/ObjectiveValues.h"
#include "forms/FormControls_Code.h"
#include "foundation/Common_Functions_Text.h"
#include "foundation/MsgBox.h"

#include <QApplication>
#include <QStyle>
#include <QTreeWidget>

namespace ObjectiveTreeNodes {

namespace {

QIcon pictureIcon(int32_t picture)
{
    QStyle* style = QApplication::style();
    return style->standardIcon(picture == kPictureFolder ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
}

QTreeWidgetItem* makeNode(const QString& key, const QString& text, int32_t picture)
{
    auto* node = new QTreeWidgetItem(QStringList{text});
    node->setData(0, FormControls_Code::TreeNodeKeyRole, key);
    node->setData(0, PictureRole, picture);
    node->setIcon(0, pictureIcon(picture));
    // Clears the one editable flag and keeps the others, so the node can still be selected and
    // enabled.
    node->setFlags(node->flags() & ~Qt::ItemIsEditable);
    return node;
}

} // namespace

Objective::Library* LibraryOf(const QString& version)
{
    // The version must match exactly: "7.0" finds a library, "7" gives null. Callers have to test
    // the result before using it.
    if (version == kVersion70) return Objective70_Code::Library();
    if (version == kVersion63) return Objective63_Code::Library();
    return nullptr;
}

void SetUpTree(QTreeWidget& tree)
{
    tree.setColumnCount(1);
    tree.setHeaderHidden(true);
    tree.setRootIsDecorated(true);
    tree.setItemsExpandable(true);
    tree.setSelectionMode(QAbstractItemView::SingleSelection);
    tree.setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree.setFrameShape(QFrame::Box);
    tree.setFrameShadow(QFrame::Plain);
}

QTreeWidgetItem* AddTopNode(QTreeWidget& tree, const QString& key, const QString& text, int32_t picture)
{
    QTreeWidgetItem* node = makeNode(key, text, picture);
    tree.addTopLevelItem(node);
    return node;
}

QTreeWidgetItem* AddChildNode(QTreeWidget& tree, QTreeWidgetItem& parent, const QString& key, const QString& text,
                              int32_t picture)
{
    // The check covers the tree, not just this parent, which makes repeated loads harmless. It
    // also means that a user who belongs to two groups appears only under the group that was
    // loaded first.
    if (FormControls_Code::TreeNodeExists(tree, key)) return nullptr;
    QTreeWidgetItem* node = makeNode(key, text, picture);
    parent.addChild(node);
    parent.setExpanded(true);
    tree.scrollToItem(node);
    return node;
}

QString Key(const QTreeWidgetItem* node)
{
    return node ? node->data(0, FormControls_Code::TreeNodeKeyRole).toString() : QString();
}

int32_t Picture(const QTreeWidgetItem* node)
{
    // 0 is neither of the two picture numbers, so it stands for no node or a node without a
    // picture.
    return node ? node->data(0, PictureRole).toInt() : 0;
}

QTreeWidgetItem* SelectedNode(const QTreeWidget& tree)
{
    const QList<QTreeWidgetItem*> selected = tree.selectedItems();
    return selected.isEmpty() ? nullptr : selected.front();
}

bool LoadsOnDoubleClick(const QTreeWidgetItem& node)
{
    // With 0 children the node is loaded, with 1 it is left alone, and with 2 or more it is loaded
    // again.
    return node.childCount() != 1;
}

QString FirstSiblingText(const QTreeWidgetItem& node)
{
    // A child asks its parent, whose child(0) exists because the node itself is a child. A top
    // node asks the tree, and a node in no tree answers with its own text.
    if (QTreeWidgetItem* parent = node.parent()) return parent->child(0)->text(0);
    QTreeWidget* tree = node.treeWidget();
    return tree && tree->topLevelItemCount() > 0 ? tree->topLevelItem(0)->text(0) : node.text(0);
}

bool IdBeginsWith(const QString& id, QChar letter)
{
    // The empty test must come first, as front() may not be called on an empty string. "G12" and
    // "g12" both pass for the letter g.
    return !id.isEmpty() && id.front().toLower() == letter.toLower();
}

QString Cut(const QString& text)
{
    return Common_Functions::TrimNullTerminated(text, false);
}

std::optional<QString> ObjectName(Objective::Library& library, const QString& id)
{
    const Objective::Handle handle = library.ObjPBGetObjectHdl(id);
    if (handle == 0) return std::nullopt;
    QString name;
    const int32_t status = library.ObjPBGetObjectAttr(handle, QStringLiteral("name"), &name, kAttributeSize);
    // Freed before the status is looked at, so the handle is released on success and on failure
    // alike.
    library.ObjPBFreeObjectHdl(handle);
    if (status != 0) return std::nullopt;
    return Cut(name);
}

QString LibraryMessage(Objective::Library& library)
{
    QString message;
    library.ObjPBGetErrorMsg(&message, kAttributeSize);
    return Cut(message);
}

// Returns false just when the search call fails; unreadable hits still give true, with the count
// in refused. New hits are appended without clearing the list, so hits must not be null, while
// refused may be.
bool SearchHits(Objective::Library& library, const QString& objectType, const QString& query,
                const std::function<bool(const QString& id)>& accept, QList<Hit>* hits, QString* refused)
{
    if (refused) refused->clear();
    Objective::Handle search = 0;
    int32_t count = 0;
    if (library.ObjPBSearchObject2(objectType, query, kMostObjects, &search, &count) != 0) {
        if (refused)
            *refused = QStringLiteral("The Objective search (") + objectType + QStringLiteral(") failed: ") +
                       LibraryMessage(library);
        return false;
    }
    int unread = 0;
    QString firstMessage; // the library's words on the first hit it did not give
    // Counts a lost hit and keeps the message of the first one. It has to be called before the
    // next library call, as the library reports on its last failure.
    const auto notRead = [&] {
        if (unread++ == 0) firstMessage = LibraryMessage(library);
    };
    // Results are numbered from 1, so the last one is count itself. With a count of 0 the loop is
    // skipped and the search succeeds with no hits.
    for (int32_t n = 1; n <= count; ++n) {
        Objective::Handle object = 0;
        if (library.ObjPBGetSearchResult(search, n, &object) != 0 || object == 0) {
            notRead();
            continue;
        }
        QString id, name;
        // An empty id counts as unread, because a node could not be keyed by it.
        bool read = library.ObjPBGetObjectAttr(object, QStringLiteral("id_object"), &id, kAttributeSize) == 0 &&
                    !Cut(id).isEmpty();
        // The name is fetched just for accepted ids. A hit that accept turns down is dropped
        // without being counted as unread.
        const bool wanted = read && accept(Cut(id));
        if (wanted) read = library.ObjPBGetObjectAttr(object, QStringLiteral("name"), &name, kAttributeSize) == 0;
        // Placed before the handle is freed, so that the message still belongs to the failed read.
        if (!read) notRead();
        library.ObjPBFreeObjectHdl(object);
        if (read && wanted) hits->append(Hit{Cut(id), Cut(name)});
    }
    library.ObjPBFreeSearchResults(search);
    // If 2 of 5 hits were lost, the text says that the library did not give 2 of the 5 hits,
    // followed by the first message.
    if (unread > 0 && refused)
        *refused = QStringLiteral("The Objective library did not give ") + QString::number(unread) +
                   QStringLiteral(" of the ") + QString::number(count) + QStringLiteral(" hits of its search (") +
                   objectType + QStringLiteral("): ") + firstMessage;
    return true;
}

void TellRefused(const QString& refused)
{
    if (!refused.isEmpty()) MsgBox(refused, MsgBoxStyle::Critical);
}

QString ParentFolderQuery(const QString& folderId)
{
    return QStringLiteral("\"parent folder\" is ") + ObjectiveValues::QuotedQueryValue(folderId);
}

QString AllGroupsQuery()
{
    return QStringLiteral("\"object id\" begins \"");
}

QString GroupMembersQuery(const QString& groupId)
{
    return QStringLiteral("\"parent group\" is ") + ObjectiveValues::QuotedQueryValue(groupId);
}

QString AllUsersQuery()
{
    return QStringLiteral("\"name\" is \"");
}

} // namespace ObjectiveTreeNodes
