#pragma once
// The folder operations both Objective versions share: a child folder by name, a folder path
// walked and made below the global root folder, the folder browser's new folder, the file that
// carries a file number, and the KESTRA sub folder of a file. Each version's connector hands
// in its side: its library and how it records its error text and closes its connection.

#include "platform/dms/objective/ObjectiveLibrary.h"

#include <QString>

#include <QStringList>

#include <functional>

namespace ObjectiveFolders {

struct Side
{
    Objective::Library* library = nullptr; // null when not logged on
    bool v63 = false;
    // The error text set to text + ": " + the library's message (withMessage) or to text.
    std::function<void(const QString& text, bool withMessage)> record;
    std::function<QString()> errorText;
    // Closes the version's connection.
    std::function<void()> disconnect;
};

// Hands each child id of parentId to visit in the library's order, page after page until the
// library has no more, however many siblings there are; visit answers false to stop early.
// False when the library failed to list them (its last message says why).
[[nodiscard]] bool ForEachChild(Objective::Library& library, const QString& parentId,
                                const std::function<bool(const QString& id)>& visit);

// The folders an upload row made on its way to its document's folder. Unless the row's
// document was stored (keep()), they are removed again, the deepest first, when this goes
// (or at once by removeNow, before the connection that made them closes). One Objective
// refuses to remove is noted as left in the store (Connector_Code::NoteLeftInStore).
class MadeFolders
{
public:
    explicit MadeFolders(Objective::Library* library) : m_library(library) {}
    MadeFolders(const MadeFolders&) = delete;
    MadeFolders& operator=(const MadeFolders&) = delete;
    ~MadeFolders() { removeNow(); }
    void add(const QStringList& ids) { m_made << ids; }
    // A folder an earlier run of the row made and left (noted the deepest first): the row's
    // own once more, kept with its document or removed again with the row's other folders.
    void takeUp(const QString& id) { m_made.prepend(id); }
    void keep() { m_made.clear(); }
    void removeNow();

private:
    Objective::Library* m_library;
    QStringList m_made;
};

// Whether an Objective object id names a folder (a row's leftovers are documents and folders).
[[nodiscard]] bool IsFolderId(const QString& id);
// The routine a writer hands to Connector_Code::TakeUpLeftovers: a folder an earlier run of
// the row left goes into made (true) instead of being taken out before the row is filed.
[[nodiscard]] bool TakeUpFolder(MadeFolders& made, const QString& id);

QString FindChildFolder(const Side& side, const QString& parentId, const QString& name, bool useMisspellings);
// The folder at the path below the root ("\a\b"), each missing folder made. "" after a
// failure, which removes the folders this walk made; on success made (when given) receives
// their ids, the outermost first.
QString ResolveFolderPath(const Side& side, const QString& path, QStringList* made = nullptr);
QString CreateFolderForBrowser(const Side& side, const QString& name, const QString& parentId);
QString FindFileByNumber(const Side& side, const QString& number);
QString FindKestraFileFolder(const Side& side, const QString& fileNumberText, const QString& subFolders);

} // namespace ObjectiveFolders
