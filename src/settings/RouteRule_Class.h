#pragma once
// A routing rule: whether a document belongs to it (keywords that must be found, keywords
// that veto, a minimum count for each, a switch that disables the rule) and where a
// matching document goes (a folder, an e-mail address, an FTP server, a fax number, each
// switched on by its output option) in which file format. A rule belongs to the rule
// collection of one route; its section is the route's section, "_" and the rule name, its
// defaults "ROUTE RULE DEFAULTS". Its loads and saves write no log lines but errors.
// One line per key: type, property, stored key, built-in default, options (SettingsKeys.h).

#include "settings/SettingsObject.h"

#include <QPointer>
#include <QString>

#include <memory>

class RouteRules_Collection;

// Keyword lists are stored as one text, the keywords joined by ";"; a read drops empty
// keywords. OutputOption(0) has its own defaults entry "OutputOption_0" (built-in True),
// indexes 1 to 3 share "OutputOption_1" (built-in False). TargetPath (the "Output" folder
// of the routing folder by default) and RecreateImportSubDirectories have no defaults entry
// and are written on every save. The FTP output requires TLS with certificate checks;
// FTPAllowPlain lets a server that offers no TLS be used in plain text, FTPCAFile names a
// file of trusted authorities in place of the system's (as the job's FTP destination).
#define ROUTE_RULE_KEYS(X)                                                                                   \
    X(Boolean, DisableRule, "DisableRule", false, KeyOptions())                                              \
    X(String, ExcludeKeyWords, "ExcludeKeyWords", "", KeyOptions())                                          \
    X(Long, ExcludeMinMatch, "ExcludeMinMatch", 0, KeyOptions())                                             \
    X(String, IncludeKeyWords, "IncludeKeyWords", "", KeyOptions())                                          \
    X(Long, IncludeMinMatch, "IncludeMinMatch", 0, KeyOptions())                                             \
    X(Long, OutputFormat, "OutputFormat", 0, KeyOptions())                                                   \
    X(Boolean, OutputOption, "OutputOption_", true, KeyOptions().indexed(4).ownDefaultsFor(2))               \
    X(String, TargetEmail, "TargetEmail", "", KeyOptions())                                                  \
    X(String, TargetEmailMessage, "TargetEmailMessage",                                                      \
      "The attached file has been routed to you by Velmora Routing", KeyOptions())                           \
    X(String, TargetFaxNumber, "TargetFaxNumber", "", KeyOptions())                                          \
    X(String, FTPServer, "TargetFTPServer", "", KeyOptions())                                                \
    X(String, FTPPort, "FTPPort", "21", KeyOptions())                                                        \
    X(String, FTPUser, "TargetFTPUsername", "", KeyOptions())                                                \
    X(Encrypted, FTPPassword, "TargetFTPPassword", "", KeyOptions())                                         \
    X(String, FTPFolder, "FTPFolder", "", KeyOptions())                                                      \
    X(Boolean, FTPAllowPlain, "FTPAllowPlain", false, KeyOptions())                                          \
    X(String, FTPCAFile, "FTPCAFile", "", KeyOptions())                                                      \
    X(String, TargetPath, "TargetPath", "", KeyOptions().alwaysStored())                                     \
    X(Boolean, RecreateImportSubDirectories, "RecreateImportSubDirectories", false,                          \
      KeyOptions().alwaysStored())

class RouteRule_Class : public SettingsObject
{
    VELMORA_SETTINGS_KEYS(RouteRule_Class, ROUTE_RULE_KEYS)

public:
    // The rule taking the documents no other rule matches; its collection keeps it last.
    static inline const QString Unmatched = QStringLiteral("UNMATCHED");

    static const SettingsKind& Kind();
    explicit RouteRule_Class(const QString& name = QString());
    ~RouteRule_Class() override;

    // The rule collection holding the rule; without one the rule has no section (every
    // load, save or delete of it fails).
    RouteRules_Collection* Parent() const;
    void setParent(RouteRules_Collection* parent);
    // The route's section, "_" and the rule name.
    QString SectionName() const override;

    using SettingsObject::CopyTo;
    // Copies this rule into the target; a given collection first becomes the target's
    // parent, so the target's section lies under that collection's route.
    [[nodiscard]] bool CopyTo(RouteRule_Class& target, RouteRules_Collection* parent);

protected:
    QVariant builtInDefault(int key, int index) const override;
    void adjustAccess(KeyAccess& access) override;

private:
    QPointer<RouteRules_Collection> m_parent;
};
