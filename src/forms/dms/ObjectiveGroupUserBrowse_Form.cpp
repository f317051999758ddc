/*
 * Runs a modal chooser over a tree of groups and users and hands back one id. Browse fixes the
 * order: Form_Load empties the result, then ShowDialog reads the browse type, adds the top node
 * and fills it before the window blocks. From then on a double click goes through
 * LoadGroupUserNodes for more children, while a selection change sets the state of the Select
 * button. That state gates both the mouse and the Enter key, and ObjectiveGroupUserObjectID
 * carries the answer out.
 */
#include "forms/dms/ObjectiveGroupUserBrowse_Form.h"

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

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

using namespace ObjectiveTreeNodes;

namespace {

const QString kGroupUserPositionKey = QStringLiteral("ObjectiveGroupUserBrowse");
// Begins with neither "g" nor "u", so the tests on a key's first letter take the top node for
// neither a group nor a user.
const QString kTopKey = QStringLiteral("t0");
const QString kTopText = QStringLiteral("Groups");
constexpr int32_t kChooseGroups = 2;

QPushButton* groupUserButton(QWidget* owner, const char* name, const QString& caption, const QString& tip)
{
    auto* b = new QPushButton(caption, owner);
    b->setObjectName(QLatin1String(name));
    // QDialog would otherwise make an auto-default button its default and click it on Enter. Here
    // Enter is handled in eventFilter instead.
    b->setAutoDefault(false);
    b->setToolTip(tip);
    return b;
}

// Walks the whole tree depth first and returns the first node with the key, or null. The
// const_cast is needed because the iterator's constructor takes a non-const tree; nothing is
// changed through it.
QTreeWidgetItem* groupUserNode(const QTreeWidget& tree, const QString& key)
{
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(&tree)); *it; ++it)
        if (Key(*it) == key) return *it;
    return nullptr;
}

} // namespace

ObjectiveGroupUserBrowse_Form::ObjectiveGroupUserBrowse_Form(const QString& version, QWidget* parent)
    : QDialog(parent), m_version(version)
{
    setObjectName(QStringLiteral("ObjectiveGroupUserBrowse_Form"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Velmora"));

    tvwObjective = new QTreeWidget(this);
    tvwObjective->setObjectName(QStringLiteral("tvwObjective"));
    SetUpTree(*tvwObjective);
    // A double click loads children, and AddChildNode expands the parent. Qt's own toggling on the
    // same double click could fold the node up again.
    tvwObjective->setExpandsOnDoubleClick(false);
    cmdSelectGroupUser =
        groupUserButton(this, "cmdSelectGroupUser", QStringLiteral("&Select"),
                        QStringLiteral("Choose a selection from the list above and return to the previous screen"));
    cmdSelectGroupUser->setEnabled(false);
    cmdClose = groupUserButton(this, "cmdClose", QStringLiteral("&Close"), QStringLiteral("Close this screen"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSelectGroupUser);
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tvwObjective, 1);
    layout->addLayout(buttons);
    setFixedSize(380, 440);

    connect(tvwObjective, &QTreeWidget::itemSelectionChanged, this,
            &ObjectiveGroupUserBrowse_Form::tvwObjective_Click);
    connect(tvwObjective, &QTreeWidget::itemDoubleClicked, this,
            &ObjectiveGroupUserBrowse_Form::tvwObjective_DblClick);
    connect(cmdSelectGroupUser, &QPushButton::clicked, this, &ObjectiveGroupUserBrowse_Form::cmdSelectGroupUser_Click);
    connect(cmdClose, &QPushButton::clicked, this, &ObjectiveGroupUserBrowse_Form::cmdClose_Click);
    // Lets eventFilter see the tree's key events before the tree handles them.
    tvwObjective->installEventFilter(this);
}

ObjectiveGroupUserBrowse_Form::~ObjectiveGroupUserBrowse_Form() = default;

QString ObjectiveGroupUserBrowse_Form::Browse(QWidget* owner, int32_t fieldIndex, const QString& version)
{
    // The form lives on the stack, so the result is returned by value before the window is
    // destroyed.
    ObjectiveGroupUserBrowse_Form form(version, owner);
    form.Form_Load();
    return form.ShowDialog(fieldIndex);
}

void ObjectiveGroupUserBrowse_Form::Form_Load()
{
    setWindowTitle(QStringLiteral("Velmora"));
    FormControls_Code::PositionFormFromSettings(*this, kGroupUserPositionKey, false);
    ObjectiveGroupUserObjectID.clear();
}

QString ObjectiveGroupUserBrowse_Form::ShowDialog(int32_t fieldIndex)
{
    ScreenPointer::set(ScreenPointer::Default);
    Debug_Code::LogMessage(QStringLiteral("Loading Objective Browse Group/User Form"), Debug_Code::Info);
    int32_t browseType = 0;
    // browseType stays 0 when there is no current ZDX or no field at that index. The window then
    // opens for users, as it does for type 3.
    TrapQuietlyAndGoOn([&] {
        ZDX_Class* zdx = RequireSettings().CurrentZDX();
        if (auto field = zdx ? zdx->Fields().item_index(fieldIndex) : nullptr)
            browseType = field->ObjectiveBrowseButtonType();
    });
    ChoosingGroups = browseType == kChooseGroups;
    setWindowTitle(QApplication::applicationName() + (ChoosingGroups ? QStringLiteral(" - Select Objective Group:")
                                                                     : QStringLiteral(" - Select Objective User:")));
    // The top node must be in the tree before the load, since LoadGroupUserNodes finds its parent
    // by key and returns without a word when the key is missing.
    AddTopNode(*tvwObjective, kTopKey, kTopText, kPictureOther);
    LoadGroupUserNodes(kTopKey, kTopText);
    ShowModal(*this);
    return ObjectiveGroupUserObjectID;
}

void ObjectiveGroupUserBrowse_Form::LoadGroupUserNodes(const QString& key, const QString& firstSiblingText)
{
    // Users have no children.
    if (key.startsWith(u'u')) return;
    Objective::Library* library = LibraryOf(m_version);
    if (!library) return;
    QTreeWidgetItem* parent = groupUserNode(*tvwObjective, key);
    // Children are added by reference to this node, so without it there is nowhere to put them and
    // the search is not worth running.
    if (!parent) return;
    ScreenPointer::Scope busy;
    QList<Hit> hits;
    QString refused;
    TrapQuietlyAndGoOn([&] {
        // The level is told by the first sibling's text, not by the key. The top node is its own
        // first sibling, so "t0" arrives with "Groups" and lists groups; a group arrives with the
        // name of the first group in the list and goes to the branch below.
        if (firstSiblingText == kTopText) {
            DropResult(SearchHits(*library, QStringLiteral("group"), AllGroupsQuery(),
                       [](const QString& id) { return IdBeginsWith(id, u'g'); }, &hits, &refused), "a failed search leaves its reason in refused, told below");
        } else if (!ChoosingGroups) {
            DropResult(SearchHits(*library, QStringLiteral("user"), GroupMembersQuery(key),
                       [](const QString& id) { return IdBeginsWith(id, u'u'); }, &hits, &refused), "a failed search leaves its reason in refused, told below");
        }
    });
    // Runs after a partly read search too, so the hits that could be read are shown before
    // TellRefused reports the rest. On a repeated load AddChildNode skips the keys already in the
    // tree.
    for (const Hit& hit : hits)
        AddChildNode(*tvwObjective, *parent, hit.id, hit.name,
                     IdBeginsWith(hit.id, u'g') ? kPictureFolder : kPictureOther);
    TellRefused(refused);
}

void ObjectiveGroupUserBrowse_Form::tvwObjective_Click()
{
    // Starts from disabled, so no selection, the top node, or a group while users are wanted all
    // leave the button off without a branch of their own.
    cmdSelectGroupUser->setEnabled(false);
    const QString key = Key(SelectedNode(*tvwObjective));
    if (key.startsWith(u'g') && ChoosingGroups) {
        cmdSelectGroupUser->setText(QStringLiteral("&Select Group"));
        cmdSelectGroupUser->setEnabled(true);
    } else if (key.startsWith(u'u') && !ChoosingGroups) {
        cmdSelectGroupUser->setText(QStringLiteral("&Select User"));
        cmdSelectGroupUser->setEnabled(true);
    }
}

void ObjectiveGroupUserBrowse_Form::tvwObjective_DblClick()
{
    const QTreeWidgetItem* node = SelectedNode(*tvwObjective);
    // Reading the first sibling's text here gives LoadGroupUserNodes what it needs to tell the top
    // node from a group.
    if (node && LoadsOnDoubleClick(*node)) LoadGroupUserNodes(Key(node), FirstSiblingText(*node));
}

void ObjectiveGroupUserBrowse_Form::cmdSelectGroupUser_Click()
{
    const QString key = Key(SelectedNode(*tvwObjective));
    // "t0" is the tree's own key and no library id, so it is turned into the empty answer.
    ObjectiveGroupUserObjectID = key == kTopKey ? QString() : key;
    done(QDialog::Accepted);
}

void ObjectiveGroupUserBrowse_Form::cmdClose_Click()
{
    done(QDialog::Rejected);
}

bool ObjectiveGroupUserBrowse_Form::eventFilter(QObject* watched, QEvent* event)
{
    // Acts on the release because the tree has by then handled the press and moved its selection,
    // so the button state matches the node now selected.
    if (watched == tvwObjective && event->type() == QEvent::KeyRelease) {
        tvwObjective_Click();
        // Enter chooses only what the Select button offers: a group is never returned where a
        // user is asked for.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && cmdSelectGroupUser->isEnabled())
            cmdSelectGroupUser_Click();
    }
    // The base filter's answer is passed on, so the tree still receives the key itself.
    return QDialog::eventFilter(watched, event);
}

void ObjectiveGroupUserBrowse_Form::done(int result)
{
    // Saved before the base call, which hides the window. Escape and the title bar's close button
    // reach this too, through QDialog::reject.
    FormControls_Code::SaveFormPosition(*this, kGroupUserPositionKey);
    QDialog::done(result);
}
