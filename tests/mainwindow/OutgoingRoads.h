#pragma once
// Where a document goes out to from the main window, for the road tests that follow it there:
// the real SMTP server the "Email" button and the e-mail destinations send to, and the DM
// client's stand-in over a library of its own; with the black-out the operator draws on the
// page in view and the operator's answer to the e-mail window.

#include "forms/DmClientWindows.h"
#include "forms/SendEmail_Form.h"
#include "foundation/Globals_Code_SendEmails.h"
#include "mainwindow/Main_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "platform/annotate/AnnotationModel.h"
#include "platform/annotate/AnnotationView.h"
#include "platform/dms/hummingbird/DocsOpen.h"
#include "platform/dms/hummingbird/HummingbirdDm.h"
#include "platform/dms/hummingbird/HummingbirdDmStore.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "support/BlackOutChecks.h"
#include "support/SmtpTestServer.h"
#include "support/SmtpUserSettings.h"
#include "upload/Email_Code.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

class OutgoingRoads
{
public:
    ~OutgoingRoads() { restore(); }

    // The mail goes to a real SMTP server on this machine, through the user's settings (loaded
    // before). False with the reason.
    bool useMailServer(QString* why)
    {
        if (!smtp.start()) {
            *why = smtp.failure();
            return false;
        }
        previousSender = Globals_Code::setSendEmailsHandler(&SendEmail_Form::SendEmails);
        mailHandled = true;
        Email_Code::emailTransport().connectTimeoutSeconds = 5;
        useSmtpServer(RequireUserSettings(), smtp);
        return true;
    }
    // The DM client's stand-in over a library of its own in folder, the operator logged on.
    bool useDmLibrary(const QString& folder, QString* why)
    {
        dmStore = std::make_unique<HummingbirdDm::HummingbirdDmStore>(folder);
        if (!dmStore->create(why) || !dmStore->addLibrary(QStringLiteral("DOCSLIB"), why) ||
            !dmStore->makeCurrent(QStringLiteral("DOCSLIB"), QStringLiteral("JSMITH"), why))
            return false;
        DocsOpen::Testing::setRunning(false);
        InstallDmClientWindows();
        return true;
    }
    // The mail sender and the DM client's windows as they were.
    void restore()
    {
        if (mailHandled) Globals_Code::setSendEmailsHandler(previousSender);
        mailHandled = false;
        if (dmStore) {
            HummingbirdDm::SetClientWindows(nullptr);
            EXPECT_TRUE(HummingbirdDm::HummingbirdDmStore::unconfigure());
            dmStore.reset();
        }
    }

    // The one attachment of the one message the server got, written into folder under its own
    // name (*name); "" with the reason when there is not exactly one of each.
    QString mailedAttachment(const QString& folder, QString* name, QString* why) const
    {
        const QList<QJsonObject> messages = smtp.messages();
        if (messages.size() != 1) {
            *why = QStringLiteral("%1 messages").arg(messages.size());
            return QString();
        }
        const QJsonArray attachments = messages.last()[QStringLiteral("attachments")].toArray();
        if (attachments.size() != 1) {
            *why = QStringLiteral("%1 attachments").arg(attachments.size());
            return QString();
        }
        const QJsonObject attachment = attachments.first().toObject();
        *name = attachment[QStringLiteral("filename")].toString();
        QDir().mkpath(folder);
        const QString file = QDir(folder).filePath(*name);
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) ||
            out.write(QByteArray::fromBase64(attachment[QStringLiteral("data")].toString().toLatin1())) < 0) {
            *why = QStringLiteral("cannot write ") + file;
            return QString();
        }
        return file;
    }

    // A letter's four lines of words; the road tests black out the third, whose words are
    // found nowhere else.
    static QList<QStringList> letterLines()
    {
        return {
            {QStringLiteral("invoice"), QStringLiteral("number"), QStringLiteral("account")},
            {QStringLiteral("delivery"), QStringLiteral("address"), QStringLiteral("street")},
            {QStringLiteral("salary"), QStringLiteral("warehouse"), QStringLiteral("insurance")},
            {QStringLiteral("thank"), QStringLiteral("you"), QStringLiteral("please")},
        };
    }

    // "Tools" opens the palette, and the black-out is drawn over area on the page in view.
    static void drawBlackOut(Main_Form& form, const QRect& area)
    {
        QAction* tools = form.menus->button(QStringLiteral("Tools"));
        tools->setEnabled(true);
        if (!tools->isChecked()) tools->trigger();
        EXPECT_TRUE(tools->isChecked());
        AnnotationModel& model = form.notNotate->model();
        if (!model.currentLayer()) form.GetNewLayer();
        const int32_t id = model.append(BlackOutChecks::blackOut(area));
        Q_EMIT form.notNotate->annotateEvent(AnnotationTools::kItemAdded, id);
    }

    // The operator addresses the message in the e-mail window and sends it.
    static int sendAsOperator(SendEmail_Form& mail)
    {
        mail.To_TextBox->setText(QStringLiteral("desk@example.com"));
        mail.Subject_TextBox->setText(QStringLiteral("Letter"));
        mail.Body_TextBox->setPlainText(QStringLiteral("Attached"));
        mail.Email_Button->click();
        return mail.result();
    }

    SmtpTestServer smtp;
    std::unique_ptr<HummingbirdDm::HummingbirdDmStore> dmStore;

private:
    Globals_Code::SendEmailsHandler previousSender;
    bool mailHandled = false;
};
