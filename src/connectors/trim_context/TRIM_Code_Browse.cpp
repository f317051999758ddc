// The browse button of a ZDX field whose TRIM look-up kind is set: the SDK's pick-one lists
// of records, containers, record types, classifications, locations, lookup items, caveats
// and security levels, or the Insert Action window for record actions. The chosen item's
// text is handed back for the field.

#include "connectors/trim_context/TRIM_Code.h"

#include "foundation/AppError.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/Trap.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"

namespace TRIM_Code {

namespace {

const QString kBrowseModule = QStringLiteral("TRIM_Code");
// Classification levels a look-up walks down at most (a guard against a looping tree).
constexpr int kMaxClassificationDepth = 32;

InsertActionWindow& insertActionWindow()
{
    static InsertActionWindow window;
    return window;
}

// A branch that met an SDK failure: the reason is logged, the operator gets the kind's box.
struct BrowseFailed
{
    QString reason;
};

[[noreturn]] void browseFails(const QString& reason)
{
    throw BrowseFailed{reason};
}

const char* failureTextOf(int32_t kind)
{
    switch (kind) {
    case 1: return "Fatal TRIM Error Searching For Records!";
    case 2: return "Fatal TRIM Error Searching For Containers!";
    case 3: return "Fatal TRIM Error Searching For Record Types!";
    case 4: return "Fatal TRIM Error Searching For Classification Types!";
    case 5: return "Fatal TRIM Error Searching For Location Types!";
    case 6: return "Fatal TRIM Error Searching For Lookup Set!";
    case 7: return "Fatal TRIM Error Searching For Security Caveats!";
    case 8: return "Fatal TRIM Error Searching For Security Levels!";
    case 9: return "Fatal TRIM Error Searching For Record Actions!";
    default: return "Fatal TRIM Error Searching For COM Addin!";
    }
}

// A list the SDK gave empty because the connection is gone fails the branch.
template <typename List> List checkedList(TrimContext::Database& database, List list)
{
    if (list.isEmpty() && !database.isConnected()) browseFails(database.lastError());
    return list;
}

// The pick-one list over items with a name and a URI; "" when the operator cancelled.
template <typename Item>
QString pickByName(QWidget* owner, const QString& caption, const QList<Item>& items)
{
    QList<QStringList> rows;
    for (const Item& item : items)
        rows << QStringList{item.name, QString::number(item.uri)};
    const int32_t chosen =
        TrimContext::PickOne(owner, caption, {QStringLiteral("Name"), QStringLiteral("URI")}, rows);
    return chosen >= 0 && chosen < items.size() ? items[chosen].name : QString();
}

// The number of the record chosen from a record search of that kind; nullopt when the
// chosen record is a container that holds a document (kind 2 keeps the field then).
std::optional<QString> pickRecord(TrimContext::Database& database, int32_t searchKind, QWidget* owner)
{
    std::unique_ptr<TrimContext::RecordSearch> search = database.newRecordSearch(searchKind);
    if (!search) browseFails(database.lastError());
    const int32_t chosen = search->pickOne(owner);
    if (chosen < 0) return QString();
    std::unique_ptr<TrimContext::Record> record = search->item(chosen);
    if (!record) browseFails(database.lastError());
    if (searchKind == TrimContext::kSearchContainers && record->isElectronic()) return std::nullopt;
    return record->number();
}

void addClassifications(TrimContext::Database& database, const QList<TrimContext::Classification>& level,
                        int depth, QList<TrimContext::Classification>& all)
{
    for (const TrimContext::Classification& item : level) {
        all << item;
        if (depth < kMaxClassificationDepth)
            addClassifications(database, checkedList(database, database.classificationChildren(item)), depth + 1,
                               all);
    }
}

// Every classification, each level below its parent, listed by its whole path.
QString pickClassification(TrimContext::Database& database, QWidget* owner)
{
    QList<TrimContext::Classification> all;
    addClassifications(database, checkedList(database, database.topClassifications()), 1, all);
    QList<QStringList> rows;
    for (const TrimContext::Classification& item : all)
        rows << QStringList{item.title, QString::number(item.uri)};
    const int32_t chosen = TrimContext::PickOne(owner, QStringLiteral("Classifications"),
                                                {QStringLiteral("Title"), QStringLiteral("URI")}, rows);
    return chosen >= 0 && chosen < all.size() ? all[chosen].title : QString();
}

QString pickLocation(TrimContext::Database& database, QWidget* owner)
{
    const QList<TrimContext::Location> locations = checkedList(database, database.locations());
    QList<QStringList> rows;
    for (const TrimContext::Location& item : locations)
        rows << QStringList{item.name, QString::number(item.uri)};
    const int32_t chosen = TrimContext::PickOne(owner, QStringLiteral("Locations"),
                                                {QStringLiteral("Name"), QStringLiteral("URI")}, rows);
    return chosen >= 0 && chosen < locations.size() ? LocationReference(locations[chosen]) : QString();
}

QString pickRecordType(TrimContext::Database& database, QWidget* owner)
{
    const QList<TrimContext::RecordType> types = checkedList(database, database.recordTypes(3));
    // The one record type there is needs no choosing.
    if (types.size() == 1) return types.front().name;
    return pickByName(owner, QStringLiteral("Record Types"), types);
}

std::optional<QString> pickLookupItem(TrimContext::Database& database, const QString& setName, QWidget* owner)
{
    const std::optional<QStringList> items = database.lookupSetItems(setName);
    if (!items)
        browseFails(database.lastError().isEmpty() ? QStringLiteral("There is no lookup set ") + setName
                                                   : database.lastError());
    QList<QStringList> rows;
    for (const QString& item : *items)
        rows << QStringList{item};
    const int32_t chosen = TrimContext::PickOne(owner, setName, {QStringLiteral("Name")}, rows);
    return chosen >= 0 && chosen < items->size() ? items->at(chosen) : QString();
}

std::optional<QString> browseKind(TrimContext::Database& database, int32_t kind, const QString& lookupSet,
                                  QWidget* owner)
{
    switch (kind) {
    case 1: return pickRecord(database, TrimContext::kSearchRecords, owner);
    case 2: return pickRecord(database, TrimContext::kSearchContainers, owner);
    case 3: return pickRecordType(database, owner);
    case 4: return pickClassification(database, owner);
    case 5: return pickLocation(database, owner);
    case 6: return pickLookupItem(database, lookupSet, owner);
    case 7:
        return pickByName(owner, QStringLiteral("Security Caveats"), checkedList(database, database.caveats()));
    case 8:
        return pickByName(owner, QStringLiteral("Security Levels"),
                          checkedList(database, database.securityLevels()));
    case 9:
        if (!insertActionWindow()) browseFails(QStringLiteral("The Insert Action window is not installed"));
        return insertActionWindow()(owner);
    default: return QString(); // 10: the COM add-in starts nothing here
    }
}

} // namespace

void SetInsertActionWindow(InsertActionWindow window)
{
    insertActionWindow() = std::move(window);
}

std::optional<QString> BrowseTRIM(int32_t fieldIndex, QWidget* owner)
{
    int32_t kind = 0;
    QString lookupSet;
    QString databaseId;
    const bool ready = Trap(kBrowseModule, QStringLiteral("BrowseTRIM"), [&] {
        ZDX_Class* zdx = RequireSettings().CurrentZDX();
        if (!zdx) Err::raise(91, kBrowseModule, QStringLiteral("No ZDX is loaded"));
        const ZDX_Fields_Collection::FieldPtr field = zdx->Fields().item_index(fieldIndex);
        if (!field)
            Err::raise(91, kBrowseModule,
                       QStringLiteral("The ZDX has no field %1").arg(fieldIndex + 1));
        kind = field->TRIMBrowseButtonType();
        lookupSet = field->TRIMLookupSetName();
        databaseId = zdx->TRIMDatabaseName();
        // The job takes the ZDX's database for this session; it is not saved here.
        if (JobSettings_Class* job = CurrentJobIfLoaded()) job->setTRIMDatabaseName(databaseId);
    });
    if (!ready) {
        MsgBox(QStringLiteral("TRIM Context is not properly installed! Please run TRIM Context manually, fix any "
                              "errors displayed, and then try Velmora again!"),
               MsgBoxStyle::Critical);
        return std::nullopt;
    }
    // Nothing to look up: no connection is asked for either.
    if (kind < 1 || kind > 10 || (kind == 6 && lookupSet.isEmpty())) return std::nullopt;

    if (!ConnectToTRIMDatabase(databaseId, false)) {
        MsgBox(NotConnectedText(), MsgBoxStyle::Exclamation);
        return std::nullopt;
    }
    std::optional<QString> value;
    try {
        // A connection lost since the last look-up is made again once, and the look-up
        // runs a second time.
        QString lostReason;
        const bool done = WithReconnect(databaseId, [&] {
            TrimContext::Database* database = TRIMDatabase();
            if (!database) browseFails(QStringLiteral("There is no TRIM database connection"));
            try {
                value = browseKind(*database, kind, lookupSet, owner);
                return true;
            } catch (const BrowseFailed& failed) {
                if (database->isConnected()) throw;
                lostReason = failed.reason;
                return false;
            }
        });
        if (!done) browseFails(lostReason);
    } catch (const BrowseFailed& failed) {
        Debug_Code::LogError(kBrowseModule, QStringLiteral("BrowseTRIM"), failed.reason);
        MsgBox(QString::fromLatin1(failureTextOf(kind)), MsgBoxStyle::Critical);
        return std::nullopt;
    }
    return value;
}

} // namespace TRIM_Code
