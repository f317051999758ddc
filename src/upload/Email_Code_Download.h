#pragma once
// Downloading mail: the accepted attachments (TIF, JPG, PDF, BMP, GIF, PNG) of the messages
// in a POP3 mailbox become files in an input folder, where input-queue polling or routing
// picks them up.
//
// A message is deleted on the server only after every accepted attachment of it has been
// written completely: each is written to a hidden file in the target folder (recorded while
// it exists, so a killed run leaves none for good), flushed to disk and then renamed to its
// final name, which never replaces an existing file. A message whose attachments cannot all
// be written, that cannot be read, or that breaks off in transfer stays on the server (and
// is logged).
//
// A POP3 delete takes effect only when the session ends, and a server may refuse it: so a
// saved message is recorded (its UIDL, per server and user, in the data folder's "Mail
// Taken") before its delete. A later session never saves a recorded message again: it
// only deletes it (a refusal is logged once per message); the entry goes once the server
// no longer lists the message.
//
// File names: the attachment's name is taken only as a cleaned base name (no folder part,
// no path separators, control characters or characters a Windows name cannot hold).

#include "platform/mail/Pop3Client.h"
#include "platform/mail/ReceivedMessage.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace Email_Code {

// The status window of a download, which comes later in the layer order and implements
// this: shown with its caption and number of steps, moved on after each message, closed.
class DownloadProgress
{
public:
    virtual ~DownloadProgress() = default;
    virtual void Show(const QString& caption, int32_t steps) = 0;
    virtual void Step(int32_t position) = 0;
    virtual void Close() = 0;
};

// The "Select Emails" dialog: shown modally over a mailbox (logged in or not), it gives the
// ids of the messages the operator ticked. False when it was cancelled.
class EmailSelector
{
public:
    virtual ~EmailSelector() = default;
    [[nodiscard]] virtual bool ChooseEmails(Mail::Pop3Client& mailbox, QStringList* uidls) = 0;
};

// The windows a download uses; the window layer installs them at start-up (nullptr: none;
// then a choosing download logs that it cannot ask and fetches nothing).
void setDownloadWindows(DownloadProgress* progress, EmailSelector* selector);

// The connection to a POP3 server named "name", "name:port" or "[v6]:port" (port 110 when
// none), secured as the user settings say (MailAllowPlainText, MailCAFile).
Mail::Pop3Settings Pop3SettingsFor(const QString& host, const QString& user, const QString& password);

// With choose: SelectAndDownloadEmails, otherwise DownloadEmails.
void FetchEmails(const QString& folder, bool nameByRecipient, bool subjectPrefix, const QString& host,
                 const QString& user, const QString& password, bool choose);

// A file a download saved, with the sender of the message it came in ("Name <address>" or
// "address", as the message gives it).
struct SavedAttachment
{
    QString path;
    QString sender;
};

// Takes every message of the mailbox. Returns the number of messages taken (saved and
// deleted on the server); -1 when the login failed (logged, no message box). saved (when
// given) receives each file saved, in order.
int32_t DownloadEmails(const QString& folder, bool nameByRecipient, bool subjectPrefix, const QString& host,
                       const QString& user, const QString& password, QList<SavedAttachment>* saved = nullptr);

// Takes the messages the operator ticks in the selection dialog. Returns the number taken.
int32_t SelectAndDownloadEmails(const QString& folder, bool nameByRecipient, bool subjectPrefix,
                                const QString& host, const QString& user, const QString& password);

// Writes the message's accepted attachments into folder. False (logged) when one could not
// be written; the attachments already renamed into the folder then stay there. saved (when
// given) receives each file written.
[[nodiscard]] bool ProcessEmail(const Mail::ReceivedMessage& message, const QString& folder,
                                bool nameByRecipient, bool subjectPrefix,
                                QList<SavedAttachment>* saved = nullptr);

// True when the attachment's name has one of the accepted extensions (any letter case).
[[nodiscard]] bool IsAcceptedAttachment(const QString& fileName);

// One row of the selection list.
struct MailboxRow
{
    QString uidl;
    QString subject;
    QString sender;
    QDateTime date;
    int32_t attachments = -1; // -1: not counted (a large message is listed by its headers)
    int64_t size = 0;
};

// Logs in and reads the rows of the selection list. False when the login fails.
[[nodiscard]] bool MailboxRows(Mail::Pop3Client& mailbox, QList<MailboxRow>* rows);

} // namespace Email_Code
