#pragma once
// What the Objective choosers share: their trees of objects (key = object id, text = object
// name, picture 1 or 2, never the same key twice), the double-click rule that reloads a
// node's children, the searches they list objects with, and the queries of those searches.

#include "platform/dms/objective/ObjectiveLibrary.h"

#include <QList>
#include <QString>
#include <qnamespace.h>

#include <cstdint>
#include <functional>
#include <optional>

class QTreeWidget;
class QTreeWidgetItem;

namespace ObjectiveTreeNodes {

// The two pictures of the trees: folders and groups, files and users.
constexpr int32_t kPictureFolder = 1;
constexpr int32_t kPictureOther = 2;
// The role of a node's column 0 that holds its picture number.
constexpr int PictureRole = Qt::UserRole + 1;
// The most objects a children list or a search brings.
constexpr int32_t kMostObjects = 5000;
// The size of the library's buffers: children lists, names.
constexpr int32_t kChildrenBufferSize = 25000;
constexpr int32_t kAttributeSize = 255;

// The versions a ZDX names.
inline const QString kVersion70 = QStringLiteral("7.0");
inline const QString kVersion63 = QStringLiteral("6.3");
// The logged-on library of a ZDX's Objective version; null for another version or when not
// logged on.
Objective::Library* LibraryOf(const QString& version);

// A tree with lines, plus and minus signs, pictures and text; labels not editable.
void SetUpTree(QTreeWidget& tree);
// A top node of the tree.
QTreeWidgetItem* AddTopNode(QTreeWidget& tree, const QString& key, const QString& text, int32_t picture);
// A child node of parent, scrolled into view; null (nothing added) when the tree already
// holds the key.
QTreeWidgetItem* AddChildNode(QTreeWidget& tree, QTreeWidgetItem& parent, const QString& key, const QString& text,
                              int32_t picture);
QString Key(const QTreeWidgetItem* node);
int32_t Picture(const QTreeWidgetItem* node);
// The tree's selected node, null when none is.
QTreeWidgetItem* SelectedNode(const QTreeWidget& tree);
// A double click loads a node's children again unless the node has exactly one child.
[[nodiscard]] bool LoadsOnDoubleClick(const QTreeWidgetItem& node);
// The text of the node's first sibling (the node itself for the first top node).
QString FirstSiblingText(const QTreeWidgetItem& node);

// True when the id begins with the letter in any case.
[[nodiscard]] bool IdBeginsWith(const QString& id, QChar letter);
// A text the library returned: read up to its first NUL and trimmed.
QString Cut(const QString& text);

// An object's "name" through a handle on its id; nullopt when the handle or the read fails.
std::optional<QString> ObjectName(Objective::Library& library, const QString& id);

// The library's message of its last failed call.
QString LibraryMessage(Objective::Library& library);

// One hit of a search: its "id_object" and, when asked and readable, its "name".
struct Hit
{
    QString id;
    QString name;
};
// The hits of a search of that object type whose id passes accept and whose name reads.
// False when the search itself failed. A hit that cannot be taken or read is passed over,
// and counted: *refused then says how many and the library's message (as it does for a
// failed search), so that a caller never shows what was read as all there is.
[[nodiscard]] bool SearchHits(Objective::Library& library, const QString& objectType, const QString& query,
                              const std::function<bool(const QString& id)>& accept, QList<Hit>* hits,
                              QString* refused);
// Tells the operator what SearchHits (or a listing like it) could not read; nothing when
// refused is empty.
void TellRefused(const QString& refused);

// The queries of the choosers. An id placed inside the double quotes of a query goes through
// the connectors' quoting, so a double quote in it cannot end the quotes early.
QString ParentFolderQuery(const QString& folderId); // 6.3 children of a folder
QString AllGroupsQuery();                           // every group
QString GroupMembersQuery(const QString& groupId);  // the users of a group
QString AllUsersQuery();                            // every user

} // namespace ObjectiveTreeNodes
