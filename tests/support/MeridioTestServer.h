#pragma once
// The Meridio web services for a test: a certificate made for 127.0.0.1 by openssl, the
// services started over it with a fresh store, and the Velmora to Meridio module installed
// on the test's registry trusting that certificate. The store is seeded with a user, the
// folders, categories, keywords and record containers the tests choose from.

#include "platform/dms/meridio/MeridioModule.h"
#include "platform/dms/meridio/MeridioWebServices.h"
#include "platform/system/SystemInfo.h"
#include "support/TempFolder.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace MeridioTestCertificates {

// Makes a self-signed certificate for 127.0.0.1 ("<stem>.pem" and "<stem>.key" in folder).
inline bool make(const QString& folder, const QString& stem)
{
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                   QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-keyout"), folder + QLatin1Char('/') + stem + QStringLiteral(".key"),
                   QStringLiteral("-out"), folder + QLatin1Char('/') + stem + QStringLiteral(".pem"),
                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                   QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE")});
    return openssl.waitForFinished(60000) && openssl.exitStatus() == QProcess::NormalExit && openssl.exitCode() == 0;
}

} // namespace MeridioTestCertificates

class MeridioTestServer
{
public:
    // The seeded user, and the ids the tests choose from.
    static constexpr int32_t kDefaultFolder = 100;
    static constexpr int32_t kInvoicesFolder = 101;
    static constexpr int32_t kFinanceCategory = 7;
    static constexpr int32_t kHrCategory = 8;
    static constexpr int32_t kAlpha = 12;
    static constexpr int32_t kBeta = 7;
    static constexpr int32_t kGamma = 30;
    static constexpr int32_t kContractsContainer = 501;
    static constexpr int32_t kMinutesContainer = 502;
    static QString user() { return QStringLiteral("clerk"); }
    static QString password() { return QStringLiteral("s3cret-Pa55"); }

    // Starts the services over TLS (plain: over plain HTTP) and installs the module.
    bool start(bool plain = false)
    {
        if (!plain && !MeridioTestCertificates::make(m_folder.path(), QStringLiteral("server"))) return false;
        QString error;
        const bool started =
            plain ? services.start(m_folder.file(QStringLiteral("store")), QString(), QString(), &error)
                  : services.start(m_folder.file(QStringLiteral("store")), certificate(), m_folder.file(QStringLiteral("server.key")), &error);
        if (!started) return false;
        Meridio::Store& s = services.store();
        const QString workstationUser = SystemInfo::loggedOnUserName();
        return s.addUser(user(), password(), kDefaultFolder) &&
               (workstationUser.isEmpty() || s.addUser(workstationUser, QStringLiteral("-"), kDefaultFolder)) &&
               s.addFolder(kDefaultFolder, QStringLiteral("My Documents")) &&
               s.addFolder(kInvoicesFolder, QStringLiteral("Invoices")) &&
               s.addCategory(kFinanceCategory, QStringLiteral("Finance")) &&
               s.addCategory(kHrCategory, QStringLiteral("Human Resources")) &&
               s.addKeyword(kAlpha, QStringLiteral("Alpha")) && s.addKeyword(kBeta, QStringLiteral("Beta")) &&
               s.addKeyword(kGamma, QStringLiteral("Gamma")) &&
               s.addContainer(kContractsContainer, QStringLiteral("Contracts 2026")) &&
               s.addContainer(kMinutesContainer, QStringLiteral("Board Minutes")) &&
               Meridio::InstallModule(plain ? QString() : certificate());
    }
    QString certificate() const { return m_folder.file(QStringLiteral("server.pem")); }
    // The server name the settings give: "127.0.0.1:<port>".
    QString serverName() const { return services.serverName(); }
    QString folder() const { return m_folder.path(); }

    Meridio::WebServices services;

private:
    TempFolder m_folder;
};
