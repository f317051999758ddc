/*
 * Stores one upload row through ODBC: the document is copied to a folder, one or two SQL
 * statements run in a single transaction, and a command is started at the end. UploadODBC reads
 * the settings and hands them to OdbcUpload, which copies first so that the copy can be taken away
 * when the statements are refused. ODBCRowArrived later asks the database whether a commit of
 * unknown outcome took effect. It rebuilds the statements from UploadState and Profiling, so both
 * must hold the same row as during the upload.
 */
#include "connectors/odbc/ODBC_Code.h"

#include "capture/Image_Code_OutgoingFile.h"
#include "connectors/common/ConnectorProgress.h"
#include "connectors/common/Connector_Code.h"
#include "connectors/common/RowOutputs.h"
#include "connectors/common/UploadDocument.h"
#include "connectors/common/UploadGlobals.h"
#include "connectors/odbc/ODBC_Statement.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Common_Functions_Paths.h"
#include "foundation/Debug_Code.h"
#include "foundation/Trap.h"
#include "output/DocumentHandover.h"
#include "output/OutputPaths.h"
#include "output/ProfileGlobals.h"
#include "platform/db/DbConnection.h"
#include "platform/system/FileOps.h"
#include "platform/system/FileSystem.h"
#include "platform/system/Shell.h"
#include "settings/RootSettings.h"
#include "settings/Upload_Class.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>

namespace ODBC_Code {

namespace {

const QString kOdbcCopyFailure = QStringLiteral("Unable to upload file - ");
const QString kOdbcMetadataFailure = QStringLiteral("Unable to upload metadata - ");
const QString kOdbcProgressCaption = QStringLiteral("Uploading via ODBC ... Please Wait");

// The settings of one upload, read afresh from the current upload type.
struct OdbcSettings
{
    QString dsn;
    QString user;
    QString password;
    QString statementText;
    QString copyToPath;
    QString runCommand;
};

// The texts that must never reach the log, a message or UploadErrorText: the password, and
// any password written into a connection string.
QStringList secretsOf(const OdbcSettings& settings)
{
    QStringList secrets;
    if (!settings.password.isEmpty()) secrets << settings.password;
    // A braced value may hold semicolons and a doubled closing brace, so that form is tried before
    // the one that ends at the next semicolon: "PWD={a;b}" is captured whole, not cut to "{a". The
    // key must follow the start or a semicolon, so a longer key that merely ends in PWD does not
    // match.
    static const QRegularExpression inString(
        QStringLiteral("(?:^|;)\\s*(?:PWD|PASSWORD)\\s*=\\s*(\\{(?:[^}]|\\}\\})*\\}|[^;]*)"),
        QRegularExpression::CaseInsensitiveOption);
    auto it = inString.globalMatch(settings.dsn);
    while (it.hasNext()) {
        QString value = it.next().captured(1).trimmed();
        // A braced password is listed twice, as written and with the braces and their doubling
        // undone, because either form can turn up in a text: "{a}}b}" also hides "a}b".
        if (value.startsWith(u'{') && value.endsWith(u'}'))
            secrets << value
                    << value.mid(1, value.size() - 2).replace(QStringLiteral("}}"), QStringLiteral("}"));
        else if (!value.isEmpty())
            secrets << value;
    }
    return secrets;
}

// The count for the first of the statements that is a plain insert (ODBC_Statement.h).
[[nodiscard]] bool insertCountOf(const ODBCStatements& statements, ODBCStatement* count, QString* reason)
{
    // The second statement is tried only when it is an ordinary one; an image select changes no
    // rows by itself and cannot be counted as an insert.
    if (BuildInsertCount(statements.first, count, reason)) return true;
    return statements.hasSecond && !statements.imageSelect &&
           BuildInsertCount(statements.second, count, reason);
}

// Carries one row through its stages and is meant for a single call of run(). The located
// document, its relative name and its outgoing file are set together and shared by the copy and
// image stages. Texts for the log or the user should go through log() and fail(), since a database
// error may quote the connection string and these two mask the secrets.
class OdbcUpload
{
public:
    explicit OdbcUpload(const OdbcSettings& settings) : m_settings(settings), m_secrets(secretsOf(settings))
    {
    }

    [[nodiscard]] bool run();

private:
    QString hidden(QString text) const
    {
        for (const QString& secret : m_secrets)
            text.replace(secret, QStringLiteral("********"));
        return text;
    }
    void log(const QString& text, int32_t level = Debug_Code::Info) const
    {
        Debug_Code::LogMessage(hidden(text), level);
    }
    [[nodiscard]] bool fail(const QString& reason) const
    {
        return Connector_Code::FailUpload(hidden(reason));
    }

    [[nodiscard]] bool copyDocument();
    [[nodiscard]] bool runStatements();
    [[nodiscard]] bool storeImage(Db::Connection& db, const ODBCStatement& select);
    void readImageBack(Db::Connection& db, const ODBCStatement& select);
    void runCommand();
    void countRowsLikeThis(Db::Connection& db, const ODBCStatements& statements);
    // The document of column 1, from the folders a document may be taken from.
    [[nodiscard]] bool locateDocument(QString* reason);

    const OdbcSettings m_settings;
    const QStringList m_secrets;
    QString m_document;     // the document file, once located
    QString m_relativeName; // its name below the copy-to folder
    // What leaves of it (the copy and the image): the document as it is seen.
    std::unique_ptr<Image_Code::OutgoingFile> m_leaving;
    RowOutputs m_made;      // what the copy stage made, taken away unless the row is stored
};

// Both the copy stage and the image stage call this, whichever needs the document first; a later
// call returns at once, so both send the same outgoing file. Each failure clears m_document again,
// which keeps the rule that a non-empty m_document means m_leaving is set. Callers use m_leaving
// without testing it and rely on that.
bool OdbcUpload::locateDocument(QString* reason)
{
    const QString value = UploadField(0);
    if (!m_document.isEmpty()) return true;
    if (!Connector_Code::UploadDocumentPath(value, UploadState().UploadInputFile, &m_document, reason)) {
        m_document.clear();
        return false;
    }
    auto leaving = std::make_unique<Image_Code::OutgoingFile>(m_document);
    QString why;
    if (!leaving->make(&why)) {
        *reason = QStringLiteral("The upload file ") + m_document +
                  QStringLiteral(" cannot leave with its black-outs burnt in: ") + why;
        m_document.clear();
        return false;
    }
    // Taken over only after make() has succeeded, so a half-prepared file cannot reach a later
    // stage.
    m_leaving = std::move(leaving);
    m_relativeName = Connector_Code::UploadRelativeName(value);
    return true;
}

// Copies the outgoing document below the copy-to folder, keeping the levels of its relative name.
// All checks on the target come before the first folder is made, so a refused name leaves nothing
// on disk.
bool OdbcUpload::copyDocument()
{
    log(QStringLiteral("Getting Input Filename"));
    // Without a copy-to path this stage succeeds without even locating the document; storeImage
    // does that itself when it needs the file.
    if (m_settings.copyToPath.isEmpty()) return true;
    QString reason;
    if (!locateDocument(&reason)) return fail(kOdbcCopyFailure + reason);

    log(QStringLiteral("Building Copy To Path"));
    QString folder;
    QString base;
    if (!BuildCopyToFolder(m_settings.copyToPath, UploadState().CurrentRow, &folder, &base, &reason))
        return fail(kOdbcCopyFailure + reason);
    const QStringList levels = OutputPaths::SubFolderLevels(m_relativeName);
    // Such a level is refused rather than resolved, so the name in the message is the one the row
    // gave.
    for (const QString& level : levels)
        if (level == QStringLiteral(".") || level == QStringLiteral(".."))
            return fail(kOdbcCopyFailure + QStringLiteral("The document name ") + m_relativeName +
                        QStringLiteral(" leads out of its folder"));
    const QString target = FileSystem::BuildPath(folder, levels.join(u'/'));
    // With no levels the target would be the folder itself. The target has to lie within the base
    // folder and also within the folder built for this row, so it cannot slip into a neighbouring
    // folder under the same base.
    if (levels.isEmpty() || !OutputPaths::StaysInside(base, target) ||
        !OutputPaths::StaysInside(folder, target))
        return fail(kOdbcCopyFailure + QStringLiteral("The copy ") + target +
                    QStringLiteral(" would lie outside the copy-to folder ") + base);
    if (!QFileInfo(m_document).isFile())
        return fail(kOdbcCopyFailure + QStringLiteral("Missing upload file ") + m_document);
    // The folders and the copy this row makes go again when its statements are refused. The
    // copy holds the document as it is seen.
    const QString sent = m_leaving->path();
    // copyToNew is given only the target, so the source has to be set before it is called.
    m_made.setSource(sent);
    if (!m_made.makeFolders(FileSystem::GetParentFolderName(target), &reason))
        return fail(kOdbcCopyFailure + reason);
    // An archived file is never replaced: the database row of the document copied there
    // names it. Only this row's own copy (a run taken up again after it ended) may be there.
    int error = m_made.copyToNew(target, &reason);
    // The comparison is with the outgoing file and not with m_document, because an earlier run
    // would have written the outgoing file and the two can differ by the black-outs. Equal bytes
    // count as success and the row goes on to its statements.
    if (error == EEXIST) {
        if (!Handover_Code::SameBytes(target, sent))
            return fail(kOdbcCopyFailure + QStringLiteral("The file ") + target +
                        QStringLiteral(" already exists and holds another document; it is not replaced"));
        log(QStringLiteral("The copy ") + target + QStringLiteral(" of ") + m_document +
            QStringLiteral(" was made before"));
        error = 0;
    }
    if (error) return fail(kOdbcCopyFailure + reason + QStringLiteral(": ") + target);
    // Set for a copy found from an earlier run as well as for a new one; run() clears it again
    // when the statements fail.
    UploadState().MadeCopy = target;
    log(QStringLiteral("Copied File ") + m_document + QStringLiteral(" to ") + target);
    return true;
}

// Writes the document into the record that the image select finds, by turning that select into an
// update. It runs inside the transaction of runStatements, and a false answer makes the caller
// return before the commit, so an update that hit several records is not committed.
bool OdbcUpload::storeImage(Db::Connection& db, const ODBCStatement& select)
{
    QString reason;
    if (UploadField(0).isEmpty())
        return fail(kOdbcCopyFailure + QStringLiteral("The row names no document for the image"));
    if (!locateDocument(&reason)) return fail(kOdbcCopyFailure + reason);
    log(QStringLiteral("Loading Image into input stream from ") + m_document);
    // The image stored is the document as it is seen.
    QFile file(m_leaving->path());
    if (!file.exists()) return fail(kOdbcCopyFailure + QStringLiteral("Missing upload file ") + m_document);
    if (!file.open(QIODevice::ReadOnly))
        return fail(kOdbcCopyFailure + file.errorString() + QStringLiteral(": ") + m_document);
    const QByteArray image = file.readAll();
    // readAll reports a read error only by returning fewer bytes, so the sizes are compared;
    // otherwise a truncated image could be stored.
    if (image.size() != file.size())
        return fail(kOdbcCopyFailure + QStringLiteral("The document could not be read whole: ") + m_document);

    log(QStringLiteral("Performing query to find image field"));
    ODBCStatement update;
    if (!BuildImageUpdate(select, &update, &reason)) return fail(kOdbcMetadataFailure + reason);
    // The image goes in front of the values the update already carries, so its placeholder has to
    // be the first in the SQL text.
    update.values.prepend(image);
    log(QStringLiteral("Inserting image into image field"));
    if (!db.execute(update.sql, update.values)) return fail(kOdbcMetadataFailure + db.lastError());
    const int rows = db.rowsAffected();
    // Zero or several records fail the row. A count below zero passes both tests and is accepted
    // as stored, only without the log line that one row was hit.
    if (rows == 0) return fail(QStringLiteral("UPDATE_WITH_IMAGE Sql Query failed to return one row!"));
    if (rows > 1) return fail(QStringLiteral("UPDATE_WITH_IMAGE Sql Query returned more than one row!"));
    if (rows == 1) log(QStringLiteral("UPDATE_WITH_IMAGE Sql Query returned one row"));
    log(QStringLiteral("Image inserted into image field"));
    return true;
}

// With debug logging on: the image as the database now holds it, saved in the cache folder
// for a look. Its failures are logged only.
void OdbcUpload::readImageBack(Db::Connection& db, const ODBCStatement& select)
{
    // Called after the commit with the original select, so it sees what was really stored and
    // cannot affect the outcome of the row.
    const Db::Recordset rows = db.query(select.sql, select.values);
    if (rows.isNull() || rows.rowCount() < 1 || rows.fieldCount() < 1) {
        log(QStringLiteral("The stored image could not be read back: ") + db.lastError(),
            Debug_Code::Warning);
        return;
    }
    UserSettings_Class* user = UserSettingsIfLoaded();
    if (!user) return;
    const QString path = FileSystem::BuildPath(user->CachePath(), QStringLiteral("debug_") +
                                                                      FileSystem::GetFileName(m_document));
    QString error;
    // The result is not tested here because a folder that could not be made shows up as a write
    // error just below.
    QDir().mkpath(user->CachePath());
    if (!FileOps::writeWhole(path, rows.row(0).at(0).toByteArray(), &error)) {
        log(QStringLiteral("The stored image could not be saved: ") + error, Debug_Code::Warning);
        return;
    }
    log(QStringLiteral("Image downloaded for test purposes to ") + path);
}

// A row whose statements only insert cannot be found again by its image: before the
// transaction begins, the rows already like the one the insert makes are counted, so that a
// run that ended during the commit can count again and tell whether the row arrived. A
// count that cannot be made only leaves that question open.
void OdbcUpload::countRowsLikeThis(Db::Connection& db, const ODBCStatements& statements)
{
    ODBCStatement count;
    QString reason;
    // A row with an image select needs no count, since ODBCRowArrived recognises it by comparing
    // the image.
    if (statements.imageSelect || !insertCountOf(statements, &count, &reason)) {
        log(reason, Debug_Code::Detail);
        return;
    }
    const Db::Recordset rows = db.query(count.sql, count.values);
    if (rows.isNull() || rows.rowCount() != 1 || rows.fieldCount() < 1) {
        log(QStringLiteral("The rows like this one could not be counted: ") + db.lastError(),
            Debug_Code::Detail);
        return;
    }
    // The evidence is the count to expect once the insert is in: with 2 such rows now it is "3".
    // When the count fails the evidence stays empty, as UploadODBC left it, and ODBCRowArrived
    // then answers Unknown.
    UploadState().CommitEvidence = QString::number(rows.row(0).at(0).toLongLong() + 1);
}

// The order of the steps matters. The statements are built before the connection is opened, so a
// bad template fails without touching the database. The evidence is gathered before BeforeCommit
// is called, both statements share one transaction, and the command starts only after the commit.
bool OdbcUpload::runStatements()
{
    log(QStringLiteral("Building SQL statement"));
    log(QStringLiteral("Upload Field Count = ") + QString::number(UploadFieldCount()));
    // ODBCRowArrived fills these three values from the same places. Keep the two in step, or it
    // will ask about a different row than the one sent here.
    ODBCTokenValues values;
    values.row = UploadState().CurrentRow;
    values.docId = Profiling().SavedRecordNumber;
    values.docUri = Profiling().SavedRecordUri;
    ODBCStatements statements;
    QString reason;
    if (!BuildODBCStatements(m_settings.statementText, values, &statements, &reason))
        return fail(kOdbcMetadataFailure + reason);
    // Only the SQL text is logged; the values bound to it are kept apart and are not written out.
    log(QStringLiteral("SQL Statement 1 = ") + statements.first.sql);
    if (statements.hasSecond) log(QStringLiteral("SQL Statement 2 = ") + statements.second.sql);

    log(QStringLiteral("Opening ODBC connection"));
    Db::Connection db;
    Db::ConnectionSettings source;
    source.odbc = true;
    source.connectionString = m_settings.dsn;
    source.user = m_settings.user;
    source.password = m_settings.password;
    if (!db.open(source)) {
        log(QStringLiteral("The ODBC connection failed: ") + db.lastError(), Debug_Code::Warning);
        return fail(QStringLiteral("Unable to upload metadata -  failed to open the  database connection: ") +
                    db.lastError());
    }
    log(QStringLiteral("ODBC connection successfully opened"));

    Connector_Code::ProgressShown progress(kOdbcProgressCaption, 1);
    countRowsLikeThis(db, statements);
    // Declared after db, so on each early return below it is destroyed before the connection it
    // works on.
    Db::Transaction transaction(db);
    if (!transaction.isActive()) return fail(kOdbcMetadataFailure + db.lastError());

    // An empty first statement is passed over, and a second one can still run.
    if (!statements.first.sql.trimmed().isEmpty()) {
        log(QStringLiteral("Executing first SQL statement"));
        if (!db.execute(statements.first.sql, statements.first.values))
            return fail(kOdbcMetadataFailure + db.lastError());
    }
    if (statements.hasSecond) {
        log(QStringLiteral("Executing second SQL statement"));
        if (!statements.imageSelect) {
            if (!db.execute(statements.second.sql, statements.second.values))
                return fail(kOdbcMetadataFailure + db.lastError());
        } else if (!storeImage(db, statements.second)) {
            return false;
        }
    }
    // A commit the run could not record is not made: a run taken up again after a kill
    // would not know to look for the row, and would send it a second time.
    if (UploadState().BeforeCommit)
        if (const QString refused = UploadState().BeforeCommit(); !refused.isEmpty()) return fail(refused);
    // The last point at which the row can fail. What follows only logs its problems, because a
    // false answer now would make run() take away a copy that the stored record may name.
    if (!transaction.commit()) return fail(kOdbcMetadataFailure + db.lastError());
    if (statements.hasSecond && statements.imageSelect && Debug_Code::IsDebugMode())
        readImageBack(db, statements.second);

    log(QStringLiteral("Cleaning up connection objects"));
    db.close();
    runCommand();
    log(QStringLiteral("Finishing up"));
    Connector_Code::Progress().SetValue(1);
    return true;
}

// Reached only once the row counts as stored. A command that cannot be started is logged as a
// warning and does not fail the row.
void OdbcUpload::runCommand()
{
    if (m_settings.runCommand.isEmpty()) return;
    log(QStringLiteral("Run ODBC Command - ") + m_settings.runCommand);
    QString error;
    if (!Shell::startCommand(m_settings.runCommand, &error)) log(error, Debug_Code::Warning);
}

// Decides what becomes of the copy. It is kept when the row is stored and undone when the
// statements fail, so keep() must not be called before runStatements has succeeded.
bool OdbcUpload::run()
{
    // A row without a document skips the copy and can still send its metadata.
    if (!UploadField(0).isEmpty() && !copyDocument()) return false;
    // With no SQL configured the copy alone makes the upload, so it is kept and the command runs
    // straight away.
    if (m_settings.statementText.trimmed().isEmpty()) {
        m_made.keep();
        runCommand();
        return true;
    }
    if (!runStatements()) {
        // A refused row leaves nothing stored: not the copy it made in the copy-to folder.
        DropResult(m_made.undo(), "the row fails either way; undo logs each copy it could not take away");
        // The path must not outlive the row's failure, or it would be read as the copy of a stored
        // row.
        UploadState().MadeCopy.clear();
        return false;
    }
    m_made.keep();
    return true;
}

} // namespace

namespace {
// Read anew for each upload and each arrival check, so both follow the upload type chosen at that
// moment. False means that the settings are not loaded or no upload type is current.
[[nodiscard]] bool currentSettings(OdbcSettings* out)
{
    VelmoraSettings_Class* root = SettingsIfLoaded();
    Upload_Class* upload = root ? root->CurrentUpload() : nullptr;
    if (!upload) return false;
    OdbcSettings& settings = *out;
    settings.dsn = upload->ODBCDSN();
    settings.user = upload->ODBCUserid();
    settings.password = upload->ODBCPassword();
    settings.statementText = upload->ODBCSQLStatement();
    // A path set in UploadState takes precedence over the upload type's, even when it is empty,
    // and an empty one turns copying off.
    settings.copyToPath = UploadState().CopyToPath.value_or(upload->ODBCCopyToPath());
    settings.runCommand = upload->ODBCRunCommand();
    return true;
}
} // namespace

// Clears the results of the previous row first, so that its error, evidence or copy cannot be
// taken for this row's when this one stops early.
bool UploadODBC()
{
    UploadState().UploadErrorText.clear();
    UploadState().CommitEvidence.clear();
    UploadState().MadeCopy.clear();
    OdbcSettings settings;
    if (!currentSettings(&settings))
        return Connector_Code::FailUpload(QStringLiteral("No upload type is chosen"));
    return OdbcUpload(settings).run();
}

// Asks the database again after a commit whose outcome is not known. Whatever prevents the
// question from being put or answered gives Unknown; NotArrived is returned only when the query
// has produced a result.
RowArrival ODBCRowArrived(const QString& evidence)
{
    OdbcSettings settings;
    if (!currentSettings(&settings)) return RowArrival::Unknown;
    ODBCTokenValues values;
    values.row = UploadState().CurrentRow;
    values.docId = Profiling().SavedRecordNumber;
    values.docUri = Profiling().SavedRecordUri;
    ODBCStatements statements;
    QString reason;
    if (!BuildODBCStatements(settings.statementText, values, &statements, &reason))
        return RowArrival::Unknown;
    ODBCStatement count;
    bool ok = false;
    const qlonglong expected = evidence.toLongLong(&ok);
    const bool byImage = statements.hasSecond && statements.imageSelect;
    // The image test goes first and ignores the evidence. The count needs evidence that is a
    // positive number, as countRowsLikeThis writes it; an empty text does not convert and leads to
    // Unknown.
    const bool byCount = !byImage && ok && expected > 0 && insertCountOf(statements, &count, &reason);
    if (!byImage && !byCount) return RowArrival::Unknown;
    QByteArray image;
    if (byImage) {
        QString document;
        if (!Connector_Code::UploadDocumentPath(UploadField(0), UploadState().UploadInputFile, &document,
                                                &reason))
            return RowArrival::Unknown;
        // The image stored was the document as it is seen.
        Image_Code::OutgoingFile leaving(document);
        if (!leaving.make()) return RowArrival::Unknown;
        QFile file(leaving.path());
        if (!file.open(QIODevice::ReadOnly)) return RowArrival::Unknown;
        image = file.readAll();
    }
    Db::Connection db;
    Db::ConnectionSettings source;
    source.odbc = true;
    source.connectionString = settings.dsn;
    source.user = settings.user;
    source.password = settings.password;
    if (!db.open(source)) return RowArrival::Unknown;
    const ODBCStatement& question = byImage ? statements.second : count;
    const Db::Recordset rows = db.query(question.sql, question.values);
    if (rows.isNull() || rows.fieldCount() < 1) return RowArrival::Unknown;
    // At least the expected count is enough, since others may have added equal rows in the
    // meantime: with evidence "3", counts of 3 and 4 mean Arrived and 2 means NotArrived.
    if (byCount)
        return rows.rowCount() == 1 && rows.row(0).at(0).toLongLong() >= expected ? RowArrival::Arrived
                                                                                  : RowArrival::NotArrived;
    // The stored bytes must equal the outgoing file exactly, and the select must find a single
    // record, the same condition under which storeImage reports one row updated.
    return rows.rowCount() == 1 && rows.row(0).at(0).toByteArray() == image ? RowArrival::Arrived
                                                                            : RowArrival::NotArrived;
}

} // namespace ODBC_Code
