#pragma once
// The TRIM 4.3 API server as the program uses it: the application (connect with login,
// password and database, its last error text), records (new, looked up by uri, their title,
// container, date, attributes, notes, electronic document, relations), record types and the
// record search with its results. Only the calls the program makes are here, named after
// the server's own members where the program calls them by name.
//
// The server has no Linux build: this is a stand-in over a local store (a SQLite file and a
// folder of document files; see Trim43Store.h) so that profiling, attaching and opening run
// end to end and tests check what was filed. The server's own windows (its record type
// picker, its search dialog, its pick-one list and the confirmation before a save) are drawn
// by the program's window layer through ClientWindows.
//
// Errors: a call that fails returns false (or null, or an empty text); the application
// keeps the text of its last failure (lastErrorText(), "" after a success) and a record the
// text of its own last failure (ErrorMessage()).

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>

class QWidget;

namespace Trim43 {

class RecordType
{
public:
    virtual ~RecordType() = default;
    // The server's record type picker over owner; true when the operator chose one (this
    // object then is that record type).
    [[nodiscard]] virtual bool Pick(QWidget* owner, bool activeOnly) = 0;
    virtual int32_t uri() const = 0; // 0: an empty record type
    virtual QString displayName() const = 0;
    virtual QString name() const = 0;
};

class Record
{
public:
    virtual ~Record() = default;

    [[nodiscard]] virtual bool SetTitle(const QString& title) = 0;
    // The record of that uri becomes this record's container; false when there is none.
    [[nodiscard]] virtual bool SetContainer(int32_t containerUri, bool inheritSecurity) = 0;
    virtual void SetDate(const QString& dateText) = 0;
    [[nodiscard]] virtual bool SETATTRIBUTE(const QString& name, const QString& value) = 0;
    // The attribute's value into value; false when it could not be read (ErrorMessage()), value
    // then left as it was.
    [[nodiscard]] virtual bool GETATTRIBUTE(const QString& name, QString* value) = 0;
    [[nodiscard]] virtual bool SetNotes(const QString& text, bool replace, bool addStamp) = 0;
    // Saves a new record with the file as its electronic document (after the server's
    // confirmation window when confirm is set); true when the record exists with it.
    [[nodiscard]] virtual bool SaveWithFile(QWidget* owner, const QString& path, bool confirm) = 0;
    [[nodiscard]] virtual bool Save() = 0;
    // Relates this record to the record of that uri (kept at the next save).
    [[nodiscard]] virtual bool Relate(int32_t otherUri, int32_t relationKind) = 0;
    // Loads the record of that uri into this object; false when there is none (*missing
    // set) or when the server refused the call (*missing cleared), the reason in
    // ErrorMessage().
    [[nodiscard]] virtual bool Lookup(int32_t uri, bool* missing = nullptr) = 0;
    virtual QString ErrorMessage() const = 0;

    virtual QString numberShown() const = 0;
    virtual QString number() const = 0;
    virtual QString name() const = 0;
    virtual QString Title() const = 0;
    virtual int32_t uri() const = 0; // 0 until a new record is saved
    [[nodiscard]] virtual bool CheckedOut() const = 0;
    [[nodiscard]] virtual bool IsElectronic() const = 0;
    // Copies the record's electronic document into folder ("%TEMP%": the temporary folder);
    // the copy's path, "" on failure.
    virtual QString GETDOCUMENT(const QString& folder, bool forEdit, bool viewOnly,
                                const QString& comment) = 0;
    // The file becomes the record's electronic document (a new revision when newRevision),
    // the record is saved, and notes is kept with the revision. True on success.
    [[nodiscard]] virtual bool SetDocument(const QString& path, bool newRevision, bool keepCheckedOut,
                                           const QString& notes) = 0;
};

class SearchResults
{
public:
    virtual ~SearchResults() = default;
    virtual int32_t Count() const = 0;
    // The uri of the result at that zero-based index; 0 past the end.
    virtual int32_t ItemUri(int32_t index) const = 0;
};

class Search
{
public:
    virtual ~Search() = default;
    // The server's search dialog over owner: true when the operator set up and accepted a
    // search.
    [[nodiscard]] virtual bool Edit(QWidget* owner) = 0;
    // Runs the search; true when it ran.
    [[nodiscard]] virtual bool start() = 0;
    // Fills the results with the records found; true when filled.
    [[nodiscard]] virtual bool Fill(SearchResults& results) = 0;
    // Runs the search and shows the found records in the server's pick-one list: the uri of
    // the record picked, 0 when none.
    virtual int32_t PickOne(QWidget* owner) = 0;
    // Why the last Edit, start, Fill or PickOne failed; "" after a success and when the
    // operator cancelled a window.
    virtual QString ErrorMessage() const { return QString(); }
};

class Application
{
public:
    virtual ~Application() = default;
    [[nodiscard]] virtual bool Connect(const QString& login, const QString& password,
                                       const QString& database) = 0;
    // The text of the last failure; "" when the last call succeeded.
    virtual QString lastErrorText() const = 0;
    // The record of that uri, or an empty record object for 0 (or a uri that is not there,
    // with the reason in lastErrorText()).
    virtual std::unique_ptr<Record> RecordByUri(int32_t uri) = 0;
    virtual std::unique_ptr<SearchResults> NewSearchResults() = 0;
    // The record type of that uri; an empty one for 0 (and for a uri that is not there, with
    // the reason in lastErrorText()).
    virtual std::unique_ptr<RecordType> RecordTypeByUri(int32_t uri) = 0;
    virtual std::unique_ptr<Search> NewSearch() = 0;
    // A new, unsaved record of that type.
    virtual std::unique_ptr<Record> NewRecord(const RecordType& type) = 0;
};

// The server's application object; null (reason in *error) when the server is not set up
// on this workstation.
std::unique_ptr<Application> CreateApplication(QString* error = nullptr);

// What the server's windows show and return. Drawn by the program's window layer
// (SetClientWindows); without windows every window answers "cancelled".
struct RecordTypeChoice
{
    int32_t uri = 0;
    QString displayName;
};
struct RecordChoice
{
    int32_t uri = 0;
    QString number;
    QString title;
};
// What a record's save asks the operator to confirm.
struct RecordDetails
{
    QString recordType;
    QString title;
    QString container; // number of the container, "" for none
    QString file;
};
class ClientWindows
{
public:
    virtual ~ClientWindows() = default;
    // The record type picker: the chosen uri, 0 when cancelled.
    virtual int32_t PickRecordType(QWidget* owner, const QList<RecordTypeChoice>& types) = 0;
    // The search dialog: the words to look for in record numbers and titles (text; "" finds
    // every record); false when cancelled.
    [[nodiscard]] virtual bool EditSearch(QWidget* owner, QString& text) = 0;
    // The pick-one list over the records found: the chosen uri, 0 when cancelled.
    virtual int32_t PickRecord(QWidget* owner, const QList<RecordChoice>& records) = 0;
    // The confirmation of a record's details before it is saved.
    [[nodiscard]] virtual bool ConfirmRecord(QWidget* owner, const RecordDetails& details) = 0;
};
void SetClientWindows(ClientWindows* windows);
ClientWindows* clientWindows();

} // namespace Trim43
