// The Objective 7.0 side of the shared folder operations.

#include "connectors/objective/Objective70_Code.h"
#include "connectors/objective/ObjectiveFolders.h"

namespace Objective70_Code {

namespace {

// Built afresh for each call, because Library() gives the library only while a connection stands
// and null otherwise. The pointer is a snapshot: calling disconnect does not clear it in a Side
// already handed out.
ObjectiveFolders::Side side70()
{
    ObjectiveFolders::Side s;
    s.library = Library();
    s.v63 = false;
    // With the flag set, the library's own last message is appended to the text, so record has to
    // run before another library call or a disconnect can change that message.
    s.record = [](const QString& text, bool withMessage) {
        if (withMessage)
            SetObjectiveErrorText(text);
        else
            RecordObjectiveErrorText(text);
    };
    s.errorText = [] { return ObjectiveErrorText(); };
    // This also clears the connection key, so the next ConnectObjective70 logs on again instead of
    // reusing the connection.
    s.disconnect = [] { DisconnectObjective70(); };
    return s;
}

} // namespace

QString FindObjective70ChildFolder(const QString& parentId, const QString& name, bool useMisspellings)
{
    return ObjectiveFolders::FindChildFolder(side70(), parentId, name, useMisspellings);
}

QString ResolveObjective70FolderPath(const QString& path, QStringList* made)
{
    return ObjectiveFolders::ResolveFolderPath(side70(), path, made);
}

QString CreateObjective70Folder(const QString& name, const QString& parentId)
{
    return ObjectiveFolders::CreateFolderForBrowser(side70(), name, parentId);
}

QString FindObjective70FileByNumber(const QString& number)
{
    return ObjectiveFolders::FindFileByNumber(side70(), number);
}

QString FindKestraFileFolder(const QString& fileNumberText, const QString& subFolders)
{
    return ObjectiveFolders::FindKestraFileFolder(side70(), fileNumberText, subFolders);
}

} // namespace Objective70_Code
