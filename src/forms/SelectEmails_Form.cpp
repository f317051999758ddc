/*
 * Lets the operator tick messages in a POP3 mailbox and returns the identifiers of the ticked
 * ones. ChooseEmails drives the form: it hands over the mailbox, runs ShowForm and then reads the
 * ticks and the cancel flag. ShowForm fills the list before the window opens, and Refresh fills it
 * again through the same method. The mailbox pointer is dropped once the window has closed, but
 * the list items stay, so GetUIDLs still works then.
 */
#include "forms/SelectEmails_Form.h"

#include "forms/FormControls_Code.h"
#include "forms/Form_Code.h"
#include "foundation/Common_Functions_Text.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Sets the column order for the header labels, the width table and the item texts, which must all
// follow it. ColumnCount stays last so that it equals the number of columns.
enum Column { Import, Subject, Sender, Date, Attachments, Size, ColumnCount };

class SelectEmailsChooser : public Email_Code::EmailSelector
{
public:
    // Fills uidls even when the operator cancels, so the caller has to go by the return value.
    [[nodiscard]] bool ChooseEmails(Mail::Pop3Client& mailbox, QStringList* uidls) override
    {
        SelectEmails_Form form;
        form.SetMailman(&mailbox);
        form.ShowForm();
        *uidls = form.GetUIDLs();
        return !form.UserCancelled();
    }
};

QString sizeText(int64_t size)
{
    // A negative size stands for unknown and leaves the cell blank.
    if (size < 0) return QString();
    // Capped before the cast to 32 bits: 3,000,000,000 bytes is formatted as 2,147,483,647 and
    // does not wrap to a negative number.
    return Common_Functions::FormatFileSize(int32_t(std::min<int64_t>(size, INT32_MAX)), 0,
                                            QStringLiteral("#,##0 "), QStringLiteral("#,##0.0 "));
}

} // namespace

Email_Code::EmailSelector* SelectEmails_Form::Chooser()
{
    // One object shared by all callers and kept until the program ends; callers must not delete
    // it.
    static SelectEmailsChooser chooser;
    return &chooser;
}

SelectEmails_Form::SelectEmails_Form(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SelectEmails_Form"));
    setWindowTitle(QStringLiteral("Select Emails"));
    Email_ListView = new QTreeWidget(this);
    Email_ListView->setObjectName(QStringLiteral("Email_ListView"));
    Email_ListView->setRootIsDecorated(false);
    Email_ListView->setColumnCount(ColumnCount);
    Email_ListView->setHeaderLabels({QStringLiteral("Import"), QStringLiteral("Subject"),
                                     QStringLiteral("Sender"), QStringLiteral("Date"),
                                     QStringLiteral("Attachments"), QStringLiteral("Size")});
    Email_ListView->setToolTip(
        QStringLiteral("Tick the emails you wish to download, then press OK to start the download."));
    Refresh_Button = new QPushButton(QStringLiteral("&Refresh"), this);
    Refresh_Button->setObjectName(QStringLiteral("Refresh_Button"));
    OK_Button = new QPushButton(QStringLiteral("&OK"), this);
    OK_Button->setObjectName(QStringLiteral("OK_Button"));
    OK_Button->setToolTip(QStringLiteral("Start the download of the selected emails from the mailbox"));
    Cancel_Button = new QPushButton(QStringLiteral("&Cancel"), this);
    Cancel_Button->setObjectName(QStringLiteral("Cancel_Button"));
    Cancel_Button->setToolTip(QStringLiteral("Cancel out of this screen"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Refresh_Button);
    buttons->addStretch();
    buttons->addWidget(OK_Button);
    buttons->addWidget(Cancel_Button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Email_ListView);
    layout->addLayout(buttons);
    resize(Form_Code::TwipsToPixels(9000), Form_Code::TwipsToPixels(5000));

    connect(Refresh_Button, &QPushButton::clicked, this, &SelectEmails_Form::FillEmail_ListView);
    connect(OK_Button, &QPushButton::clicked, this, [this] {
        // The only place that clears the flag; Cancel, Escape and the close box leave it as
        // ShowForm set it.
        m_userCancelled = false;
        accept();
    });
    connect(Cancel_Button, &QPushButton::clicked, this, &QDialog::reject);
    FormControls_Code::PositionFormFromSettings(*this, QLatin1String(PositionKey), true);
}

SelectEmails_Form::~SelectEmails_Form() = default;

void SelectEmails_Form::setColumnWidths()
{
    // In twips and in the order of Column; the 0 is a placeholder for Subject, which gets the
    // remaining width.
    const int32_t fixed[] = {650, 0, 2050, 2050, 1100, 800};
    int32_t others = 0;
    for (int c = 0; c < ColumnCount; ++c) {
        if (c == Subject) continue;
        Email_ListView->setColumnWidth(c, Form_Code::TwipsToPixels(fixed[c]));
        others += fixed[c];
    }
    const int32_t listWidth = Form_Code::PixelsToTwips(Email_ListView->width());
    // The other columns add up to 6650 twips. A list 9000 wide leaves 9000 - 6650 - 50 = 2300 for
    // Subject; at 8000 the remainder is 1300 and the minimum of 2000 applies.
    Email_ListView->setColumnWidth(Subject,
                                   Form_Code::TwipsToPixels(std::max(2000, listWidth - others - 50)));
}

void SelectEmails_Form::ShowForm()
{
    m_userCancelled = true;
    setColumnWidths();
    FillEmail_ListView();
    ShowModal(*this);
    // The client belongs to the caller and may be gone after this call, so the form does not keep
    // the pointer.
    m_mailbox = nullptr;
}

void SelectEmails_Form::FillEmail_ListView()
{
    QList<Email_Code::MailboxRow> rows;
    // On failure the method returns before the list is cleared, so a failed refresh keeps the
    // earlier rows and their ticks. A successful one starts with every box unticked.
    if (!m_mailbox || !Email_Code::MailboxRows(*m_mailbox, &rows)) {
        Debug_Code::LogMessage(QStringLiteral("Failed to connect to email server"), Debug_Code::Warning);
        MsgBox(QStringLiteral("Failed to connect to email server. Please check your POP3 mail settings.\r\n"
                              "Make sure the rmsil server address has not changed."),
               MsgBoxStyle::Critical);
        return;
    }
    Email_ListView->clear();
    for (const Email_Code::MailboxRow& row : rows) {
        auto* item = new QTreeWidgetItem(Email_ListView);
        // The identifier is stored with a leading "u", which GetUIDLs cuts off with mid(1): "17"
        // is kept as "u17" and returned as "17". Both places must change together.
        item->setData(Import, Qt::UserRole, QStringLiteral("u") + row.uidl);
        // Setting a state is what makes Qt draw a check box in the cell.
        item->setCheckState(Import, Qt::Unchecked);
        item->setText(Subject, row.subject);
        item->setText(Sender, row.sender);
        item->setText(Date, row.date.isValid()
                                ? QLocale().toString(row.date.toLocalTime(), QLocale::ShortFormat)
                                : QString());
        // A negative count means unknown and shows blank, whereas a known count of none shows "0".
        item->setText(Attachments, row.attachments < 0 ? QString() : QString::number(row.attachments));
        item->setText(Size, sizeText(row.size));
    }
}

// Collects from the rows in list order and gives an empty list when nothing is ticked.
QStringList SelectEmails_Form::GetUIDLs() const
{
    QStringList uidls;
    for (int i = 0; i < Email_ListView->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = Email_ListView->topLevelItem(i);
        if (item->checkState(Import) == Qt::Checked)
            uidls << item->data(Import, Qt::UserRole).toString().mid(1);
    }
    return uidls;
}

void SelectEmails_Form::hideEvent(QHideEvent* event)
{
    // Saved on hiding, which covers OK, Cancel and Escape alike without a call in each handler.
    FormControls_Code::SaveFormPosition(*this, QLatin1String(PositionKey));
    QDialog::hideEvent(event);
}
