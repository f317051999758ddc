#pragma once
// The local store behind the Notes stand-in (Notes.h), and its configuration.
//
// A store is a folder holding "domino.db" (a SQLite file: the databases by server and file
// name, their forms with the defaults their formulas give, and the saved documents with their
// items and attachments) and "attachments/", the attached files (named by document and
// attachment number, never by a name from outside). Notes finds the store through the
// registry: under HKEY_LOCAL_MACHINE "Software\Lotus\Notes" the value "Store" (the folder).
//
// DominoStore makes and reads a store for tests and demos.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <utility>

namespace Notes {

inline constexpr char kNotesKey[] = "Software\\Lotus\\Notes";
inline constexpr char kStoreValue[] = "Store";

struct StoredItem
{
    QString name;
    QVariant value; // QString, double or int
};

struct StoredAttachment
{
    QString item; // the rich-text item it is embedded in
    QString name;
    QString file; // the stored copy
};

struct StoredDocument
{
    int id = 0;
    QString server;
    QString database;
    QString form;
    bool saveMessageOnSend = false;
    QDateTime posted;
    QList<StoredItem> items;
    QList<StoredAttachment> attachments;

    QVariant item(const QString& name) const;
};

class DominoStore
{
public:
    explicit DominoStore(const QString& folder);

    [[nodiscard]] bool create(QString* error = nullptr);
    [[nodiscard]] bool makeCurrent(QString* error = nullptr);
    [[nodiscard]] static bool unconfigure(QString* error = nullptr);
    static QString currentFolder();

    [[nodiscard]] bool addDatabase(const QString& server, const QString& file, QString* error = nullptr);
    // A form of the database; its formulas give each item of defaults when a document lacks it.
    [[nodiscard]] bool addForm(const QString& server, const QString& file, const QString& form,
                               const QList<std::pair<QString, QString>>& defaults = {},
                               QString* error = nullptr);
    // The saved documents of the database; none, with the reason in *error, when the store
    // cannot be read or has no such database.
    QList<StoredDocument> documents(const QString& server, const QString& file, QString* error = nullptr) const;

    static void setFailingCall(const QString& call, int succeedFirst = 0, bool onlyOnce = false);

private:
    QString m_folder;
};

} // namespace Notes
