#pragma once
// One road into a document-management stand-in (an upload row, a profiled document), run once
// as it should go and then again with each call the stand-in was asked to make refused in
// turn: every call of that name, and the second one only. Whatever is refused, the road ends
// one of two ways: it reports the row stored and the store holds exactly what the clean run
// stored (every value, page and folder the row carried), or it reports the row failed, the
// store is as it was before (no document, version, folder or collection left) and the road's
// own check of what the operator keeps holds (the local document, its _error row).
//
// "The store" is what the road names: the folders of the stand-in, read as the text of every
// row of every SQLite file in them and the content of every other file, so that nothing a
// refused call leaves behind goes unseen. Between runs the folders are put back as they were.

#include "platform/db/DbConnection.h"
#include "platform/db/DbRecordset.h"
#include "platform/dms/StandInStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>

#include <gtest/gtest.h>

namespace RefusalSweep {

// How a run of the road ended, as the operator learns it.
struct Outcome
{
    bool stored = false; // the road reports the row stored (uploaded, filed)
    // When not stored: what the operator keeps is kept (the document, the _error row, ...),
    // or why not.
    ::testing::AssertionResult keptWhatFailed = ::testing::AssertionSuccess();
    std::string said; // what the road told (its log), for a failure's message
};

struct Road
{
    std::string name;
    QStringList storeFolders;
    // Tables that change with any call, whatever is stored (log-on sessions, counters), and
    // columns ("table.column") that count the client's own handling, not what a row carries.
    QStringList volatileTables;
    QStringList volatileColumns;
    // Drops what the program keeps between rows (a connection, a logged-on session), so that
    // every run makes the same calls from the start.
    std::function<void()> reset;
    // Puts the row's inputs in place (index file, document) and runs the road.
    std::function<Outcome()> run;
    // Checked once on the clean run: the store's lines that the row added hold what it carried.
    std::function<void(const QStringList& added)> checkStored;
};

inline bool isDatabase(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(16) == QByteArray("SQLite format 3\0", 16);
}

// Every row of every table of a SQLite file, one line each ("table|value|value"), sorted;
// stamps of time are masked.
inline QStringList databaseLines(const QString& file, const QString& name, const QStringList& volatileTables,
                                 const QStringList& volatileColumns)
{
    Db::Connection db;
    Db::ConnectionSettings settings;
    settings.database = file;
    QStringList lines;
    if (!db.open(settings)) return {name + QStringLiteral(": cannot be read: ") + db.lastError()};
    const Db::Recordset tables =
        db.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
    static const QRegularExpression stamp(
        QStringLiteral("\\d{4}-\\d\\d-\\d\\d[T ]\\d\\d:\\d\\d(:\\d\\d(\\.\\d+)?)?"));
    for (int t = 0; t < tables.rowCount(); ++t) {
        const QString table = tables.row(t).value(0).toString();
        if (table == QLatin1String("sqlite_sequence") || volatileTables.contains(table)) continue;
        const Db::Recordset rows = db.query(QStringLiteral("SELECT * FROM \"%1\"").arg(table));
        for (int r = 0; r < rows.rowCount(); ++r) {
            QStringList values{name + u':' + table};
            for (int c = 0; c < rows.fieldCount(); ++c) {
                if (volatileColumns.contains(table + u'.' + rows.fieldNames()[c])) continue;
                const QVariant& v = rows.row(r)[c];
                values << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            }
            lines << values.join(u'|').replace(stamp, QStringLiteral("<time>"));
        }
    }
    db.close();
    lines.sort();
    return lines;
}

// The store as lines: the rows of its databases and every other file with its content's hash
// (paths relative to their folder).
inline QStringList StoreLines(const Road& road)
{
    QStringList lines;
    for (int i = 0; i < road.storeFolders.size(); ++i) {
        const QDir root(road.storeFolders[i]);
        QDirIterator it(root.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = QString::number(i) + u'/' + root.relativeFilePath(path);
            // The stand-ins' own storage folders come and go with their files; a folder of
            // the system (a collection, a filing folder) is a row of its database.
            if (it.fileInfo().isDir()) {
                continue;
            } else if (relative.endsWith(QLatin1String("-journal"))) {
                continue;
            } else if (isDatabase(path)) {
                lines << databaseLines(path, relative, road.volatileTables, road.volatileColumns);
            } else {
                QFile f(path);
                const QByteArray bytes =
                    f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
                lines << relative + u' ' +
                             QString::fromLatin1(
                                 QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
            }
        }
    }
    lines.sort();
    return lines;
}

// The folders' files, for putting back: databases are rewritten in place, so that a server
// that keeps its database open reads the restored content at its next statement.
class SavedStore
{
public:
    explicit SavedStore(const QStringList& folders) : m_folders(folders)
    {
        for (const QString& folder : folders) {
            QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                QFile f(path);
                if (f.open(QIODevice::ReadOnly)) m_files[path] = f.readAll();
            }
            QDirIterator dirs(folder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                              QDirIterator::Subdirectories);
            while (dirs.hasNext())
                m_folderSet << dirs.next();
        }
    }
    void restore() const
    {
        for (const QString& folder : m_folders) {
            QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            QStringList extra;
            while (files.hasNext()) {
                const QString path = files.next();
                if (!m_files.count(path)) extra << path;
            }
            for (const QString& path : extra)
                QFile::remove(path);
            QDirIterator dirs(folder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                              QDirIterator::Subdirectories);
            QStringList folders;
            while (dirs.hasNext())
                folders << dirs.next();
            std::sort(folders.begin(), folders.end(),
                      [](const QString& a, const QString& b) { return a.size() > b.size(); });
            for (const QString& path : folders)
                if (!m_folderSet.contains(path)) QDir().rmdir(path); // the empty ones the run made
        }
        for (const auto& [path, bytes] : m_files) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile f(path);
            if (f.open(QIODevice::ReadWrite)) {
                f.write(bytes);
                f.resize(bytes.size());
            }
        }
    }

private:
    QStringList m_folders;
    std::map<QString, QByteArray> m_files;
    QStringList m_folderSet;
};

inline QStringList added(const QStringList& before, const QStringList& after)
{
    QStringList lines;
    for (const QString& line : after)
        if (!before.contains(line)) lines << line;
    return lines;
}

// What the sweep did, for the test's own figures.
struct Figures
{
    int refusals = 0;
    int failedRows = 0;
    int storedRows = 0;
};

// Runs the road clean, then once for each call it made refused on every call and on its
// second call only. Expectations are checked as it goes; returns what it did.
inline Figures Sweep(const Road& road)
{
    Figures figures;
    StandInStore::AnyStandIn().clear();
    const QStringList before = StoreLines(road);
    const SavedStore saved(road.storeFolders);

    road.reset();
    StandInStore::ResetCallsMade();
    const Outcome clean = road.run();
    const QList<std::pair<QString, int>> calls = StandInStore::CallsMade();
    const QStringList cleanStore = StoreLines(road);
    EXPECT_TRUE(clean.stored) << road.name << ": the clean run stores the row: " << clean.said;
    if (!clean.stored) return figures;
    EXPECT_FALSE(calls.isEmpty()) << road.name << ": the road reaches the stand-in";
    road.checkStored(added(before, cleanStore));

    for (const auto& [call, count] : calls) {
        for (const bool secondOnly : {false, true}) {
            if (secondOnly && count < 2) continue;
            const std::string refusal =
                road.name + ", " + call.toStdString() + (secondOnly ? " (its second call)" : " (every call)");
            saved.restore();
            road.reset();
            StandInStore::AnyStandIn().set(call, secondOnly ? 1 : 0, secondOnly);
            const Outcome outcome = road.run();
            StandInStore::AnyStandIn().clear();
            ++figures.refusals;
            const QStringList after = StoreLines(road);
            if (outcome.stored) {
                ++figures.storedRows;
                EXPECT_EQ(after, cleanStore)
                    << refusal << ": reported stored, so the store holds the whole row";
            } else {
                ++figures.failedRows;
                EXPECT_EQ(added(before, after), QStringList())
                    << refusal << ": failed, yet the store keeps these";
                EXPECT_EQ(added(after, before), QStringList())
                    << refusal << ": failed, yet the store lost these";
                EXPECT_TRUE(outcome.keptWhatFailed) << refusal;
            }
        }
    }
    saved.restore();
    road.reset();
    std::printf("%s: %d calls refused in turn, %d rows failed whole, %d stored whole\n", road.name.c_str(),
                figures.refusals, figures.failedRows, figures.storedRows);
    return figures;
}

} // namespace RefusalSweep
