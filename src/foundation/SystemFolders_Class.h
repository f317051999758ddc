#pragma once
// Where the special folders are, and whether a folder can really be written.

#include <QString>

class SystemFolders_Class
{
public:
    // The common application-data folder (the program keeps "Pellinor/Velmora" below it).
    QString CommonApplicationData() const;
    // The current user's application-data folder.
    QString UserApplicationData() const;
    QString UserMyDocuments() const;
    QString ProgramFilesCommonFiles() const;

    [[nodiscard]] bool ReturnNonExistantPaths() const { return m_returnNonExistantPaths; }
    void setReturnNonExistantPaths(bool on) { m_returnNonExistantPaths = on; }

    // A file can be created in the folder and deleted again.
    [[nodiscard]] bool HasWritePermissions(const QString& folder) const;
    // Kept for callers of the old interface: always false.
    [[nodiscard]] bool HasReadPermissions(const QString&) const { return false; }

private:
    QString specialFolder(int which) const;
    bool m_returnNonExistantPaths = true;
};
