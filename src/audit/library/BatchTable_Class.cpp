#include "audit/library/BatchTable_Class.h"

#include "audit/library/AuditTable_Class.h"
#include "audit/library/BatchHolderTag.h"
#include "audit/library/BatchImage.h"
#include "audit/library/DocsGlobals.h"
#include "audit/library/DocsSql.h"
#include "audit/library/Docs_Code.h"
#include "audit/library/UserTable_Class.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Debug_Code.h"
#include "foundation/Trap.h"
#include "foundation/MsgBox.h"
#include "platform/system/FileOps.h"
#include "platform/system/FileSystem.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"

#include <QDate>
#include <QFileInfo>
#include <QTime>

#include <cstring>
#include <utility>

namespace {
const QString kBatchTableModule = QStringLiteral("BatchTable_Class");
const QString kBatchNoUser = QStringLiteral("**NOUSER**");

// Who sees which batches: every batch for an administrator or with "Show All Users
// Batches"; otherwise the batches of the user's scan and profile roles. A user with
// neither role (batch mode refuses such a user at start-up) gets the narrowest, profile.
DocsSql::BatchRole batchRole()
{
    const UserTable_Class* users = Docs().UserTable.get();
    UserSettings_Class* settings = UserSettingsIfLoaded();
    if ((settings && settings->ShowAllUsersBatches()) || (users && users->IsAdministrator()))
        return DocsSql::BatchRole::All;
    const bool scan = users && users->IsScanUser();
    const bool profile = users && users->IsProfileUser();
    if (scan && profile) return DocsSql::BatchRole::ScanAndProfile;
    if (scan) return DocsSql::BatchRole::Scan;
    return DocsSql::BatchRole::Profile;
}

QString currentBatchUser()
{
    const UserTable_Class* users = Docs().UserTable.get();
    return users ? users->CurrentUserID() : QString();
}

// What this running program's locks carry; never empty, so that a lock taken here is
// always found again here, and by no other copy of the program.
QString thisWorkstation()
{
    return BatchHolderTag::Here();
}

int batchCompareText(const QString& a, const QString& b, Qt::CaseSensitivity cs = Qt::CaseInsensitive)
{
    const int c = a.compare(b, cs);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

template <typename T> int batchCompareValues(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

int64_t batchDateKey(const QString& text)
{
    const QDate date = QDate::fromString(text.trimmed(), QStringLiteral("dd/MM/yyyy"));
    return date.isValid() ? date.toJulianDay() : std::numeric_limits<int64_t>::min();
}

int batchTimeKey(const QString& text)
{
    const QTime time = QTime::fromString(text.trimmed(), QStringLiteral("HH:mm:ss"));
    return time.isValid() ? time.msecsSinceStartOfDay() : -1;
}

int batchPagesKey(const QString& text)
{
    bool ok = false;
    const int pages = text.trimmed().toInt(&ok);
    return ok ? pages : 0;
}
} // namespace

QString BatchTable_Class::SystemIdOf(const QString& userId)
{
    const UserTable_Class* users = Docs().UserTable.get();
    return users ? users->GetSystem_ID(users->GetUserIndex(userId)) : QString();
}

QString BatchTable_Class::Workstation()
{
    return BatchHolderTag::ThisComputer();
}

QString BatchTable_Class::HolderTag()
{
    return thisWorkstation();
}

DocsSql::BatchHolder BatchTable_Class::HolderHere(const QString& userId)
{
    return DocsSql::BatchHolder{SystemIdOf(userId), thisWorkstation()};
}

bool BatchTable_Class::send(const DocsSql::Statement& statement, TarvixResult& result,
                            const QString& procedure)
{
    QString why;
    if (DocsSql::Send(statement, result, kBatchTableModule, procedure, &why)) return true;
    m_lastFailure = why;
    return false;
}

QString BatchTable_Class::NotWrittenMessage(const QString& batchName, const QString& reason)
{
    if (reason.isEmpty()) return NotHeldMessage(batchName);
    return QStringLiteral("The batch ") + batchName +
           QStringLiteral(" was not written: the library did not take the change (") + reason +
           QStringLiteral("). Nothing was written to the batch or its image after it.");
}

QString BatchTable_Class::HolderWorkstation(const QString& batchName, bool* notRead)
{
    m_lastFailure.clear();
    TarvixResult result;
    const bool read = send(ofChosenRow(DocsSql::BatchHolderWorkstation(batchName), batchName), result,
                           QStringLiteral("HolderWorkstation"));
    if (notRead) *notRead = !read;
    return result.hasRows() ? BatchHolderTag::Computer(result.value(0, 0)) : QString();
}

bool BatchTable_Class::ReadHolder(const QString& batchName, QString* userId, QString* tag, bool* notRead)
{
    m_lastFailure.clear();
    TarvixResult result;
    const bool read =
        send(ofChosenRow(DocsSql::BatchHolderOf(DocsSql::CurrentDialect(), batchName), batchName), result,
             QStringLiteral("ReadHolder"));
    if (notRead) *notRead = !read;
    if (!read || !result.hasRows()) return false;
    *userId = result.value(0, 0);
    *tag = result.value(0, 1);
    return true;
}

BatchRead BatchTable_Class::GetBatch(const QString& batchName)
{
    m_lastFailure.clear();
    if (batchName.isEmpty()) return BatchRead::NoRow;
    TarvixResult result;
    if (!send(ofChosenRow(DocsSql::BatchGet(DocsSql::CurrentDialect(), batchName), batchName), result,
              QStringLiteral("GetBatch")))
        return BatchRead::NotRead;
    if (!result.hasRows()) return BatchRead::NoRow;
    m_inUseBy = result.value(0, 16);
    m_batchId = result.value(0, 17);
    m_message = result.value(0, 10);
    m_pages = result.value(0, 9);
    m_profileUser = result.value(0, 8);
    m_qaComplete = result.value(0, 2);
    m_qaUser = result.value(0, 5);
    m_scanDate = result.value(0, 1);
    m_scanTime = result.value(0, 0);
    m_scannedBy = result.value(0, 13);
    return BatchRead::Found;
}

bool BatchTable_Class::OwnUnconfirmedRow(const QString& batchName)
{
    return !m_unconfirmedInsert.isEmpty() && m_unconfirmedInsert == batchName &&
           BatchIsLocked(batchName, currentBatchUser());
}

bool BatchTable_Class::Create()
{
    m_nameTaken = false;
    m_lastFailure.clear();
    // A new row is no rename.
    m_oldBatchName.clear();
    // The row of a try whose outcome could not be read is this program's own: a second
    // row of the name is never made. That try counts for the next Create only.
    const QString unconfirmed = std::exchange(m_unconfirmedInsert, QString());
    if (!m_inUseBy.isEmpty() && unconfirmed == m_batchId && BatchIsLocked(m_batchId, m_inUseBy)) {
        m_userHasBatch = true;
        return true;
    }
    // The users' system ids from the library itself; "0" for a user it does not know. A
    // look-up the library did not answer is no unknown user: nothing is inserted then.
    bool idsRead = true;
    auto libraryId = [&](const QString& userId) {
        TarvixResult result;
        idsRead = send(DocsSql::PeopleSystemId(userId), result, QStringLiteral("Create")) && idsRead;
        return result.hasRows() ? result.value(0, 0) : QStringLiteral("0");
    };
    DocsSql::BatchRow row;
    row.ProfileUser = libraryId(m_profileUser);
    row.QAUser = libraryId(m_qaUser);
    row.ScanUser = libraryId(m_scannedBy);
    row.InUseBy = libraryId(m_inUseBy);
    row.InUseAt = thisWorkstation();
    row.Pages = m_pages;
    row.Message = m_message;
    row.Name = m_batchId;
    // A row of the name before the insert is not this Create's, whoever holds it (another
    // workstation, another copy of the program here, a session that was killed).
    const bool heldHere = DocsSql::Number(row.InUseBy) != QLatin1String("0");
    bool existsNotRead = false;
    if (idsRead && BatchNameExists(m_batchId, &existsNotRead)) m_nameTaken = true;
    const QString readFailure = m_lastFailure;
    if (!idsRead || existsNotRead) {
        Debug_Code::LogError(kBatchTableModule, QStringLiteral("Create"),
                             QStringLiteral("The batch %1 was not made: the library could not be read (%2)")
                                 .arg(m_batchId, readFailure));
        MsgBox(QStringLiteral("An error occurred while adding a row to the the Batch Table") +
                   QStringLiteral("\r\n\r\n") + QStringLiteral("The batch ") + m_batchId +
                   QStringLiteral(" was not made: ") + readFailure,
               MsgBoxStyle::Critical, QStringLiteral("Error"));
        m_lastFailure = readFailure;
        return false;
    }
    TarvixResult result;
    bool ok = !m_nameTaken &&
              send(DocsSql::BatchInsert(DocsSql::CurrentDialect(), row), result, QStringLiteral("Create"));
    // Why the insert failed, when it did: the read-back below may answer, but not say why.
    const QString insertFailure = ok ? QString() : m_lastFailure;
    // The insert makes no row when the name is taken (a library with a unique key on the
    // name refuses it, and the relay answers a refusal with its text only); a reply lost
    // after it ran says nothing of the row. Read back whether the row is there, and whose:
    // held by this program it is this Create's, as no row of the name was there before.
    if (heldHere && !m_nameTaken) {
        TarvixResult back;
        const bool read =
            send(DocsSql::BatchHeldBy(HolderHere(m_inUseBy), m_batchId), back, QStringLiteral("Create"));
        ok = read && back.hasRows() && back.value(0, 0) != QStringLiteral("0");
        m_userHasBatch = ok;
        m_unconfirmedInsert = read ? QString() : m_batchId;
        m_nameTaken = read && !ok && BatchNameExists(m_batchId);
    }
    if (m_nameTaken) {
        Debug_Code::LogError(kBatchTableModule, QStringLiteral("Create"),
                             QStringLiteral("The batch %1 was made by another workstation first: nothing was "
                                            "written")
                                 .arg(m_batchId));
    } else if (!ok) {
        const QString why = insertFailure.isEmpty() ? m_lastFailure : insertFailure;
        const QString missing = MissingWorkstationColumn();
        MsgBox(missing.isEmpty()
                   ? QStringLiteral("An error occurred while adding a row to the the Batch Table") +
                         (why.isEmpty() ? QString()
                                        : QStringLiteral("\r\n\r\n") + QStringLiteral("The batch ") +
                                              m_batchId + QStringLiteral(" was not made: ") + why)
                   : missing,
               MsgBoxStyle::Critical, QStringLiteral("Error"));
        m_lastFailure = why;
    }
    return ok;
}

bool BatchTable_Class::Update(const QString& batchName, bool noAudit)
{
    m_lastFailure.clear();
    // The rename is this write's: a refused or failed one leaves nothing for the next write.
    const QString oldBatchName = std::exchange(m_oldBatchName, QString());
    // A rename onto a name that exists writes nothing; nor does one whose check was not
    // answered.
    bool renameNotRead = false;
    if (!oldBatchName.isEmpty() && oldBatchName != m_batchId &&
        (BatchNameExists(m_batchId, &renameNotRead) || renameNotRead)) {
        if (!renameNotRead)
            m_lastFailure = QStringLiteral("a batch named ") + m_batchId + QStringLiteral(" exists");
        Debug_Code::LogError(kBatchTableModule, QStringLiteral("Update"),
                             QStringLiteral("The batch %1 was not renamed %2: %3")
                                 .arg(oldBatchName, m_batchId, m_lastFailure));
        return false;
    }

    DocsSql::BatchRow row;
    row.QAComplete = m_qaComplete;
    row.ProfileUser = SystemIdOf(m_profileUser);
    row.QAUser = SystemIdOf(m_qaUser);
    row.Pages = m_pages;
    row.Message = m_message;
    row.ScanUser = SystemIdOf(m_scannedBy);
    row.InUseBy = SystemIdOf(m_inUseBy);
    row.InUseAt = thisWorkstation();
    row.Name = m_batchId;
    const QString key = oldBatchName.isEmpty() ? batchName : oldBatchName;
    // The chosen row keeps its key through a rename.
    const QString rowId = ChosenRowId(key);
    // Only the batch's holder writes it: after an administrator's unlock and another user's
    // lock, the former holder's write would take the batch back and undo the other's work.
    const DocsSql::BatchHolder me = HolderHere(currentBatchUser());
    TarvixResult held;
    if (!send(DocsSql::OfBatchRow(DocsSql::BatchHeldBy(me, key), rowId), held, QStringLiteral("Update")))
        return false;
    if (!held.hasRows()) {
        Debug_Code::LogError(kBatchTableModule, QStringLiteral("Update"),
                             QStringLiteral("The batch %1 is not held by %2 at %3: nothing was written")
                                 .arg(key, currentBatchUser(), me.workstation));
        return false;
    }
    TarvixResult result;
    // The library's refusal of the write (a deadlock victim, a value too long, its database
    // gone behind the relay) leaves the row as it was, held here all the same: the read
    // below would take it for written.
    if (!send(DocsSql::OfBatchRow(DocsSql::BatchUpdate(row, key, me), rowId), result,
              QStringLiteral("Update"))) {
        Debug_Code::LogError(kBatchTableModule, QStringLiteral("Update"),
                             QStringLiteral("The batch %1 was not written: %2").arg(key, m_lastFailure));
        return false;
    }
    // The write applies only while this program holds the batch; read back under the row's
    // name whether it still does. Only this program puts its own mark on a row, so a row it
    // holds now is one it held when the write came.
    TarvixResult back;
    const bool ok =
        send(DocsSql::OfBatchRow(m_inUseBy.isEmpty() ? DocsSql::BatchFreeRow(m_batchId)
                                                     : DocsSql::BatchHeldBy(HolderHere(m_inUseBy), m_batchId),
                                 rowId),
             back, QStringLiteral("Update")) &&
        back.hasRows();
    if (!ok) {
        Debug_Code::LogError(
            kBatchTableModule, QStringLiteral("Update"),
            QStringLiteral("The batch %1 was not written: it is no longer held by %2 at %3, or "
                           "the library did not answer")
                .arg(key, currentBatchUser(), me.workstation));
        return false;
    }
    if (!rowId.isEmpty()) m_chosenName = m_batchId;
    if (noAudit) return ok;

    const int16_t action =
        oldBatchName.isEmpty() ? AuditTable_Class::ModifiedBatch : AuditTable_Class::ChangedBatchName;
    QString why;
    if (!RequireAuditTable().QuickAudit(m_batchId, action, GetAuditText(oldBatchName), kBatchNoUser, &why))
        Debug_Code::LogError(
            kBatchTableModule, QStringLiteral("Update"),
            QStringLiteral("The batch %1 was written, but not its audit row: %2").arg(m_batchId, why));
    return ok;
}

void BatchTable_Class::ChooseRow(const QString& batchName, const QString& systemId)
{
    m_chosenName = batchName;
    m_chosenId = DocsSql::Number(systemId) == QLatin1String("0") ? QString() : systemId.trimmed();
}

QString BatchTable_Class::ChosenRowId(const QString& batchName) const
{
    return !m_chosenId.isEmpty() &&
                   DocsSql::BatchNameCapitals(batchName) == DocsSql::BatchNameCapitals(m_chosenName)
               ? m_chosenId
               : QString();
}

DocsSql::Statement BatchTable_Class::ofChosenRow(const DocsSql::Statement& statement,
                                                 const QString& batchName) const
{
    return DocsSql::OfBatchRow(statement, ChosenRowId(batchName));
}

QString BatchTable_Class::MissingNameKey()
{
    TarvixResult result;
    if (!DocsSql::Send(DocsSql::BatchDoubledNames(), result, kBatchTableModule,
                       QStringLiteral("MissingNameKey")) ||
        !result.hasRows())
        return QString();
    QStringList names;
    for (int32_t r = 0; r < result.rowCount; ++r)
        names << result.value(r, 0) + QStringLiteral(" (") + result.value(r, 1) + QStringLiteral(" rows)");
    names.sort(Qt::CaseInsensitive);
    return QStringLiteral(
               "The library's batch table DOCSADM.SI_BATCH has no unique key on NAME: these batch names are "
               "each held by more than one row: ") +
           names.join(QStringLiteral(", ")) +
           QStringLiteral(
               ".  Each command of the batch list acts on the row chosen in the list only, but two stations "
               "saving one name at the same moment can still make two rows.  Please ask the library's "
               "administrator to resolve each doubled name (keep the row whose pages the image NAME.tif "
               "holds; rename or delete the other by its SYSTEM_ID) and then add the key:\r\n"
               "SELECT NAME, COUNT(*) FROM DOCSADM.SI_BATCH GROUP BY NAME HAVING COUNT(*) > 1\r\n"
               "CREATE UNIQUE INDEX SI_BATCH_NAME_KEY ON DOCSADM.SI_BATCH (NAME)");
}

bool BatchTable_Class::HeldHere(const QString& batchName, bool* notRead)
{
    return BatchIsLocked(batchName, currentBatchUser(), notRead);
}

QString BatchTable_Class::MissingWorkstationColumn()
{
    TarvixResult result;
    const QString proc = QStringLiteral("MissingWorkstationColumn");
    // The table answers, but not for the column.
    if (!DocsSql::Send(DocsSql::BatchColumnProbe(QStringLiteral("NAME")), result, kBatchTableModule, proc) ||
        DocsSql::Send(DocsSql::BatchColumnProbe(QStringLiteral("INUSEAT")), result, kBatchTableModule, proc))
        return QString();
    return QStringLiteral(
        "The library's batch table DOCSADM.SI_BATCH has no column INUSEAT, which holds the workstation of a "
        "batch's lock: no batch can be opened or made until it is added.  Please ask the library's "
        "administrator to add it as a text of 64 characters:\r\n"
        "SQL Server: ALTER TABLE DOCSADM.SI_BATCH ADD INUSEAT VARCHAR(64)\r\n"
        "Oracle: ALTER TABLE DOCSADM.SI_BATCH ADD (INUSEAT VARCHAR2(64))");
}

QString BatchTable_Class::NotHeldMessage(const QString& batchName)
{
    return QStringLiteral("The batch ") + batchName +
           QStringLiteral(" is no longer held here (an administrator may have unlocked it and someone else "
                          "taken it), or the library did not answer: nothing was written to the batch or its "
                          "image.");
}

namespace {
BatchTable_Class::DeleteStepHook& deleteStepHook()
{
    static BatchTable_Class::DeleteStepHook hook;
    return hook;
}
void reachDeleteStep(const char* step)
{
    if (deleteStepHook()) deleteStepHook()(QString::fromLatin1(step));
}
} // namespace

BatchTable_Class::DeleteStepHook BatchTable_Class::SetDeleteStepHook(DeleteStepHook hook)
{
    std::swap(deleteStepHook(), hook);
    return hook;
}

HeldBatchWrite BatchTable_Class::WriteHeld(const QString& batchName, bool deleteRow, bool noAudit,
                                           const BatchImageStep& image)
{
    m_lastFailure.clear();
    const QString name = deleteRow || m_batchId.isEmpty() ? batchName : m_batchId;
    if (deleteRow) return DeleteHeld(batchName, BatchImage::CurrentPath(name), image);
    HeldBatchWrite out;
    out.image = BatchImage::CurrentPath(name);
    if (!Update(batchName, noAudit)) {
        out.reason = m_lastFailure;
        return out;
    }
    out.outcome = HeldBatchWrite::Written;
    if (image.kind == BatchImageStep::Keep) return out;
    if (out.image.isEmpty()) {
        out.outcome = HeldBatchWrite::ImageNotWritten;
        out.reason = BatchImage::NameRefusal(name);
        return out;
    }
    if (image.kind == BatchImageStep::Replace) {
        if (const int err = FileOps::copyOver(image.source, out.image)) {
            out.outcome = HeldBatchWrite::ImageNotWritten;
            out.reason = QString::fromLocal8Bit(strerror(err));
        }
        return out;
    }
    return out;
}

HeldBatchWrite BatchTable_Class::DeleteHeld(const QString& batchName, const QString& imagePath,
                                            const BatchImageStep& image)
{
    HeldBatchWrite out;
    out.image = imagePath;
    m_lastFailure.clear();
    // A delete renames nothing.
    m_oldBatchName.clear();
    FinishLeftDeletes();
    const DocsSql::BatchHolder me = HolderHere(currentBatchUser());
    const auto notDeleted = [&] {
        Debug_Code::LogError(kBatchTableModule, QStringLiteral("Delete"),
                             QStringLiteral("The batch %1 was not deleted: it is not held by %2 at %3, or "
                                            "the library did not answer")
                                 .arg(batchName, currentBatchUser(), me.workstation));
    };
    // The image goes with the row only: while the batch is still held here it is moved aside
    // under a name of this program's, so that a batch of the same name made once the row is
    // gone writes its own image and never loses it to this delete.
    const bool removeImage = image.kind == BatchImageStep::Remove && !out.image.isEmpty();
    BatchImage::AsideImage aside;
    if (removeImage && QFileInfo::exists(out.image)) {
        if (!HeldHere(batchName)) {
            out.reason = m_lastFailure;
            notDeleted();
            return out;
        }
        QString error;
        if (!BatchImage::SetAside(out.image, batchName, image.keepCopyIn, &aside, &error)) {
            Debug_Code::LogError(
                kBatchTableModule, QStringLiteral("Delete"),
                QStringLiteral("The image %1 of the batch %2 cannot be moved aside (%3): the "
                               "batch is not deleted")
                    .arg(out.image, batchName, error));
            out.reason = error;
            return out;
        }
        reachDeleteStep("image set aside");
    }
    TarvixResult result;
    const bool sent = send(ofChosenRow(DocsSql::BatchDeleteHeld(batchName, me), batchName), result,
                           QStringLiteral("Delete"));
    const QString deleteFailure = m_lastFailure;
    // Gone when no row of the name is held here, nor free, any more: the row stays when
    // another holds it (or an administrator freed it) meanwhile, and so does its image. A
    // row of the name held elsewhere after the delete is a batch made again since.
    TarvixResult held, free;
    const bool gone =
        send(ofChosenRow(DocsSql::BatchHeldBy(me, batchName), batchName), held, QStringLiteral("Delete")) &&
        held.rowCount == 0 &&
        send(ofChosenRow(DocsSql::BatchFreeRow(batchName), batchName), free, QStringLiteral("Delete")) &&
        free.rowCount == 0;
    if (!gone) {
        if (!sent) m_lastFailure = deleteFailure;
        out.reason = m_lastFailure;
        if (!aside.aside.isEmpty() && !BatchImage::PutBack(aside))
            out.reason += QStringLiteral("; its image stays as ") + aside.aside;
        notDeleted();
        return out;
    }
    reachDeleteStep("row deleted");
    out.outcome = HeldBatchWrite::Written;
    // A library whose names were doubled before its unique key: the image of the name is
    // the image of the row of that name that is left, too, and stays (so it does when
    // that cannot be read).
    bool namesNotRead = false;
    if (!ChosenRowId(batchName).isEmpty() && (BatchNameExists(batchName, &namesNotRead) || namesNotRead)) {
        if (!aside.aside.isEmpty())
            DropResult(BatchImage::PutBack(aside), "PutBack logs an image it could not put back and keeps its "
                                                   "record, which the next delete finishes");
        Debug_Code::LogMessage(QStringLiteral("The row %1 of the batch %2 is deleted; its image %3 stays, as "
                                              "another row of that name is left")
                                   .arg(ChosenRowId(batchName), batchName, out.image),
                               Debug_Code::Warning);
        return out;
    }
    if (image.kind != BatchImageStep::Remove) return out;
    if (out.image.isEmpty()) {
        out.outcome = HeldBatchWrite::ImageNotWritten;
        out.reason = BatchImage::NameRefusal(batchName);
        return out;
    }
    if (aside.aside.isEmpty()) return out; // there was none
    // A copy goes to the kept folder first, and without it the image stays.
    QString error;
    if (!BatchImage::FinishDeleted(aside, &out.keptCopy, &error)) {
        out.keptCopy = FileSystem::BuildPath(image.keepCopyIn, FileSystem::GetFileName(out.image));
        out.outcome = HeldBatchWrite::ImageNotWritten;
        out.reason = error;
    }
    return out;
}

void BatchTable_Class::FinishLeftDeletes()
{
    for (const BatchImage::AsideImage& aside : BatchImage::LeftAside()) {
        // Settled by the library: a row of the name keeps (or gets back) the image; without
        // one the delete went through and the image goes as it would have.
        TarvixResult result;
        if (!DocsSql::Send(DocsSql::BatchNameExists(DocsSql::CurrentDialect(), aside.batch), result,
                           kBatchTableModule, QStringLiteral("FinishLeftDeletes")))
            continue;
        if (result.hasRows()) {
            if (BatchImage::PutBack(aside))
                Debug_Code::LogMessage(
                    QStringLiteral("The image of the batch %1 that an ended run set aside to "
                                   "delete is back as %2")
                        .arg(aside.batch, aside.image),
                    Debug_Code::Warning);
            continue;
        }
        QString kept, error;
        if (BatchImage::FinishDeleted(aside, &kept, &error))
            Debug_Code::LogMessage(
                QStringLiteral("The image of the deleted batch %1 that an ended run set aside "
                               "is removed%2")
                    .arg(aside.batch,
                         kept.isEmpty() ? QString() : QStringLiteral(", its copy kept as ") + kept),
                Debug_Code::Warning);
        else
            Debug_Code::LogError(kBatchTableModule, QStringLiteral("FinishLeftDeletes"),
                                 QStringLiteral("The image of the deleted batch %1 stays as %2: %3")
                                     .arg(aside.batch, aside.image, error));
    }
}

QString BatchTable_Class::GetAuditText(const QString& oldBatchName)
{
    QString text;
    if (!oldBatchName.isEmpty())
        text = QStringLiteral("Old Batch Name = ") + oldBatchName + QStringLiteral("|");
    text += QStringLiteral("Pages = ") + m_pages + QStringLiteral("|") + QStringLiteral("Scan User = ") +
            m_scannedBy + QStringLiteral("|") + QStringLiteral("QA User = ") + m_qaUser +
            QStringLiteral("|") + QStringLiteral("QA Complete = ") + m_qaComplete + QStringLiteral("|") +
            QStringLiteral("Profile User = ") + m_profileUser + QStringLiteral("|") +
            QStringLiteral("Message = ") + m_message;
    return text;
}

bool BatchTable_Class::Delete(const QString& batchName, const QString& /*message*/)
{
    m_lastFailure.clear();
    TarvixResult result;
    return send(ofChosenRow(DocsSql::BatchDelete(batchName), batchName), result, QStringLiteral("Delete"));
}

bool BatchTable_Class::BatchNameExists(const QString& batchName, bool* notRead)
{
    m_lastFailure.clear();
    TarvixResult result;
    const bool read = send(DocsSql::BatchNameExists(DocsSql::CurrentDialect(), batchName), result,
                           QStringLiteral("BatchNameExists"));
    if (notRead) *notRead = !read;
    return result.hasRows();
}

bool BatchTable_Class::BatchIsLocked(const QString& batchName, const QString& userId, bool* notRead)
{
    m_lastFailure.clear();
    TarvixResult result;
    if (userId == kBatchNoUser) {
        // Held by anybody: no free row of that name (also the answer to a read that failed:
        // *notRead tells it apart).
        const bool read = send(ofChosenRow(DocsSql::BatchFreeRow(batchName), batchName), result,
                               QStringLiteral("BatchIsLocked"));
        if (notRead) *notRead = !read;
        return !result.hasRows();
    }
    const bool read = send(ofChosenRow(DocsSql::BatchHeldBy(HolderHere(userId), batchName), batchName),
                           result, QStringLiteral("BatchIsLocked"));
    if (notRead) *notRead = !read;
    return result.hasRows() && result.value(0, 0) != QStringLiteral("0");
}

void BatchTable_Class::LockBatch(const QString& batchName, const QString& userId)
{
    // An image an ended run set aside to delete its batch is settled before any batch is
    // taken, so that the batch is taken with its image.
    FinishLeftDeletes();
    // A batch opened is an existing batch: no later Create counts it as its own.
    if (m_unconfirmedInsert == batchName) m_unconfirmedInsert.clear();
    const DocsSql::BatchHolder me = HolderHere(userId);
    m_recordNotRead = false;
    m_lockKept = false;
    TarvixResult result;
    // A lock the library refused, or one that could not be read back, is no other
    // holder's: LastFailure says why (the reads below keep the first reason).
    const bool lockSent =
        send(ofChosenRow(DocsSql::BatchLock(me, batchName), batchName), result, QStringLiteral("LockBatch"));
    const QString lockFailure = m_lastFailure;
    m_userHasBatch = BatchIsLocked(batchName, userId);
    if (!lockSent && !m_userHasBatch) {
        m_lastFailure = lockFailure;
        return;
    }
    // The user's own lock left at this computer by a copy of the program that no longer
    // runs (or in the older form naming none): the user has it back, so that a crash does
    // not lock the operator out.
    QString holderId, tag;
    if (!m_userHasBatch && ReadHolder(batchName, &holderId, &tag) &&
        holderId.compare(userId, Qt::CaseInsensitive) == 0 && BatchHolderTag::LeftAtThisComputer(tag)) {
        const bool takeOverSent = send(ofChosenRow(DocsSql::BatchTakeOver(me, batchName, tag), batchName),
                                       result, QStringLiteral("LockBatch"));
        const QString takeOverFailure = m_lastFailure;
        m_userHasBatch = BatchIsLocked(batchName, userId);
        if (!takeOverSent && !m_userHasBatch) m_lastFailure = takeOverFailure;
        if (m_userHasBatch)
            Debug_Code::LogMessage(QStringLiteral("The lock of the batch %1 that %2 left as %3 is taken over")
                                       .arg(batchName, userId, tag),
                                   Debug_Code::Warning);
    }
    if (!m_userHasBatch) return;
    // The record to work on is the one read now, while held: one that could not be read
    // leaves the record of whatever batch was read before, which is never shown or written
    // as this batch's. The lock goes back; the operator is told by the command.
    if (GetBatch(batchName) != BatchRead::NotRead) return;
    const QString readFailure = m_lastFailure;
    m_recordNotRead = true;
    m_userHasBatch = false;
    if (!send(ofChosenRow(DocsSql::BatchFree(batchName, false, me), batchName), result,
              QStringLiteral("LockBatch"))) {
        // Still held here, though nothing was opened: the command says so with both reasons.
        m_lockKept = true;
        Debug_Code::LogError(
            kBatchTableModule, QStringLiteral("LockBatch"),
            QStringLiteral("The lock of the batch %1, whose record could not be read, was not let "
                           "go: %2")
                .arg(batchName, m_lastFailure));
        m_lastFailure = readFailure + QStringLiteral("; its lock was not let go: ") + m_lastFailure;
        return;
    }
    m_lastFailure = readFailure;
}

bool BatchTable_Class::FreeBatch(const QString& batchName, bool override, bool unlock)
{
    m_lastFailure.clear();
    if (!m_userHasBatch && !override) return true;
    const QString proc = unlock ? QStringLiteral("UnlockBatch") : QStringLiteral("ReleaseBatch");
    // Only the hold changes: what a holder (or anyone else) wrote to the row stays as it is.
    // The unlock's audit row names the batch as it is read now; a row that cannot be read
    // gives the audit row its name only, never another batch's record.
    if (unlock) {
        if (GetBatch(batchName) != BatchRead::Found) {
            m_batchId = batchName;
            m_message.clear();
            m_scannedBy.clear();
            m_qaUser.clear();
            m_profileUser.clear();
            m_pages.clear();
            m_qaComplete.clear();
            m_oldBatchName.clear();
        }
    } else {
        m_inUseBy.clear();
    }
    TarvixResult result;
    // A release frees the batch only while this user holds it; an administrator's unlock
    // frees it whoever holds it. A write the library refused frees nothing: the batch stays
    // held, and no audit row says otherwise.
    if (!send(ofChosenRow(
                  DocsSql::BatchFree(batchName, unlock,
                                     override ? DocsSql::BatchHolder{} : HolderHere(currentBatchUser())),
                  batchName),
              result, proc)) {
        Debug_Code::LogError(kBatchTableModule, proc,
                             QStringLiteral("The batch %1 was not let go: %2").arg(batchName, m_lastFailure));
        return false;
    }
    if (unlock && !RequireAuditTable().QuickAudit(m_batchId, AuditTable_Class::UnlockedBatch, GetAuditText(),
                                                  kBatchNoUser))
        Debug_Code::LogError(
            kBatchTableModule, proc,
            QStringLiteral("The audit row of unlocking the batch %1 was not written").arg(batchName));
    m_userHasBatch = false;
    return true;
}

bool BatchTable_Class::ReleaseBatch(const QString& batchName, bool override)
{
    return FreeBatch(batchName, override, false);
}

QString BatchTable_Class::StillHeldMessage(const QString& batchName, const QString& reason)
{
    return QStringLiteral("The batch ") + batchName +
           QStringLiteral(" is still held here: the library did not let its lock go (") + reason +
           QStringLiteral(").  An administrator can unlock it from the batch list.");
}

bool BatchTable_Class::ReleaseOrSay(const QString& batchName)
{
    if (ReleaseBatch(batchName, false)) return true;
    const QString why = m_lastFailure;
    Debug_Code::LogError(kBatchTableModule, QStringLiteral("ReleaseBatch"),
                         QStringLiteral("The batch ") + batchName + QStringLiteral(" is still held here: ") +
                             why);
    MsgBox(StillHeldMessage(batchName, why), MsgBoxStyle::Critical);
    return false;
}

bool BatchTable_Class::UnlockBatch(const QString& batchName, bool override)
{
    return FreeBatch(batchName, override, true);
}

void BatchTable_Class::SetReturnCriteria(const QString& batchName, const QString& scanUser,
                                         const QString& qaUser, const QString& profileUser,
                                         const QString& inUse, const QString& qaComplete)
{
    const DocsSql::Statement where = DocsSql::ReturnCriteria(
        DocsSql::CurrentDialect(), batchRole(), currentBatchUser(),
        DocsSql::BatchCriteria{batchName, scanUser, qaUser, profileUser, inUse, qaComplete});
    m_returnCriteria = where.sql;
    m_criteriaRefused = where.refused;
}

QStringList BatchTable_Class::GetBatchArray()
{
    m_list.clear();
    // What the list offers has its image: one an ended run set aside is settled first.
    FinishLeftDeletes();
    const DocsSql::Dialect dialect = DocsSql::CurrentDialect();
    DocsSql::Statement statement;
    if (!m_criteriaRefused.isEmpty()) {
        statement.refused = m_criteriaRefused;
    } else {
        statement = DocsSql::BatchList(dialect, m_returnCriteria.isEmpty()
                                                    ? DocsSql::DefaultJoinClause(dialect, batchRole())
                                                    : m_returnCriteria);
    }
    m_returnCriteria.clear();
    m_criteriaRefused.clear();

    TarvixResult result;
    m_listReadFailed = !DocsSql::Send(statement, result, kBatchTableModule, QStringLiteral("GetBatchArray"));
    for (int32_t r = 0; r < result.rowCount; ++r) {
        BatchListEntry e;
        e.SystemId = result.value(r, 18);
        e.Name = DocsSql::BatchNameCapitals(result.value(r, 17));
        e.InUseBy = result.value(r, 16).toUpper();
        e.ScanUser = result.value(r, 13).toUpper();
        e.ProfileUser = result.value(r, 8).toUpper();
        e.QAUser = result.value(r, 5).toUpper();
        e.InUseByName = result.value(r, 15);
        e.ScanUserName = result.value(r, 12);
        e.ProfileUserName = result.value(r, 7);
        e.QAUserName = result.value(r, 4);
        e.Message = result.value(r, 10);
        e.Pages = result.value(r, 9);
        e.QAComplete = result.value(r, 2);
        e.Date = result.value(r, 1);
        e.Time = result.value(r, 0);
        m_list.append(e);
    }
    SortBatchList();
    QStringList lines;
    lines.reserve(m_list.size());
    for (const BatchListEntry& e : m_list)
        lines << FormatBatchLine(e);
    return lines;
}

bool BatchTable_Class::CompareBatches(const BatchListEntry& a, const BatchListEntry& b) const
{
    int code = m_sortColumn;
    bool descending = false;
    if (code == 8) {
        descending = true; // "Y" before "N"
    } else if (code == 108) {
        code = 8;
    } else if (code >= 100 && code <= 109) {
        code -= 100;
        descending = true;
    } else if (code < 0 || code > 9) {
        code = 0;
    }
    int c = 0;
    switch (code) {
    case 1:
        c = batchCompareValues(batchPagesKey(a.Pages), batchPagesKey(b.Pages));
        break;
    case 2:
        c = batchCompareValues(batchDateKey(a.Date), batchDateKey(b.Date));
        break;
    case 3:
        c = batchCompareValues(batchTimeKey(a.Time), batchTimeKey(b.Time));
        break;
    case 4:
        c = batchCompareText(a.ScanUserName, b.ScanUserName);
        break;
    case 5:
        c = batchCompareText(a.QAUserName, b.QAUserName);
        break;
    case 6:
        c = batchCompareText(a.ProfileUserName, b.ProfileUserName);
        break;
    case 7:
        c = batchCompareText(a.InUseByName, b.InUseByName);
        break;
    case 8:
        c = batchCompareText(a.QAComplete, b.QAComplete, Qt::CaseSensitive);
        break;
    case 9:
        c = batchCompareText(a.Message, b.Message);
        break;
    default:
        c = batchCompareText(a.Name, b.Name);
        break;
    }
    return descending ? c < 0 : c > 0;
}

void BatchTable_Class::SortBatchList()
{
    // An exchange sort: each place in turn gets the entry that belongs there, so entries
    // that compare equal keep the order this gives them.
    const qsizetype n = m_list.size();
    for (qsizetype j = 0; j + 1 < n; ++j) {
        for (qsizetype i = j + 1; i < n; ++i) {
            if (CompareBatches(m_list[j], m_list[i])) m_list.swapItemsAt(j, i);
        }
    }
}

QString BatchTable_Class::FormatBatchLine(const BatchListEntry& e)
{
    return QStringList{e.Name,       e.Pages,           e.Date,        e.Time,       e.ScanUserName,
                       e.QAUserName, e.ProfileUserName, e.InUseByName, e.QAComplete, e.Message}
        .join(QLatin1Char('\t'));
}
