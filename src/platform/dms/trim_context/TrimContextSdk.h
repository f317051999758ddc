#pragma once
// The TRIM Context SDK as the program uses it: the list of databases, one connected
// database with its records and look-up lists (record types, classifications, locations,
// caveats, security levels, action types, lookup sets, user-defined field and property
// definitions), a record search, records with their attributes, documents and renditions.
// Only the calls the program makes are here.
//
// The SDK has no Linux build: this is a stand-in over a local store (a SQLite file and a
// folder of document files; see TrimContextStore.h) so that uploads, profiling, look-ups
// and imports run end to end and tests check what was filed. The SDK's own windows (its
// pick-one lists and its record search dialog) are drawn by the program's window layer
// through ClientWindows.
//
// Errors: a call that fails returns false (or null, or an empty text) and leaves its
// reason in the object's lastError(); a record also keeps the SDK's own error text of its
// last operation (errorText(), "" after a success), as the real records do. Once the
// store's connections are dropped (TrimContextStore::dropConnections), every call of a
// database object connected before fails with kConnectionLost and isConnected() is false.
//
// How the stand-in behaves where the real SDK leaves it open:
// - A record is changed only in its object: every setter, setDocument, renditions added or
//   removed, and the check-out of fetchDocument are written in one transaction at save();
//   a save that fails leaves the database and the store's files as they were.
// - A new record is numbered at its first save: the year, "/", and a sequence of at least
//   5 digits counted per database ("2026/00001"); records added to the store with a number
//   keep it. Numbers are compared ignoring case.
// - A document's revisions and renditions are copied into the store at save, each under
//   its file's base name with characters other than letters, digits, ".", "_", "-" and
//   blank made "_". setDocument with newRevision false replaces the current revision (a
//   record without one gets its first). fetchDocument copies the latest revision into the
//   folder under that stored name.
// - verify() wants a title that is not blank and a record type the database knows; save()
//   wants the record type only. Setting an item (location, classification, caveat, level,
//   action type, field, property, container) that the database does not know fails.
//   attachAction without a location needs an action type with a responsible location.
// - A record checked out to another user takes no document and cannot be checked out.
// - Both search kinds search every record of the database (a record number or title that
//   contains the text); the program decides what it takes from the results. A search
//   that was never confirmed in the dialog holds every record.
// - A call that tests make fail (TrimContextStore::setFailingCall) leaves "The TRIM server
//   refused the call " + its name in errorText() or lastError().

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <optional>

class QWidget;

namespace TrimContext {

// The reason of every call on a connection that the store dropped.
inline constexpr char kConnectionLost[] = "The connection to the TRIM database was lost";

// Look-up items: plain values read from the database.
struct Location
{
    int32_t uri = 0;
    QString name;
    bool active = true;
};
struct RecordType
{
    int32_t uri = 0;
    QString name;
};
struct Classification
{
    int32_t uri = 0;
    QString name;  // this level's name ("Finance")
    QString title; // the whole path, levels joined by " - " ("Administration - Finance")
};
struct Caveat
{
    int32_t uri = 0;
    QString name;
};
struct SecurityLevel
{
    int32_t uri = 0;
    QString name;
};
// An action type; the caller sets the start offset before attaching it to a record.
struct ActionType
{
    int32_t uri = 0;
    QString name;
    int32_t dayCount = 0; // its usual duration in days
    std::optional<Location> defaultResponsibleLocation;
    int32_t startDays = 0, startHours = 0, startMinutes = 0;
};
// A user-defined field: name and type ("String", "Date", "Boolean", "Number", ...).
struct FieldDefinition
{
    int32_t uri = 0;
    QString name;
    QString type;
};
// A property of records that the SDK defines (object type 6 = records).
struct PropertyDefinition
{
    int32_t id = 0;
    QString caption;
};

// The roles a location plays on a record.
enum class LocationRole { Addressee, Author, Client, Creator, Home, Owner, PrimaryContact, Current };

// The file a record's document is set from.
class InputDocument
{
public:
    virtual ~InputDocument() = default;
    // False when no readable file is there.
    [[nodiscard]] virtual bool setAsFile(const QString& path) = 0;
    virtual QString filePath() const = 0;
    virtual QString errorText() const = 0;
};
std::unique_ptr<InputDocument> NewInputDocument();

// Rendition types the program sends.
inline constexpr int32_t kOcrRendition = 1;      // the OCR text file of the document
inline constexpr int32_t kDocumentRendition = 6; // the document itself

class Rendition
{
public:
    virtual ~Rendition() = default;
    virtual int32_t type() const = 0;
    virtual QString description() const = 0;
    [[nodiscard]] virtual bool setNotes(const QString& notes) = 0;
    // Removes the rendition from its record (saved with the record).
    [[nodiscard]] virtual bool remove() = 0;
};

// The renditions of a record. After item(i), reportedType() is 2 when that rendition is of
// the kind an OCR rendition is (type kOcrRendition), 0 otherwise.
class Renditions
{
public:
    virtual ~Renditions() = default;
    virtual int32_t count() const = 0;
    virtual std::unique_ptr<Rendition> item(int32_t index) = 0;
    virtual int32_t reportedType() const = 0;
    // Adds the file as a rendition (kept when the record is saved); null on failure.
    virtual std::unique_ptr<Rendition> add(const QString& path, int32_t type, const QString& description) = 0;
};

class Record
{
public:
    virtual ~Record() = default;

    virtual int32_t uri() const = 0; // 0 until a new record is saved
    virtual QString number() const = 0;
    virtual QString title() const = 0;
    [[nodiscard]] virtual bool setTitle(const QString& title) = 0;
    virtual QString notes() const = 0;
    [[nodiscard]] virtual bool setNotes(const QString& notes) = 0;
    virtual QString recordTypeName() const = 0;
    // The SDK's text of the last operation's failure; "" after a success.
    virtual QString errorText() const = 0;
    // The record has a stored (electronic) document.
    [[nodiscard]] virtual bool isElectronic() const = 0;
    // Extension of the stored document ("tif", "pdf"), "" without one.
    virtual QString extension() const = 0;
    // Whom the record is checked out to; "" when it is not out.
    virtual QString checkedOutTo() const = 0;

    [[nodiscard]] virtual bool setLocation(LocationRole role, const Location& location) = 0;
    virtual QDateTime dateCreated() const = 0;
    [[nodiscard]] virtual bool setDateCreated(const QDateTime& when) = 0;
    [[nodiscard]] virtual bool setDateDue(const QDateTime& when) = 0;
    [[nodiscard]] virtual bool setExternalId(const QString& id) = 0;
    [[nodiscard]] virtual bool setClassification(const Classification& classification) = 0;
    [[nodiscard]] virtual bool setSecurityLevel(const SecurityLevel& level) = 0;
    [[nodiscard]] virtual bool addCaveat(const Caveat& caveat) = 0;
    // Sets the record's container; takeContainerSecurity as the SDK's second argument (True).
    [[nodiscard]] virtual bool setContainer(const Record& container, bool takeContainerSecurity) = 0;
    // Attaches the action with its start offset; location null: the action type's own
    // responsible location.
    [[nodiscard]] virtual bool attachAction(const ActionType& action, const Location* responsible) = 0;
    // A user-defined field's value (the SDK's second argument 0); an invalid QVariant when
    // the record has none.
    virtual QVariant fieldValue(const FieldDefinition& field) const = 0;
    [[nodiscard]] virtual bool setFieldValue(const FieldDefinition& field, const QVariant& value) = 0;
    [[nodiscard]] virtual bool setProperty(int32_t propertyId, const QVariant& value) = 0;

    // Finalises the record when it is saved (keepPriorVersions: the SDK's argument False).
    [[nodiscard]] virtual bool finalise(bool removeOldRevisions) = 0;
    // Saves the record (a new record gets its uri and number). False: errorText() says why,
    // and nothing of the record changed in the database.
    [[nodiscard]] virtual bool save() = 0;
    // Checks that the record may be saved as it stands (the SDK's validation); owner is the
    // window a question would be shown over. False: errorText() says why.
    [[nodiscard]] virtual bool verify(QWidget* owner) = 0;
    // Makes the input document the record's document (a new revision of an electronic
    // record), kept when the record is saved.
    [[nodiscard]] virtual bool setDocument(const InputDocument& document, bool newRevision,
                                           bool keepBookedOut, const QString& comment) = 0;
    // Copies the stored document into folder (the file keeps its stored name) and returns its
    // path; checkOut marks the record out to the current user. "" on failure (errorText()).
    virtual QString fetchDocument(const QString& folder, bool checkOut, const QString& falseText,
                                  const QString& comment) = 0;
    virtual std::unique_ptr<Renditions> renditions() = 0;
};

// The record search of the SDK: the operator sets it up in the search dialog, the results
// are listed and may be picked from in the SDK's pick-one list.
class RecordSearch
{
public:
    virtual ~RecordSearch() = default;
    // The SDK's search dialog; true when the operator confirmed a search (results then set).
    [[nodiscard]] virtual bool showSearchDialog(QWidget* owner) = 0;
    virtual int32_t count() const = 0;
    virtual std::unique_ptr<Record> item(int32_t index) = 0;
    // The SDK's pick-one list over the results; the chosen result's index, -1 when none.
    virtual int32_t pickOne(QWidget* owner) = 0;
};

// What search kinds are prepared with.
inline constexpr int32_t kSearchRecords = 2;
inline constexpr int32_t kSearchContainers = 3;

class Database
{
public:
    virtual ~Database() = default;

    virtual QString id() const = 0;
    virtual QString name() const = 0;
    [[nodiscard]] virtual bool connect() = 0;
    [[nodiscard]] virtual bool disconnect() = 0;
    // False when not connected, or when asking failed (lastError()).
    [[nodiscard]] virtual bool isConnected() const = 0;
    virtual QString lastError() const = 0;

    // Records; null when there is none or the read failed (lastError() says which). refusal,
    // when given, tells the two apart: it gets the store's words when the read was refused or
    // failed, and is cleared when the database simply has no such record.
    virtual std::unique_ptr<Record> recordByUri(int32_t uri, QString* refusal = nullptr) = 0;
    virtual std::unique_ptr<Record> recordByNumber(const QString& number, QString* refusal = nullptr) = 0;
    // A new unsaved record of that type; null when the type is not known.
    virtual std::unique_ptr<Record> newRecord(const RecordType& type) = 0;
    // Removes a saved record with its documents and renditions (a container made for a row
    // that then failed). False when it is still there (lastError()).
    [[nodiscard]] virtual bool removeRecord(int32_t uri) = 0;

    // Look-ups by name (exact, as the SDK compares: ignoring case); none when nothing matches.
    virtual std::optional<RecordType> recordTypeByName(const QString& name) = 0;
    virtual std::optional<ActionType> actionTypeByName(const QString& name) = 0;
    virtual std::optional<Caveat> caveatByName(const QString& name) = 0;
    virtual std::optional<SecurityLevel> securityLevelByName(const QString& name) = 0;
    virtual std::optional<FieldDefinition> fieldDefinitionByName(const QString& name) = 0;
    // The item names of a lookup set; none when there is no set of that name, or when the
    // sets or the items could not be read (lastError() then says why).
    virtual std::optional<QStringList> lookupSetItems(const QString& name) = 0;
    virtual std::optional<Location> locationByUri(int32_t uri) = 0;
    virtual std::optional<Location> locationByName(const QString& name) = 0;

    // Lists, each "select all". listValue: what the record type list call is given (1 for
    // the types a record may be made of, 3 for those a new record may be made of: the
    // stand-in gives the same list). Locations for actions: the list prepared with -1, 0,
    // -1, 0, -1 (active locations only).
    virtual QList<RecordType> recordTypes(int32_t listValue) = 0;
    virtual QList<Classification> topClassifications() = 0;
    virtual QList<Classification> classificationChildren(const Classification& parent) = 0;
    virtual QList<Location> locations() = 0;
    virtual QList<Location> actionLocations() = 0;
    virtual QList<Caveat> caveats() = 0;
    virtual QList<SecurityLevel> securityLevels() = 0;
    virtual QList<ActionType> actionTypes() = 0;
    // Property definitions of an object type (6 = records).
    virtual QList<PropertyDefinition> propertyDefinitions(int32_t objectType) = 0;

    virtual std::unique_ptr<RecordSearch> newRecordSearch(int32_t kind) = 0;
};

// The databases this workstation knows, in the SDK's order; an empty list (reason in
// *error) when the SDK is not set up here.
QList<std::shared_ptr<Database>> DatabaseList(QString* error = nullptr);

// The SDK's windows, drawn by the program's window layer (SetClientWindows). Without
// windows the pick-one list answers -1 and the search dialog "cancelled".
struct SearchCriteria
{
    int32_t kind = kSearchRecords;
    // Records whose number or title contains the text (ignoring case); "" = all.
    QString text;
};
class ClientWindows
{
public:
    virtual ~ClientWindows() = default;
    // A pick-one list: one row per item (its columns), the caption names what is listed.
    // The chosen row's index; -1 when the operator cancelled.
    virtual int32_t pickOne(QWidget* owner, const QString& caption, const QStringList& columns,
                            const QList<QStringList>& rows) = 0;
    // The search dialog; true when the operator confirmed the criteria.
    [[nodiscard]] virtual bool editSearch(QWidget* owner, SearchCriteria& criteria) = 0;
};
void SetClientWindows(ClientWindows* windows);
ClientWindows* clientWindows();

// The SDK's pick-one list over look-up items; the chosen index, -1 when none. The lists
// a browse shows (record types, classifications, locations, caveats, levels, action types,
// lookup items) go through this with their names (and uri where they have one).
int32_t PickOne(QWidget* owner, const QString& caption, const QStringList& columns,
                const QList<QStringList>& rows);

} // namespace TrimContext
