#pragma once
// The current user's access rights on the document opened in EDIT mode, one flag per bit
// of the library's ACCESSRIGHTS (the user's own entry OR'd with the best entry of a group
// the user belongs to). One program-wide instance, Docs().Security.

#include <QString>

class Security_Class
{
public:
    // Clears the eight flags and sets them from the edited document's security entries.
    // path: the edited document's path (the number comes from Docs().DocsLibrary).
    void gxGetSecurityPerson(const QString& path);

    bool mbViewProfileRights = false;      // 1
    bool mbEditProfileRights = false;      // 2
    bool mbViewDocumentRights = false;     // 4
    bool mbRetrieveDocumentRights = false; // 8
    bool mbEditDocumentRights = false;     // 16
    bool mbCopyRights = false;             // 32
    bool mbDeleteRights = false;           // 64
    bool mbControlAccessRights = false;    // 128
};
