// The Velmora to Meridio module over the web services: it speaks HTTPS and checks the
// server's certificate, refuses a plain http address unless allowed, and what it sends
// arrives in the services' store.

#include "platform/dms/meridio/MeridioModule.h"
#include "platform/dms/meridio/MeridioTransport.h"
#include "support/MeridioTestServer.h"

#include <QFile>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Makes a module and points both services, documents and records, at the same server. Creation
// fails when no module is installed, as the last test shows; that is recorded here and null
// returned, so callers assert on the result before using it.
std::unique_ptr<Meridio::Module> moduleFor(const QString& server, bool allowPlainHttp = false)
{
    QString error;
    std::unique_ptr<Meridio::Module> module = Meridio::Module::Create(&error);
    EXPECT_NE(module, nullptr) << error.toStdString();
    if (!module) return nullptr;
    module->SetDocumentServiceAddress(Meridio::ServiceAddress(server, Meridio::kDocumentServicePath));
    module->SetRecordsServiceAddress(Meridio::ServiceAddress(server, Meridio::kRecordsServicePath));
    // Set on each module made here, with false as the default, so a test has to ask for plain HTTP
    // by name.
    module->SetAllowPlainHttp(allowPlainHttp);
    return module;
}

} // namespace

TEST(MeridioServiceAddress, HttpsUnlessTheServerNameSaysOtherwise)
{
    EXPECT_EQ(Meridio::ServiceAddress(QStringLiteral("dms.example"), Meridio::kDocumentServicePath),
              QStringLiteral("https://dms.example/dmws/meridiodmws.asmx"));
    EXPECT_EQ(Meridio::ServiceAddress(QStringLiteral(" dms.example:8443/ "), Meridio::kRecordsServicePath),
              QStringLiteral("https://dms.example:8443/rmws/meridiormws.asmx"));
    EXPECT_EQ(Meridio::ServiceAddress(QStringLiteral("http://dms.example"), Meridio::kDocumentServicePath),
              QStringLiteral("http://dms.example/dmws/meridiodmws.asmx"));
}

TEST(MeridioTransport, OverHttpsADocumentIsAddedFiledAndDeclared)
{
    MeridioTestServer server;
    ASSERT_TRUE(server.start());
    auto module = moduleFor(server.serverName());
    ASSERT_NE(module, nullptr);
    // The session text is the key to the calls that follow; an empty one means the log-on failed
    // and lastError tells why.
    const QString session = module->LogOn(MeridioTestServer::user(), MeridioTestServer::password());
    ASSERT_FALSE(session.isEmpty()) << module->lastError().toStdString();

    TempFolder share;
    const QString file = share.write(QStringLiteral("letter.pdf"), "%PDF-1.4 letter");
    Meridio::NewDocument d;
    d.file = file;
    d.title = QStringLiteral("A letter");
    d.author = QStringLiteral("Ann");
    d.authorSet = true;
    d.keywordIds = {MeridioTestServer::kAlpha, MeridioTestServer::kBeta};
    // Three parallel lists describe the properties: entry 0 of each belongs to the same one, here
    // Project of kind numValue with the value 42. They have to stay equal in length and order.
    d.propertyNames = {QStringLiteral("Project")};
    d.propertyKinds = {QStringLiteral("numValue")};
    d.propertyValues = {QStringLiteral("42")};
    int32_t id = 0;
    ASSERT_TRUE(module->AddDocument(session, d, &id)) << module->lastError().toStdString();
    EXPECT_EQ(module->DefaultFolder(session), MeridioTestServer::kDefaultFolder);
    EXPECT_TRUE(module->FileInFolder(session, MeridioTestServer::kInvoicesFolder, id));
    EXPECT_TRUE(module->DeclareAsRecord(session, id, MeridioTestServer::kContractsContainer));
    // A refused call leaves its reason in lastError and does not end the session, as the LogOff
    // after it still succeeds.
    EXPECT_FALSE(module->FileInFolder(session, 999, id)) << "no such folder";
    EXPECT_FALSE(module->lastError().isEmpty());
    EXPECT_TRUE(module->LogOff(session));

    // Read from the server's own store and not through the module, so these checks show what
    // really arrived over the connection.
    const QList<Meridio::StoredDocument> stored = server.services.store().documents();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].title, QStringLiteral("A letter"));
    EXPECT_EQ(stored[0].author, QStringLiteral("Ann"));
    // The user who logged on is kept apart from the author, which came with the document.
    EXPECT_EQ(stored[0].addedBy, MeridioTestServer::user());
    // The ids come back in the order in which they were given and not sorted by number.
    EXPECT_EQ(stored[0].keywordIds, (QList<int32_t>{12, 7}));
    ASSERT_EQ(stored[0].properties.size(), 1);
    EXPECT_EQ(stored[0].properties[0].kind, QStringLiteral("numValue"));
    EXPECT_EQ(stored[0].folderIds, QList<int32_t>{MeridioTestServer::kInvoicesFolder});
    EXPECT_EQ(stored[0].containerIds, QList<int32_t>{MeridioTestServer::kContractsContainer});
    EXPECT_EQ(TempFolder::read(stored[0].storedFile), QByteArray("%PDF-1.4 letter"));
    EXPECT_EQ(server.services.store().liveSessions(), 0);
}

TEST(MeridioTransport, AWrongPasswordGivesNoSession)
{
    MeridioTestServer server;
    ASSERT_TRUE(server.start());
    auto module = moduleFor(server.serverName());
    ASSERT_NE(module, nullptr);
    EXPECT_TRUE(module->LogOn(MeridioTestServer::user(), QStringLiteral("guess")).isEmpty());
    EXPECT_FALSE(module->lastError().contains(QStringLiteral("guess"))) << "the password is never in a reason";
    // This log-on takes neither name nor password, and it works on the same module after the
    // failed one.
    EXPECT_FALSE(module->UnifiedLogOn().isEmpty()) << "the workstation's user is known to the server";
}

TEST(MeridioTransport, APlainHttpAddressIsRefusedBeforeAnythingIsSentUnlessAllowed)
{
    MeridioTestServer server;
    ASSERT_TRUE(server.start(/*plain*/ true));
    const QString address = QStringLiteral("http://") + server.serverName();
    auto refusing = moduleFor(address);
    ASSERT_NE(refusing, nullptr);
    EXPECT_TRUE(refusing->LogOn(MeridioTestServer::user(), MeridioTestServer::password()).isEmpty());
    EXPECT_TRUE(refusing->lastError().contains(QStringLiteral("plain HTTP"))) << refusing->lastError().toStdString();
    // An empty request list tells a refusal made by the module from one made by the server.
    EXPECT_TRUE(server.services.requests().isEmpty()) << "the log-on never left the workstation";

    auto allowed = moduleFor(address, /*allowPlainHttp*/ true);
    ASSERT_NE(allowed, nullptr);
    EXPECT_FALSE(allowed->LogOn(MeridioTestServer::user(), MeridioTestServer::password()).isEmpty())
        << allowed->lastError().toStdString();
    // Exactly one request is listed, so the refused attempt has left no trace even after the
    // allowed one went through.
    EXPECT_EQ(server.services.requests(), QStringList{QStringLiteral("/dmws/meridiodmws.asmx LogOn")});
}

TEST(MeridioTransport, AServerWhoseCertificateIsNotTrustedIsRefused)
{
    MeridioTestServer server;
    ASSERT_TRUE(server.start());
    // The module trusts another certificate than the server's.
    TempFolder other;
    ASSERT_TRUE(MeridioTestCertificates::make(other.path(), QStringLiteral("other")));
    // Installed after the server has started and before the module is made, so the module logs on
    // while this other certificate is the trusted one.
    ASSERT_TRUE(Meridio::InstallModule(other.file(QStringLiteral("other.pem"))));
    auto module = moduleFor(server.serverName());
    ASSERT_NE(module, nullptr);
    EXPECT_TRUE(module->LogOn(MeridioTestServer::user(), MeridioTestServer::password()).isEmpty());
    // The failed certificate check is reported as a server that cannot be reached, not as a wrong
    // login.
    EXPECT_TRUE(module->lastError().contains(QStringLiteral("cannot be reached"))) << module->lastError().toStdString();
    EXPECT_TRUE(server.services.requests().isEmpty()) << "nothing was sent to the untrusted server";
}

TEST(MeridioTransport, WithoutTheModuleInstalledNoneIsMade)
{
    // Taking the installation away has to make Create answer null with a reason, which is the case
    // moduleFor guards against.
    ASSERT_TRUE(Meridio::UninstallModule());
    QString error;
    EXPECT_EQ(Meridio::Module::Create(&error), nullptr);
    EXPECT_TRUE(error.contains(QStringLiteral("not registered"))) << error.toStdString();
}
