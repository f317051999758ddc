#include "upload/Email_Code_Download.h"

#include "foundation/Common_Functions_Text.h"
#include "foundation/Debug_Code.h"
#include "foundation/Trap.h"
#include "foundation/SystemFolders_Class.h"
#include "foundation/TakenRecord.h"
#include "output/OutputPaths.h"
#include "platform/system/FileOps.h"
#include "platform/system/FileSystem.h"
#include "settings/VelmoraSettings_Class.h"
#include "upload/Email_Code.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <memory>

#include <unistd.h>

namespace Email_Code {

namespace {

const QString kEmailCodeDownloadModule = QStringLiteral("Email_Code");
const QString kDownloadCaption = QStringLiteral("Downloading Email(s) ... Please Wait");
// A message up to this size is fetched whole for the selection list, so that its
// attachments can be counted; a larger one is listed by its headers.
constexpr int64_t kCountAttachmentsUpTo = 2 * 1024 * 1024;
// Room left in a file name for the counter and the extension.
constexpr int kBaseNameBytes = OutputPaths::MaxNameBytes - 40;

struct DownloadWindows
{
    DownloadProgress* progress = nullptr;
    EmailSelector* selector = nullptr;
};

DownloadWindows& windows()
{
    static DownloadWindows w;
    return w;
}

void progressShow(int32_t steps)
{
    if (windows().progress) windows().progress->Show(kDownloadCaption, steps);
}
void progressStep(int32_t position)
{
    if (windows().progress) windows().progress->Step(position);
    QCoreApplication::processEvents();
}
void progressClose()
{
    if (windows().progress) windows().progress->Close();
}

// The last part of a name from outside ("../x", "a/b", "a\b"), cleaned.
QString cleanedBaseName(const QString& name)
{
    QString unified = name;
    unified.replace(u'\\', u'/');
    return OutputPaths::CleanComponent(unified.section(u'/', -1));
}

// At most maxBytes of UTF-8, cut at a character.
QString cutToBytes(const QString& text, int maxBytes)
{
    QString cut = text;
    while (cut.toUtf8().size() > maxBytes)
        cut.chop(1);
    return cut.trimmed();
}

// The mailbox name of an address: up to its first "@", and of that the part after its
// last "<" ("Scan Job <scanjob1@example.com>" gives scanjob1).
QString mailboxName(const QString& address)
{
    QString name = address;
    const int at = name.indexOf(u'@');
    if (at >= 0) name = name.left(at);
    const int open = name.lastIndexOf(u'<');
    if (open >= 0) name = name.mid(open + 1);
    return name;
}

// An attachment written to a hidden file in the target folder, recorded while it exists (a
// run killed meanwhile leaves a record, and the next start takes the file away), until it
// takes its name; removed when it does not.
struct Pending
{
    Pending() = default;
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;
    ~Pending()
    {
        if (!placed && !temp.isEmpty()) QFile::remove(temp);
    }
    FileOps::TemporaryRecord record;
    QString temp;
    QString ownName; // cleaned base name of the attachment
    bool placed = false;
};

[[nodiscard]] bool failProcess(const QString& text)
{
    Debug_Code::LogError(kEmailCodeDownloadModule, QStringLiteral("ProcessEmail"), text);
    return false;
}

// The mails of one mailbox whose attachments are saved and whose delete has not taken effect
// yet: a POP3 delete happens only when the session ends with QUIT, and a server may refuse
// it. A recorded mail is never saved again; its delete is tried again at each session, and
// its entry goes once the server no longer lists it.
const QByteArray kSaved = QByteArrayLiteral("saved");
const QByteArray kRefusalTold = QByteArrayLiteral("saved, delete refused (logged)");

TakenRecord savedMails(const Mail::Pop3Settings& s)
{
    const QString parent = FileSystem::BuildPath(
        FileSystem::BuildPath(SystemFolders_Class().CommonApplicationData(), VelmoraSettings_Class::ProductSubPath()),
        QStringLiteral("Mail Taken"));
    return TakenRecord(parent, s.host.toLower().toUtf8() + ':' + QByteArray::number(s.port) + '\t' +
                                   s.user.toUtf8());
}

// Forgets the recorded mails the server no longer lists (their deletes took effect).
void forgetDeleted(TakenRecord& record, const Mail::Pop3Client& mailbox)
{
    // A listing cut at its limit may not show a recorded mail that is still there.
    if (mailbox.messages().size() >= Mail::Pop3Client::kMaxMessages) return;
    QList<QByteArray> listed;
    for (const Mail::Pop3Entry& e : mailbox.messages())
        listed.append(e.uidl.toLatin1());
    record.keepOnly(listed);
}

// The delete of a saved mail; a refusal is logged once per mail, not at every session.
[[nodiscard]] bool removeSaved(Mail::Pop3Client& mailbox, TakenRecord& record, const QString& uidl,
                               const QString& procedure, bool before)
{
    if (mailbox.remove(uidl)) {
        if (before)
            Debug_Code::LogMessage(QStringLiteral("The email ") + uidl +
                                       QStringLiteral(", saved before, is now deleted on the server"),
                                   Debug_Code::Info);
        return true;
    }
    const QByteArray key = uidl.toLatin1();
    if (record.state(key) == kRefusalTold) {
        Debug_Code::LogMessage(QStringLiteral("The email ") + uidl +
                                   QStringLiteral(", saved before, still cannot be deleted on the server: ") +
                                   mailbox.lastError(),
                               Debug_Code::Detail);
        return false;
    }
    QString error;
    const bool told = record.put(key, kRefusalTold, &error);
    Debug_Code::LogError(kEmailCodeDownloadModule, procedure,
                         QStringLiteral("The email ") + uidl +
                             QStringLiteral(" was saved but could not be deleted on the server: ") +
                             mailbox.lastError() +
                             (told || record.contains(key)
                                  ? QStringLiteral("; it is remembered and not saved again")
                                  : QStringLiteral("; the record of saved emails cannot be written (%1)").arg(error)));
    return false;
}

// Fetches, saves and deletes one message; false when it stays on the server. A message
// saved before (by a session that ended before its delete took effect) is only deleted.
[[nodiscard]] bool takeMessage(Mail::Pop3Client& mailbox, TakenRecord& record, const QString& uidl,
                               const QString& folder, bool nameByRecipient, bool subjectPrefix,
                               const QString& procedure, QList<SavedAttachment>* saved = nullptr)
{
    const QByteArray key = uidl.toLatin1();
    if (record.contains(key)) {
        // Saved before: it is not taken again whether or not the server now deletes it (a
        // refusal is logged by removeSaved and remembered).
        DropResult(removeSaved(mailbox, record, uidl, procedure, true), "logged inside; the email is not taken again");
        return false;
    }
    QByteArray bytes;
    if (!mailbox.fetch(uidl, &bytes)) {
        Debug_Code::LogMessage(QStringLiteral("Failed to retrieve email. uidl = ") + uidl +
                                   QStringLiteral(": ") + mailbox.lastError(),
                               Debug_Code::Warning);
        return false;
    }
    Mail::ReceivedMessage message;
    QString error;
    if (!Mail::readMessage(bytes, &message, &error)) {
        Debug_Code::LogError(kEmailCodeDownloadModule, procedure,
                             QStringLiteral("The email ") + uidl +
                                 QStringLiteral(" was left on the server: ") + error);
        return false;
    }
    if (!ProcessEmail(message, folder, nameByRecipient, subjectPrefix, saved)) {
        Debug_Code::LogError(kEmailCodeDownloadModule, procedure,
                             QStringLiteral("The attachments of email ") + uidl +
                                 QStringLiteral(" could not be saved; it was left on the server"));
        return false;
    }
    // Recorded before the delete: a session that ends before its QUIT (a kill, a lost
    // connection) leaves the mail on the server, and the next one must not save it again.
    if (!record.put(key, kSaved, &error))
        Debug_Code::LogError(kEmailCodeDownloadModule, procedure,
                             QStringLiteral("The email ") + uidl +
                                 QStringLiteral(" was saved, but the record of saved emails cannot be written: ") +
                                 error);
    return removeSaved(mailbox, record, uidl, procedure, false);
}

} // namespace

void setDownloadWindows(DownloadProgress* progress, EmailSelector* selector)
{
    windows() = {progress, selector};
}

Mail::Pop3Settings Pop3SettingsFor(const QString& host, const QString& user, const QString& password)
{
    Mail::Pop3Settings s;
    SplitHost(host, 110, &s.host, &s.port);
    s.user = user;
    s.password = password;
    s.tls = MailTlsPolicy();
    s.caFile = MailCAFile();
    // The mail component's numeric option, always 30: the time allowed to connect.
    s.connectTimeoutSeconds = 30;
    return s;
}

bool IsAcceptedAttachment(const QString& fileName)
{
    static const QStringList accepted{QStringLiteral("TIF"), QStringLiteral("JPG"), QStringLiteral("PDF"),
                                      QStringLiteral("BMP"), QStringLiteral("GIF"), QStringLiteral("PNG")};
    return accepted.contains(QFileInfo(cleanedBaseName(fileName)).suffix().toUpper());
}

bool ProcessEmail(const Mail::ReceivedMessage& message, const QString& folder, bool nameByRecipient,
                  bool subjectPrefix, QList<SavedAttachment>* saved)
{
    if (!QFileInfo(folder).isDir())
        return failProcess(QStringLiteral("The folder ") + folder + QStringLiteral(" does not exist"));
    const QString subject = Common_Functions::TruncateAtInvalidChar(message.subject);

    // Every accepted attachment is written completely before any takes its name.
    std::vector<std::unique_ptr<Pending>> pending;
    for (const Mail::ReceivedAttachment& attachment : message.attachments) {
        if (!IsAcceptedAttachment(attachment.fileName)) continue;
        auto p = std::make_unique<Pending>();
        p->ownName = cleanedBaseName(attachment.fileName);
        int error = 0;
        p->temp = FileOps::createUnique(folder, QStringLiteral(".velmora-mail-"), QStringLiteral(".part"), &error,
                                        &p->record);
        if (p->temp.isEmpty())
            return failProcess(QStringLiteral("Cannot write the attachment ") + p->ownName +
                               QStringLiteral(" into ") + folder + QStringLiteral(": ") +
                               QString::fromLocal8Bit(std::strerror(error)));
        QFile file(p->temp);
        errno = 0;
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(attachment.data) != attachment.data.size() || !file.flush() || ::fsync(file.handle()) != 0) {
            const QString why = errno != 0 ? QString::fromLocal8Bit(std::strerror(errno)) : file.errorString();
            return failProcess(QStringLiteral("Cannot write the attachment ") + p->ownName +
                               QStringLiteral(" into ") + folder + QStringLiteral(": ") + why);
        }
        file.close();
        // Readable as a file saved by the program would be, not only by its owner.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                            QFileDevice::ReadOther);
        pending.push_back(std::move(p));
    }

    int counter = 0;
    for (std::unique_ptr<Pending>& owned : pending) {
        Pending& p = *owned;
        const QFileInfo own(p.ownName);
        const QString extension = own.suffix();
        QString base;
        if (nameByRecipient) {
            base = mailboxName(message.firstRecipient);
        } else {
            base = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")) +
                   QStringLiteral(" - ");
            if (subjectPrefix) base += subject + QStringLiteral(" - ");
            base += own.completeBaseName();
        }
        base = cutToBytes(OutputPaths::CleanComponent(base), kBaseNameBytes);
        QString target;
        for (;;) {
            const QString name =
                counter == 0 ? base + u'.' + extension
                             : base + u'(' + QString::number(counter) + QStringLiteral(").") + extension;
            ++counter;
            const QString candidate = QDir(folder).filePath(OutputPaths::CleanComponent(name));
            if (QFileInfo::exists(candidate)) continue;
            // The rename never replaces a file: one that appeared meanwhile takes the next name.
            const int rc = FileOps::renameNoReplace(p.temp, candidate);
            if (rc == 0) {
                target = candidate;
                break;
            }
            if (rc != EEXIST)
                return failProcess(QStringLiteral("Cannot move the attachment ") + p.ownName +
                                   QStringLiteral(" to ") + candidate + QStringLiteral(": ") +
                                   QString::fromLocal8Bit(std::strerror(rc)));
        }
        p.placed = true;
        if (saved) saved->append({target, message.sender});
        Debug_Code::LogMessage(QStringLiteral("Saved email attachment ") + p.ownName +
                                   QStringLiteral(" as ") + target,
                               Debug_Code::Info);
    }
    return true;
}

int32_t DownloadEmails(const QString& folder, bool nameByRecipient, bool subjectPrefix, const QString& host,
                       const QString& user, const QString& password, QList<SavedAttachment>* saved)
{
    const QString proc = QStringLiteral("DownloadEmails");
    const Mail::Pop3Settings settings = Pop3SettingsFor(host, user, password);
    Mail::Pop3Client mailbox(settings);
    if (!mailbox.login()) {
        Debug_Code::LogError(
            kEmailCodeDownloadModule, proc,
            QStringLiteral("Unable to login to Pop3 Server, please check your Pop3 Server settings! (") +
                mailbox.lastError() + u')');
        return -1;
    }
    const QList<Mail::Pop3Entry> entries = mailbox.messages();
    TakenRecord record = savedMails(settings);
    forgetDeleted(record, mailbox);
    Debug_Code::LogMessage(QStringLiteral("Logged into Pop3 Server!"), Debug_Code::Info);
    Debug_Code::LogMessage(QStringLiteral("Pop3 Server Unread Message Count = ") +
                               QString::number(entries.size()),
                           Debug_Code::Info);
    if (entries.isEmpty()) return 0;

    int32_t taken = 0;
    progressShow(int32_t(entries.size()));
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (takeMessage(mailbox, record, entries.at(i).uidl, folder, nameByRecipient, subjectPrefix, proc, saved))
            ++taken;
        progressStep(int32_t(i + 1));
    }
    Debug_Code::LogMessage(QStringLiteral("Pop3 Server Downloaded ") + QString::number(taken) +
                               QStringLiteral(" Emails"),
                           Debug_Code::Info);
    progressClose();
    return taken;
}

int32_t SelectAndDownloadEmails(const QString& folder, bool nameByRecipient, bool subjectPrefix,
                                const QString& host, const QString& user, const QString& password)
{
    const QString proc = QStringLiteral("SelectAndDownloadEmails");
    EmailSelector* selector = windows().selector;
    if (!selector) {
        Debug_Code::LogError(kEmailCodeDownloadModule, proc, QStringLiteral("There is no window to choose the emails in"));
        return 0;
    }
    const Mail::Pop3Settings settings = Pop3SettingsFor(host, user, password);
    Mail::Pop3Client mailbox(settings);
    QStringList uidls;
    if (!selector->ChooseEmails(mailbox, &uidls) || uidls.isEmpty()) return 0;
    // The operator may have taken a while: the mailbox is listed again, and the ids find
    // their messages in it.
    if (!mailbox.login()) {
        Debug_Code::LogError(kEmailCodeDownloadModule, proc, mailbox.lastError());
        return 0;
    }
    TakenRecord record = savedMails(settings);
    forgetDeleted(record, mailbox);
    int32_t taken = 0;
    progressShow(int32_t(uidls.size()));
    for (qsizetype i = 0; i < uidls.size(); ++i) {
        if (!takeMessage(mailbox, record, uidls.at(i), folder, nameByRecipient, subjectPrefix, proc)) continue;
        ++taken;
        progressStep(int32_t(i + 1));
    }
    progressClose();
    return taken;
}

void FetchEmails(const QString& folder, bool nameByRecipient, bool subjectPrefix, const QString& host,
                 const QString& user, const QString& password, bool choose)
{
    if (choose)
        SelectAndDownloadEmails(folder, nameByRecipient, subjectPrefix, host, user, password);
    else
        DownloadEmails(folder, nameByRecipient, subjectPrefix, host, user, password);
}

bool MailboxRows(Mail::Pop3Client& mailbox, QList<MailboxRow>* rows)
{
    rows->clear();
    if (!mailbox.login()) {
        Debug_Code::LogError(kEmailCodeDownloadModule, QStringLiteral("FillEmail_ListView"), mailbox.lastError());
        return false;
    }
    for (const Mail::Pop3Entry& entry : mailbox.messages()) {
        MailboxRow row;
        row.uidl = entry.uidl;
        row.size = entry.size;
        const bool whole = entry.size >= 0 && entry.size <= kCountAttachmentsUpTo;
        QByteArray bytes;
        Mail::ReceivedMessage message;
        QString error;
        if (mailbox.fetch(entry.uidl, &bytes, !whole) && Mail::readMessage(bytes, &message, &error, true)) {
            row.subject = message.subject;
            row.sender = message.sender;
            row.date = message.date;
            if (whole) row.attachments = int32_t(message.attachments.size());
        } else {
            Debug_Code::LogMessage(QStringLiteral("Cannot read the headers of email ") + entry.uidl +
                                       QStringLiteral(": ") + (error.isEmpty() ? mailbox.lastError() : error),
                                   Debug_Code::Warning);
        }
        rows->append(row);
    }
    return true;
}

} // namespace Email_Code
