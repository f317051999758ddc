#pragma once
// The library's users as batch and edit work see them: the current user's id and group
// rights, and the enabled members of the VELMORA groups. One program-wide instance,
// Docs().UserTable, made by Globals_Code::CheckDocsUserRights.

#include "foundation/Collection.h"

#include <QList>
#include <QPair>
#include <QString>

#include <cstdint>

struct LibraryUser
{
    QString SystemId; // PEOPLE.SYSTEM_ID
    QString FullName;
    QString UserId; // upper case
    QString Disabled; // "Y" for a disabled user
};

class UserTable_Class
{
public:
    // Sets CurrentUserID (Docs_Code::GetDMUserID) and the four group flags; an
    // administrator also gets UserSettings_Class::ShowAllUsersBatches.
    UserTable_Class();

    QString CurrentUserID() const { return m_currentUserId; }
    [[nodiscard]] bool IsAdministrator() const { return m_isAdministrator; }
    [[nodiscard]] bool IsScanUser() const { return m_isScanUser; }
    [[nodiscard]] bool IsProfileUser() const { return m_isProfileUser; }
    [[nodiscard]] bool IsViewUser() const { return m_isViewUser; }

    // Group members: item "full name|USER_ID" under the upper-case user id.
    const Collection& AdminUsers() const { return m_adminUsers; }
    const Collection& ScanUsers() const { return m_scanUsers; }
    const Collection& ProfileUsers() const { return m_profileUsers; }
    const Collection& ViewUsers() const { return m_viewUsers; }
    const Collection& AllUsers() const { return m_allUsers; } // moAllUsers
    // The entries of a user list: the members of first, then every member of second whose
    // user id is not among them; each as its full name and user id.
    static QList<QPair<QString, QString>> ListEntries(const Collection& first, const Collection& second);
    // Whether a group collection was loaded at all (an unset collection holds nobody).
    [[nodiscard]] bool GroupsLoaded() const { return m_groupsLoaded; }

    const QList<LibraryUser>& UserList() const { return m_userList; } // entries 1..Count as 0..Count-1
    int32_t Count() const { return static_cast<int32_t>(m_userList.size()); }

    // Loads the enabled members of the admin, scan and profile groups.
    void Refresh();
    // Loads only the current user (edit mode).
    void LoadCurrentUserInfo();

    // 1..Count: the first entry whose user id equals userId ignoring case; 0 when none.
    int32_t GetUserIndex(const QString& userId) const;
    // The entry's full name or system id; "" for index 0 (or out of range).
    QString GetFull_Name(int32_t index) const;
    QString GetSystem_ID(int32_t index) const;

private:
    void LoadCurrentUserGroups();

    QString m_currentUserId;
    bool m_isAdministrator = false;
    bool m_isScanUser = false;
    bool m_isProfileUser = false;
    bool m_isViewUser = false;
    bool m_groupsLoaded = false;
    Collection m_adminUsers, m_scanUsers, m_profileUsers, m_viewUsers, m_allUsers;
    QList<LibraryUser> m_userList;
};

namespace Globals_Code {
// Start-up's rights check for mode "Batch" or "Edit": makes Docs().UserTable, loads it and,
// when the user has no right for the mode, shows "You are not registered to use " + the
// application title + " in " + mode + " mode.  Please contact your DOCS administrator."
// (error icon) and ends the program (Globals_Code::EndProcess). Returns false then.
[[nodiscard]] bool CheckDocsUserRights(const QString& mode);
} // namespace Globals_Code
