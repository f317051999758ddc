/*
 * Finds, makes and removes Objective folders for both library versions, which reach it as a Side
 * holding the library, a version flag and callbacks for errors and disconnecting. A folder search
 * has three outcomes that callers must tell apart: an id, an empty text for no match, and "-1" for
 * a failed search, after which no folder may be made. Path resolution walks down from the root and
 * makes what is missing, holding the new ids in MadeFolders so that a failed walk can take them
 * out again. The KESTRA lookup goes from file number to file to sub folders and makes nothing.
 */
#include "connectors/objective/ObjectiveFolders.h"

#include "connectors/common/Connector_Code.h"
#include "connectors/common/UploadGlobals.h"
#include "connectors/objective/ObjectiveValues.h"
#include "foundation/Common_Functions_Text.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"

namespace ObjectiveFolders {

namespace {

// The parent of the first piece of every path that ResolveFolderPath walks.
const QString kRootFolder = QStringLiteral("fA0");
// The object type id handed to ObjPBAddFolder for each folder made here.
const QString kFolderType = QStringLiteral("dotdA12");

void logInfo(const QString& text)
{
    Debug_Code::LogMessage(text, Debug_Code::Info);
}

QString cut(const QString& text)
{
    return Common_Functions::TrimNullTerminated(text, false);
}

// Records the failure and hands it to the upload run as the row's reason.
void fails(const Side& side, const QString& text, bool withMessage)
{
    // Recording comes first, because errorText() reads back what record has just stored, including
    // the library's message when withMessage is set.
    side.record(text, withMessage);
    UploadState().UploadErrorText = side.errorText();
}

// The library in use, or a recorded failure when the version is not logged on.
Objective::Library* libraryOf(const Side& side, const QString& context)
{
    // Only the missing connection is recorded here; the caller still has to test the result for
    // null and return its own failure value.
    if (!side.library) fails(side, context + QStringLiteral(": not connected to Objective"), false);
    return side.library;
}

// Whether the existing folder name answers the name asked for through a known misspelling.
[[nodiscard]] bool misspellingMatches(const QString& asked, const QString& existing)
{
    struct Pair
    {
        const char* asked;
        const char* existing;
    };
    // Whole names are compared, in lower case, and in one direction only: asking for "enquiries"
    // accepts a folder called "inquiries", but asking for "inquiries" does not accept "enquiries".
    static constexpr Pair kPairs[] = {{"enquiries", "inquiries"}, {"inquires", "inquiries"}, {"err", "eer"}};
    for (const Pair& pair : kPairs) {
        if (asked == QLatin1String(pair.asked) && existing == QLatin1String(pair.existing)) {
            logInfo(QStringLiteral("Converting folder typo ") + QLatin1String(pair.asked) + QStringLiteral(" to ") +
                    QLatin1String(pair.existing));
            return true;
        }
    }
    return false;
}

// Makes the folder in the form the library version takes: 7.0.5 and later take an extra
// empty text; 6.3 and earlier 7.0 libraries six arguments.
QString addFolder(const Side& side, const QString& name, const QString& parentId)
{
    // An empty result stands for every failure. Nothing is recorded here, so the caller must do it
    // while the library still holds the message of the refused call.
    if (!side.library) return QString();
    bool withExtraText = false;
    if (!side.v63) {
        const QString version = Objective::LibraryFileVersion();
        // A version that cannot be read counts as an older library and gets the shorter form.
        withExtraText = !version.isEmpty() && Common_Functions::CompareVersions(version, QStringLiteral("7.0.5")) >= 0;
    }
    QString id;
    if (side.library->ObjPBAddFolder(name, parentId, QString(), kFolderType, 0, withExtraText, QString(), &id, 255) !=
        0)
        return QString();
    return cut(id);
}

// One answer of the children lists: at most this many ids in a buffer of this size.
constexpr int32_t kChildrenPerPage = 5000;
constexpr int32_t kChildrenBufferSize = 25000;

} // namespace

// Calls visit for each child id, page by page, until visit returns false. The result tells only
// whether the listing worked: a visit that stops early still gives true, and false means the
// server refused a page, possibly after earlier children were already visited.
bool ForEachChild(Objective::Library& library, const QString& parentId,
                  const std::function<bool(const QString& id)>& visit)
{
    int32_t read = 0;
    for (;;) {
        QString ids;
        int32_t count = 0;
        const int32_t status =
            read == 0 ? library.ObjPBGetObjectChildren(parentId, kChildrenPerPage, &ids, kChildrenBufferSize, &count)
                      : library.ObjPBGetObjectChildrenFrom(parentId, read, kChildrenPerPage, &ids,
                                                           kChildrenBufferSize, &count);
        if (status != 0) return false;
        // Only an empty page ends the listing, so a short page is followed by one more call. With
        // 5200 children answered as 5000 and 200, the third call asks from 5200 and gets a count
        // of 0.
        if (count < 1) return true;
        for (const QString& child : cut(ids).split(u','))
            if (!visit(child.trimmed())) return true;
        // Advances by what the server reported and not by the page size, so that a page shorter
        // than asked for skips no child.
        read += count;
    }
}

namespace {
// FindChildFolder; a failed search ends a 6.3 connection only with disconnect. A child folder
// whose handle or name cannot be read may be the one asked for: unless a readable child has
// the name, the search fails as a refused listing does, so that no second folder of the name
// is made beside it.
QString findChildFolder(const Side& side, const QString& parentId, const QString& name, bool useMisspellings,
                        bool disconnect)
{
    Objective::Library* library = libraryOf(side, QStringLiteral("Search Folder For Children Objects error"));
    if (!library) return QStringLiteral("-1");
    // Both names are lowered before comparing, so "Letters" finds "LETTERS" and no second folder
    // differing only in case is made.
    const QString asked = name.toLower();
    QString found;
    QString unreadable; // the first child that could not be read, and why
    const auto notRead = [&](const QString& id, const char* read) {
        // Only the first unreadable child is kept, as one is enough to make the search
        // inconclusive.
        if (!unreadable.isEmpty()) return;
        QString message;
        library->ObjPBGetErrorMsg(&message, 255);
        unreadable = QLatin1String(read) + QStringLiteral(" of folder ") + id + QStringLiteral(" failed: ") +
                     cut(message);
    };
    const bool listed = ForEachChild(*library, parentId, [&](const QString& id) {
        // Children whose id does not start with "f" are passed over without opening a handle;
        // returning true goes on to the next child.
        if (!id.startsWith(u'f')) return true;
        const Objective::Handle handle = library->ObjPBGetObjectHdl(id);
        if (handle == 0) {
            notRead(id, "ObjPBGetObjectHdl");
            return true;
        }
        QString childName;
        const bool read = library->ObjPBGetObjectAttr(handle, QStringLiteral("name"), &childName, 255) == 0;
        // The message is fetched before the handle is freed, so that it is still the one of the
        // failed read.
        if (!read) notRead(id, "ObjPBGetObjectAttr");
        library->ObjPBFreeObjectHdl(handle);
        if (!read) return true;
        const QString existing = cut(childName).toLower();
        if (existing != asked && !(useMisspellings && misspellingMatches(asked, existing))) return true;
        found = cut(id);
        // Stops the listing at the first match, so of several folders with the same name the one
        // listed first is taken.
        return false;
    });
    if (!listed) {
        logInfo(QStringLiteral("Search Parent Folder For Children Objects Failed"));
        // Recorded before any disconnect, because the text takes in the library's message about
        // the refused listing.
        fails(side, QStringLiteral("Search Folder For Children Objects error"), true);
        if (side.v63 && disconnect) side.disconnect();
        return QStringLiteral("-1");
    }
    // A readable match wins over an unreadable child. Only when nothing matched does the
    // unreadable one turn "not found" into "-1", since an empty result would let ResolveFolderPath
    // make a duplicate.
    if (found.isEmpty() && !unreadable.isEmpty()) {
        logInfo(QStringLiteral("Search Parent Folder For Children Objects Failed: ") + unreadable);
        // The library's message is not asked for again: unreadable already holds it, and later
        // calls in the listing may have replaced it.
        fails(side, QStringLiteral("Search Folder For Children Objects error: ") + unreadable, false);
        if (side.v63 && disconnect) side.disconnect();
        return QStringLiteral("-1");
    }
    return found;
}
} // namespace

QString FindChildFolder(const Side& side, const QString& parentId, const QString& name, bool useMisspellings)
{
    return findChildFolder(side, parentId, name, useMisspellings, true);
}

// Deletes in reverse order of making, so a sub folder goes before its parent: with A and then A\B
// made, B is deleted first. A refused delete does not stop the loop; that folder is noted for the
// row and the next one is tried.
void MadeFolders::removeNow()
{
    for (auto it = m_made.rbegin(); it != m_made.rend(); ++it) {
        const QString& id = *it;
        if (m_library && m_library->ObjPBDeleteObject(id) == 0) {
            logInfo(QStringLiteral("Removed folder made for a failed row (object_id = ") + id + u')');
            continue;
        }
        // Objective refused: the row says what it left there and why, and a run of its
        // _error line takes the folder up again.
        QString why = QStringLiteral("not connected to Objective");
        if (m_library) {
            QString message;
            m_library->ObjPBGetErrorMsg(&message, 255);
            why = cut(message);
        }
        Debug_Code::LogError(QStringLiteral("ObjectiveFolders"), QStringLiteral("ResolveFolderPath"),
                             QStringLiteral("The folder ") + id +
                                 QStringLiteral(" made for a failed row could not be removed: ") + why);
        Connector_Code::NoteLeftInStore(QStringLiteral("the Objective folder ") + id, id, why);
    }
    // Emptied even when some deletes were refused, as those are noted by now; a second call then
    // finds nothing to do.
    m_made.clear();
}

bool IsFolderId(const QString& id)
{
    return id.startsWith(u'f', Qt::CaseInsensitive);
}

// False means that the id is no folder's and nothing was done with it. A folder taken up counts as
// made by this row, so it is removed again if the row fails.
bool TakeUpFolder(MadeFolders& made, const QString& id)
{
    if (!IsFolderId(id)) return false;
    logInfo(QStringLiteral("Taking up folder left by an earlier run of the row (object_id = ") + id + u')');
    made.takeUp(id);
    return true;
}

// Returns the id of the last folder on the path, or an empty text on failure. The list in made is
// written only on success and then holds just the folders this walk created, parents first; after
// a failure it is untouched.
QString ResolveFolderPath(const Side& side, const QString& path, QStringList* made)
{
    // The folders this walk makes go again when it fails, before a 6.3 connection closes.
    MadeFolders record(side.library);
    QStringList ids;
    QString current = kRootFolder;
    const QStringList pieces = path.split(u'\\');
    // Starts at 1 because the piece before the leading backslash is empty: "\Clients\Letters"
    // splits into "", "Clients" and "Letters". A path of "\" alone gives the root folder.
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const QString& piece = pieces[i];
        if (piece.isEmpty()) continue; // "\a\\b" and a closing "\" name no folder
        logInfo(QStringLiteral("Checking If SubFolder ") + piece + QStringLiteral(" Exists!"));
        // A failed search closes a 6.3 connection only once the folders made are gone again.
        const QString found = findChildFolder(side, current, piece, false, false);
        logInfo(QStringLiteral("Processing Parent Folder Search Query Result"));
        if (found == QLatin1String("-1")) {
            logInfo(QStringLiteral("Search For Parent Folder Failed"));
            // The order matters: the reason is recorded before a refused delete can change the
            // library's message, and the folders are removed while the connection is still open.
            fails(side, QStringLiteral("Search Parent Folder error"), true);
            record.removeNow();
            if (side.v63) side.disconnect();
            return QString();
        }
        if (!found.isEmpty()) {
            current = found;
            continue;
        }
        logInfo(QStringLiteral("Parent Folder Does Not Exist, Creating It"));
        const QString folder = addFolder(side, piece, current);
        if (folder.isEmpty()) {
            // The walk stops here: a folder made under an empty parent would land elsewhere.
            logInfo(QStringLiteral("Create Parent Folder Failed"));
            fails(side, QStringLiteral("Create Folder error"), true);
            record.removeNow();
            if (side.v63) side.disconnect();
            return QString();
        }
        // Noted as soon as it exists, so that a failure at the next piece removes it too.
        record.add({folder});
        ids << folder;
        current = folder;
        logInfo(QStringLiteral("Created Parent Folder ID Is") + current);
    }
    // From here the new folders are the caller's to remove, using the ids in made; the 7.0 upload
    // adds them to its own MadeFolders until the document is stored.
    record.keep();
    if (made) *made = ids;
    return current;
}

// Answers the user through message boxes and returns an id only for a newly made folder. Unlike
// the path walk, it refuses a name that already exists instead of reusing that folder.
QString CreateFolderForBrowser(const Side& side, const QString& name, const QString& parentId)
{
    const QString found = FindChildFolder(side, parentId, name, false);
    logInfo(QStringLiteral("Processing Folder Search Query Result"));
    if (found == QLatin1String("-1")) {
        logInfo(QStringLiteral("Search For Folder Failed"));
        MsgBox(QStringLiteral("Search Folder error"), MsgBoxStyle::Critical);
        return QString();
    }
    if (!found.isEmpty()) {
        MsgBox(QStringLiteral("A sub folder with this name already exists, please expand this node!"),
               MsgBoxStyle::Information);
        return QString();
    }
    logInfo(QStringLiteral("Parent Folder Does Not Exist, Creating It"));
    const QString made = addFolder(side, name, parentId);
    if (made.isEmpty()) {
        logInfo(QStringLiteral("Create Folder Failed"));
        MsgBox(QStringLiteral("Create Folder Error!"), MsgBoxStyle::Critical);
        return QString();
    }
    logInfo(QStringLiteral("Created Folder ID Is") + made);
    return made;
}

// Succeeds only when exactly one file has the number; none or several are failures, so that
// nothing is filed in a file picked by chance. The id is empty on every failure, with the reason
// recorded.
QString FindFileByNumber(const Side& side, const QString& number)
{
    Objective::Library* library = libraryOf(side, QStringLiteral("Search By File Number error"));
    if (!library) return QString();
    logInfo(QStringLiteral("Running File Search Query"));
    Objective::Handle search = 0;
    int32_t count = 0;
    const int32_t status = library->ObjPBSearchObject2(
        QStringLiteral("file"), QStringLiteral("\"file number\"\"is exactly\"") + ObjectiveValues::QuotedQueryValue(number), 10, &search, &count);
    logInfo(QStringLiteral("Processing Initial File Search Query Result"));
    if (status != 0) {
        logInfo(QStringLiteral("Search For Parent Folder Failed"));
        fails(side, QStringLiteral("Search By File Number error"), true);
        MsgBox(side.errorText(), MsgBoxStyle::OKOnly);
        // Done for both versions here, whereas a failed folder search disconnects only 6.3. The
        // text is recorded and shown first, while the library can still give its message.
        side.disconnect();
        return QString();
    }
    if (count != 1) {
        // The search itself worked, so its results must be released even when the count is 0.
        library->ObjPBFreeSearchResults(search);
        fails(side,
              count < 1 ? QStringLiteral("Search By File Number error - no files found")
                        : QStringLiteral("Search By File Number error - more than 1 file found"),
              false);
        side.disconnect();
        return QString();
    }
    logInfo(QStringLiteral("Found 1 file that matches"));
    Objective::Handle hit = 0;
    if (library->ObjPBGetSearchResult(search, 1, &hit) != 0) {
        library->ObjPBFreeSearchResults(search);
        fails(side, QStringLiteral("Search By File Number error"), true);
        return QString();
    }
    logInfo(QStringLiteral("Getting file details"));
    QString id;
    if (library->ObjPBGetObjectAttr(hit, QStringLiteral("id_object"), &id, 255) != 0) {
        // Recorded before the results are freed, so that the message is the one of the failed
        // read.
        fails(side, QStringLiteral("Search By File Number error"), true);
        library->ObjPBFreeSearchResults(search);
        side.disconnect();
        return QString();
    }
    id = cut(id);
    logInfo(QStringLiteral("File ID is ") + id);
    // Freed only after the id has been read, since hit was taken from these results.
    library->ObjPBFreeSearchResults(search);
    return id;
}

// Converts the number, finds its file, then descends through the named sub folders, each searched
// for inside the one before. All of them must exist already.
QString FindKestraFileFolder(const Side& side, const QString& fileNumberText, const QString& subFolders)
{
    const std::optional<QString> number = ObjectiveValues::ConvertKestraFileNumber(fileNumberText);
    if (!number || number->isEmpty()) {
        fails(side, QStringLiteral("KESTRA file number format is wrong"), false);
        side.disconnect();
        return QString();
    }
    logInfo(QStringLiteral("Real KESTRA File Number = ") + *number);
    logInfo(QStringLiteral("Searching for the Folder ID using the File Number"));
    const QString fileId = FindFileByNumber(side, *number);
    if (fileId.isEmpty()) return QString(); // the search has told why

    QStringList names;
    // A closing backslash means a single level: "Letters\" gives the one name "Letters", while
    // "Letters\In" gives "Letters" and then "In".
    if (subFolders.endsWith(u'\\')) {
        names << QString(subFolders).remove(u'\\');
    } else {
        const QStringList pieces = subFolders.split(u'\\');
        names << pieces.value(0) << pieces.value(1);
    }
    QString current = fileId;
    for (const QString& name : names) {
        logInfo(QStringLiteral("Checking If SubFolder(s) ") + name + QStringLiteral(" Exists!"));
        // Misspellings are accepted here, so "Enquiries" also finds a folder named "Inquiries";
        // ResolveFolderPath takes only the name as written, apart from case.
        const QString found = FindChildFolder(side, current, name, true);
        if (found == QLatin1String("-1")) {
            logInfo(QStringLiteral("Search For Parent Folder Failed"));
            fails(side, QStringLiteral("KESTRA file number not found"), false);
            side.disconnect();
            return QString();
        }
        if (found.isEmpty()) {
            // A missing sub folder is a plain answer and not a failed search, so the connection
            // stays open. The text names the whole sub folder value, not just the level that was
            // missing.
            fails(side, QStringLiteral("KESTRA sub folder not found: ") + subFolders, false);
            return QString();
        }
        current = found;
    }
    return current;
}

} // namespace ObjectiveFolders
