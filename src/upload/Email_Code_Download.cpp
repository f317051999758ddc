#include "upload/Email_Code_Download.h"

#include "foundation/Common_Functions_Text.h"
#include "foundation/Debug_Code.h"
#include "output/OutputPaths.h"
#include "upload/Email_Code.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryFile>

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

struct Pending
{
    std::unique_ptr<QTemporaryFile> file;
    QString ownName; // cleaned base name of the attachment
};

bool failProcess(const QString& text)
{
    Debug_Code::LogError(kEmailCodeDownloadModule, QStringLiteral("ProcessEmail"), text);
    return false;
}

// Fetches, saves and deletes one message; false when it stays on the server.
bool takeMessage(Mail::Pop3Client& mailbox, const QString& uidl, const QString& folder, bool nameByRecipient,
                 bool subjectPrefix, const QString& procedure, QList<SavedAttachment>* saved = nullptr)
{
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
    if (!mailbox.remove(uidl)) {
        Debug_Code::LogError(kEmailCodeDownloadModule, procedure,
                             QStringLiteral("The email ") + uidl +
                                 QStringLiteral(" was saved but could not be deleted on the server: ") +
                                 mailbox.lastError());
        return false;
    }
    return true;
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
    std::vector<Pending> pending;
    for (const Mail::ReceivedAttachment& attachment : message.attachments) {
        if (!IsAcceptedAttachment(attachment.fileName)) continue;
        auto file = std::make_unique<QTemporaryFile>(
            QDir(folder).filePath(QStringLiteral(".velmora-mail-XXXXXX.part")));
        errno = 0;
        if (!file->open() || file->write(attachment.data) != attachment.data.size() || !file->flush() ||
            ::fsync(file->handle()) != 0) {
            const QString why =
                errno != 0 ? QString::fromLocal8Bit(std::strerror(errno)) : file->errorString();
            return failProcess(QStringLiteral("Cannot write the attachment ") +
                               cleanedBaseName(attachment.fileName) + QStringLiteral(" into ") + folder +
                               QStringLiteral(": ") + why);
        }
        file->close();
        // Readable as a file saved by the program would be, not only by its owner.
        file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                             QFileDevice::ReadOther);
        pending.push_back({std::move(file), cleanedBaseName(attachment.fileName)});
    }

    int counter = 0;
    for (Pending& p : pending) {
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
            if (p.file->rename(candidate)) {
                target = candidate;
                break;
            }
            if (!QFileInfo::exists(candidate))
                return failProcess(QStringLiteral("Cannot move the attachment ") + p.ownName +
                                   QStringLiteral(" to ") + candidate + QStringLiteral(": ") +
                                   p.file->errorString());
        }
        p.file->setAutoRemove(false);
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
    Mail::Pop3Client mailbox(Pop3SettingsFor(host, user, password));
    if (!mailbox.login()) {
        Debug_Code::LogError(
            kEmailCodeDownloadModule, proc,
            QStringLiteral("Unable to login to Pop3 Server, please check your Pop3 Server settings! (") +
                mailbox.lastError() + u')');
        return -1;
    }
    const QList<Mail::Pop3Entry> entries = mailbox.messages();
    Debug_Code::LogMessage(QStringLiteral("Logged into Pop3 Server!"), Debug_Code::Info);
    Debug_Code::LogMessage(QStringLiteral("Pop3 Server Unread Message Count = ") +
                               QString::number(entries.size()),
                           Debug_Code::Info);
    if (entries.isEmpty()) return 0;

    int32_t taken = 0;
    progressShow(int32_t(entries.size()));
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (takeMessage(mailbox, entries.at(i).uidl, folder, nameByRecipient, subjectPrefix, proc, saved))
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
    Mail::Pop3Client mailbox(Pop3SettingsFor(host, user, password));
    QStringList uidls;
    if (!selector->ChooseEmails(mailbox, &uidls) || uidls.isEmpty()) return 0;
    // The operator may have taken a while: the mailbox is listed again, and the ids find
    // their messages in it.
    if (!mailbox.login()) {
        Debug_Code::LogError(kEmailCodeDownloadModule, proc, mailbox.lastError());
        return 0;
    }
    int32_t taken = 0;
    progressShow(int32_t(uidls.size()));
    for (qsizetype i = 0; i < uidls.size(); ++i) {
        if (!takeMessage(mailbox, uidls.at(i), folder, nameByRecipient, subjectPrefix, proc)) continue;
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
