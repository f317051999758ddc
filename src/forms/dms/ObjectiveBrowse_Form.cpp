/*
 * Shows a tree of Objective folders and files, filled from the library one level at a time, and
 * answers the id of the node the operator selects. Browse drives it: build the form, place it, add
 * the field's top node with its children, then run it modally. Tree nodes are found by their
 * object id, so a parent must be in the tree before its children are added. Creating a folder
 * works on the selected node and checks the name against the children already loaded, which is why
 * the menu loads them first.
 */
#include "forms/dms/ObjectiveBrowse_Form.h"

#include "connectors/objective/Objective63_Code.h"
#include "connectors/objective/Objective70_Code.h"
#include "connectors/objective/ObjectiveFolders.h"
#include "forms/FormControls_Code.h"
#include "forms/dms/ObjectiveTreeNodes.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/Trap.h"
#include "settings/RootSettings.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

using namespace ObjectiveTreeNodes;

namespace {

const QString kBrowseModule = QStringLiteral("ObjectiveBrowse_Form");
const QString kBrowsePositionKey = QStringLiteral("ObjectiveBrowse");
const QString kRootFolderId = QStringLiteral("fA0");
const QString kRootFolderText = QStringLiteral("Objective Global Folder");
// The one browse type for which ShowDialog fills the tree.
constexpr int32_t kFoldersAndFiles = 1;

// Auto-default is off because QDialog would otherwise let Enter press a button, for instance while
// a folder name is being typed. Enter on the tree is handled in eventFilter.
QPushButton* browseButton(QWidget* owner, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, owner);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// Walks the whole tree and gives the first node with that id, or null. The const_cast is there
// because the iterator takes a non-const tree; nothing is changed through it here.
QTreeWidgetItem* nodeOfKey(const QTreeWidget& tree, const QString& key)
{
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(&tree)); *it; ++it)
        if (Key(*it) == key) return *it;
    return nullptr;
}

// Folders and files are the children the tree shows.
[[nodiscard]] bool isFolderOrFile(const QString& id)
{
    return IdBeginsWith(id, u'f') || IdBeginsWith(id, u'q');
}

} // namespace

ObjectiveBrowse_Form::ObjectiveBrowse_Form(const QString& version, QWidget* parent)
    : QDialog(parent), m_version(version)
{
    setObjectName(QStringLiteral("ObjectiveBrowse_Form"));
    setWindowTitle(QApplication::applicationName() + QStringLiteral(" - Select Objective Folder To Store To:"));

    tvwObjective = new QTreeWidget(this);
    tvwObjective->setObjectName(QStringLiteral("tvwObjective"));
    SetUpTree(*tvwObjective);
    // A double click loads children here, so Qt's own expand and collapse on that gesture is
    // switched off.
    tvwObjective->setExpandsOnDoubleClick(false);

    cmdSelectFile = browseButton(this, "cmdSelectFile", QStringLiteral("&Select"));
    cmdSelectFile->setEnabled(false);
    cmdClose = browseButton(this, "cmdClose", QStringLiteral("&Close"));
    lblCreateFolder = new QLabel(QStringLiteral("Create Folder:"), this);
    lblCreateFolder->setObjectName(QStringLiteral("lblCreateFolder"));
    lblCreateFolder->setEnabled(false);
    txtFolderName = new QLineEdit(this);
    txtFolderName->setObjectName(QStringLiteral("txtFolderName"));
    txtFolderName->setEnabled(false);
    cmdCreateFolder = browseButton(this, "cmdCreateFolder", QStringLiteral("&Add"));
    cmdCreateFolder->setEnabled(false);

    mnuPopupMenu = new QMenu(this);
    mnuPopupMenu->setObjectName(QStringLiteral("mnuPopupMenu"));
    mnuCreateFolder = mnuPopupMenu->addAction(QStringLiteral("Create Folder (Electronic)"));
    mnuCreateFolder->setObjectName(QStringLiteral("mnuCreateFolder"));

    auto* createRow = new QHBoxLayout;
    createRow->addWidget(lblCreateFolder);
    createRow->addWidget(txtFolderName, 1);
    createRow->addWidget(cmdCreateFolder);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSelectFile);
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tvwObjective, 1);
    layout->addLayout(createRow);
    layout->addLayout(buttons);
    resize(420, 460);

    connect(tvwObjective, &QTreeWidget::itemSelectionChanged, this, &ObjectiveBrowse_Form::tvwObjective_Click);
    connect(tvwObjective, &QTreeWidget::itemDoubleClicked, this, &ObjectiveBrowse_Form::tvwObjective_DblClick);
    connect(mnuCreateFolder, &QAction::triggered, this, &ObjectiveBrowse_Form::mnuCreateFolder_Click);
    connect(cmdCreateFolder, &QPushButton::clicked, this, &ObjectiveBrowse_Form::cmdCreateFolder_Click);
    connect(cmdSelectFile, &QPushButton::clicked, this, &ObjectiveBrowse_Form::cmdSelectFile_Click);
    connect(cmdClose, &QPushButton::clicked, this, &ObjectiveBrowse_Form::cmdClose_Click);
    // Keys arrive at the tree widget but mouse events arrive at its viewport, so eventFilter has
    // to watch both.
    tvwObjective->installEventFilter(this);
    tvwObjective->viewport()->installEventFilter(this);
}

ObjectiveBrowse_Form::~ObjectiveBrowse_Form() = default;

// The form lives only for this call; the id is returned by value before it is destroyed.
QString ObjectiveBrowse_Form::Browse(QWidget* owner, int32_t fieldIndex, const QString& version)
{
    ObjectiveBrowse_Form form(version, owner);
    form.Form_Load();
    return form.ShowDialog(fieldIndex);
}

void ObjectiveBrowse_Form::Form_Load()
{
    FormControls_Code::PositionFormFromSettings(*this, kBrowsePositionKey, false);
    ObjectiveExplorerObjectID.clear();
}

QString ObjectiveBrowse_Form::ShowDialog(int32_t fieldIndex)
{
    ScreenPointer::set(ScreenPointer::Default);
    Debug_Code::LogMessage(QStringLiteral("Loading Objective Browse Folder Form"), Debug_Code::Info);
    QString parentFolder;
    int32_t browseType = 0;
    // If the settings cannot be read or the field does not exist, browseType stays 0 and the
    // window opens with an empty tree. The return inside leaves only the lambda.
    TrapQuietlyAndGoOn([&] {
        ZDX_Class* zdx = RequireSettings().CurrentZDX();
        auto field = zdx ? zdx->Fields().item_index(fieldIndex) : nullptr;
        if (!field) return;
        browseType = field->ObjectiveBrowseButtonType();
        parentFolder = field->ObjectiveParentFolder();
    });
    // The top node must come first: addChild looks its parent up by key and drops the child if
    // there is none.
    if (browseType == kFoldersAndFiles) {
        setWindowTitle(QStringLiteral("Select Objective Folder/File To Store To:"));
        addTopNode(parentFolder);
        LoadChildNodes(Key(tvwObjective->topLevelItem(0)));
    }
    ShowModal(*this);
    // Still empty unless Select stored an id, since Form_Load cleared it.
    return ObjectiveExplorerObjectID;
}

// The text must split at "||" into exactly two non-blank pieces, which are trimmed: "fB12 ||
// Contracts" gives key "fB12" and text "Contracts". Both "fB12" alone and "fB12||" bring up the
// message and fall back to the global folder. An empty text takes the global folder without a
// message.
void ObjectiveBrowse_Form::addTopNode(const QString& parentFolder)
{
    QString key = kRootFolderId;
    QString text = kRootFolderText;
    if (!parentFolder.isEmpty()) {
        const QStringList pieces = parentFolder.split(QStringLiteral("||"));
        const bool wellFormed = pieces.size() == 2 && !pieces[0].trimmed().isEmpty() && !pieces[1].trimmed().isEmpty();
        if (wellFormed) {
            key = pieces[0].trimmed();
            text = pieces[1].trimmed();
        } else {
            MsgBox(QStringLiteral(
                       "Invalid Objective Parent Folder syntax specified for this field! Defaulting to top level"),
                   MsgBoxStyle::Critical);
        }
    }
    AddTopNode(*tvwObjective, key, text, IdBeginsWith(key, u'f') ? kPictureFolder : kPictureOther);
}

// The version decides how children are fetched; one that is neither 7.0 nor 6.3 adds nothing. An
// exception is trapped, so nodes added before it stay in the tree.
void ObjectiveBrowse_Form::LoadChildNodes(const QString& key)
{
    ScreenPointer::Scope busy;
    TrapQuietlyAndGoOn([&] {
        if (m_version == kVersion70)
            loadChildren70(key);
        else if (m_version == kVersion63)
            loadChildren63(key);
    });
}

void ObjectiveBrowse_Form::loadChildren70(const QString& key)
{
    Objective::Library* library = LibraryOf(m_version);
    // Counts the folders and files whose name could not be read. They are left out of the tree
    // without ending the listing, and the operator is told once at the end instead of once per
    // child.
    if (!library) return;
    // Every child, however many siblings it has: the name check of "Create Folder" reads the tree.
    int unread = 0;
    QString firstMessage; // the library's words on the first child it did not give
    // The lambda answers true for skipped and unreadable children too, so that none of them cuts
    // the listing short. The library's message is taken at the first failure, because later calls
    // may replace it.
    const bool listed = ObjectiveFolders::ForEachChild(*library, key, [&](const QString& id) {
        if (!isFolderOrFile(id)) return true;
        const std::optional<QString> name = ObjectName(*library, id);
        if (name)
            addChild(key, id, *name);
        else if (unread++ == 0)
            firstMessage = LibraryMessage(*library);
        return true;
    });
    // A failed listing is reported in place of the unread count. With 3 names unread in a complete
    // listing, the text says the library did not give 3 of the children.
    if (!listed) {
        Debug_Code::LogMessage(QStringLiteral("Search Parent Folder For Children Objects Failed"), Debug_Code::Info);
        TellRefused(QStringLiteral("The Objective library did not list the children of ") + key +
                    QStringLiteral(": ") + LibraryMessage(*library));
    } else if (unread > 0) {
        TellRefused(QStringLiteral("The Objective library did not give ") + QString::number(unread) +
                    QStringLiteral(" of the children of ") + key + QStringLiteral(": ") + firstMessage);
    }
}

// Version 6.3 is asked by a search on the parent folder, with isFolderOrFile as the filter. The
// hits are added only after the search succeeds, so a failed search leaves the tree as it was.
void ObjectiveBrowse_Form::loadChildren63(const QString& key)
{
    Objective::Library* library = LibraryOf(m_version);
    if (!library) return;
    QList<Hit> hits;
    QString refused;
    if (!SearchHits(*library, QStringLiteral("any object"), ParentFolderQuery(key), isFolderOrFile, &hits,
                    &refused)) {
        Debug_Code::LogMessage(QStringLiteral("Search Parent Folder For Children Objects Failed"), Debug_Code::Info);
        TellRefused(refused);
        return;
    }
    for (const Hit& hit : hits)
        addChild(key, hit.id, hit.name);
    // The refusal text is passed on after a successful search as well, once the hits that did
    // arrive are in the tree.
    TellRefused(refused);
}

void ObjectiveBrowse_Form::addChild(const QString& parentKey, const QString& id, const QString& name)
{
    QTreeWidgetItem* parent = nodeOfKey(*tvwObjective, parentKey);
    if (!parent) return;
    AddChildNode(*tvwObjective, *parent, id, name, IdBeginsWith(id, u'f') ? kPictureFolder : kPictureOther);
}

// Looks only at direct children that are already in the tree, files as well as folders: "drafts"
// clashes with "Drafts". Children not yet loaded are not noticed, so load the node before relying
// on a false answer. Without a selected node the answer is also false.
bool ObjectiveBrowse_Form::FolderNameInUse(const QString& name) const
{
    const QTreeWidgetItem* node = SelectedNode(*tvwObjective);
    if (!node) return false;
    for (int i = 0; i < node->childCount(); ++i)
        if (node->child(i)->text(0).compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Runs on a change of selection and again on each key release. An id starting with "f" is a
// folder; other ids give the file caption. Select is off until a node has been selected.
void ObjectiveBrowse_Form::tvwObjective_Click()
{
    const QTreeWidgetItem* node = SelectedNode(*tvwObjective);
    if (!node) return;
    cmdSelectFile->setText(Key(node).startsWith(u'f') ? QStringLiteral("&Select Folder")
                                                      : QStringLiteral("&Select File"));
    cmdSelectFile->setEnabled(true);
}

// LoadsOnDoubleClick decides whether the node is to be loaded, so the menu and a double click
// follow the same rule.
void ObjectiveBrowse_Form::loadLikeDoubleClick()
{
    const QTreeWidgetItem* node = SelectedNode(*tvwObjective);
    if (node && LoadsOnDoubleClick(*node)) LoadChildNodes(Key(node));
}

void ObjectiveBrowse_Form::tvwObjective_DblClick()
{
    loadLikeDoubleClick();
}

// The children are loaded before the name box opens, because FolderNameInUse compares against the
// nodes in the tree.
void ObjectiveBrowse_Form::mnuCreateFolder_Click()
{
    loadLikeDoubleClick();
    lblCreateFolder->setEnabled(true);
    txtFolderName->clear();
    txtFolderName->setEnabled(true);
    cmdCreateFolder->setEnabled(true);
}

void ObjectiveBrowse_Form::cmdCreateFolder_Click()
{
    const QString name = txtFolderName->text().trimmed();
    if (name.isEmpty()) {
        MsgBox(QStringLiteral("Please enter a folder name first"), MsgBoxStyle::Critical);
        return;
    }
    if (FolderNameInUse(name)) {
        MsgBox(QStringLiteral("The folder name is already in use at this level"), MsgBoxStyle::Exclamation);
        return;
    }
    // Needed although the name was checked: FolderNameInUse answers false when nothing is
    // selected, and the new folder needs a parent id.
    const QTreeWidgetItem* node = SelectedNode(*tvwObjective);
    if (!node) return;
    const QString parentId = Key(node);
    QString newId;
    {
        ScreenPointer::Scope busy;
        // Trap answers false when the creation throws. newId then stays empty, so the error is
        // shown and the tree is not reloaded.
        if (!Trap(kBrowseModule, QStringLiteral("cmdCreateFolder_Click"), [&] {
            if (m_version == kVersion63)
                newId = Objective63_Code::CreateObjective63Folder(name, parentId);
            else if (m_version == kVersion70)
                newId = Objective70_Code::CreateObjective70Folder(name, parentId);
        }))
            MsgBox(QStringLiteral("The folder was not made: ") + Err::current().description, MsgBoxStyle::Critical);
    }
    // Loading the parent's children again brings the new folder into the tree.
    if (!newId.isEmpty()) LoadChildNodes(parentId);
    ScreenPointer::set(ScreenPointer::Default);
}

void ObjectiveBrowse_Form::cmdSelectFile_Click()
{
    // ShowDialog returns this member after the modal run; Close leaves it empty.
    ObjectiveExplorerObjectID = Key(SelectedNode(*tvwObjective));
    done(QDialog::Accepted);
}

void ObjectiveBrowse_Form::cmdClose_Click()
{
    done(QDialog::Rejected);
}

// The events are only observed: they go on to the base class, and the tree still handles them
// itself. A key release refreshes the Select caption first, and Enter then acts as Select. The
// pop-up menu opens at the pointer when the right button is released over the viewport.
bool ObjectiveBrowse_Form::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tvwObjective && event->type() == QEvent::KeyRelease) {
        tvwObjective_Click();
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) cmdSelectFile_Click();
    } else if (watched == tvwObjective->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) mnuPopupMenu->popup(mouse->globalPosition().toPoint());
    }
    return QDialog::eventFilter(watched, event);
}

// Select and Close call this directly, and QDialog routes Escape and the title bar's close through
// it as well. The position is saved before the base class hides the window.
void ObjectiveBrowse_Form::done(int result)
{
    FormControls_Code::SaveFormPosition(*this, kBrowsePositionKey);
    QDialog::done(result);
}
