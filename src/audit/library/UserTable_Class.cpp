/*
 * Keeps the library's users and the current user's group rights, read by SQL into collections
 * keyed by upper-case user id. Construction fetches the user's id and own groups; the member lists
 * stay empty until Refresh loads every group member for batch work or LoadCurrentUserInfo loads
 * just the current user. CheckDocsUserRights drives this at start-up: it makes the table, picks
 * the load for the mode, and ends the program when the user is in none of the lists that mode
 * accepts.
 */
#include "audit/library/UserTable_Class.h"

#include "audit/library/DocsGlobals.h"
#include "audit/library/DocsSql.h"
#include "audit/library/Docs_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/StartupGlobals.h"
#include "settings/Globals_Code_Shared.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "foundation/Trap.h"

namespace {
const QString kUserTableModule = QStringLiteral("UserTable_Class");
// Group names are compared exactly, including case, with the names the database returns.
const QString kAdminGroup = QStringLiteral("VELMORA_ADMIN");
const QString kScanGroup = QStringLiteral("VELMORA_SCAN");
const QString kProfileGroup = QStringLiteral("VELMORA_PROFILE");
const QString kViewGroup = QStringLiteral("VELMORA_VIEW");

// Adds item under key unless the collection already holds the key.
void addUserOnce(Collection& collection, const QString& item, const QString& key)
{
    // The queries can return a user more than once, so the key is tested before each add and the
    // first item stays.
    if (!collection.HasKey(key)) collection.Add(item, key);
}
} // namespace

UserTable_Class::UserTable_Class()
{
    // The id must be known before the groups are loaded, since the query asks for the groups of
    // m_currentUserId. Docs().UserTable does not point to this object yet while the constructor
    // runs.
    m_currentUserId = Docs_Code::GetDMUserID();
    LoadCurrentUserGroups();
    if (m_isAdministrator) {
        // Skipped when the user settings have not been loaded; they are not loaded just for this.
        if (UserSettings_Class* user = UserSettingsIfLoaded()) user->setShowAllUsersBatches(true);
    }
}

void UserTable_Class::LoadCurrentUserGroups()
{
    // Reset first, so that a repeated load or a failed read cannot keep a right from an earlier
    // one.
    m_isAdministrator = m_isScanUser = m_isProfileUser = m_isViewUser = false;
    TarvixResult result;
    DropResult(DocsSql::Send(DocsSql::CurrentUserGroups(DocsSql::CurrentDialect(), m_currentUserId), result,
                             kUserTableModule, QStringLiteral("LoadCurrentUserGroups")),
               "a failed read is logged by Send and leaves no row: the user is in no group");
    // One row per group: a user in several groups gets several flags, and a group of another name
    // is passed over. After a failed read rowCount is -1 and the loop does not run.
    for (int32_t row = 0; row < result.rowCount; ++row) {
        const QString group = result.value(row, 0);
        if (group == kAdminGroup) {
            m_isAdministrator = true;
        } else if (group == kScanGroup) {
            m_isScanUser = true;
        } else if (group == kProfileGroup) {
            m_isProfileUser = true;
        } else if (group == kViewGroup) {
            m_isViewUser = true;
        }
    }
}

void UserTable_Class::Refresh()
{
    // The old entries go before the read, so indexes from GetUserIndex do not hold across a
    // Refresh.
    m_userList.clear();
    TarvixResult result;
    // A failed read (logged by Send) leaves the groups empty and not loaded.
    const bool read = DocsSql::Send(DocsSql::GroupMembers(DocsSql::CurrentDialect()), result, kUserTableModule,
                                    QStringLiteral("Refresh"));
    m_adminUsers = Collection();
    m_scanUsers = Collection();
    m_profileUsers = Collection();
    m_allUsers = Collection();
    m_groupsLoaded = read;
    for (int32_t row = 0; row < result.rowCount; ++row) {
        const QString disabled = result.value(row, 0);
        // A disabled user takes no part in batch work at all.
        if (disabled == QStringLiteral("Y")) continue;
        const QString fullName = result.value(row, 1);
        // Upper case here makes keys and ids agree whatever case the database holds.
        const QString key = result.value(row, 2).toUpper();
        const QString item = fullName + QStringLiteral("|") + key;
        const QString group = result.value(row, 4);
        if (group == kAdminGroup) {
            addUserOnce(m_adminUsers, item, key);
        } else if (group == kScanGroup) {
            addUserOnce(m_scanUsers, item, key);
        } else if (group == kProfileGroup) {
            addUserOnce(m_profileUsers, item, key);
        }
        // Here the item is the bare id, without the full name that the group lists carry.
        addUserOnce(m_allUsers, key, key);
        // Added once per row, not once per user: someone in two groups has two entries, and
        // GetUserIndex finds the first.
        m_userList.append(LibraryUser{result.value(row, 3), fullName, key, disabled});
    }
}

void UserTable_Class::LoadCurrentUserInfo()
{
    TarvixResult result;
    DropResult(DocsSql::Send(DocsSql::CurrentUserInfo(DocsSql::CurrentDialect(), m_currentUserId), result,
                             kUserTableModule, QStringLiteral("LoadCurrentUserInfo")),
               "a failed read is logged by Send and leaves no row: the user's lists stay as they are");
    // Leaves before anything is cleared. On a newly made table the lists are then still empty, so
    // a disabled or unknown user fails the edit-mode check.
    if (!result.hasRows() || result.value(0, 3) == QStringLiteral("Y")) return;

    const QString userId = result.value(0, 5).toUpper();
    // Exactly one entry, taken from the first row, as the rows differ for this user by group. The
    // system id is not filled in, so GetSystem_ID returns an empty text for it.
    m_userList = {LibraryUser{QString(), result.value(0, 4), userId, result.value(0, 3)}};
    m_adminUsers = Collection();
    m_scanUsers = Collection();
    m_profileUsers = Collection();
    m_viewUsers = Collection();
    m_allUsers = Collection();
    m_groupsLoaded = true;
    addUserOnce(m_allUsers, userId, userId);
    for (int32_t row = 0; row < result.rowCount; ++row) {
        const QString group = result.value(row, 1);
        const QString item = result.value(row, 4) + QStringLiteral("|") + userId;
        if (group == kAdminGroup) {
            addUserOnce(m_adminUsers, item, userId);
        } else if (group == kScanGroup) {
            addUserOnce(m_scanUsers, item, userId);
        } else if (group == kProfileGroup) {
            addUserOnce(m_profileUsers, item, userId);
        } else if (group == kViewGroup) {
            addUserOnce(m_viewUsers, item, userId);
        }
    }
}

int32_t UserTable_Class::GetUserIndex(const QString& userId) const
{
    for (qsizetype i = 0; i < m_userList.size(); ++i) {
        // The result counts from 1, which leaves 0 free for "not found"; GetFull_Name and
        // GetSystem_ID take the same numbering and answer 0 with an empty text.
        if (m_userList[i].UserId.compare(userId, Qt::CaseInsensitive) == 0)
            return static_cast<int32_t>(i + 1);
    }
    return 0;
}

QString UserTable_Class::GetFull_Name(int32_t index) const
{
    if (index < 1 || index > Count()) return QString();
    return m_userList[index - 1].FullName;
}

QString UserTable_Class::GetSystem_ID(int32_t index) const
{
    if (index < 1 || index > Count()) return QString();
    return m_userList[index - 1].SystemId;
}

namespace Globals_Code {

bool CheckDocsUserRights(const QString& mode)
{
    // Replaces the table of an earlier call, so references into the old one must not be kept. The
    // new table is built in full before the old one is released.
    Docs().UserTable = std::make_unique<UserTable_Class>();
    UserTable_Class& users = *Docs().UserTable;
    // Any mode text other than exactly "Batch" is handled as edit mode.
    const bool batchMode = mode == QStringLiteral("Batch");
    if (batchMode) {
        users.Refresh();
    } else {
        users.LoadCurrentUserInfo();
    }
    const QString me = users.CurrentUserID();
    // Administrators and scan users pass in both modes; profile users pass only in batch mode and
    // view users only in the other.
    const bool passes =
        IsUserInList(users.AdminUsers(), me) || IsUserInList(users.ScanUsers(), me) ||
        (batchMode ? IsUserInList(users.ProfileUsers(), me) : IsUserInList(users.ViewUsers(), me));
    if (passes) return true;

    MsgBox(QStringLiteral("You are not registered to use ") + QStringLiteral("Velmora") +
               QStringLiteral(" in ") + mode +
               QStringLiteral(" mode.  Please contact your DOCS administrator."),
           MsgBoxStyle::Critical);
    ScreenPointer::set(ScreenPointer::Default);
    EndProcess(0);
    return false;
}

} // namespace Globals_Code

QList<QPair<QString, QString>> UserTable_Class::ListEntries(const Collection& first, const Collection& second)
{
    QList<QPair<QString, QString>> entries;
    QStringList ids;
    // Goes through first before second, so on a shared user id the entry of first is the one kept.
    for (const Collection* group : {&first, &second})
        for (int32_t i = 1; i <= group->Count(); ++i) {
            const QString item = group->Item(i).toString();
            // Splits at the last bar, so a full name may itself contain one: "A|B|X1" gives the
            // name "A|B" and the id "X1".
            const qsizetype bar = item.lastIndexOf(u'|');
            const QString id = bar < 0 ? QString() : item.mid(bar + 1).toUpper();
            if (ids.contains(id)) continue;
            ids << id;
            entries.append({bar < 0 ? item : item.left(bar), id});
        }
    return entries;
}
