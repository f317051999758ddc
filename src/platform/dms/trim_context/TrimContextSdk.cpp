/*
 * Serves the SDK's databases, records, renditions and searches out of a local store. DatabaseList
 * finds the store folder in the registry and gives one StoreDatabase for each row it reads there;
 * its connect() must succeed before records or searches can be had. A database shares its Link
 * with the records and searches it makes, so ending or losing the connection stops the store work
 * of them all. A record gathers changes in a RecordState, which its renditions share, and writes
 * them only in save(). A failed call returns false, null or an empty value and leaves its reason
 * as text in the link, the record or both.
 */
#include "platform/dms/trim_context/TrimContextSdk.h"

#include "platform/db/DbConnection.h"
#include "platform/dms/trim_context/TrimContextSession.h"
#include "platform/dms/trim_context/TrimContextStore.h"
#include "platform/registry/Registry.h"
#include "platform/system/FileOps.h"
#include "platform/system/SystemInfo.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace TrimContext {

namespace {

using namespace Detail;

// Returns a reference to the one static pointer, so SetClientWindows can assign through the call.
// It stays null until windows are installed, and the callers that use it test for that.
ClientWindows*& installedWindows()
{
    static ClientWindows* windows = nullptr;
    return windows;
}

// The name a check-out is recorded under and later compared with. The fallback makes an account
// without a name match its own check-outs, since fetchDocument writes the same text that
// outToOther compares.
QString currentUser()
{
    const QString user = SystemInfo::loggedOnUserName();
    return user.isEmpty() ? QStringLiteral("user") : user;
}

// The connection of one database object, shared with the records and searches it gave,
// so that they fail together when the connection ends or is lost.
struct Link
{
    QString folder;
    QString id;
    QString name;
    std::unique_ptr<Session> session; // open while connected
    bool connected = false;
    // Tells a connection that went away from one that was never made or was ended by disconnect();
    // alive() picks its message by it.
    bool lost = false;
    // The value of connectionGeneration() when connect() succeeded. If the global value differs
    // later, this connection counts as lost.
    uint64_t generation = 0;
    QString lastError;

    // True when calls may reach the database; otherwise *error says why.
    [[nodiscard]] bool alive(QString* error)
    {
        // A loss is noticed only here, at the next call that asks. For example, a link made at
        // generation 3 fails as soon as the current one is 4, and stays lost until connect() takes
        // the new value or disconnect() clears the mark.
        if (connected && generation != connectionGeneration()) {
            connected = false;
            lost = true;
        }
        if (connected) return true;
        const QString reason = lost ? QString::fromLatin1(kConnectionLost)
                                    : QStringLiteral("The TRIM database ") + id + QStringLiteral(" is not connected");
        // The reason goes into the link even when the caller passes no error pointer, so callers
        // using alive(nullptr) can still read it from lastError.
        lastError = reason;
        if (error) *error = reason;
        return false;
    }
    // Needs an open session: call it only after alive() has returned true, because disconnect()
    // and a refused connect() reset the pointer.
    Db::Connection& db() { return session->db; }
};

// Look-up rows of one database, read whole (the lists are short). call names the list for
// the failing-call switch ("Locations"); a refused or failed read leaves lastError set, a
// read that worked leaves it empty, whatever it found.
Db::Recordset lookupRows(Link& link, const char* call, const char* sql)
{
    // The switch is asked before the link, so a call set to fail reports its refusal even when the
    // database is not connected.
    if (callFails(call)) {
        link.lastError = refusedText(call);
        return Db::Recordset();
    }
    if (!link.alive(nullptr)) return Db::Recordset();
    // The id is the only value bound, so each statement passed in must hold exactly one
    // placeholder, the one for db.
    const Db::Recordset r = link.db().query(QString::fromLatin1(sql), {link.id});
    link.lastError = r.isNull() ? link.db().lastError() : QString();
    return r;
}

QList<Location> locationsOf(Link& link, bool activeOnly)
{
    // A failed read gives an empty list, just as a database without locations does; lastError
    // tells the two apart. The order by name and then uri also decides which of two equally named
    // locations byName finds.
    QList<Location> list;
    const Db::Recordset r = lookupRows(link, "Locations", "SELECT uri, name, active FROM locations WHERE db = ? ORDER BY name, uri");
    for (int i = 0; !r.isNull() && i < r.rowCount(); ++i) {
        const Location l{r.row(i).at(0).toInt(), r.row(i).at(1).toString(), r.row(i).at(2).toInt() != 0};
        if (!activeOnly || l.active) list.append(l);
    }
    return list;
}

// Searches the inactive locations too, so a record may refer to a location that actionLocations()
// no longer offers. Each call reads the whole list again.
std::optional<Location> locationWithUri(Link& link, int32_t uri)
{
    for (const Location& l : locationsOf(link, false))
        if (l.uri == uri) return l;
    return std::nullopt;
}

QList<RecordType> recordTypesOf(Link& link)
{
    QList<RecordType> list;
    const Db::Recordset r = lookupRows(link, "RecordTypes", "SELECT uri, name FROM record_types WHERE db = ? ORDER BY name, uri");
    for (int i = 0; !r.isNull() && i < r.rowCount(); ++i)
        list.append({r.row(i).at(0).toInt(), r.row(i).at(1).toString()});
    return list;
}

struct ClassificationRow
{
    int32_t uri = 0;
    QString name;
    // 0 marks a top-level classification.
    int32_t parent = 0;
};
QList<ClassificationRow> classificationRows(Link& link)
{
    QList<ClassificationRow> list;
    const Db::Recordset r =
        lookupRows(link, "Classifications", "SELECT uri, name, parent_uri FROM classifications WHERE db = ? ORDER BY name, uri");
    for (int i = 0; !r.isNull() && i < r.rowCount(); ++i)
        list.append({r.row(i).at(0).toInt(), r.row(i).at(1).toString(), r.row(i).at(2).toInt()});
    return list;
}
// The classifications under parent (0: the top level) with their whole-path titles.
QList<Classification> classificationsUnder(Link& link, int32_t parent)
{
    const QList<ClassificationRow> rows = classificationRows(link);
    const auto titleOf = [&rows](const ClassificationRow& row) {
        // Builds the title from the leaf upwards, putting each ancestor in front. With "Invoices"
        // under "Finance" at the top level, the path grows from [Invoices] to [Finance, Invoices]
        // and gives "Finance - Invoices".
        QStringList path{row.name};
        int32_t up = row.parent;
        // The bound of 64 steps ends the walk if parents form a circle, which would otherwise loop
        // forever. A parent that has no row ends it as well, and the title then starts at the
        // highest ancestor found.
        for (int depth = 0; up != 0 && depth < 64; ++depth) {
            const auto it = std::find_if(rows.begin(), rows.end(), [up](const ClassificationRow& c) { return c.uri == up; });
            if (it == rows.end()) break;
            path.prepend(it->name);
            up = it->parent;
        }
        return path.join(QStringLiteral(" - "));
    };
    QList<Classification> list;
    for (const ClassificationRow& row : rows)
        if (row.parent == parent) list.append({row.uri, row.name, titleOf(row)});
    return list;
}

QList<ActionType> actionTypesOf(Link& link)
{
    QList<ActionType> list;
    const Db::Recordset r = lookupRows(
        link, "ActionTypes", "SELECT uri, name, day_count, default_location_uri FROM action_types WHERE db = ? ORDER BY name, uri");
    for (int i = 0; !r.isNull() && i < r.rowCount(); ++i) {
        ActionType a;
        a.uri = r.row(i).at(0).toInt();
        a.name = r.row(i).at(1).toString();
        a.dayCount = r.row(i).at(2).toInt();
        // A null or 0 in the column means no default. Any other uri costs a "Locations" look-up of
        // its own, and one that finds nothing leaves the default unset, which attachAction treats
        // as having none.
        if (const int32_t location = r.row(i).at(3).toInt(); location != 0)
            a.defaultResponsibleLocation = locationWithUri(link, location);
        list.append(a);
    }
    return list;
}

// Shared by the lists that consist of a uri and a name. The statement must select the two in that
// order, and Item must be buildable from them in braces.
template <typename Item> QList<Item> namedItems(Link& link, const char* call, const char* sql)
{
    QList<Item> list;
    const Db::Recordset r = lookupRows(link, call, sql);
    for (int i = 0; !r.isNull() && i < r.rowCount(); ++i)
        list.append({r.row(i).at(0).toInt(), r.row(i).at(1).toString()});
    return list;
}
QList<Caveat> caveatsOf(Link& link)
{
    return namedItems<Caveat>(link, "Caveats", "SELECT uri, name FROM caveats WHERE db = ? ORDER BY name, uri");
}
QList<SecurityLevel> levelsOf(Link& link)
{
    // Ordered by uri, not by name like the caveats, so the levels keep their numeric order in a
    // list.
    return namedItems<SecurityLevel>(link, "SecurityLevels", "SELECT uri, name FROM security_levels WHERE db = ? ORDER BY uri");
}
QList<FieldDefinition> fieldDefinitionsOf(Link& link)
{
    QList<FieldDefinition> list;
    const Db::Recordset r = lookupRows(link, "FieldDefinitions", "SELECT uri, name, type FROM field_definitions WHERE db = ? ORDER BY uri");
    for (int i = 0; !r.isNull() && i < r.rowCount(); ++i)
        list.append({r.row(i).at(0).toInt(), r.row(i).at(1).toString(), r.row(i).at(2).toString()});
    return list;
}

// The first item whose name equals name ignoring case (the SDK's comparison).
template <typename Item> std::optional<Item> byName(const QList<Item>& items, const QString& name)
{
    for (const Item& item : items)
        if (item.name.compare(name, Qt::CaseInsensitive) == 0) return item;
    return std::nullopt;
}
// The item of that uri, or (uri 0) of that name.
template <typename Item> std::optional<Item> byUriOrName(const QList<Item>& items, int32_t uri, const QString& name)
{
    // A uri other than 0 decides alone. An item with uri 7 and a known name is still not found
    // when no row has uri 7; the name is not tried as a second chance.
    if (uri == 0) return byName(items, name);
    for (const Item& item : items)
        if (item.uri == uri) return item;
    return std::nullopt;
}

// Holds the path of a file to be filed, not its content. StoreRecord::setDocument takes the path
// over and looks again whether the file exists.
class StoreInputDocument final : public InputDocument
{
public:
    [[nodiscard]] bool setAsFile(const QString& path) override
    {
        const QFileInfo info(path);
        if (path.isEmpty() || !info.isFile() || !info.isReadable()) {
            // A refused file also drops the one set before, so a caller that ignores the result
            // cannot file the earlier document by mistake: setDocument refuses an empty path.
            m_path.clear();
            m_error = QStringLiteral("The file ") + path + QStringLiteral(" cannot be read");
            return false;
        }
        m_path = info.absoluteFilePath();
        m_error.clear();
        return true;
    }
    QString filePath() const override { return m_path; }
    QString errorText() const override { return m_error; }

private:
    QString m_path;
    QString m_error;
};

// A record as one object holds it: the attributes read from the store with the changes
// made since, written together at save.
struct RecordState
{
    // Keeps the link alive for as long as a record or one of its renditions exists, even after the
    // database object is gone.
    std::shared_ptr<Link> link;
    // Getters read this copy and setters change it, without touching the store. A uri of 0 marks a
    // record that was not saved yet.
    StoredRecord data;
    // The document set since the last save, if any. save() clears it once it is written.
    PendingDocument document;
    QList<PendingRendition> renditions;
    int64_t nextNewRendition = 0; // keys of renditions added since: 0, -1, -2, ...
    bool renditionsRead = false;  // a saved record's renditions are read at their first use
    QString error;

    void readRenditions()
    {
        // Reads at most once, so renditions added or removed in memory are not overwritten by the
        // stored rows. Both callers make sure the link is alive first; a new record has nothing to
        // read.
        if (renditionsRead) return;
        if (data.uri != 0 && link->session) renditions = renditionRows(*link->session, data.uri);
        renditionsRead = true;
    }

    // Starts an operation: false (error set) when the connection is gone or the call is refused.
    [[nodiscard]] bool begin(const char* call = nullptr)
    {
        // The changing methods start here. Calls that the switch can fail pass their name; the
        // plain setters pass none and depend on the link alone. A refusal is put in the link as
        // well as the record, while fail() writes only the record's text.
        if (call && callFails(call)) {
            error = refusedText(call);
            link->lastError = error;
            return false;
        }
        if (!link->alive(&error)) return false;
        error.clear();
        return true;
    }
    bool fail(const QString& text) // records the error; always false, for "return fail(...)"
    {
        error = text;
        return false;
    }
    // The pointer leads into the list and holds only until renditions are added, removed or read
    // again.
    PendingRendition* rendition(int64_t key)
    {
        for (PendingRendition& r : renditions)
            if (r.id == key) return &r;
        return nullptr;
    }
};

// A handle to one entry of the shared rendition list. It finds the entry by key on every call, not
// by index or pointer, so removing another rendition does not make it point at the wrong one. Type
// and description are copied at the start and stay readable after the entry is gone.
class StoreRendition final : public Rendition
{
public:
    StoreRendition(std::shared_ptr<RecordState> state, const PendingRendition& rendition)
        : m_state(std::move(state)), m_key(rendition.id), m_type(rendition.type), m_description(rendition.description)
    {
    }
    int32_t type() const override { return m_type; }
    QString description() const override { return m_description; }
    [[nodiscard]] bool setNotes(const QString& notes) override
    {
        if (!m_state->begin()) return false;
        PendingRendition* r = m_state->rendition(m_key);
        if (!r) return m_state->fail(QStringLiteral("The rendition was removed"));
        r->notes = notes;
        return true;
    }
    [[nodiscard]] bool remove() override
    {
        if (!m_state->begin()) return false;
        // removeIf drops the entry from the list in memory, and an unchanged size shows that it
        // was already gone. The store learns of the removal when save() hands over the shortened
        // list.
        const auto before = m_state->renditions.size();
        m_state->renditions.removeIf([this](const PendingRendition& r) { return r.id == m_key; });
        if (m_state->renditions.size() == before) return m_state->fail(QStringLiteral("The rendition was removed"));
        return true;
    }

private:
    std::shared_ptr<RecordState> m_state;
    int64_t m_key;
    int32_t m_type;
    QString m_description;
};

// A view of the record's rendition list with no copy of its own: an add or remove through one view
// shows at once in the others, and the indexes after a removed entry move down by one.
class StoreRenditions final : public Renditions
{
public:
    explicit StoreRenditions(std::shared_ptr<RecordState> state) : m_state(std::move(state)) {}

    int32_t count() const override { return int32_t(m_state->renditions.size()); }
    std::unique_ptr<Rendition> item(int32_t index) override
    {
        // Reset before the range check, so reportedType() speaks of the latest item() call and is
        // 0 after one that failed.
        m_reported = 0;
        if (index < 0 || index >= count()) {
            m_state->fail(QStringLiteral("No rendition ") + QString::number(index));
            return nullptr;
        }
        const PendingRendition& r = m_state->renditions[index];
        // Only an OCR rendition is reported differently, as 2. The Rendition object itself keeps
        // giving the type that is stored.
        m_reported = r.type == kOcrRendition ? 2 : 0;
        return std::make_unique<StoreRendition>(m_state, r);
    }
    int32_t reportedType() const override { return m_reported; }
    std::unique_ptr<Rendition> add(const QString& path, int32_t type, const QString& description) override
    {
        if (!m_state->begin("AddRendition")) return nullptr;
        const QFileInfo info(path);
        if (!info.isFile() || !info.isReadable()) {
            m_state->fail(QStringLiteral("The file ") + path + QStringLiteral(" cannot be read"));
            return nullptr;
        }
        // Types must be positive: 0 and -1 are refused here, before anything joins the list.
        if (type <= 0) {
            m_state->fail(QStringLiteral("Rendition type ") + QString::number(type) + QStringLiteral(" is not known"));
            return nullptr;
        }
        PendingRendition r;
        // Uses the current key and then counts down: the first rendition added through this record
        // gets 0 and the next -1, so no two additions share a key.
        r.id = m_state->nextNewRendition--;
        r.type = type;
        r.description = description;
        // Only the path is kept and nothing is copied here. It is made absolute so that a change
        // of the working directory before save() does not alter which file is meant.
        r.source = info.absoluteFilePath();
        m_state->renditions.append(r);
        return std::make_unique<StoreRendition>(m_state, r);
    }

private:
    std::shared_ptr<RecordState> m_state;
    int32_t m_reported = 0;
};

// One open record. The setters check their argument against the store, change the copy in memory
// and return; save() writes everything together. Two objects opened for the same record have
// separate states and do not see each other's unsaved changes.
class StoreRecord final : public Record
{
public:
    StoreRecord(std::shared_ptr<Link> link, const StoredRecord& data) : m_state(std::make_shared<RecordState>())
    {
        m_state->link = std::move(link);
        m_state->data = data;
        // A new record has no stored renditions, so its list counts as read from the start.
        m_state->renditionsRead = data.uri == 0;
    }

    int32_t uri() const override { return m_state->data.uri; }
    QString number() const override { return m_state->data.number; }
    QString title() const override { return m_state->data.title; }
    [[nodiscard]] bool setTitle(const QString& title) override
    {
        if (!m_state->begin()) return false;
        m_state->data.title = title;
        return true;
    }
    QString notes() const override { return m_state->data.notes; }
    [[nodiscard]] bool setNotes(const QString& notes) override
    {
        if (!m_state->begin()) return false;
        m_state->data.notes = notes;
        return true;
    }
    QString recordTypeName() const override { return m_state->data.recordType; }
    QString errorText() const override { return m_state->error; }
    [[nodiscard]] bool isElectronic() const override { return !m_state->data.revisions.isEmpty(); }
    QString extension() const override
    {
        // Taken from the newest revision, in lower case and without the dot: a stored "12.PDF"
        // gives "pdf". Asking isElectronic() first matters, since back() must not be called on an
        // empty list.
        return isElectronic() ? QFileInfo(m_state->data.revisions.back()).suffix().toLower() : QString();
    }
    QString checkedOutTo() const override { return m_state->data.checkedOutTo; }

    [[nodiscard]] bool setLocation(LocationRole role, const Location& location) override
    {
        if (!m_state->begin()) return false;
        if (!locationWithUri(link(), location.uri))
            return m_state->fail(QStringLiteral("Location ") + QString::number(location.uri) +
                                 QStringLiteral(" is not known"));
        const QString name = roleName(role);
        auto& list = m_state->data.locations;
        // A role has one location: the old entry goes before the new one is added, so setting the
        // same role twice keeps the second. The location is checked beforehand, and an unknown one
        // leaves the old entry in place.
        list.removeIf([&name](const auto& entry) { return entry.first == name; });
        list.append({name, location.uri});
        return true;
    }
    QDateTime dateCreated() const override { return m_state->data.dateCreated; }
    [[nodiscard]] bool setDateCreated(const QDateTime& when) override
    {
        if (!m_state->begin()) return false;
        m_state->data.dateCreated = when;
        return true;
    }
    [[nodiscard]] bool setDateDue(const QDateTime& when) override
    {
        if (!m_state->begin()) return false;
        m_state->data.dateDue = when;
        return true;
    }
    [[nodiscard]] bool setExternalId(const QString& id) override
    {
        if (!m_state->begin()) return false;
        m_state->data.externalId = id;
        return true;
    }
    [[nodiscard]] bool setClassification(const Classification& classification) override
    {
        if (!m_state->begin()) return false;
        const QList<ClassificationRow> rows = classificationRows(link());
        // Only the uri is compared, at any level of the tree; the name and title the caller passes
        // play no part.
        if (std::none_of(rows.begin(), rows.end(), [&](const ClassificationRow& r) { return r.uri == classification.uri; }))
            return m_state->fail(QStringLiteral("Classification ") + QString::number(classification.uri) +
                                 QStringLiteral(" is not known"));
        m_state->data.classificationUri = classification.uri;
        return true;
    }
    [[nodiscard]] bool setSecurityLevel(const SecurityLevel& level) override
    {
        if (!m_state->begin()) return false;
        const std::optional<SecurityLevel> known = byUriOrName(levelsOf(link()), level.uri, level.name);
        if (!known) return m_state->fail(QStringLiteral("Security level ") + level.name + QStringLiteral(" is not known"));
        // Keeps the name as the store spells it, not as the caller did, so a level found by
        // "secret" is stored as "Secret" if that is its row.
        m_state->data.securityLevel = known->name;
        return true;
    }
    [[nodiscard]] bool addCaveat(const Caveat& caveat) override
    {
        if (!m_state->begin()) return false;
        const std::optional<Caveat> known = byUriOrName(caveatsOf(link()), caveat.uri, caveat.name);
        if (!known) return m_state->fail(QStringLiteral("Caveat ") + caveat.name + QStringLiteral(" is not known"));
        // Adding a caveat twice succeeds and changes nothing. The exact comparison is enough
        // because both sides carry the store's own spelling.
        if (!m_state->data.caveats.contains(known->name)) m_state->data.caveats << known->name;
        return true;
    }
    [[nodiscard]] bool setContainer(const Record& container, bool) override
    {
        if (!m_state->begin("SetContainer")) return false;
        // The uri is all that is kept of the container, so the container must be saved first. This
        // test also keeps the next one right for a new record, whose own uri is 0 too.
        if (container.uri() == 0) return m_state->fail(QStringLiteral("The container is not saved"));
        if (container.uri() == m_state->data.uri)
            return m_state->fail(QStringLiteral("A record cannot contain itself"));
        // Called without a place for the data, only to learn whether the container exists in this
        // database.
        if (!loadRecord(*link().session, link().id, container.uri(), nullptr))
            return m_state->fail(QStringLiteral("Container ") + QString::number(container.uri()) +
                                 QStringLiteral(" is not known"));
        m_state->data.containerUri = container.uri();
        return true;
    }
    [[nodiscard]] bool attachAction(const ActionType& action, const Location* responsible) override
    {
        if (!m_state->begin("AttachAction")) return false;
        const std::optional<ActionType> known = byUriOrName(actionTypesOf(link()), action.uri, action.name);
        if (!known) return m_state->fail(QStringLiteral("Action type ") + action.name + QStringLiteral(" is not known"));
        StoredAction stored;
        // The name comes from the stored type, but the start offsets come from the caller's
        // object, which is where a caller sets them for this one use.
        stored.actionType = known->name;
        stored.startDays = action.startDays;
        stored.startHours = action.startHours;
        stored.startMinutes = action.startMinutes;
        // A given location must exist. Without one the type's default has to be there, yet it is
        // not copied: the stored action keeps its initial responsibleLocationUri. The action joins
        // the list only after these checks, so a refusal adds nothing.
        if (responsible) {
            if (!locationWithUri(link(), responsible->uri))
                return m_state->fail(QStringLiteral("Location ") + QString::number(responsible->uri) +
                                     QStringLiteral(" is not known"));
            stored.responsibleLocationUri = responsible->uri;
        } else if (!known->defaultResponsibleLocation) {
            return m_state->fail(QStringLiteral("Action type ") + known->name +
                                 QStringLiteral(" has no responsible location"));
        }
        m_state->data.actions.append(stored);
        return true;
    }
    // Reads the copy in memory, so it shows values that are not saved yet and works without a
    // connection. An invalid QVariant means that the field has no value here; whether the field is
    // defined at all is not checked.
    QVariant fieldValue(const FieldDefinition& field) const override
    {
        for (const auto& [name, value] : m_state->data.fields)
            if (name.compare(field.name, Qt::CaseInsensitive) == 0) return value;
        return QVariant();
    }
    [[nodiscard]] bool setFieldValue(const FieldDefinition& field, const QVariant& value) override
    {
        if (!m_state->begin("SetFieldValue")) return false;
        const std::optional<FieldDefinition> known = byUriOrName(fieldDefinitionsOf(link()), field.uri, field.name);
        if (!known)
            return m_state->fail(QStringLiteral("User-defined field ") + field.name + QStringLiteral(" is not known"));
        // Stored under the definition's name. If the field was found by its uri, the name the
        // caller passed may differ and is not used.
        setValue(m_state->data.fields, known->name, value);
        return true;
    }
    [[nodiscard]] bool setProperty(int32_t propertyId, const QVariant& value) override
    {
        if (!m_state->begin("SetProperty")) return false;
        const Db::Recordset r = link().db().query(
            QStringLiteral("SELECT caption FROM property_definitions WHERE db = ? AND id = ?"), {link().id, propertyId});
        if (r.isNull() || r.rowCount() == 0)
            return m_state->fail(QStringLiteral("Property ") + QString::number(propertyId) + QStringLiteral(" is not known"));
        // The number serves only to find the caption; the value is kept under the caption.
        setValue(m_state->data.properties, r.row(0).at(0).toString(), value);
        return true;
    }

    // Sets the mark in memory only; the record is finalised in the store by the next save().
    [[nodiscard]] bool finalise(bool) override
    {
        if (!m_state->begin()) return false;
        m_state->data.finalised = true;
        return true;
    }
    [[nodiscard]] bool save() override
    {
        if (!m_state->begin("Save")) return false;
        if (!recordTypeKnown()) return false;
        // The whole rendition list is handed to saveRecord. Without this read, a record whose
        // renditions were never looked at would be passed on as having none.
        m_state->readRenditions();
        // Works on a copy and takes it back only on success, so after a failed save the record
        // still holds its old data, its pending document and its renditions, and save() can be
        // called again.
        StoredRecord data = m_state->data;
        QString error;
        if (!saveRecord(*link().session, link().id, data, m_state->document, m_state->renditions, &error))
            return m_state->fail(error);
        m_state->data = data;
        // Without this a second save() would file the same document again.
        m_state->document = PendingDocument{};
        // Replaces the entries that were pending with the rows as stored. The uri comes from the
        // saved copy, as a new record had none before.
        m_state->renditions = renditionRows(*link().session, data.uri);
        return true;
    }
    // Checks without writing: the title must hold more than blanks and the record type must still
    // exist in the database. The window passed in is not used.
    [[nodiscard]] bool verify(QWidget*) override
    {
        if (!m_state->begin("Verify")) return false;
        if (m_state->data.title.trimmed().isEmpty()) return m_state->fail(QStringLiteral("The record has no title"));
        return recordTypeKnown();
    }
    [[nodiscard]] bool setDocument(const InputDocument& document, bool newRevision, bool keepBookedOut,
                                   const QString&) override
    {
        if (!m_state->begin("SetDocument")) return false;
        // Looks at the file again, since it may have gone since setAsFile accepted it.
        const QFileInfo info(document.filePath());
        if (document.filePath().isEmpty() || !info.isFile())
            return m_state->fail(QStringLiteral("The input document has no file"));
        // A record that is out to this user may get a document, one that is out to somebody else
        // may not. The check uses the state as this object read it.
        if (!outToOther().isEmpty())
            return m_state->fail(QStringLiteral("The record is checked out to ") + m_state->data.checkedOutTo);
        // Only notes what to file; save() does the filing. A second call before that replaces the
        // first, so one save files one document at most.
        m_state->document.source = info.absoluteFilePath();
        m_state->document.newRevision = newRevision;
        // Ends the check-out in memory unless the caller wants to keep it; the next save() passes
        // this on together with the document.
        if (!keepBookedOut) m_state->data.checkedOutTo.clear();
        return true;
    }
    QString fetchDocument(const QString& folder, bool checkOut, const QString&, const QString&) override
    {
        if (!m_state->begin("FetchDocument")) return QString();
        if (!isElectronic()) {
            m_state->fail(QStringLiteral("The record ") + m_state->data.number +
                          QStringLiteral(" has no electronic document"));
            return QString();
        }
        // Another user's check-out blocks only a fetch that wants to check out; a plain copy for
        // reading is still given.
        if (checkOut && !outToOther().isEmpty()) {
            m_state->fail(QStringLiteral("The record is checked out to ") + m_state->data.checkedOutTo);
            return QString();
        }
        const QString stored = m_state->data.revisions.back();
        const QString target = QDir(folder).absoluteFilePath(safeFileName(QFileInfo(stored).fileName()));
        // The tests run from left to right, so the folder is made only when there is a file to put
        // in it. copyOver gives 0 for success, and its name says that a file already at the target
        // is replaced.
        if (stored.isEmpty() || !QFileInfo(stored).isFile() || !QDir().mkpath(folder) ||
            FileOps::copyOver(stored, target) != 0) {
            m_state->fail(QStringLiteral("The document of record ") + m_state->data.number +
                          QStringLiteral(" could not be fetched into ") + folder);
            return QString();
        }
        // Marked after the copy succeeded, so a failed fetch does not leave the record checked
        // out. The mark is on this object's data and goes to the store with a later save().
        if (checkOut) m_state->data.checkedOutTo = currentUser();
        return target;
    }
    std::unique_ptr<Renditions> renditions() override
    {
        // With the link down, the list is left unread instead of being marked as read and empty,
        // so a later call can still fetch it. Renditions already in memory are shown either way.
        if (linkAlive()) m_state->readRenditions();
        return std::make_unique<StoreRenditions>(m_state);
    }

private:
    Link& link() { return *m_state->link; }
    [[nodiscard]] bool linkAlive() { return m_state->link->alive(nullptr); }
    // Whom the record is out to when that is not this user; "" otherwise.
    QString outToOther() const
    {
        // Compares the names exactly. If this user is "anna", a record out to "anna" gives an
        // empty text and one out to "ben" gives "ben", which the callers take as a reason to
        // refuse.
        const QString& out = m_state->data.checkedOutTo;
        return out.isEmpty() || out == currentUser() ? QString() : out;
    }
    [[nodiscard]] bool recordTypeKnown()
    {
        if (!byName(recordTypesOf(link()), m_state->data.recordType))
            return m_state->fail(QStringLiteral("The record type ") + m_state->data.recordType +
                                 QStringLiteral(" is not known"));
        return true;
    }
    static void setValue(QList<std::pair<QString, QVariant>>& list, const QString& name, const QVariant& value)
    {
        // Replaces a value in place, keeping its position and the spelling it was first stored
        // with; only a new name goes to the end. Setting "Colour" and then "colour" leaves one
        // entry, "Colour", with the second value.
        for (auto& [n, v] : list)
            if (n.compare(name, Qt::CaseInsensitive) == 0) {
                v = value;
                return;
            }
        list.append({name, value});
    }

    std::shared_ptr<RecordState> m_state;
};

// Runs a query for uri, number and title at once, and reads full records only when item() asks for
// them. The results are fixed at that moment: records added later do not appear until another
// search is run.
class StoreSearch final : public RecordSearch
{
public:
    StoreSearch(std::shared_ptr<Link> link, int32_t kind) : m_link(std::move(link)), m_kind(kind) {}

    [[nodiscard]] bool showSearchDialog(QWidget* owner) override
    {
        ClientWindows* windows = clientWindows();
        if (!windows) return false;
        SearchCriteria criteria;
        criteria.kind = m_kind;
        criteria.text = m_text;
        // The dialog starts from the text of the last search. Cancelling it leaves earlier results
        // as they are; if nothing was run before, the next count() or item() lists the whole
        // database.
        if (!windows->editSearch(owner, criteria)) return false;
        return run(criteria.text);
    }
    int32_t count() const override
    {
        ensureRun();
        return int32_t(m_results.size());
    }
    std::unique_ptr<Record> item(int32_t index) override
    {
        ensureRun();
        if (index < 0 || index >= count() || !m_link->alive(nullptr)) return nullptr;
        const int32_t uri = m_results[index].uri;
        // The page starts at the index asked for. Walking forward therefore reads once every
        // kPageSize results, while a step back to before the page reads a new one from there. It
        // replaces the old page, so memory stays bounded.
        if (!m_page.contains(uri)) {
            // Results are read a page at a time: a list of thousands takes a few statements a page.
            QList<int32_t> uris;
            for (int32_t i = index; i < count() && uris.size() < kPageSize; ++i)
                uris << m_results[i].uri;
            m_page = loadRecords(*m_link->session, m_link->id, uris);
        }
        const auto it = m_page.constFind(uri);
        // The record was in the results but could not be loaded, for instance because it was
        // removed since. The index still counts, so callers must expect null for an index below
        // count().
        if (it == m_page.constEnd()) return nullptr;
        return std::make_unique<StoreRecord>(m_link, *it);
    }
    // The row chosen is also the index for item(), because the rows are built in the order of the
    // results. -1 means that nothing was chosen.
    int32_t pickOne(QWidget* owner) override
    {
        ensureRun();
        QList<QStringList> rows;
        rows.reserve(m_results.size());
        for (const Result& r : m_results)
            rows.append({r.number, r.title});
        return PickOne(owner, m_kind == kSearchContainers ? QStringLiteral("Containers") : QStringLiteral("Records"),
                       {QStringLiteral("Number"), QStringLiteral("Title")}, rows);
    }

private:
    struct Result
    {
        int32_t uri = 0;
        QString number;
        QString title;
    };
    void ensureRun() const
    {
        // A search that cannot run leaves no results, and its reason in the link's error.
        if (!m_ran) static_cast<void>(run(QString()));
    }
    // Both kinds search every record of the database; the program decides what it takes.
    [[nodiscard]] bool run(const QString& text) const
    {
        // Set before anything can fail, so a failed search counts as run: count() then gives 0
        // instead of trying again at each call. The old results are dropped first for the same
        // reason, so they cannot pass for the new ones.
        m_ran = true;
        m_text = text;
        m_results.clear();
        m_page.clear();
        if (!m_link->alive(nullptr)) return false;
        QString sql = QStringLiteral("SELECT uri, number, title FROM records WHERE db = ?");
        QVariantList values{m_link->id};
        if (!text.trimmed().isEmpty()) {
            sql += QStringLiteral(" AND (number LIKE ? ESCAPE '!' OR title LIKE ? ESCAPE '!')");
            // Finds the text anywhere in the number or title: " 12 " is trimmed and becomes
            // "%12%", which matches "2012/7". likeLiteral must escape with the same "!" that the
            // statement names. The pattern is added twice, once for each placeholder.
            const QString pattern = u'%' + Db::likeLiteral(text.trimmed()) + u'%';
            values << pattern << pattern;
        }
        const Db::Recordset r = m_link->db().query(sql + QStringLiteral(" ORDER BY uri"), values);
        if (r.isNull()) {
            m_link->lastError = m_link->db().lastError();
            return false;
        }
        m_results.reserve(r.rowCount());
        for (int i = 0; i < r.rowCount(); ++i)
            m_results.append({r.row(i).at(0).toInt(), r.row(i).at(1).toString(), r.row(i).at(2).toString()});
        return true;
    }

    std::shared_ptr<Link> m_link;
    int32_t m_kind;
    // The results are read at the first look when no search was confirmed.
    mutable bool m_ran = false;
    mutable QString m_text;
    mutable QList<Result> m_results;
    mutable QHash<int32_t, StoredRecord> m_page;
};

// Owns the link and creates it unconnected. Because records and searches hold the same link, they
// stop working when this object disconnects and work again if it reconnects.
class StoreDatabase final : public Database
{
public:
    StoreDatabase(const QString& folder, const QString& id, const QString& name) : m_link(std::make_shared<Link>())
    {
        m_link->folder = folder;
        m_link->id = id;
        m_link->name = name;
    }

    QString id() const override { return m_link->id; }
    QString name() const override { return m_link->name; }
    [[nodiscard]] bool connect() override
    {
        if (callFails("Connect")) return refuse(refusedText("Connect"));
        // Opened apart from the link and moved into it only after the checks below, so a
        // half-checked session is never in use.
        auto session = std::make_unique<Session>();
        QString error;
        if (!openSession(*session, m_link->folder, false, &error)) return refuse(error);
        const Db::Recordset r = session->db.query(
            QStringLiteral("SELECT connect_refused FROM databases WHERE id = ?"), {m_link->id});
        if (r.isNull() || r.rowCount() == 0)
            return refuse(QStringLiteral("The TRIM database ") + m_link->id + QStringLiteral(" does not exist"));
        if (r.row(0).at(0).toInt() != 0)
            return refuse(QStringLiteral("The TRIM server refused the connection to database ") + m_link->id);
        m_link->session = std::move(session);
        m_link->connected = true;
        m_link->lost = false;
        // Taken at the moment of success; a later change of the global value then marks this
        // connection as lost. Connecting again is how a lost link recovers.
        m_link->generation = connectionGeneration();
        m_link->lastError.clear();
        return true;
    }
    [[nodiscard]] bool disconnect() override
    {
        // Clears the lost mark too, so later calls say that the database is not connected instead
        // of that the connection was lost. Calling it without a connection also succeeds.
        m_link->connected = false;
        m_link->lost = false;
        m_link->session.reset();
        m_link->lastError.clear();
        return true;
    }
    [[nodiscard]] bool isConnected() const override
    {
        if (callFails("IsConnected")) {
            m_link->lastError = refusedText("IsConnected");
            return false;
        }
        // Returns before alive() so that lastError is not overwritten: after a refused first
        // connect() it still holds the refusal. A lost link goes on to alive(), which puts the
        // loss there.
        if (!m_link->connected && !m_link->lost) return false;
        if (!m_link->alive(nullptr)) return false;
        m_link->lastError.clear();
        return true;
    }
    QString lastError() const override { return m_link->lastError; }

    std::unique_ptr<Record> recordByUri(int32_t uri, QString* refusal = nullptr) override
    {
        // The refusal tells "could not look" from "looked and found nothing". A refused call or
        // dead link fills it; when no record has the uri, open() leaves it empty and only
        // lastError() says so. Both cases return null.
        if (!begin("RecordByUri")) return refused(refusal);
        return open(uri, QStringLiteral("No record has the URI ") + QString::number(uri), refusal);
    }
    std::unique_ptr<Record> recordByNumber(const QString& number, QString* refusal = nullptr) override
    {
        if (!begin("RecordByNumber")) return refused(refusal);
        QString error;
        const int32_t uri = recordUriByNumber(*m_link->session, m_link->id, number.trimmed(), &error);
        // Only the error text marks a failed read. A number that nobody has gives no error, and
        // open() then reports it as missing.
        if (!error.isEmpty()) {
            m_link->lastError = error;
            return refused(refusal);
        }
        return open(uri, QStringLiteral("No record has the number ") + number, refusal);
    }
    std::unique_ptr<Record> newRecord(const RecordType& type) override
    {
        if (!begin("NewRecord")) return nullptr;
        const std::optional<RecordType> known = byUriOrName(recordTypesOf(*m_link), type.uri, type.name);
        if (!known) {
            m_link->lastError = QStringLiteral("The record type ") + type.name + QStringLiteral(" is not known");
            return nullptr;
        }
        // Nothing is written yet: the uri stays 0 until the first save(), and only the type is
        // filled in, with the store's spelling.
        StoredRecord data;
        data.recordType = known->name;
        return std::make_unique<StoreRecord>(m_link, data);
    }
    [[nodiscard]] bool removeRecord(int32_t uri) override
    {
        if (!begin("RemoveRecord")) return false;
        return removeRecordRows(*m_link->session, m_link->id, uri, &m_link->lastError);
    }

    std::optional<RecordType> recordTypeByName(const QString& name) override
    {
        // There is no begin() here because lookupRows makes the same checks. No result with an
        // empty lastError means that the name does not exist; with a text there, the list could
        // not be read.
        return byName(recordTypesOf(*m_link), name);
    }
    std::optional<ActionType> actionTypeByName(const QString& name) override
    {
        return byName(actionTypesOf(*m_link), name);
    }
    std::optional<Caveat> caveatByName(const QString& name) override { return byName(caveatsOf(*m_link), name); }
    std::optional<SecurityLevel> securityLevelByName(const QString& name) override
    {
        return byName(levelsOf(*m_link), name);
    }
    std::optional<FieldDefinition> fieldDefinitionByName(const QString& name) override
    {
        return byName(fieldDefinitionsOf(*m_link), name);
    }
    std::optional<QStringList> lookupSetItems(const QString& name) override
    {
        const Db::Recordset sets = lookupRows(*m_link, "LookupSets", "SELECT name FROM lookup_sets WHERE db = ?");
        if (sets.isNull()) return std::nullopt; // lastError says why
        QString stored;
        // Finds the set's name as stored, because the query for the items compares set_name
        // exactly: "colours" must become "Colours" first. The loop ends at the first match.
        for (int i = 0; !sets.isNull() && i < sets.rowCount() && stored.isEmpty(); ++i)
            if (sets.row(i).at(0).toString().compare(name, Qt::CaseInsensitive) == 0) stored = sets.row(i).at(0).toString();
        // An unknown set gives no value and leaves lastError empty, while a known set without
        // items gives an empty list further down.
        if (stored.isEmpty()) return std::nullopt;
        if (callFails("LookupSetItems")) {
            m_link->lastError = refusedText("LookupSetItems");
            return std::nullopt;
        }
        const Db::Recordset r = m_link->db().query(
            QStringLiteral("SELECT item FROM lookup_items WHERE db = ? AND set_name = ? ORDER BY position"),
            {m_link->id, stored});
        // Items that could not be read are no empty set.
        if (r.isNull()) {
            m_link->lastError = m_link->db().lastError();
            return std::nullopt;
        }
        QStringList items;
        for (int i = 0; i < r.rowCount(); ++i)
            items << r.row(i).at(0).toString();
        return items;
    }
    std::optional<Location> locationByUri(int32_t uri) override { return locationWithUri(*m_link, uri); }
    std::optional<Location> locationByName(const QString& name) override
    {
        return byName(locationsOf(*m_link, false), name);
    }

    QList<RecordType> recordTypes(int32_t) override { return recordTypesOf(*m_link); }
    QList<Classification> topClassifications() override { return classificationsUnder(*m_link, 0); }
    QList<Classification> classificationChildren(const Classification& parent) override
    {
        // 0 stands for the top level in classificationsUnder, so a classification that was never
        // filled in would otherwise get the top-level list as its children.
        return parent.uri == 0 ? QList<Classification>() : classificationsUnder(*m_link, parent.uri);
    }
    QList<Location> locations() override { return locationsOf(*m_link, false); }
    QList<Location> actionLocations() override { return locationsOf(*m_link, true); }
    QList<Caveat> caveats() override { return caveatsOf(*m_link); }
    QList<SecurityLevel> securityLevels() override { return levelsOf(*m_link); }
    QList<ActionType> actionTypes() override { return actionTypesOf(*m_link); }
    QList<PropertyDefinition> propertyDefinitions(int32_t objectType) override
    {
        QList<PropertyDefinition> list;
        // Other object types have no properties here; they get an empty list without a query, and
        // lastError stays as it was.
        if (objectType != 6) return list;
        const Db::Recordset r = lookupRows(*m_link, "PropertyDefinitions", "SELECT id, caption FROM property_definitions WHERE db = ? ORDER BY id");
        for (int i = 0; !r.isNull() && i < r.rowCount(); ++i)
            list.append({r.row(i).at(0).toInt(), r.row(i).at(1).toString()});
        return list;
    }

    std::unique_ptr<RecordSearch> newRecordSearch(int32_t kind) override
    {
        // Needs a live link to start with, but runs no query: the search does that at the dialog
        // or at the first look at its results.
        if (!m_link->alive(nullptr)) return nullptr;
        m_link->lastError.clear();
        return std::make_unique<StoreSearch>(m_link, kind);
    }

private:
    [[nodiscard]] bool refuse(const QString& reason)
    {
        // A failed connect() also ends a connection that was open before it, for the records and
        // searches sharing the link as well.
        m_link->connected = false;
        m_link->session.reset();
        m_link->lastError = reason;
        return false;
    }
    [[nodiscard]] bool begin(const char* call)
    {
        if (callFails(call)) {
            m_link->lastError = refusedText(call);
            return false;
        }
        if (!m_link->alive(nullptr)) return false;
        m_link->lastError.clear();
        return true;
    }
    // A look-up that could not be made: the caller is given lastError() as the refusal.
    std::unique_ptr<Record> refused(QString* refusal) const
    {
        if (refusal) *refusal = m_link->lastError;
        return nullptr;
    }
    std::unique_ptr<Record> open(int32_t uri, const QString& missing, QString* refusal)
    {
        // Cleared so that a missing record is not taken for a refusal, even if the caller's string
        // still holds text from an earlier call.
        if (refusal) refusal->clear();
        StoredRecord data;
        if (uri == 0 || !loadRecord(*m_link->session, m_link->id, uri, &data)) {
            m_link->lastError = missing;
            return nullptr;
        }
        return std::make_unique<StoreRecord>(m_link, data);
    }

    std::shared_ptr<Link> m_link;
};

} // namespace

std::unique_ptr<InputDocument> NewInputDocument()
{
    return std::make_unique<StoreInputDocument>();
}

QList<std::shared_ptr<Database>> DatabaseList(QString* error)
{
    QList<std::shared_ptr<Database>> list;
    const QString folder =
        Registry::read(Registry::Root::LocalMachine, QLatin1String(kClientKey), QLatin1String(kStoreValue)).text.trimmed();
    if (folder.isEmpty()) {
        if (error)
            *error = QStringLiteral("The TRIM Context SDK is not set up on this workstation: HKEY_LOCAL_MACHINE\\") +
                     QLatin1String(kClientKey) + QStringLiteral(" names no \"") + QLatin1String(kStoreValue) +
                     QStringLiteral("\"");
        return list;
    }
    Session session;
    // This session serves only to read the list and ends with the function; each database opens
    // its own in connect().
    if (!openSession(session, folder, false, error)) return list;
    const Db::Recordset r = session.db.query(QStringLiteral("SELECT id, name FROM databases ORDER BY rowid"));
    if (r.isNull()) {
        if (error) *error = session.db.lastError();
        return list;
    }
    // Databases that refuse connections are listed as well, since the refusal is decided in
    // connect(). A store without databases gives an empty list and no error text from here.
    for (int i = 0; i < r.rowCount(); ++i)
        list.append(std::make_shared<StoreDatabase>(session.folder, r.row(i).at(0).toString(), r.row(i).at(1).toString()));
    return list;
}

void SetClientWindows(ClientWindows* windows)
{
    // Only the pointer is kept, so the caller still owns the windows and must pass null before
    // destroying them. With null, the search dialog returns false and PickOne gives -1.
    installedWindows() = windows;
}

ClientWindows* clientWindows()
{
    return installedWindows();
}

int32_t PickOne(QWidget* owner, const QString& caption, const QStringList& columns, const QList<QStringList>& rows)
{
    ClientWindows* windows = clientWindows();
    if (!windows) return -1;
    const int32_t chosen = windows->pickOne(owner, caption, columns, rows);
    // Callers use the result as an index, so anything outside the rows becomes -1: with three
    // rows, 2 is passed on and 3 is not. No windows and nothing chosen give the same answer.
    return chosen >= 0 && chosen < rows.size() ? chosen : -1;
}

} // namespace TrimContext
