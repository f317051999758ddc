/*
 * Turns one upload row into a document stored in Meridio, and lets an operator pick categories,
 * keywords or record containers for a field. An upload checks its settings and mapping rows first,
 * then creates a module, logs on, copies the document to the share, adds it and places it; once
 * the module exists, later failures fall through to one shared clean-up at the end. The reason of
 * a failed row travels in UploadState().UploadErrorText, not in a return value. Browsing builds
 * its own short-lived connection for each call, and its keyword results come out in the "|" form
 * that KeywordIdList reads.
 */
#include "connectors/meridio/Meridio_Code.h"

#include "connectors/common/ConnectorFieldLists.h"
#include "connectors/common/ConnectorProgress.h"
#include "connectors/common/Connector_Code.h"
#include "connectors/common/UploadGlobals.h"
#include "foundation/AppError.h"
#include "foundation/Common_Functions_Dates.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Common_Functions_Text.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/OutsideFileNames.h"
#include "foundation/ScreenPointer.h"
#include "foundation/Trap.h"
#include "output/ProfileGlobals.h"
#include "platform/dms/meridio/MeridioModule.h"
#include "platform/dms/meridio/MeridioTransport.h"
#include "platform/dms/meridio/MeridioWebServices.h"
#include "settings/RootSettings.h"
#include "settings/Upload_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace Meridio_Code {

namespace {

const QString kMeridioModule = QStringLiteral("Meridio_Code");
const QString kCrLf = QStringLiteral("\r\n");
// Error number of a module or picker call that failed.
constexpr int32_t kMeridioCallFailed = -100143;

void logMeridioError(const QString& procedure, const QString& description)
{
    Debug_Code::LogError(kMeridioModule, procedure, description);
}

QString notInstalledText()
{
    return QStringLiteral("Failed to start Velmora to Meridio module.  Perhaps it is not installed.");
}

// The values of mapping rows 2 and on, as "add document" takes them.
struct RowValues
{
    // Below 0 means that no row named this id. placeDocument tests both ids for that to choose
    // between a folder, a record declaration and the default folder.
    int32_t folderId = -1;
    int32_t containerId = -1;
    Meridio::NewDocument document;
};

// Reads the named rows; false (UploadErrorText set) at the first id that is not a whole number.
[[nodiscard]] bool readRowValues(const QList<Connector_Code::UploadMappingRow>& rows, int32_t rowCount,
                                 RowValues* out)
{
    // An id beyond 32 bits is no id either: it would be sent as some other number.
    const auto wholeNumber = [](const QString& name, const QString& value, int32_t* id) {
        // The message carries the value as it was typed, blanks included, although the check
        // itself ignores outer blanks.
        if (!Common_Functions::WholeNumberValue(value.trimmed(), id)) {
            UploadState().UploadErrorText = name + QStringLiteral(" value '") + value + QStringLiteral("' is not an integer");
            return false;
        }
        return true;
    };
    Meridio::NewDocument& d = out->document;
    // Starts at 2 because row 1 is the title, which UploadMeridio reads by itself. Both limits are
    // needed: the configured field count can be smaller or larger than the list that came back.
    for (int i = 2; i < rowCount && i < rows.size(); ++i) {
        // Upper case serves the comparisons and the messages only; a custom property is sent under
        // the spelling of its mapping row.
        const QString name = rows[i].FieldName.toUpper();
        if (name.isEmpty()) continue;
        const QString value = Connector_Code::MappingValue(rows[i]);
        if (name == QLatin1String("RECORD CONTAINER ID")) {
            if (!wholeNumber(name, value, &out->containerId)) return false;
        } else if (name == QLatin1String("FOLDER ID")) {
            if (!wholeNumber(name, value, &out->folderId)) return false;
        } else if (name == QLatin1String("AUTHOR")) {
            // An empty author or comment still sets its flag, so a row that is mapped but blank
            // differs from one that is not mapped at all.
            d.author = value;
            d.authorSet = true;
        } else if (name == QLatin1String("COMMENT")) {
            d.comment = value;
            d.commentSet = true;
        } else if (name == QLatin1String("CATEGORY ID")) {
            // A blank category means none: it leaves categorySet false and does not reach the
            // number check.
            if (value.isEmpty()) continue;
            if (!wholeNumber(name, value, &d.categoryId)) return false;
            d.categorySet = true;
        } else if (name == QLatin1String("KEYWORD IDS")) {
            if (value.isEmpty()) continue;
            QString bad;
            const std::optional<QList<int32_t>> ids = KeywordIdList(value, &bad);
            if (!ids) {
                UploadState().UploadErrorText = name + QStringLiteral(" value '") + bad + QStringLiteral("' is not an integer");
                return false;
            }
            // Replaces the list as a whole, so if two rows are named KEYWORD IDS the later one
            // that is not blank wins.
            d.keywordIds = *ids;
        } else if (!value.isEmpty()) {
            // Any other name is a custom property, and a blank one is not sent. Only a date is
            // rewritten here; a number goes out as the text of its row, with its kind beside it.
            const QString kind = PropertyKind(rows[i].FieldType);
            QString sent = value;
            if (kind == QLatin1String("dateValue")) {
                // In the order of the field that wrote it (day first when none is known), sent
                // in the one form the store reads with its century.
                sent = Common_Functions::DateForStore(Connector_Code::MappingDate(rows[i], value));
                if (sent.isEmpty()) {
                    UploadState().UploadErrorText = name + QStringLiteral(" value '") + value + QStringLiteral("' is not a date");
                    return false;
                }
            }
            // The three lists are parallel: entry n of each describes the same property. Append to
            // all of them or to none, which is why the date check above returns before the first
            // append.
            d.propertyNames.append(rows[i].FieldName);
            d.propertyKinds.append(kind);
            d.propertyValues.append(sent);
        }
    }
    return true;
}

// Must run before logOn, because the module gets its service addresses and its plain http
// permission here. Both addresses are built from the one server setting. Without loaded settings
// the module path is set to an empty string.
void configure(Meridio::Module& module, const QString& server, bool allowPlainHttp)
{
    VelmoraSettings_Class* root = SettingsIfLoaded();
    module.SetModulePath(root ? root->MeridioDLL_Path() : QString());
    module.SetDocumentServiceAddress(Meridio::ServiceAddress(server, Meridio::kDocumentServicePath));
    module.SetRecordsServiceAddress(Meridio::ServiceAddress(server, Meridio::kRecordsServicePath));
    module.SetAllowPlainHttp(allowPlainHttp);
}

// A user name of blanks only counts as no user, and then the password is not used. The result is
// the session that later calls need; both callers treat an empty one as a failed log-on and read
// the module's lastError.
QString logOn(Meridio::Module& module, const QString& user, const QString& password)
{
    return user.trimmed().isEmpty() ? module.UnifiedLogOn() : module.LogOn(user, password);
}

// The upload share's private folder for this row's copy, removed (with the copy) when it
// goes: several workstations share the share, so the copy never takes a name another has.
class ShareCopy
{
public:
    // QTemporaryDir makes the folder right here and replaces the XXXXXX with random characters. A
    // failure does not show until make() tests isValid().
    explicit ShareCopy(const QString& share)
        : m_folder(QDir(share).filePath(QStringLiteral("velmora-upload-XXXXXX")))
    {
        m_folder.setAutoRemove(true);
    }
    [[nodiscard]] bool make(const QString& document, QString* error)
    {
        if (!m_folder.isValid()) {
            *error = QStringLiteral("No folder can be made on the upload share: ") + m_folder.errorString();
            return false;
        }
        // Keeps the document's own file name inside the private folder, as far as FreeLocalPath
        // allows it.
        const QString target = OutsideFileNames::FreeLocalPath(m_folder.path(), QFileInfo(document).fileName());
        if (!QFile::copy(document, target)) {
            *error = QStringLiteral("The document could not be copied to ") + target;
            return false;
        }
        // Set only after the copy succeeded, so an empty path means there is nothing for remove()
        // to delete.
        m_path = target;
        return true;
    }
    const QString& path() const { return m_path; }
    // Deletes the copy ahead of the destructor, so that a file that will not go is logged. It may
    // be called with no copy made, or twice, since the path is cleared afterwards. A failure here
    // does not fail the row.
    void remove()
    {
        if (!m_path.isEmpty() && !Common_Functions::DeleteUntilGone(m_path, 20, 100))
            Debug_Code::LogMessage(QStringLiteral("The copy on the upload share could not be deleted: ") + m_path,
                                   Debug_Code::Warning);
        m_path.clear();
    }

private:
    QTemporaryDir m_folder;
    QString m_path;
};

// The box of a filing or declaring failure when the run is not quiet: what failed and what
// to check. The document is not left in Meridio then: the row failed.
QString placingFailureText(bool record, const QString& id)
{
    // The id is a container id when record is true and a folder id otherwise, but the last
    // sentence calls it a folder id in both cases.
    return (record ? QStringLiteral("Velmora failed to mark document as record in Meridio.")
                   : QStringLiteral("Velmora failed to save the document to a folder in Meridio.")) +
           kCrLf + QStringLiteral("Please check that Folder id: ") + id + QStringLiteral(" exists in Meridio.");
}

} // namespace

// Uses the same "Meridio44" key as GetMeridioFieldTypes; change the key in both, or the names and
// types would come from different destinations.
QStringList GetMeridioFieldNames()
{
    return ConnectorFieldLists::FieldNames(QStringLiteral("Meridio44"));
}

QStringList GetMeridioFieldTypes()
{
    return ConnectorFieldLists::FieldTypes(QStringLiteral("Meridio44"));
}

// One ':' anywhere switches the whole value to entry form. "Finance:$:12|Legal:$:7" is cut at each
// "|" and the text after the last ":$:" is taken, giving 12 and 7; "12 | 7" holds no ':' and gives
// the same list. An empty value gives an empty list, which is not the same as nullopt.
std::optional<QList<int32_t>> KeywordIdList(const QString& value, QString* badPart)
{
    // Plain ids and entries alike; an empty part names nothing. A part that is no 32-bit whole
    // number (an id beyond 32 bits names no keyword) makes the list unreadable: the row would
    // otherwise be filed without that keyword.
    const bool entries = value.contains(QLatin1Char(':'));
    QList<int32_t> ids;
    for (const QString& part : value.split(QLatin1Char('|'))) {
        QString last = entries ? part.split(QStringLiteral(":$:")).constLast() : part;
        // Only plain ids lose their inner blanks too, so "1 2" is read as 12; an entry's id is
        // merely trimmed.
        if (!entries) last.remove(QLatin1Char(' '));
        last = last.trimmed();
        // Also passes over an entry with nothing after its ":$:", such as "Finance:$:".
        if (last.isEmpty()) continue;
        int32_t id = 0;
        if (!Common_Functions::WholeNumberValue(last, &id)) {
            if (badPart) *badPart = last;
            return std::nullopt;
        }
        ids.append(id);
    }
    return ids;
}

// The comparison ignores case, and a type that is neither INTEGER nor DATE, an empty one included,
// is sent as text.
QString PropertyKind(const QString& fieldType)
{
    const QString type = fieldType.toUpper();
    if (type == QLatin1String("INTEGER")) return QStringLiteral("numValue");
    if (type == QLatin1String("DATE")) return QStringLiteral("dateValue");
    return QStringLiteral("textValue");
}

// Works in two phases. Up to the creation of the module a problem returns at once, as there is
// nothing to undo. After that, failures set the local failed flag and the code runs on to the end,
// where the share copy, the session and the module are released in that order; a new step belongs
// inside the failed checks and should not return early.
bool UploadMeridio(const QString& indexFile, bool quiet)
{
    const QString procedure = QStringLiteral("UploadMeridio");
    // The document path is resolved by the one routine of every writer, against the run's
    // UploadInputFile: the index file the run hands over here.
    Q_UNUSED(indexFile);
    // A row starts with no saved record from the row before it.
    Upload_Class* type = Connector_Code::BeginRow();
    if (!type) return false;
    const QString server = type->MeridioServer();
    const QString user = type->MeridioUser();
    const QString share = type->MeridioUploadShare();
    if (server.isEmpty()) {
        UploadState().UploadErrorText = QStringLiteral("Meridio Server location is not defined");
        MsgBox(QStringLiteral("Please enter the Meridio Server location!"), MsgBoxStyle::Exclamation,
               QStringLiteral("Missing required setting"));
        return false;
    }
    // Unset and unreachable give the same row error but different boxes, so the operator learns
    // whether to fill in the setting or look at the folder.
    if (share.trimmed().isEmpty() || !QFileInfo(share).isDir()) {
        UploadState().UploadErrorText = QStringLiteral("Meridio Upload Share location is not defined or unreachable");
        if (share.trimmed().isEmpty())
            MsgBox(QStringLiteral("Please enter the Meridio Upload Share location!"), MsgBoxStyle::Exclamation,
                   QStringLiteral("Missing required setting"));
        else
            MsgBox(QStringLiteral("The Meridio Upload Share location '") + share +
                       QStringLiteral("' does not exist or is unreachable."),
                   MsgBoxStyle::Exclamation, QStringLiteral("Folder missing or unreachable"));
        return false;
    }
    const QList<Connector_Code::UploadMappingRow> rows = Connector_Code::UploadMappingRows(QStringLiteral("Meridio"));
    RowValues values;
    // The rows are read before the module is created, so a bad id or date costs no log-on and
    // leaves nothing in Meridio.
    if (!readRowValues(rows, type->MeridioFieldCount(), &values)) return false;
    if (!Connector_Code::CheckMandatoryFields(rows.mid(2))) return false;

    QString error;
    std::unique_ptr<Meridio::Module> module = Meridio::Module::Create(&error);
    if (!module) {
        UploadState().UploadErrorText = notInstalledText() + QStringLiteral(" System Error: ") + error;
        MsgBox(notInstalledText() + kCrLf + kCrLf + QStringLiteral("System Error: ") + error, MsgBoxStyle::Critical,
               QStringLiteral("Failed to load DLL"));
        return false;
    }
    // Empty in a quiet run. Otherwise it lives until the function returns, which covers the
    // clean-up as well.
    std::optional<Connector_Code::ProgressShown> progress;
    if (!quiet) progress.emplace(QStringLiteral("Uploading to Meridio"), 10);
    // The status goes to the log in a quiet run too; only the progress value depends on quiet.
    const auto step = [&](int32_t value, const QString& status) {
        Debug_Code::LogMessage(status, Debug_Code::Detail);
        if (!quiet) Connector_Code::Progress().SetValue(value);
    };
    step(1, QStringLiteral("Connecting to Meridio"));
    bool failed = false;
    // A failed step is logged and, when it is the row's first, is the reason its log line gives.
    const auto fail = [&](const QString& reason) {
        logMeridioError(procedure, reason);
        // Later failures are still logged, but the first reason stays, because that is the one
        // which explains the row.
        if (!failed) UploadState().UploadErrorText = reason;
        failed = true;
    };
    module->SetFlag(true);
    configure(*module, server, type->MeridioAllowPlainHttp());
    const QString session = logOn(*module, user, type->MeridioPassword());
    // An empty session sets failed, which skips the copy and the add below and also the log-off at
    // the end.
    if (session.isEmpty()) {
        fail(QStringLiteral("Failed to connect to Meridio: ") + module->lastError());
        step(2, QStringLiteral("Failed to connect to Meridio"));
        if (!quiet)
            MsgBox(QStringLiteral("Failed to connect to Meridio with ") +
                       (user.trimmed().isEmpty() ? QStringLiteral("unified login")
                                                 : QStringLiteral(" user name '") + user.trimmed() + QStringLiteral("'")),
                   MsgBoxStyle::Critical, QStringLiteral("Meridio Login Failed"));
    } else {
        step(2, QStringLiteral("Connected to Meridio"));
        // What an earlier run of the row left in Meridio goes before the row is filed again.
        if (!Connector_Code::TakeUpLeftovers(QStringLiteral("the Meridio document %1"),
                                             [&](const QString& name, QString* reason) {
                                                 bool isNumber = false;
                                                 const int32_t id = name.toInt(&isNumber);
                                                 // Returning true counts the leftover as dealt with.
                                                 // A name that is not a positive number cannot be a
                                                 // document id, so it is passed without asking
                                                 // Meridio.
                                                 if (!isNumber || id <= 0) return true;
                                                 if (module->RemoveDocument(session, id)) return true;
                                                 *reason = module->lastError();
                                                 return false;
                                             })) {
            // Sets failed directly instead of calling fail, so the reason already in
            // UploadErrorText is logged and kept.
            logMeridioError(procedure, UploadState().UploadErrorText);
            failed = true;
        }
    }

    // Files the added document in its folder (the session's default one when the row names
    // neither a folder nor a record container) or declares it as a record. A failure is the
    // row's, logged and given as its reason; the box only when the run is not quiet.
    const auto placeDocument = [&](int32_t documentId) {
        // The default folder is looked up only when both ids are missing, and it is stored in
        // folderId so that the code below treats it like a folder named by the row.
        if (values.folderId < 0 && values.containerId < 0) {
            values.folderId = module->DefaultFolder(session);
            if (values.folderId < 0) {
                fail(QStringLiteral("The default folder could not be found in Meridio: ") + module->lastError());
                return false;
            }
        }
        // A folder wins over a container. With folderId 40 and containerId 52 the document is
        // filed in 40 and not declared; with folderId -1 and containerId 52 it is declared as a
        // record in 52.
        const bool record = values.folderId < 0;
        const QString id = QString::number(record ? values.containerId : values.folderId);
        Debug_Code::LogMessage(
            (record ? QStringLiteral("Marking as Record - Folder ID: ") : QStringLiteral("Saving in folder - Folder ID: ")) +
                id,
            Debug_Code::Info);
        if (record ? module->DeclareAsRecord(session, documentId, values.containerId)
                   : module->FileInFolder(session, values.folderId, documentId)) {
            step(8, record ? QStringLiteral("Document Marked as Record") : QStringLiteral("Saving Document to Folder"));
            return true;
        }
        step(8, record ? QStringLiteral("Failed to Mark Document as Record")
                       : QStringLiteral("Failed to Save Document to Folder"));
        const QString warning = (record ? QStringLiteral("Failed to mark document as record in Folder id: ")
                                        : QStringLiteral("Failed to save document in Folder id: ")) +
                                id + QStringLiteral(".");
        Debug_Code::LogMessage(warning, Debug_Code::Warning);
        // Takes lastError now, before the caller goes on to RemoveDocument, which is a further
        // call on the same module.
        fail(warning + QLatin1Char(' ') + module->lastError());
        if (!quiet)
            MsgBox(placingFailureText(record, id), MsgBoxStyle::Exclamation,
                   record ? QStringLiteral("Mark as Record Failure") : QStringLiteral("Save in Folder Failure"));
        return false;
    };

    // Made even when the row has already failed; its folder then stays empty and goes with the
    // object.
    ShareCopy copy(share);
    QString document;
    if (!failed) {
        // Here too failed is set without fail, so whatever reason UploadDocumentFile left is not
        // overwritten. A failed copy has its text in error and does go through fail.
        if (!Connector_Code::UploadDocumentFile(rows, &document)) {
            failed = true;
        } else if (!copy.make(document, &error)) {
            fail(error);
        }
    }
    if (!failed) {
        step(3, QStringLiteral("Adding to Meridio"));
        values.document.file = copy.path();
        // value(1) gives an empty row when the list has fewer than two entries, where an index
        // would be out of range.
        values.document.title = Connector_Code::MappingValue(rows.value(1));
        int32_t documentId = 0;
        if (!module->AddDocument(session, values.document, &documentId)) {
            fail(QStringLiteral("Failed to Upload Document to Meridio: ") + module->lastError());
            step(5, QStringLiteral("Failed to Add Document to Meridio"));
            if (!quiet)
                MsgBox(QStringLiteral("Failed to Upload Document to Meridio."), MsgBoxStyle::Critical,
                       QStringLiteral("Upload Failure"));
        } else {
            step(5, QStringLiteral("Document Added to Meridio"));
            // placeDocument has already recorded the reason and set failed, so this branch only
            // has to undo the add.
            if (!placeDocument(documentId)) {
                // The row fails whole: the document goes again, so that the row run once
                // more adds it once, and the row's own file stays for that.
                if (module->RemoveDocument(session, documentId))
                    Debug_Code::LogMessage(QStringLiteral("Removed Meridio document ") + QString::number(documentId) +
                                               QStringLiteral(": its row failed"),
                                           Debug_Code::Warning);
                else {
                    // Logged without fail, since the row's reason is the failed placing. The note
                    // then records the bare document id, the form in which the leftover check
                    // above can turn a name back into a number.
                    logMeridioError(procedure, QStringLiteral("The Meridio document ") +
                                                   QString::number(documentId) +
                                                   QStringLiteral(" could not be removed after its row failed: ") +
                                                   module->lastError());
                    Connector_Code::NoteLeftInStore(QStringLiteral("the Meridio document ") +
                                                        QString::number(documentId),
                                                    QString::number(documentId), module->lastError());
                }
            }
        }
    }
    // Reached by successful and failed rows alike, and does nothing when no copy was made.
    copy.remove();
    // A failed log-off is logged but does not change the result: a document that is already placed
    // must not be reported as failed and sent again.
    if (!session.isEmpty() && !module->LogOff(session)) logMeridioError(procedure, module->lastError());
    module.reset();
    if (failed) return false;
    step(10, QStringLiteral("Upload Completed"));
    // Cleared only here, so a false return from the steps above keeps its reason.
    UploadState().UploadErrorText.clear();
    return true;
}

namespace {

// The category lookup and the container browse share every step but the window.
int32_t browseOne(bool containers, const BrowseConnection& connection, int32_t currentId, QString& name)
{
    // Keeps the public function's name in the log, although both browses run through this one.
    const QString procedure =
        containers ? QStringLiteral("BrowseMeridioContainers") : QStringLiteral("BrowseMeridioCategory");
    // Held in an optional so that the wait pointer can be dropped before a box or the picking
    // window opens and put back for the closing steps.
    std::optional<ScreenPointer::Scope> hourglass(std::in_place);
    QString error;
    std::unique_ptr<Meridio::Module> module = Meridio::Module::Create(&error);
    if (!module) {
        hourglass.reset();
        MsgBox(notInstalledText() + kCrLf + kCrLf + QStringLiteral("System Error: ") + error, MsgBoxStyle::Critical,
               QStringLiteral("Failed to load DLL"));
        return -1;
    }
    configure(*module, connection.server, connection.allowPlainHttp);
    const QString session = logOn(*module, connection.user, connection.password);
    // What the services refused, told once the window's position is kept (a cancelled window
    // leaves no error and says nothing).
    QString refused, refusedTitle;
    // A failed log-on does not return here. The code goes on with an empty session, which skips
    // the window and the log-off, and shows the text at the end.
    if (session.isEmpty()) {
        logMeridioError(procedure, module->lastError());
        refusedTitle = QStringLiteral("Meridio Login Failed");
        refused = QStringLiteral("Failed to connect to Meridio with ") +
                  (connection.user.trimmed().isEmpty()
                       ? QStringLiteral("unified login")
                       : QStringLiteral(" user name '") + connection.user.trimmed() + QStringLiteral("'")) +
                  QStringLiteral(": ") + module->lastError();
    }
    hourglass.reset();

    VelmoraSettings_Class* root = SettingsIfLoaded();
    // A reference into the module: it is filled from the settings before the window opens and read
    // back after it closes, so the module must outlive both. Without settings the module's own
    // position is used and nothing is stored.
    Meridio::WindowPosition& position = containers ? module->browsePosition : module->lookupPosition;
    if (root) {
        position = containers ? Meridio::WindowPosition{root->MeridioBrowseLeft(), root->MeridioBrowseTop(),
                                                        root->MeridioBrowseRight(), root->MeridioBrowseBottom()}
                              : Meridio::WindowPosition{root->MeridioLookupLeft(), root->MeridioLookupTop(),
                                                        root->MeridioLookupRight(), root->MeridioLookupBottom()};
    }
    int32_t result = -1;
    if (!session.isEmpty()) {
        result = containers ? module->ContainerBrowse(session, currentId, name)
                            : module->CategoryLookup(session, currentId, name);
        // A negative result alone is a cancel; only together with an error text is it a failure to
        // be told.
        if (result < 0 && !module->lastError().isEmpty()) {
            logMeridioError(procedure, module->lastError());
            refused = (containers ? QStringLiteral("The Meridio containers could not be listed: ")
                                  : QStringLiteral("The Meridio categories could not be listed: ")) +
                      module->lastError();
        }
    }
    hourglass.emplace();
    if (root) {
        if (containers) {
            root->setMeridioBrowseLeft(position.left);
            root->setMeridioBrowseTop(position.top);
            root->setMeridioBrowseRight(position.right);
            root->setMeridioBrowseBottom(position.bottom);
        } else {
            root->setMeridioLookupLeft(position.left);
            root->setMeridioLookupTop(position.top);
            root->setMeridioLookupRight(position.right);
            root->setMeridioLookupBottom(position.bottom);
        }
    }
    if (!session.isEmpty())
        DropResult(module->LogOff(session), "the browse is over; a session not logged off ends on the server's time-out");
    hourglass.reset();
    // Shown last, after the log-off and with the wait pointer gone, so a box left open does not
    // keep the session.
    if (!refused.isEmpty()) MsgBox(refused, MsgBoxStyle::Critical, refusedTitle);
    return result;
}

} // namespace

// name is passed through by reference, so the chosen name reaches the caller along with the
// returned id.
int32_t BrowseMeridioCategory(const BrowseConnection& connection, int32_t currentId, QString& name)
{
    return browseOne(false, connection, currentId, name);
}

// Takes name before currentId, the reverse of BrowseMeridioCategory; keep that in mind when
// changing a call from one to the other.
int32_t BrowseMeridioContainers(const BrowseConnection& connection, QString& name, int32_t currentId)
{
    return browseOne(true, connection, currentId, name);
}

QStringList BrowseMeridioKeywords(const BrowseConnection& connection, bool hasPartner, const QStringList& preselected,
                                  QStringList& picked)
{
    // Uses a connection type of its own instead of the module, so configure and logOn play no part
    // here.
    Meridio::KeywordConnection keywordConnection;
    keywordConnection.SetAllowPlainHttp(connection.allowPlainHttp);
    // A connection the picker cannot use is said as the picker's own failure is.
    if (!keywordConnection.Initialise(connection.user, connection.password, connection.server))
        Err::raise(kMeridioCallFailed, kMeridioModule, keywordConnection.lastError());
    Meridio::KeywordPicker picker;
    QStringList result;
    // A false result without an error text is a cancel and returns the empty list; with a text it
    // is raised.
    if (!picker.Pick(preselected, keywordConnection, &picked)) {
        if (!picker.lastError().isEmpty())
            Err::raise(kMeridioCallFailed, kMeridioModule, picker.lastError());
        return result;
    }
    for (const QString& entry : picked) {
        // "Finance:$:12" splits into "Finance", "$" and "12": the first part serves a field with a
        // partner, the last one a field without.
        const QStringList parts = entry.split(QLatin1Char(':'));
        // An entry that does not end in an unsigned number has no usable id and is left out of the
        // result.
        if (!Common_Functions::IsUnsignedWholeNumber(parts.constLast())) continue;
        result.append(hasPartner ? parts.constFirst() : parts.constLast());
    }
    return result;
}

// Type 1 picks a category, 2 keywords and 3 a record container; another type changes nothing. With
// a partner field, the field holds the readable names and the partner the ids; without one, the
// field itself holds the ids.
std::optional<FieldValues> BrowseMeridio(ZDX_Class& zdx, ZDX_Field_Class& field, const FieldValues& current)
{
    const BrowseConnection connection{zdx.MeridioServer(), zdx.MeridioUser(), zdx.MeridioPassword(),
                                      zdx.MeridioAllowPlainHttp()};
    const bool hasPartner = field.PartnerOffset() > 0;
    const int32_t kind = field.MeridioBrowseType();
    if (kind == 1 || kind == 3) {
        std::optional<FieldValues> changed;
        // Only the category and container browse is wrapped like this; an error raised by the
        // keyword picker leaves this function. The return inside leaves just the lambda.
        TrapQuietlyAndGoOn([&] {
            QString name = hasPartner ? current.field : QString();
            const QString idText = hasPartner ? current.partner : current.field;
            int32_t id = -1;
            // An old value that is no whole number does not stop the browse; it opens with -1 as
            // the current id.
            if (!Common_Functions::WholeNumberValue(idText.trimmed(), &id)) id = -1;
            const int32_t chosen =
                kind == 1 ? BrowseMeridioCategory(connection, id, name) : BrowseMeridioContainers(connection, name, id);
            if (chosen < 0) return;
            // Assigned as the last step, so a browse that is cancelled or breaks off leaves
            // changed empty and the caller keeps its old values.
            changed = hasPartner ? FieldValues{name, QString::number(chosen)} : FieldValues{QString::number(chosen), {}};
        });
        return changed;
    }
    if (kind == 2) {
        // Only a partner field holds the full entries, so without one the picker starts with
        // nothing selected.
        const QStringList preselected =
            hasPartner ? current.partner.split(QLatin1Char('|'), Qt::SkipEmptyParts) : QStringList();
        QStringList picked;
        const QStringList keywords = BrowseMeridioKeywords(connection, hasPartner, preselected, picked);
        // An empty pick counts as no change, so the keywords of a field cannot be cleared this
        // way.
        if (keywords.isEmpty()) return std::nullopt;
        if (!hasPartner) return FieldValues{keywords.join(QLatin1Char('|')), {}};
        // Picking Finance (12) and Legal (7) puts "Finance | Legal" in the field and
        // "Finance:$:12|Legal:$:7" in the partner. Without a partner the field gets "12|7".
        // KeywordIdList reads both id forms.
        return FieldValues{keywords.join(QStringLiteral(" | ")), picked.join(QLatin1Char('|'))};
    }
    return std::nullopt;
}

} // namespace Meridio_Code
