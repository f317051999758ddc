/*
 * Answers the address-capture calls from a SQLite file of addresses and keeps the picked address
 * for reading line by line. LoadLibrary finds the store folder through the registry and hands out
 * one library object. A caller then starts the interface, searches, reads the lines by index and
 * shuts down; searching or reading before startup answers kNotStarted. The started flag, result,
 * counters, search window and failing call sit in one process-wide state, which QasStore's static
 * functions reach too. QasStore also creates and fills the file that the search reads.
 */
#include "platform/dms/qas/QasLibrary.h"

#include "platform/db/DbConnection.h"
#include "platform/dms/StandInStore.h"
#include "platform/dms/qas/QasStore.h"
#include "platform/registry/Registry.h"

#include <QApplication>
#include <QDir>
#include <QWidget>

namespace Qas {

namespace {
constexpr const char* kSchema[] = {
    "CREATE TABLE IF NOT EXISTS addresses (id INTEGER PRIMARY KEY AUTOINCREMENT, lines TEXT NOT NULL)",
};

struct State
{
    SearchWindow* window = nullptr;
    bool started = false;
    QStringList result;
    int startups = 0;
    int shutdowns = 0;
    StandInStore::FailingCall failing;
};

// This state outlives any one library object, so a change of folder in LoadLibrary keeps the
// started flag, the last result and the counters.
State& state()
{
    static State s;
    return s;
}

[[nodiscard]] bool openStore(Db::Connection& db, const QString& folder, bool create, QString* error)
{
    return StandInStore::Open(db, folder, QStringLiteral("qas.db"), create, kSchema,
                              QStringLiteral("The QAS address store"), error);
}

// The addresses of the store, each its lines, in the order they were added.
[[nodiscard]] bool readAddresses(const QString& folder, QList<QStringList>* out, QString* error)
{
    Db::Connection db;
    if (!openStore(db, folder, false, error)) return false;
    const Db::Recordset r = db.query(QStringLiteral("SELECT lines FROM addresses ORDER BY id"));
    if (r.isNull()) {
        if (error) *error = db.lastError();
        return false;
    }
    QList<QStringList> addresses;
    // Undoes the join in addAddress: a text of two parts with a newline between them becomes two
    // lines. A newline inside a single line would therefore come back as an extra line.
    for (int i = 0; i < r.rowCount(); ++i) addresses << r.row(i).at(0).toString().split(u'\n');
    // Set only after the rows were read, so a failure leaves the caller's list as it was.
    if (out) *out = addresses;
    return true;
}

// The text in a buffer of length bytes, as the library fills it.
void fill(QByteArray* buffer, const QString& text, int32_t length)
{
    if (!buffer || length <= 0) return;
    // Lengths count local 8-bit bytes, not characters. "Leeds" in a buffer of 8 gives the five
    // letters, a NUL and two spaces; in a buffer of 5 it fills all five bytes with no NUL, and in
    // one of 3 it is cut to "Lee".
    QByteArray bytes = text.toLocal8Bit();
    if (bytes.size() >= length) {
        *buffer = bytes.left(length);
        return;
    }
    bytes.append('\0');
    *buffer = bytes.leftJustified(length, ' ');
}

class StandInLibrary final : public Library
{
public:
    explicit StandInLibrary(QString folder) : m_folder(std::move(folder)) {}

    int32_t QAProWV_UIStartup(const QString& title, const QString&, const QString&, const QString&, const QString&,
                              int32_t) override
    {
        if (state().failing.fails("QAProWV_UIStartup")) return kRefused;
        m_title = title;
        state().started = true;
        ++state().startups;
        return 0;
    }
    void QAProWV_UIShutdown(int32_t) override
    {
        state().started = false;
        state().result.clear();
        ++state().shutdowns;
    }
    int32_t QAProWV_UISearch(const QString&) override
    {
        if (!state().started) return kNotStarted;
        if (state().failing.fails("QAProWV_UISearch")) return kRefused;
        // Cleared before the store is read, so that a failed or cancelled search does not leave
        // the previous address to be read.
        state().result.clear();
        QList<QStringList> addresses;
        if (!readAddresses(m_folder, &addresses, nullptr)) return kNoAddresses;
        const int32_t chosen =
            state().window ? state().window->pickAddress(QApplication::activeWindow(), m_title, addresses) : -1;
        // An index outside the list counts as no choice, like the -1 of a closed window or of no
        // window at all.
        if (chosen < 0 || chosen >= addresses.size()) return 0;
        state().result = addresses.at(chosen);
        // The answer is the number of lines, not the index: picking an address of four lines
        // answers 4.
        return int32_t(state().result.size());
    }
    int32_t QAProWV_UIResultCount(int32_t* count) override
    {
        if (!state().started) return kNotStarted;
        if (state().failing.fails("QAProWV_UIResultCount")) return kRefused;
        if (count) *count = int32_t(state().result.size());
        return 0;
    }
    int32_t QAProWV_UIGetResult(int32_t index, QByteArray* buffer, int32_t length) override
    {
        if (!state().started) return kNotStarted;
        if (state().failing.fails("QAProWV_UIGetResult")) return kRefused;
        if (index < 0 || index >= state().result.size()) return kNoSuchLine;
        fill(buffer, state().result.at(index), length);
        return 0;
    }
    void QAErrorMessage(int32_t code, QByteArray* buffer, int32_t length) override
    {
        QString text;
        switch (code) {
        case kNotStarted: text = QStringLiteral("The interface has not been started"); break;
        case kNoSuchLine: text = QStringLiteral("No such result line"); break;
        case kRefused: text = QStringLiteral("The call was refused"); break;
        case kNoAddresses: text = QStringLiteral("The address data cannot be read"); break;
        default: text = QStringLiteral("Unknown error"); break;
        }
        fill(buffer, text, length);
    }
    int32_t QASystemInfo(int32_t index, QByteArray* buffer, int32_t length) override
    {
        const QStringList info{QStringLiteral("Address data: ") + QDir::toNativeSeparators(m_folder),
                               QStringLiteral("Interface: stand-in")};
        // The nonzero answer past the last entry lets a caller read from index 0 upwards until the
        // texts end.
        if (index < 0 || index >= info.size()) return 1;
        fill(buffer, info.at(index), length);
        return 0;
    }

private:
    QString m_folder;
    QString m_title;
};
} // namespace

// The object belongs to this function: callers must not delete it, and a pointer from an earlier
// call dangles once the registry names another folder and a new object takes its place.
Library* LoadLibrary(QString* error)
{
    static std::unique_ptr<StandInLibrary> library;
    static QString loadedFrom;
    const QString folder = QasStore::currentFolder();
    if (folder.isEmpty()) {
        if (error) *error = QStringLiteral("File not found: QAUWVED.DLL");
        return nullptr;
    }
    if (!library || loadedFrom != folder) {
        library = std::make_unique<StandInLibrary>(folder);
        loadedFrom = folder;
    }
    return library.get();
}

// The window is not owned; it must stay alive while it is set, or be taken out with null.
void SetSearchWindow(SearchWindow* window)
{
    state().window = window;
}

QasStore::QasStore(const QString& folder) : m_folder(folder) {}

bool QasStore::create(QString* error)
{
    Db::Connection db;
    return openStore(db, m_folder, true, error);
}

bool QasStore::makeCurrent(QString* error)
{
    // Written as an absolute path so that the value does not depend on the working directory of
    // the process that reads it.
    return Registry::writeString(Registry::Root::LocalMachine, QLatin1String(kQasKey), QLatin1String(kStoreValue),
                                 QDir(m_folder).absolutePath(), error);
}

bool QasStore::unconfigure(QString* error)
{
    return Registry::writeString(Registry::Root::LocalMachine, QLatin1String(kQasKey), QLatin1String(kStoreValue),
                                 QString(), error);
}

QString QasStore::currentFolder()
{
    return Registry::read(Registry::Root::LocalMachine, QLatin1String(kQasKey), QLatin1String(kStoreValue)).text;
}

bool QasStore::addAddress(const QStringList& lines, QString* error)
{
    Db::Connection db;
    if (!openStore(db, m_folder, false, error)) return false;
    if (db.execute(QStringLiteral("INSERT INTO addresses (lines) VALUES (?)"), {lines.join(u'\n')})) return true;
    if (error) *error = db.lastError();
    return false;
}

bool QasStore::addresses(QList<QStringList>* out, QString* error) const
{
    return readAddresses(m_folder, out, error);
}

int QasStore::startups()
{
    return state().startups;
}

int QasStore::shutdowns()
{
    return state().shutdowns;
}

void QasStore::resetCounts()
{
    state().startups = state().shutdowns = 0;
}

void QasStore::setFailingCall(const QString& call, int succeedFirst, bool onlyOnce)
{
    state().failing.set(call, succeedFirst, onlyOnce);
}

} // namespace Qas
