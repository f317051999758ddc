// E-mail from profiling as a new user sets it up: the shipped settings with an e-mail job
// that sends by itself and the workstation's SMTP settings, started through the real
// start-up. Complete settings send the document through a real SMTP server that requires
// the login (STARTTLS, its certificate the only trusted one) without the e-mail dialog;
// incomplete ones send nothing, keep the pages and name the empty settings.

#include "foundation/Scrambler.h"
#include "mainwindow/ShippedProfileTestBase.h"
#include "platform/system/FileSystem.h"
#include "support/SmtpTestServer.h"
#include "support/TempFolder.h"
#include "upload/Email_Code.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const QString kSmtpUser = QStringLiteral("scanner");
const QString kSmtpPassword = QStringLiteral("smtp-Secret-5");
const QString kNotConfigured =
    QStringLiteral("Please use Admin->Options to configure your Email SMTP settings");

// One of the five SMTP settings, as the operator left it in the settings file.
struct SmtpSetting
{
    const char* key;
    QByteArray value; // as written in the file, quotes included
};

class EmailNewUserTest : public ShippedProfileTestBase
{
protected:
    void SetUp() override
    {
        ShippedProfileTestBase::SetUp();
        if (HasFatalFailure()) return;
        smtp.requireLogin(kSmtpUser, kSmtpPassword);
        ASSERT_TRUE(smtp.start()) << smtp.failure().toStdString();
        savedTransport = Email_Code::emailTransport();
        Email_Code::emailTransport().connectTimeoutSeconds = 5;
    }
    void TearDown() override
    {
        Email_Code::emailTransport() = savedTransport;
        ShippedProfileTestBase::TearDown();
    }
    // The five SMTP settings as the options would store them (the password scrambled).
    QList<SmtpSetting> completeSettings() const
    {
        return {{"SMTPHost", "\"127.0.0.1:" + QByteArray::number(smtp.port()) + '"'},
                {"SMTPLogin", '"' + kSmtpUser.toUtf8() + '"'},
                {"SMTPPassword", '"' + EncryptString(kSmtpPassword).toUtf8() + '"'},
                {"SMTPSendersName", "\"Scan Station\""},
                {"SMTPReplyAddress", "\"station@example.com\""}};
    }
    // Starts with an e-mail job that sends by itself, splitting every two pages, and these
    // SMTP settings; SMTP mail on, its server's certificate the one trusted.
    void startMailJob(const QList<SmtpSetting>& settings)
    {
        QByteArray keys = "UseSMTPEmail=True\r\nMailCAFile=\"" + smtp.caFile().toUtf8() + '"';
        for (const SmtpSetting& s : settings)
            keys += "\r\n" + QByteArray(s.key) + '=' + s.value;
        startWithJob(
            keys, "Mail Scans",
            "UseBatchScanning=True\r\nUseFixedPageCount=True\r\nFixedPageCount=2\r\nUseAutoNaming=True\r\n"
            "IntegrationType=\"EMAIL\"\r\nAutoSendEmail=True\r\nEmailTo=\"desk@example.com\"\r\n"
            "EmailSubject=\"Scans\"\r\nEmailBody=\"Attached\"");
    }
    QString outputFile(const QString& name)
    {
        return FileSystem::BuildPath(RequireSettings().CurrentJob()->DefOutputDirectory(), name);
    }

    SmtpTestServer smtp{SmtpTestServer::Tls::StartTls};
    Email_Code::EmailTransport savedTransport;
};

TEST_F(EmailNewUserTest, CompleteSettingsSendTheDocumentWithTheLoginAndNoDialog)
{
    startMailJob(completeSettings());
    loadPages({10, 11, 12, 13});
    pressProfile();

    EXPECT_FALSE(modals.contains(QStringLiteral("SendEmail_Form"))) << modals.join(u',').toStdString();
    const QList<QJsonObject> messages = smtp.messages();
    ASSERT_EQ(messages.size(), 1) << prompts().join(u'\n').toStdString();
    EXPECT_EQ(messages[0][QStringLiteral("rcpt_to")].toArray().at(0).toString(),
              QStringLiteral("desk@example.com"));
    const QJsonArray attachments = messages[0][QStringLiteral("attachments")].toArray();
    ASSERT_EQ(attachments.size(), 1);
    const QJsonObject attachment = attachments.at(0).toObject();
    EXPECT_EQ(attachment[QStringLiteral("filename")].toString(), QStringLiteral("Image_1.tif"));
    const QString sent = outputFile(QStringLiteral("Image_1.tif"));
    ASSERT_TRUE(QFileInfo::exists(sent)) << "the job keeps what it sent";
    EXPECT_EQ(TiffTestFiles::fingerprints(sent), original.mid(0, 2));
    EXPECT_EQ(QByteArray::fromBase64(attachment[QStringLiteral("data")].toString().toLatin1()),
              TempFolder::read(sent));

    const QStringList logins = smtp.logins();
    ASSERT_EQ(logins.size(), 1);
    EXPECT_TRUE(logins[0].endsWith(QStringLiteral(" scanner accepted"))) << logins[0].toStdString();
    EXPECT_TRUE(prompts().contains(QStringLiteral("Email sent to recipients")))
        << prompts().join(u'\n').toStdString();
    EXPECT_EQ(TiffTestFiles::fingerprints(workingFile()), original.mid(2, 2)) << "the next document is shown";
}

// Each incomplete set sends nothing, shows no dialog, keeps every page and says which
// settings are empty: missing, blank, or all of them.
struct IncompleteCase
{
    const char* name;
    QList<const char*> emptied; // keys left out or blank, in the settings' order
    bool blankRatherThanMissing;
};

class EmailIncompleteSettingsTest : public EmailNewUserTest,
                                    public ::testing::WithParamInterface<IncompleteCase>
{
};

TEST_P(EmailIncompleteSettingsTest, SendsNothingKeepsThePagesAndNamesTheEmptySettings)
{
    const IncompleteCase& c = GetParam();
    QList<SmtpSetting> settings;
    for (const SmtpSetting& s : completeSettings()) {
        const bool emptied = std::any_of(c.emptied.begin(), c.emptied.end(),
                                         [&](const char* key) { return qstrcmp(key, s.key) == 0; });
        if (!emptied)
            settings << s;
        else if (c.blankRatherThanMissing)
            settings << SmtpSetting{s.key, "\"  \""};
    }
    startMailJob(settings);
    loadPages({10, 11, 12, 13});
    pressProfile();

    QStringList names;
    for (const char* key : c.emptied)
        names << QString::fromLatin1(key);
    const QString expected = kNotConfigured + QStringLiteral("\r\n\r\nThese settings are empty: ") +
                             names.join(QStringLiteral(", "));
    EXPECT_EQ(prompts(), QStringList{expected});
    EXPECT_FALSE(modals.contains(QStringLiteral("SendEmail_Form"))) << modals.join(u',').toStdString();
    EXPECT_TRUE(smtp.messages().isEmpty());
    EXPECT_TRUE(smtp.logins().isEmpty());
    ASSERT_TRUE(main().isDocumentLoaded());
    EXPECT_EQ(TiffTestFiles::fingerprints(workingFile()), original) << "every page stays";
}

INSTANTIATE_TEST_SUITE_P(
    Settings, EmailIncompleteSettingsTest,
    ::testing::Values(
        IncompleteCase{"NoHost", {"SMTPHost"}, false},
        IncompleteCase{"NoLoginNorPassword", {"SMTPLogin", "SMTPPassword"}, false},
        IncompleteCase{"BlankSendersName", {"SMTPSendersName"}, true},
        IncompleteCase{"BlankReplyAddressAndPassword", {"SMTPPassword", "SMTPReplyAddress"}, true},
        IncompleteCase{"NoneAtAll",
                       {"SMTPHost", "SMTPLogin", "SMTPPassword", "SMTPSendersName", "SMTPReplyAddress"},
                       false}),
    [](const ::testing::TestParamInfo<IncompleteCase>& info) { return std::string(info.param.name); });

} // namespace
