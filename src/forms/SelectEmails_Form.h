#pragma once
// The "Select Emails" dialog: one row per message of a POP3 mailbox (subject, sender, date,
// number of attachments, size) with a tick box; OK downloads the ticked messages, Cancel
// none. Refresh reads the mailbox again. Its place is kept under its own name.
//
// Chooser() is what an interactive download (Email_Code.SelectAndDownloadEmails) shows;
// start-up installs it.

#include "upload/Email_Code_Download.h"

#include <QDialog>
#include <QStringList>

class QPushButton;
class QTreeWidget;

namespace Mail {
class Pop3Client;
}

class SelectEmails_Form : public QDialog
{
    Q_OBJECT
public:
    explicit SelectEmails_Form(QWidget* parent = nullptr);
    ~SelectEmails_Form() override;

    static Email_Code::EmailSelector* Chooser();

    void SetMailman(Mail::Pop3Client* mailbox) { m_mailbox = mailbox; }
    // Fills the list from the mailbox; a failed login is shown and leaves the list as it is.
    void FillEmail_ListView();
    // The ids of the ticked messages, in list order (empty when none).
    QStringList GetUIDLs() const;
    [[nodiscard]] bool UserCancelled() const { return m_userCancelled; }
    // Sets the column widths, shows the dialog modally (filling the list first) and drops
    // the mailbox afterwards.
    void ShowForm();

    QTreeWidget* Email_ListView = nullptr;
    QPushButton* Refresh_Button = nullptr;
    QPushButton* OK_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;

    static constexpr const char* PositionKey = "SelectEmails_Form";

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void setColumnWidths();

    Mail::Pop3Client* m_mailbox = nullptr;
    bool m_userCancelled = true;
};
