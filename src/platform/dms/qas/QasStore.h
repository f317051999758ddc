#pragma once
// The address store behind the QAS stand-in (QasLibrary.h): a folder holding "qas.db" (a
// SQLite file of addresses, each a list of lines), found through the registry: under
// HKEY_LOCAL_MACHINE "Software\QAS\Pro" the value "Store". For tests and demos.

#include <QList>
#include <QString>
#include <QStringList>

namespace Qas {

inline constexpr char kQasKey[] = "Software\\QAS\\Pro";
inline constexpr char kStoreValue[] = "Store";

class QasStore
{
public:
    explicit QasStore(const QString& folder);
    [[nodiscard]] bool create(QString* error = nullptr);
    [[nodiscard]] bool makeCurrent(QString* error = nullptr);
    [[nodiscard]] static bool unconfigure(QString* error = nullptr);
    static QString currentFolder();
    [[nodiscard]] bool addAddress(const QStringList& lines, QString* error = nullptr);
    // The addresses in the order they were added, each its lines; false when the store
    // cannot be read.
    [[nodiscard]] bool addresses(QList<QStringList>* out, QString* error = nullptr) const;

    // How often the interface was started and shut down in this process, for tests.
    static int startups();
    static int shutdowns();
    static void resetCounts();
    static void setFailingCall(const QString& call, int succeedFirst = 0, bool onlyOnce = false);

private:
    QString m_folder;
};

} // namespace Qas
