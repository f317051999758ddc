/*
 * Files a row's document in a WorkSite database and lets a user pick a WorkSite folder. An upload
 * connects, settles folder and database, fills a profile from the mapping rows, checks the
 * document in and leaves its number in Profiling(). Failed client calls travel as ClientError: the
 * upload turns one into the text of the step under way and takes back a document already checked
 * in, while browsing shows it in a message box. Both go through Connect, which reports a refused
 * login separately from a failed connection.
 */
#include "connectors/worksite/WorkSite8X_Code.h"

#include "connectors/common/ConnectorFieldLists.h"
#include "connectors/common/ConnectorProgress.h"
#include "connectors/common/Connector_Code.h"
#include "connectors/common/UploadGlobals.h"
#include "foundation/Common_Functions_Dates.h"
#include "foundation/Debug_Code.h"
#include "foundation/FastINI_Class.h"
#include "foundation/MsgBox.h"
#include "foundation/Trap.h"
#include "output/ProfileGlobals.h"
#include "platform/system/FileSystem.h"
#include "settings/RootSettings.h"
#include "settings/Upload_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Class.h"

#include <QCoreApplication>
#include <QDate>
#include <QThread>

#include <functional>

namespace WorkSite8X_Code {

namespace {

const QString kModule = QStringLiteral("WorkSite8X_Code");

void logInfo(const QString& text)
{
    Debug_Code::LogMessage(text, Debug_Code::Info);
}

// A client call that failed, with the client's description.
struct ClientError
{
    QString description;
};

// ClientError does not derive from std::exception, so only a handler that names it takes it. Call
// this only beneath upload() or BrowseWorkSiteFolder(), which have one.
[[noreturn]] void clientFails(const QString& description)
{
    throw ClientError{description};
}

// Lets the progress window repaint while the upload holds the thread. Other pending events run
// here too, so handlers may be entered in the middle of a row.
void letEventsRun()
{
    QCoreApplication::processEvents();
}

// The profile attribute a row of that (trimmed, upper-case) name sets in rows 2 to 11: 0 for
// the names that set none here, -1 for names the writer does not know.
int32_t attributeOfName(const QString& name)
{
    if (name == QLatin1String("AUTHOR")) return WorkSite::kAuthor;
    if (name == QLatin1String("OPERATOR")) return WorkSite::kOperator;
    if (name == QLatin1String("LOCATION")) return WorkSite::kLocation;
    if (name == QLatin1String("COMMENTS")) return WorkSite::kComments;
    // FOLDER, CLASS and SUBCLASS were already read by rowValues. They answer 0 rather than -1 so
    // that the row loop in upload() still applies its mandatory check to them.
    if (name == QLatin1String("FOLDER") || name == QLatin1String("CLASS") || name == QLatin1String("SUBCLASS") ||
        name == QLatin1String("SHAREDAS"))
        return 0;
    if (name.startsWith(QLatin1String("CUSTOM"))) {
        bool ok = false;
        const int n = name.mid(6).toInt(&ok);
        // Comparing with the number written back refuses other spellings: "CUSTOM7" gives
        // kCustomBase + 7, but "CUSTOM07" and "CUSTOM+7" are unknown names, as is "CUSTOM31".
        if (ok && n >= 1 && n <= 30 && name.mid(6) == QString::number(n)) return WorkSite::kCustomBase + n;
    }
    return -1;
}

// CUSTOM21 to CUSTOM24 take a date; upload() converts their text with dateOf before setting them.
[[nodiscard]] bool isDateAttribute(int32_t attribute)
{
    return attribute >= WorkSite::kCustomBase + 21 && attribute <= WorkSite::kCustomBase + 24;
}

// A value as a date read by the date mask of the field that wrote its column; when no writer
// is known, "yyyy-mm-dd" or a date written day first.
QDate dateOf(const Connector_Code::UploadMappingRow& row, const QString& value)
{
    const QDate date = Connector_Code::MappingDate(row, value);
    // An unreadable date takes the same way as a value the client refuses, so the row's reason
    // reads "Bad Value For CUSTOM21 Attribute :Type mismatch".
    if (!date.isValid()) clientFails(QStringLiteral("Type mismatch"));
    return date;
}

// Turns the client's false into a ClientError. The caller must have set failText for its step
// first, since that text becomes the reason of the failed row.
void setAttribute(WorkSite::Profile& profile, int32_t attribute, const QVariant& value)
{
    if (!profile.SetAttribute(attribute, value)) clientFails(profile.lastError());
}

// The used rows (a field name and an input column) of rows 1 to 11 by trimmed upper-case
// name: the first one of that name (for FOLDER the first with a value).
struct RowValues
{
    QString folder;
    QString className;
    QString subClass;
    QString database;
};

RowValues rowValues(const QList<Connector_Code::UploadMappingRow>& rows)
{
    RowValues values;
    bool classSeen = false, subClassSeen = false, databaseSeen = false;
    // Rows are numbered from 1, so index 0 is passed over.
    for (int i = 1; i < rows.size(); ++i) {
        const Connector_Code::UploadMappingRow& row = rows[i];
        if (row.FieldName.trimmed().isEmpty() || row.InputFieldNumber < 1) continue;
        const QString name = row.FieldName.trimmed().toUpper();
        const QString value = Connector_Code::MappingValue(row);
        // A blank FOLDER row does not count: the search goes on to the next row of that name.
        if (name == QLatin1String("FOLDER") && values.folder.isEmpty() && !value.isEmpty()) values.folder = value;
        // Here the first row counts even when it is blank. With CLASS "" followed by CLASS "MEMO"
        // the class stays empty, and upload() then falls back to the configured one.
        if (name == QLatin1String("CLASS") && !classSeen) {
            classSeen = true;
            values.className = value;
        }
        if (name == QLatin1String("SUBCLASS") && !subClassSeen) {
            subClassSeen = true;
            values.subClass = value;
        }
        if (name == QLatin1String("DATABASE") && !databaseSeen) {
            databaseSeen = true;
            values.database = value;
        }
    }
    return values;
}

// The WorkSite document type of TIF and PDF documents from nrt.ini; "" for other documents.
QString nrtIniType(const QString& path)
{
    const QString upper = path.toUpper();
    QString key, fallback;
    // Looks for the extension anywhere in the path, which also takes in ".TIFF". TIF is tested
    // first and so wins if both occur.
    if (upper.contains(QLatin1String(".TIF"))) {
        key = QStringLiteral(".tif");
        fallback = QStringLiteral("TIF");
    } else if (upper.contains(QLatin1String(".PDF"))) {
        key = QStringLiteral(".pdf");
        fallback = QStringLiteral("PDF");
    } else {
        return QString();
    }
    const QString file = NrtIniPath();
    // No path means that no settings are loaded; the fallback is then used without a log entry,
    // unlike a file that cannot be read.
    if (file.isEmpty()) return fallback;
    FastINI_Class ini;
    ini.setFilePath(file);
    if (!ini.Load()) {
        // The type the file would name is not known: the document's own kind is used, and said.
        Debug_Code::LogError(kModule, QStringLiteral("nrtIniType"),
                             file + QStringLiteral(" could not be read; the document type ") + fallback +
                                 QStringLiteral(" is used"));
        return fallback;
    }
    return ini.GetSetting(QStringLiteral("Velmora"), key, fallback, false);
}

// Runs the steps in a fixed order: the folder can decide the database, the database creates the
// profile, and the attributes must be set before check-in. Returns true only after the document
// number has been stored in Profiling(). The lambdas below hold references to the locals, so those
// must be declared ahead of them.
[[nodiscard]] bool upload()
{
    // A row starts with no saved record from the row before it.
    Upload_Class* type = Connector_Code::BeginRow();
    if (!type) return false;
    ProfilingGlobals& result = Profiling();
    const QString server = type->WorkSite8XServer();
    const QList<Connector_Code::UploadMappingRow> rows =
        Connector_Code::UploadMappingRows(QStringLiteral("WorkSite8X"));

    // What a failing client call becomes: the text of the step it failed in.
    std::function<QString(const QString&)> failText;
    // The progress window of steps 10 to 15.
    std::unique_ptr<Connector_Code::ProgressShown> progress;
    Connection connection;
    // What the failure texts name lives outside the steps that fail.
    RowValues values;
    std::unique_ptr<WorkSite::Profile> profile;
    // Borrowed from the folder or the session and never deleted here. It stays null until step 3,
    // which removeCheckedIn allows for.
    WorkSite::Database* database = nullptr;
    // Does nothing while no window is up, so the early steps may call it too. With filled set, the
    // bar goes to its maximum of 1 and stays visible for a tenth of a second before the window
    // closes.
    const auto closeProgress = [&](bool filled) {
        if (!progress) return;
        if (filled) {
            Connector_Code::Progress().SetValue(1);
            letEventsRun();
            QThread::msleep(100);
        }
        progress.reset();
    };
    // A document checked in by a row that then fails is taken out again.
    const auto removeCheckedIn = [&] {
        // A document number of 0 means that nothing was checked in, so there is nothing to take
        // back.
        if (!profile || profile->DocumentNumber() == 0 || !database) return;
        const int32_t number = profile->DocumentNumber();
        if (database->DeleteDocument(number))
            Debug_Code::LogMessage(QStringLiteral("Removed WorkSite document ") + QString::number(number) +
                                       QStringLiteral(": its row failed"),
                                   Debug_Code::Warning);
        else {
            Debug_Code::LogError(kModule, QStringLiteral("UploadWorkSite"),
                                 QStringLiteral("The WorkSite document ") + QString::number(number) +
                                     QStringLiteral(" could not be removed after its row failed: ") +
                                     database->lastError());
            // The number is also handed over as bare text, the form the TakeUpLeftovers callback
            // in step 3 converts back to a number.
            Connector_Code::NoteLeftInStore(QStringLiteral("the WorkSite document ") + QString::number(number),
                                            QString::number(number), database->lastError());
        }
    };
    // For failures found here rather than thrown: the given reason is used as it stands, without
    // failText. The document is removed first, while profile and connection still exist.
    const auto fail = [&](const QString& reason) {
        removeCheckedIn();
        closeProgress(false);
        return Connector_Code::FailUpload(reason);
    };

    // Each step replaces failText before its client calls, and the handler at the end calls
    // whichever is current. It must be set before anything can throw ClientError, as calling an
    // empty std::function would itself throw.
    try {
        // 1. Connect.
        failText = [&](const QString&) { return QStringLiteral("Login Failed to server: ") + server; };
        logInfo(QStringLiteral("Connecting to WorkSite Server ") + server);
        QString error, loginError;
        if (!Connect(connection, server, type->WorkSite8XUserid(), type->WorkSite8XPassword(), &error,
                     &loginError)) {
            Debug_Code::LogMessage(error, Debug_Code::Warning);
            return fail(ConnectFailureText(server));
        }
        // Connect returns true even when the login was refused, so this test is what stops the
        // row. It fails with the login text of step 1, while a failed connection has its own text
        // above.
        if (!loginError.isEmpty()) clientFails(loginError);
        logInfo(QStringLiteral("Connected to WorkSite Server ") + server);

        // 2. and 3. The folder and the database.
        values = rowValues(rows);
        // A folder or database the client could not give fails with what the client said: a
        // folder that is not there and one the server refused read apart.
        failText = [&](const QString& d) { return QStringLiteral("Invalid Folder specified ") + values.folder + QStringLiteral(" :") + d; };
        // Stays null when no row names a folder; the write test and the filing after check-in are
        // then skipped.
        std::unique_ptr<WorkSite::Folder> folder;
        if (!values.folder.isEmpty()) {
            logInfo(QStringLiteral("GetObjectByID for folder: ") + values.folder);
            folder = connection.client->FolderById(values.folder);
            if (!folder) clientFails(connection.client->lastError());
        }
        // The database comes from the first source that has one: the folder itself, the DATABASE
        // row, the configured name, and last the first database of the session. With a folder
        // given, the other names are not looked at.
        if (folder) {
            database = folder->database();
            if (!database) clientFails(folder->lastError());
        } else if (!values.database.trimmed().isEmpty()) {
            database = connection.session->DatabaseNamed(values.database);
        } else if (!type->WorkSite8XDatabase().trimmed().isEmpty()) {
            database = connection.session->DatabaseNamed(type->WorkSite8XDatabase());
        } else {
            const QList<WorkSite::Database*> all = connection.session->Databases();
            // An empty list becomes null and fails at the common test below instead of calling
            // first() on nothing.
            database = all.isEmpty() ? nullptr : all.first();
        }
        if (!database) clientFails(connection.session->lastError());
        // What an earlier run of the row left in the database goes before the row is filed
        // again. A number the database has no document of was taken out since.
        if (!Connector_Code::TakeUpLeftovers(
                QStringLiteral("the WorkSite document %1"), [&](const QString& name, QString* reason) {
                    bool isNumber = false;
                    const int32_t number = name.toInt(&isNumber);
                    // No document can be deleted under such a name, so it is answered as settled.
                    if (!isNumber || number <= 0) return true;
                    if (database->DeleteDocument(number)) return true;
                    *reason = database->lastError();
                    return false;
                })) {
            closeProgress(false);
            return false;
        }
        profile = database->NewProfile();
        if (!profile) clientFails(database->lastError());

        // 4. Author and operator: the logged-in user.
        const QString userId = database->session().UserId();
        failText = [&](const QString& d) { return QStringLiteral("Bad Value For nrAuthor Attribute :") + d; };
        logInfo(QStringLiteral("Setting Worksite Author = ") + userId);
        // This is a default: an AUTHOR or OPERATOR row with a value sets the attribute again in
        // step 9.
        setAttribute(*profile, WorkSite::kAuthor, userId);
        failText = [&](const QString& d) { return QStringLiteral("Bad Value For nrOperator Attribute :") + d; };
        logInfo(QStringLiteral("Setting Worksite Operator = ") + userId);
        setAttribute(*profile, WorkSite::kOperator, userId);

        // 5. Class and subclass.
        failText = [&](const QString& d) {
            return QStringLiteral("Invalid Class specified ") + type->WorkSite8XDocType() + QStringLiteral(" :") + d;
        };
        QString className = values.className;
        // The class comes from the CLASS row, else from the settings, else it is "DOC", so the
        // attribute is never set to an empty text.
        if (className.isEmpty()) className = type->WorkSite8XDocType();
        if (className.isEmpty()) className = QStringLiteral("DOC");
        logInfo(QStringLiteral("Setting Worksite Class = ") + className);
        setAttribute(*profile, WorkSite::kClass, className);
        // Without a subclass the attribute is not touched at all, rather than set to an empty
        // text.
        if (!values.subClass.isEmpty()) {
            logInfo(QStringLiteral("Setting Worksite SubClass = ") + values.subClass);
            setAttribute(*profile, WorkSite::kSubClass, values.subClass);
        }
        logInfo(QStringLiteral("New file, working out the name"));

        // 6. The document.
        QString path;
        if (!Connector_Code::UploadDocumentFile(rows, &path)) {
            closeProgress(false);
            return false;
        }
        logInfo(QStringLiteral("New file, working out the name"));

        // 7. The type the database gives the file, else ANSI. A type that could not be read
        // is no "none": the row fails rather than file the document as ANSI.
        failText = [](const QString& d) { return QStringLiteral("The document type of the file could not be read: ") + d; };
        const std::optional<QString> typeOfFile = database->DocumentTypeForFile(path);
        if (!typeOfFile) clientFails(QStringLiteral("DocumentTypeForFile: ") + database->lastError());
        failText = [&](const QString& d) {
            return QStringLiteral("Bad Value For imProfileType Attribute ") + QStringLiteral(" :") + d;
        };
        QString documentType = *typeOfFile;
        if (documentType.isEmpty()) documentType = QStringLiteral("ANSI");
        // Not final for TIF and PDF documents: the type from nrtIniType replaces it just before
        // check-in.
        setAttribute(*profile, WorkSite::kType, documentType);

        // 8. The description from row 1.
        failText = [&](const QString& d) {
            return QStringLiteral("Bad Value For Attribute ") + rows[1].FieldName.trimmed() + QStringLiteral(" :") + d;
        };
        // Row 1 supplies the description whatever its field is called; the name serves only the
        // failure text. The list must therefore reach at least index 1.
        setAttribute(*profile, WorkSite::kDescription, Connector_Code::MappingValue(rows[1]));

        // 9. Rows 2 to 11 by name.
        for (int i = 2; i < rows.size(); ++i) {
            const Connector_Code::UploadMappingRow& row = rows[i];
            logInfo(QStringLiteral("New file, working on WorkSite index field ") + row.FieldName);
            if (row.FieldName.trimmed().isEmpty() || row.InputFieldNumber < 1) continue;
            const QString name = row.FieldName.trimmed().toUpper();
            const int32_t attribute = attributeOfName(name);
            // Unknown names are passed over before the mandatory check, so a blank value under one
            // does not fail the row.
            if (attribute < 0) continue;
            const QString value = Connector_Code::MappingValue(row);
            // A blank value never overwrites what is set already: a blank AUTHOR row that is not
            // mandatory leaves the logged-in user as author.
            if (value.trimmed().isEmpty()) {
                if (row.FieldMandatory)
                    return fail(QStringLiteral("Blank Mandatory field detected - ") + row.FieldName);
                continue;
            }
            // Must come after the blank test, so that a mandatory FOLDER or CLASS row without a
            // value still fails the upload.
            if (attribute == 0) continue;
            // Captures name by value because failText outlives this pass of the loop, and a
            // reference to name would dangle.
            failText = [name](const QString& d) {
                return QStringLiteral("Bad Value For ") + name + QStringLiteral(" Attribute :") + d;
            };
            // Date attributes are handed over as a QDate, the others as the text of the row. An
            // unreadable date throws from here, with failText already set for this field.
            setAttribute(*profile, attribute, isDateAttribute(attribute) ? QVariant(dateOf(row, value)) : QVariant(value));
        }

        // 10. to 15. Check-in, filing and the number.
        failText = [](const QString& d) {
            return QStringLiteral("Fatal Error During Save To Worksite, please make sure your Document Type is "
                                  "working manually: ") +
                   d;
        };
        logInfo(QStringLiteral("Attempting file checkin"));
        // From here on a window is open, and every way out must go through closeProgress, directly
        // or by way of fail.
        progress = std::make_unique<Connector_Code::ProgressShown>(
            QStringLiteral("Uploading to WorkSite ... Please Wait"), 1);
        Connector_Code::Progress().SetValue(0);
        letEventsRun();
        // The sleep blocks this thread, so events are run before it to paint the window and again
        // after it to catch up.
        QThread::msleep(500);
        letEventsRun();

        logInfo(QStringLiteral("Getting nrt.ini contents"));
        // Empty for anything but TIF and PDF, which keep the type set in step 7.
        if (const QString nrtType = nrtIniType(path); !nrtType.isEmpty()) {
            logInfo(QStringLiteral("Setting Worksite Type = ") + nrtType);
            setAttribute(*profile, WorkSite::kType, nrtType);
        }

        // The folder's write access is tested before the check-in, so that a folder that
        // refuses the document leaves no document behind.
        if (folder && !folder->contents().WriteAccess(0)) {
            Debug_Code::LogMessage(QStringLiteral("Folder assigment failed!"), Debug_Code::Warning);
            return fail(QStringLiteral("No permissions to write to the folder!") + path);
        }

        logInfo(QStringLiteral("Attempting to store the document"));
        if (!profile->CheckIn(path, 1, 0)) {
            logInfo(QStringLiteral("File checkin failed"));
            // The client's description goes to the log only; the row gets a fixed reason.
            Debug_Code::LogMessage(profile->lastError(), Debug_Code::Warning);
            return fail(QStringLiteral("Store failed: Unable to checkin new document "));
        }
        logInfo(QStringLiteral("File checkin okay"));
        // The document is in the database by now, so a failure in filing or finishing must reach
        // the handler below, which deletes it by its number.
        if (folder) {
            if (!folder->contents().Add(*profile)) clientFails(folder->contents().lastError());
            logInfo(QStringLiteral("Folder assigment worked"));
        }
        if (!profile->Finish()) clientFails(profile->lastError());
        // Read only after Finish succeeded, so a failed row leaves no number in the result. Number
        // 1234 is stored as "1234" and as "(Worksite Record Number = 1234)".
        const QString number = QString::number(profile->DocumentNumber());
        result.SavedRecordNumber = number;
        result.SavedRecordNumberText = QStringLiteral("(Worksite Record Number = ") + number + u')';
        closeProgress(true);
        logInfo(QStringLiteral("Disconnecting from  WorkSite Server ") + server);
        connection.close();
        return true;
    } catch (const ClientError& e) {
        // Only failed client calls are handled here; any other exception passes on to the TrapOr
        // call in UploadWorkSite.
        Debug_Code::LogMessage(e.description, Debug_Code::Warning);
        const QString reason = failText(e.description);
        // Deleting needs the open connection, which lasts until this function returns.
        removeCheckedIn();
        // A failure once the window is up shows the bar full before it closes.
        closeProgress(true);
        return Connector_Code::FailUpload(reason);
    }
}

// Logs in with the settings of the current ZDX, not those of an upload. chosen stays empty when
// the user picks nothing or the connection fails, the latter after a message; a refused login
// throws.
void browse(int32_t fieldIndex, QObject* parentWindow, std::optional<QString>& chosen)
{
    ZDX_Class* zdx = RequireSettings().CurrentZDX();
    if (!zdx) clientFails(QStringLiteral("No ZDX is loaded"));
    Q_UNUSED(fieldIndex);
    const QString server = zdx->WorkSite8XServer();
    Connection connection;
    QString error, loginError;
    if (!Connect(connection, server, zdx->WorkSite8XUserid(), zdx->WorkSite8XPassword(), &error, &loginError)) {
        Debug_Code::LogMessage(error, Debug_Code::Warning);
        ShowConnectFailure(server);
        return;
    }
    if (!loginError.isEmpty()) clientFails(loginError);
    WorkSite::Context context;
    QStringList servers;
    // The client's session list counts from 1, so the loop includes Count() itself.
    for (int32_t i = 1; i <= connection.client->sessions().Count(); ++i)
        servers << connection.client->sessions().Item(i)->Server();
    // The browse command takes its options from this context and leaves its results in the same
    // one, so the context must live until both results are read below.
    context.AddItem(QStringLiteral("SelectedNRTSessions"), servers);
    context.AddItem(QStringLiteral("IManExt2.BrowseCmd.WindowTitle"), QStringLiteral("Select a folder"));
    context.AddItem(QStringLiteral("IMANEXT2.BrowseCmd.SelectableObjectTypes"),
                    QVariantList{int32_t(32), int32_t(48), int32_t(120), int32_t(141)});
    context.AddItem(QStringLiteral("ParentWindow"), QVariant::fromValue(parentWindow));
    std::unique_ptr<WorkSite::BrowseCommand> command = connection.client->NewBrowseCommand();
    command->Initialise(context);
    command->Update();
    // A status other than 0 after Update means the dialog is not run; the function then ends
    // without a choice and without a message.
    if (command->Status() == 0 && !command->Execute()) clientFails(command->lastError());
    const QStringList selected = context.Item(QStringLiteral("IManExt2.BrowseCmd.SelectedObjects")).toStringList();
    // Both the refresh flag and a selection are needed before anything counts as chosen. Of
    // several selected objects only the first is taken.
    if (context.Item(QStringLiteral("IManExt.Refresh")).toBool() && !selected.isEmpty()) chosen = selected.first();
}

} // namespace

// Logs out the sessions still connected, then empties the list, then releases the client. The
// order matters: the sessions are reached through the client, so it must go last.
void Connection::close()
{
    // Makes a second call harmless, and lets Connect call this on a connection that was never
    // opened.
    if (!client) return;
    WorkSite::Sessions& sessions = client->sessions();
    for (int32_t i = 1; i <= sessions.Count(); ++i)
        if (WorkSite::Session* s = sessions.Item(i); s && s->Connected()) s->LogOut();
    sessions.Clear();
    // The pointer refers to an entry of the list just cleared, so it must not outlive it.
    session = nullptr;
    client.reset();
}

// Answers whether there is a session, not whether the login worked: a refused login still returns
// true, with the client's text in loginError. Callers must test both. Whatever the connection held
// before is closed first.
bool Connect(Connection& connection, const QString& server, const QString& userId, const QString& password,
             QString* error, QString* loginError)
{
    connection.close();
    connection.client = WorkSite::CreateClient(error);
    if (!connection.client) return false;
    connection.session = connection.client->sessions().Add(server);
    if (!connection.session || connection.client->sessions().Count() < 1) {
        if (error) *error = connection.client->sessions().lastError();
        // The client stays in place after this failure; a later close() releases it.
        connection.session = nullptr;
        return false;
    }
    // Either a user id or a password alone is enough for a login by name; the trusted login is
    // used only when both are empty.
    const bool loggedIn = !userId.isEmpty() || !password.isEmpty() ? connection.session->LogIn(userId, password)
                                                                   : connection.session->TrustedLogIn();
    if (loginError) *loginError = loggedIn ? QString() : connection.session->lastError();
    return true;
}

bool UploadWorkSite()
{
    return TrapOr(kModule, QStringLiteral("UploadWorkSite"), false, [] { return upload(); });
}

QStringList GetWorkSiteFieldNames()
{
    return ConnectorFieldLists::FieldNames(QStringLiteral("WorkSite8X"));
}

QStringList GetWorkSiteFieldTypes()
{
    return ConnectorFieldLists::FieldTypes(QStringLiteral("WorkSite8X"));
}

// An empty result covers cancelling as well as failure. Failures have been shown to the user by
// then, so the caller need not report them again.
std::optional<QString> BrowseWorkSiteFolder(int32_t fieldIndex, QObject* parentWindow)
{
    std::optional<QString> chosen;
    try {
        browse(fieldIndex, parentWindow, chosen);
    } catch (const ClientError& e) {
        // Needs its own handler, as the one for std::exception below would not take a ClientError.
        ShowWorksiteError(e.description);
        return std::nullopt;
    } catch (const std::exception& e) {
        ShowWorksiteError(QString::fromLocal8Bit(e.what()));
        return std::nullopt;
    }
    return chosen;
}

// Shared by the failed row in upload() and the message box of ShowConnectFailure, so both read the
// same.
QString ConnectFailureText(const QString& server)
{
    return QStringLiteral("Failed to connect to the Worksite Server ") + server;
}

void ShowConnectFailure(const QString& server)
{
    MsgBox(ConnectFailureText(server), MsgBoxStyle::OKOnly);
}

void ShowWorksiteError(const QString& description)
{
    MsgBox(QStringLiteral("Worksite Error: ") + description, MsgBoxStyle::Critical);
}

// Gives an empty string while no settings are loaded, which nrtIniType takes as "use the fallback
// type". The path is only built; whether the file exists shows when it is loaded.
QString NrtIniPath()
{
    const VelmoraSettings_Class* root = SettingsIfLoaded();
    return root ? FileSystem::BuildPath(root->CommonDataFolder(), QStringLiteral("nrt.ini")) : QString();
}

} // namespace WorkSite8X_Code
