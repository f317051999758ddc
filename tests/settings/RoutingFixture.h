#pragma once
// The fixture of the routing tests: a settings file with one route of three rules, the
// user's data folder fixed (so the default folders compare as text), and the route
// collection over the file.

#include "settings/Routing_Collection.h"
#include "support/InstalledSettings.h"
#include "support/SettingsFileTest.h"

#include <memory>

class Routes : public SettingsFileTest
{
protected:
    // A route whose rule list has "UNMATCHED" in the middle, rules holding values that
    // differ from their defaults, a keyword list with an empty keyword, and the defaults
    // sections of both kinds.
    static QByteArray fixture()
    {
        return "[ROUTE DEFAULTS]\r\nPollingInterval=10\r\n\r\n"
               "[ROUTE RULE DEFAULTS]\r\nFTPPort=\"2121\"\r\n\r\n"
               "[Routing]\r\nRoutingNames=\"Mail;_Default\"\r\n\r\n"
               "[Routing_Mail]\r\nPollingInterval=30\r\nPOP3Server1=\"pop.example\"\r\nSourcePath=\"/in/"
               "mail\"\r\n"
               "RoutingRules=\"Invoices;UNMATCHED;Orders\"\r\nLastRoutingRule=\"Orders\"\r\n\r\n"
               "[Routing_Mail_Invoices]\r\nIncludeKeyWords=\"invoice;;bill\"\r\nIncludeMinMatch=1\r\n"
               "OutputOption_1=True\r\nTargetFTPServer=\"ftp.example\"\r\nTargetPath=\"/out/invoices\"\r\n"
               "RecreateImportSubDirectories=False\r\n\r\n"
               "[Routing_Mail_UNMATCHED]\r\nTargetPath=\"/out/"
               "other\"\r\nRecreateImportSubDirectories=True\r\n\r\n"
               "[Routing_Mail_Orders]\r\nTargetPath=\"/out/"
               "orders\"\r\nRecreateImportSubDirectories=False\r\n";
    }

    void SetUp() override
    {
        SettingsFileTest::SetUp();
        userSettings = std::make_unique<InstalledSettings>(QStringLiteral("/data/velmora"));
        writeFile(fixture());
        open();
        routes.setSettingsStore(&store);
    }
    void TearDown() override
    {
        userSettings.reset();
        SettingsFileTest::TearDown();
    }

    // The route of that name from the collection, loaded.
    std::shared_ptr<Route_Class> loadedRoute(const char* name)
    {
        const auto route = routes.Item(q(name));
        if (route && !route->isLoaded()) {
            EXPECT_TRUE(route->Load());
        }
        return route;
    }

    Routing_Collection routes;
    std::unique_ptr<InstalledSettings> userSettings;
};
