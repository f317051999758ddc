#pragma once
// One road into a document-management stand-in (an upload run of two rows, the second a
// different document into the same place), run as it should go and then again with the calls
// the stand-in was asked to make refused: each name on every call and on its k-th call, each
// call together with each clean-up call the road makes (a delete, a remove, an undo). Whatever
// is refused, each row ends one of two ways: reported stored, and the store holds all it
// carried, as the clean run stored it; or reported failed, the store is as it was before (no
// document, version, folder or collection left) or what the row told (its log line and its
// _error row) names what it left, and the road's own check of what the operator keeps holds
// (the local document, its _error row). The failed rows' _error file is then run as the next
// input, with the session lost first, and each row is in the store once. A run whose session
// is lost between its two rows stores both as one run does. A road of one document and no
// rows to send again (a profile) is run clean and then with each call refused on every call
// and on its second call.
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

// How one row of a run of the road ended, as the operator learns it.
struct Outcome
{
    int row = 0;         // which of the road's rows
    bool stored = false; // the road reports the row stored (uploaded, filed)
    // When not stored: what the operator keeps is kept (the document, the _error row, ...),
    // or why not.
    ::testing::AssertionResult keptWhatFailed = ::testing::AssertionSuccess();
    std::string said; // what the road told of the row (its log lines), for a failure's message
    // What the row's line in the _error file holds beside the row's own values (what it left,
    // and why); empty when it holds nothing more, or no such line.
    QString errorRow;
    // When not stored: what the road told says why (a refused call is named, not passed over
    // in silence), or what it left unsaid.
    ::testing::AssertionResult saidWhy = ::testing::AssertionSuccess();
};

struct Road
{
    std::string name;
    QStringList storeFolders;
    // Tables that change with any call, whatever is stored (log-on sessions, counters), and
    // columns ("table.column") that count the client's own handling, not what a row carries.
    QStringList volatileTables;
    QStringList volatileColumns;
    // Files that any run takes and gives back (a lock), by name.
    QStringList volatileFiles;
    // Drops what the program keeps between runs (a connection, a logged-on session), so that
    // every run makes the same calls from the start.
    std::function<void()> reset;
    // The session lost on the store's side while the program keeps its handle to it, as a
    // server restarted between two runs; a road whose stand-in cannot do that starts afresh.
    std::function<void()> dropSession;
    // One value that only row i carries (its title, its author): the copies of the row in
    // the store are the store's lines that hold it. Two rows: the second a different document
    // into the same place.
    // Empty where the rows change one stored item in turn, each taking the place of the last.
    QStringList marks;
    // False where the rows change one stored item in turn (pages put before or after those it
    // holds): sent again in another order, they leave the same items with other content.
    bool rowsCommute = true;
    // Known not to say why its rows fail: saidWhy is not checked.
    bool failuresUnexplained = false;
    // Puts the inputs of these rows in place (one index file, a document each, afresh) and
    // runs the road once over them; an outcome for each row.
    std::function<QList<Outcome>(const QList<int>& rows)> runRows;
    // A road of one document and no rows to send again (a profile): puts its input in place
    // and runs it; then the marks, runRows and rerun are not used.
    std::function<Outcome()> run;
    // Runs the _error rows of the last run as the next input, over the documents as the
    // failed run kept them; an outcome for each row it held.
    std::function<QList<Outcome>()> rerun;
    // Checked once on the clean run: the store's lines that the rows added hold what they
    // carried.
    std::function<void(const QStringList& added)> checkStored;
    // Refusals of a road that reaches no stand-in (a database of its own): each switched on
    // before its run and off after it.
    struct OwnRefusal
    {
        std::string name;
        std::function<void()> on;
        std::function<void()> off;
    };
    QList<OwnRefusal> ownRefusals;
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
            } else if (relative.endsWith(QLatin1String("-journal")) ||
                       road.volatileFiles.contains(it.fileInfo().fileName())) {
                continue;
            } else if (isDatabase(path)) {
                lines << databaseLines(path, relative, road.volatileTables, road.volatileColumns);
            } else if (relative.endsWith(QLatin1String(".xml"))) {
                // A store kept as text: each of its lines, so that a row's values show.
                QFile f(path);
                const QByteArray bytes =
                    f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
                for (const QByteArray& line : bytes.split('\n'))
                    if (!line.trimmed().isEmpty())
                        lines << relative + u':' + QString::fromUtf8(line.trimmed());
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

// The store's lines with every run of digits as "#": the same rows under other numbers (a
// row stored after another failed takes the number the failed one was given).
inline QStringList Unnumbered(const QStringList& lines)
{
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    QStringList out;
    for (QString line : lines)
        out << line.replace(digits, QStringLiteral("#"));
    out.sort();
    return out;
}

inline int copies(const QStringList& lines, const QString& mark)
{
    return int(std::count_if(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(mark); }));
}

// Whether what a failed row told names something of what it left: a number or a path
// among the leftover lines' values, a whole word of its log lines and of what its _error
// line holds beside its values.
inline bool NamesWhatItLeft(const Outcome& outcome, const QStringList& leftover)
{
    if (outcome.errorRow.isEmpty()) return false;
    const QString said = QString::fromStdString(outcome.said);
    for (const QString& line : leftover) {
        const QStringList values = line.split(u'|');
        for (qsizetype i = 1; i < values.size(); ++i) {
            const QString& v = values[i];
            // A store's own name of a thing: a number, a path, or an id of a few letters and
            // digits ("A0000001", "fA2").
            static const QRegularExpression number(QStringLiteral("^[1-9]\\d*$"));
            static const QRegularExpression id(QStringLiteral("^[A-Za-z]{1,3}\\d+$"));
            const bool named = number.match(v).hasMatch() || id.match(v).hasMatch() || v.contains(u'\\') ||
                               v.contains(u'/');
            if (!named) continue;
            const QRegularExpression word(QStringLiteral("(^|[^\\w\\\\/])") + QRegularExpression::escape(v) +
                                          QStringLiteral("($|[^\\w\\\\/])"));
            if (said.contains(word) && outcome.errorRow.contains(word)) return true;
        }
    }
    return false;
}

// What the sweep did, for the test's own figures.
struct Figures
{
    int refusals = 0;       // runs with calls refused
    int doubleRefusals = 0; // of them, a call refused together with a clean-up call
    int failedRows = 0;
    int storedRows = 0;
    int rerunRows = 0; // _error rows sent again
};

// One refusal: each rule a call name and which of its calls fails (0: every one).
struct Refusal
{
    QList<std::pair<QString, int>> rules;
    std::string text() const
    {
        QStringList parts;
        for (const auto& [call, k] : rules)
            parts << (k == 0 ? call + QStringLiteral(" (every call)")
                             : call + QStringLiteral(" (call ") + QString::number(k) + u')');
        return parts.join(QStringLiteral(" with ")).toStdString();
    }
};

// Which k-th calls of a call made n times are refused: each one up to a dozen, beyond that
// the first ones, those about the middle (where the second row begins) and the last ones.
inline QList<int> Sampled(int n)
{
    QList<int> ks;
    if (n <= 12) {
        for (int k = 1; k <= n; ++k)
            ks << k;
        return ks;
    }
    for (int k : {1, 2, 3, n / 2 - 1, n / 2, n / 2 + 1, n / 2 + 2, n - 2, n - 1, n})
        if (!ks.contains(k)) ks << k;
    return ks;
}

// The calls that take back what another made (a delete, a remove, an undo).
inline bool IsCleanUp(const QString& call)
{
    static const QRegularExpression cleanUp(
        QStringLiteral("delete|remove|undo|rollback|cancel|discard|purge|destroy"),
        QRegularExpression::CaseInsensitiveOption);
    return cleanUp.match(call).hasMatch();
}

// A road of one run: run clean, then once for each call it made refused on every call and on
// its second call only.
inline Figures SweepOneRun(const Road& road)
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

// Runs the road clean (each row alone, then both in one run), then once for each refusal:
// each call it made refused on every call and on each k-th call, each call with each
// clean-up call, and a run whose session is lost between its two rows. After a refusal
// whose rows failed, their _error rows are run again with nothing refused, the session
// lost first; then each row is in the store exactly once. Expectations are checked as it
// goes; returns what it did.
// runCase, where given, picks the refusals to try by their text ("road, refusal").
inline Figures Sweep(const Road& road, const std::function<bool(const std::string&)>& runCase = {})
{
    if (!road.runRows) return SweepOneRun(road);
    Figures figures;
    const int rowCount = int(road.marks.size());
    QList<int> allRows;
    for (int i = 0; i < rowCount; ++i)
        allRows << i;
    const auto dropSession = [&] { road.dropSession ? road.dropSession() : road.reset(); };

    StandInStore::AnyStandIn().clear();
    const QStringList before = StoreLines(road);
    const SavedStore saved(road.storeFolders);

    // Each row alone: what the store holds when only that row was stored.
    QList<QStringList> alone;
    for (int i = 0; i < rowCount; ++i) {
        saved.restore();
        road.reset();
        const QList<Outcome> outcomes = road.runRows({i});
        EXPECT_TRUE(outcomes.size() == 1 && outcomes[0].stored)
            << road.name << ": the clean run stores row " << i
            << " alone: " << (outcomes.isEmpty() ? std::string() : outcomes[0].said);
        alone << StoreLines(road);
    }
    saved.restore();
    road.reset();
    StandInStore::ResetCallsMade();
    const QList<Outcome> clean = road.runRows(allRows);
    const QList<std::pair<QString, int>> calls = StandInStore::CallsMade();
    const QStringList cleanStore = StoreLines(road);
    bool allStored = clean.size() == rowCount;
    for (const Outcome& o : clean)
        allStored = allStored && o.stored;
    EXPECT_TRUE(allStored) << road.name << ": the clean run stores every row: "
                           << (clean.isEmpty() ? std::string() : clean.back().said);
    if (!allStored) return figures;
    EXPECT_TRUE(!calls.isEmpty() || !road.ownRefusals.isEmpty())
        << road.name << ": the road reaches the stand-in";
    road.checkStored(added(before, cleanStore));
    for (int i = 0; i < rowCount; ++i)
        if (!road.marks[i].isEmpty())
            EXPECT_GT(copies(cleanStore, road.marks[i]), 0)
                << road.name << ": row " << i << "'s mark " << road.marks[i].toStdString() << " is stored";

    QList<Refusal> refusals;
    for (const auto& [call, count] : calls) {
        refusals.append(Refusal{{{call, 0}}});
        for (int k : Sampled(count))
            refusals.append(Refusal{{{call, k}}});
    }
    // The clean-up calls show only when something fails after a row made something: those
    // the road makes when each call is refused.
    QStringList cleanUps;
    for (const auto& [call, count] : calls)
        if (IsCleanUp(call)) cleanUps << call;
    for (const auto& [call, count] : calls) {
        saved.restore();
        road.reset();
        StandInStore::AnyStandIn().set(call);
        StandInStore::ResetCallsMade();
        road.runRows(allRows);
        StandInStore::AnyStandIn().clear();
        for (const auto& [made, times] : StandInStore::CallsMade())
            if (IsCleanUp(made) && !cleanUps.contains(made)) cleanUps << made;
    }
    for (const auto& [call, count] : calls)
        for (const QString& cleanUp : cleanUps) {
            if (cleanUp == call) continue;
            refusals.append(Refusal{{{call, 0}, {cleanUp, 0}}});
            if (count > 1) refusals.append(Refusal{{{call, count}, {cleanUp, 0}}});
        }

    // After a run: the rows reported stored are whole, the failed ones left the store as it
    // was or said what they left, and kept what the operator keeps.
    const auto checkRun = [&](const std::string& what, const QList<Outcome>& outcomes) {
        const QStringList after = StoreLines(road);
        QList<int> storedRows;
        for (const Outcome& o : outcomes)
            if (o.stored) storedRows << o.row;
        QStringList expected = before;
        bool exact = true;
        if (storedRows.size() == rowCount) {
            expected = cleanStore;
        } else if (storedRows.size() == 1) {
            expected = alone[storedRows[0]];
            exact = storedRows[0] == 0; // stored first, it took the numbers of the clean run
        } else if (!storedRows.isEmpty()) {
            ADD_FAILURE() << what << ": more rows than the road has";
        }
        const QStringList have = exact ? after : Unnumbered(after);
        const QStringList want = exact ? expected : Unnumbered(expected);
        const QStringList left = added(want, have);
        const QStringList lost = added(have, want);
        bool toldWhatLeft = false;
        for (const Outcome& o : outcomes)
            if (!o.stored && NamesWhatItLeft(o, added(expected, after))) toldWhatLeft = true;
        std::string said;
        for (const Outcome& o : outcomes)
            said += "\n  row " + std::to_string(o.row) + (o.stored ? " stored: " : " failed: ") + o.said;
        EXPECT_TRUE(left.isEmpty() || toldWhatLeft)
            << what << ": the store keeps what no stored row carried, and no failed row says so:\n  "
            << left.join(QStringLiteral("\n  ")).toStdString() << "\nwhat was said:" << said;
        EXPECT_EQ(lost, QStringList()) << what << ": the store lost these" << said;
        for (const Outcome& o : outcomes) {
            if (o.stored) {
                ++figures.storedRows;
                if (!road.marks[o.row].isEmpty())
                    EXPECT_GT(copies(after, road.marks[o.row]), 0)
                        << what << ": row " << o.row << " reported stored, yet the store does not hold it";
            } else {
                ++figures.failedRows;
                EXPECT_TRUE(o.keptWhatFailed) << what << ": row " << o.row;
                if (!road.failuresUnexplained) EXPECT_TRUE(o.saidWhy) << what << ": row " << o.row;
            }
        }
    };
    // The failed rows sent again: each row of the first run is then in the store once.
    const auto checkRerun = [&](const std::string& what, const QList<Outcome>& first) {
        if (std::all_of(first.begin(), first.end(), [](const Outcome& o) { return o.stored; })) return;
        dropSession();
        const QList<Outcome> again = road.rerun();
        figures.rerunRows += int(again.size());
        for (const Outcome& o : again)
            EXPECT_TRUE(o.stored) << what << ", its _error rows sent again: row " << o.row
                                  << " is not stored: " << o.said;
        const QStringList after = StoreLines(road);
        std::string said;
        for (const Outcome& o : first)
            said += "\n  first run, row " + std::to_string(o.row) + (o.stored ? " stored: " : " failed: ") +
                    o.said;
        for (const Outcome& o : again)
            said += "\n  sent again, row " + std::to_string(o.row) + (o.stored ? " stored: " : " failed: ") +
                    o.said;
        for (int i = 0; i < rowCount; ++i)
            if (!road.marks[i].isEmpty())
                EXPECT_EQ(copies(after, road.marks[i]), copies(cleanStore, road.marks[i]))
                    << what << ", its _error rows sent again: the store's lines holding row " << i << " ("
                    << road.marks[i].toStdString() << "), against the clean run's" << said;
        if (road.rowsCommute)
            EXPECT_EQ(Unnumbered(after), Unnumbered(cleanStore))
                << what << ", its _error rows sent again: the store holds other than the clean run stored"
                << said;
        else
            EXPECT_EQ(after.size(), cleanStore.size())
                << what
                << ", its _error rows sent again: the store holds other than the clean run stored:\n  "
                << added(cleanStore, after).join(QStringLiteral("\n  ")).toStdString() << said;
    };

    const auto refuse = [&](const std::string& what, const std::function<void()>& on,
                            const std::function<void()>& off) {
        if (runCase && !runCase(what)) return;
        saved.restore();
        road.reset();
        on();
        const QList<Outcome> outcomes = road.runRows(allRows);
        off();
        ++figures.refusals;
        checkRun(what, outcomes);
        checkRerun(what, outcomes);
    };
    for (const Refusal& refusal : refusals) {
        if (refusal.rules.size() > 1 && (!runCase || runCase(road.name + ", " + refusal.text())))
            ++figures.doubleRefusals;
        refuse(
            road.name + ", " + refusal.text(),
            [&] {
                StandInStore::AnyStandIn().clear();
                for (const auto& [call, k] : refusal.rules)
                    StandInStore::AnyStandIn().add(call, k == 0 ? 0 : k - 1, k != 0);
            },
            [] { StandInStore::AnyStandIn().clear(); });
    }
    for (const Road::OwnRefusal& own : road.ownRefusals)
        refuse(road.name + ", " + own.name, own.on, own.off);

    // The session lost between two runs, each of one row: the second is stored as in one run.
    if (const std::string what = road.name + ", the session lost between two runs";
        !runCase || runCase(what)) {
        saved.restore();
        road.reset();
        QList<Outcome> outcomes;
        for (int i = 0; i < rowCount; ++i) {
            if (i > 0) dropSession();
            outcomes << road.runRows({i});
        }
        for (const Outcome& o : outcomes)
            EXPECT_TRUE(o.stored) << what << ": row " << o.row << " " << o.said;
        EXPECT_EQ(Unnumbered(StoreLines(road)), Unnumbered(cleanStore)) << what;
    }

    saved.restore();
    road.reset();
    std::printf("%s: %d refusals tried (%d of a call with its clean-up), %d rows failed, %d stored, "
                "%d _error rows sent again\n",
                road.name.c_str(), figures.refusals, figures.doubleRefusals, figures.failedRows,
                figures.storedRows, figures.rerunRows);
    return figures;
}

} // namespace RefusalSweep
