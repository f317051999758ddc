#include "connectors/trim_context/TRIMUpload_Code.h"

#include "connectors/common/ConnectorProgress.h"
#include "connectors/common/UploadGlobals.h"
#include "connectors/trim_context/TRIMUpload_Row.h"
#include "connectors/trim_context/TRIM_Code.h"
#include "foundation/Common_Functions_Paths.h"
#include "foundation/Common_Functions_Text.h"
#include "foundation/Debug_Code.h"
#include "foundation/Trap.h"
#include "output/ProfileGlobals.h"
#include "settings/RootSettings.h"
#include "settings/Upload_Class.h"
#include "settings/VelmoraSettings_Class.h"

#include <QCoreApplication>

#include <memory>

namespace TRIMUpload_Code {

namespace Row {

void failRow(const QString& reason)
{
    throw RowFails{reason, false, false};
}

void sdkFails(const QString& what, const QString& sdkText)
{
    throw RowFails{sdkText.isEmpty() ? what : what + QStringLiteral(": ") + sdkText, true, false};
}

void failUnread(TrimContext::Database& database, const QString& what)
{
    const QString reason = database.lastError();
    if (!reason.isEmpty()) sdkFails(what + QStringLiteral(" could not be read"), reason);
}

void failReported()
{
    throw RowFails{UploadState().UploadErrorText, false, true};
}

int32_t UriOf(const QString& text)
{
    int32_t uri = 0;
    const QString trimmed = text.trimmed();
    if (!Common_Functions::IsUnsignedWholeNumber(trimmed) || !Common_Functions::WholeNumberValue(trimmed, &uri))
        return 0;
    return uri;
}

} // namespace Row

namespace {

using namespace Row;
using Connector_Code::UploadMappingRow;

const QString kUploadModule = QStringLiteral("TRIMUpload_Code");

void logUpload(const QString& text, int32_t level = Debug_Code::Info)
{
    Debug_Code::LogMessage(text, level);
}

// A record or container named by the row: the raw value, the text it is looked up by
// (a record number, or a URI), and whether that text is a URI.
struct Reference
{
    QString raw;
    QString text;
    bool byUri = false;

    [[nodiscard]] bool given() const { return !raw.trimmed().isEmpty(); }
};

// "CONTAINER" or "RECORD": a record number, or any text, " - " and the URI.
void readNumberReference(Reference& reference, const QString& value)
{
    reference.raw = value;
    const qsizetype at = value.lastIndexOf(QStringLiteral(" - "));
    if (at >= 0) {
        reference.text = value.mid(at + 3);
        reference.byUri = true; // once a row named a URI, the reference stays one by URI
    } else {
        reference.text = value;
    }
}

// "CONTAINER BARCODE" or "RECORD BARCODE": a record barcode of this database. A barcode
// that does not decode fails the row (the decoder has told why).
void readBarcodeReference(Reference& reference, const QString& value, const QString& databaseId)
{
    reference.raw = value;
    const QString uri = TRIM_Code::DecodeTRIMRecordBarcode(QStringLiteral("R"), databaseId, value);
    if (uri.isEmpty()) failReported();
    reference.text = uri;
    reference.byUri = true;
}

// The record the reference names; null when the database has none. A read TRIM refuses fails
// the row with TRIM's words (what names the reference: "Container", "Record"): it is never taken
// for a record that is not there.
std::unique_ptr<TrimContext::Record> openReference(TrimContext::Database& database, const Reference& reference,
                                                   const QString& what)
{
    QString refusal;
    std::unique_ptr<TrimContext::Record> record;
    if (reference.byUri) {
        const int32_t uri = UriOf(reference.text);
        if (uri <= 0) return nullptr;
        record = database.recordByUri(uri, &refusal);
    } else {
        record = database.recordByNumber(reference.text, &refusal);
    }
    if (!record && !refusal.isEmpty())
        sdkFails(what + u' ' + reference.text + QStringLiteral(" could not be read"), refusal);
    return record;
}

// What the first pass over rows 2 to 11 reads: the record, the container and the record type.
struct References
{
    Reference record;
    Reference container;
    QString newContainer; // "record type||title"
    QString recordType;
};

References readReferences(const QList<UploadMappingRow>& rows, const QString& databaseId)
{
    References references;
    for (int i = 2; i < rows.size(); ++i) {
        const UploadMappingRow& row = rows[i];
        if (!row.IsUsed()) continue;
        const QString value = Connector_Code::MappingValue(row);
        // A blank value names nothing; a mandatory one fails in the attribute pass.
        if (value.trimmed().isEmpty()) continue;
        const QString name = row.FieldName.trimmed().toUpper();
        if (name == QLatin1String("CONTAINER"))
            readNumberReference(references.container, value);
        else if (name == QLatin1String("CONTAINER BARCODE"))
            readBarcodeReference(references.container, value, databaseId);
        else if (name == QLatin1String("CONTAINER NEW"))
            references.newContainer = value;
        else if (name == QLatin1String("RECORD"))
            readNumberReference(references.record, value);
        else if (name == QLatin1String("RECORD BARCODE"))
            readBarcodeReference(references.record, value, databaseId);
        else if (name == QLatin1String("RECORD TYPE"))
            references.recordType = value;
    }
    return references;
}

TrimContext::RecordType recordTypeOf(TrimContext::Database& database, const References& references,
                                     const QString& objectType)
{
    QString wanted = references.recordType;
    if (wanted.trimmed().isEmpty()) wanted = objectType;
    if (wanted.trimmed().isEmpty()) wanted = QStringLiteral("Document");
    const QList<TrimContext::RecordType> types = database.recordTypes(1);
    if (types.isEmpty()) failUnread(database, QStringLiteral("The TRIM record types"));
    if (types.isEmpty() && !database.isConnected())
        sdkFails(QStringLiteral("The TRIM record types could not be listed"), database.lastError());
    for (const TrimContext::RecordType& type : types) {
        if (type.name.compare(wanted, Qt::CaseInsensitive) == 0) {
            logUpload(QStringLiteral("TRIM record type set to = ") + type.name);
            return type;
        }
    }
    failRow(QStringLiteral("A valid TRIM record type must be selected to create a document."));
}

QString titleOf(const QList<UploadMappingRow>& rows, const TrimContext::Record& record, bool existing)
{
    const UploadMappingRow& row = rows[1];
    QString title;
    if (row.InputFieldNumber < 1)
        title = existing ? record.title() : QString();
    else if (row.InputFieldNumber == 1) // the document column: its path without the extension
        title = Common_Functions::ChangeFileExtension(Connector_Code::MappingValue(row), QString());
    else
        title = Connector_Code::MappingValue(row);
    return title.trimmed().isEmpty() ? QStringLiteral(" ") : title;
}

// Records a row made and must take out again when it fails. They outlive an attempt: when
// the connection was lost before they could be removed, the next attempt removes them.
struct MadeRecords
{
    int32_t record = 0;
    int32_t container = 0;
    // TRIM's reason for the last record it would not take out.
    QString refusal;

    void removeAll(TrimContext::Database* database)
    {
        for (int32_t* uri : {&record, &container}) {
            if (*uri == 0 || !database) continue;
            if (database->removeRecord(*uri)) {
                logUpload(QStringLiteral("Removed TRIM record ") + QString::number(*uri) +
                              QStringLiteral(", made for the row that failed"),
                          Debug_Code::Warning);
                *uri = 0;
            } else {
                refusal = database->lastError();
            }
        }
        if (!database && any()) refusal = QStringLiteral("there is no TRIM database connection");
    }
    [[nodiscard]] bool any() const { return record != 0 || container != 0; }
    // What could not be taken out is noted as left in the store, with TRIM's reason.
    void noteLeft() const
    {
        if (record != 0)
            Connector_Code::NoteLeftInStore(QStringLiteral("the TRIM record with URI ") + QString::number(record),
                                            QString::number(record), refusal);
        if (container != 0)
            Connector_Code::NoteLeftInStore(QStringLiteral("the TRIM record with URI ") +
                                                QString::number(container) + QStringLiteral(" (the new container)"),
                                            QString::number(container), refusal);
    }
};

// Takes out a record an earlier run of the row left in TRIM (its URI, as the row's _error line
// carries it): true when it is out.
[[nodiscard]] bool removeLeftRecord(TrimContext::Database& database, const QString& name, QString* reason)
{
    const int32_t uri = UriOf(name);
    if (uri <= 0) {
        logUpload(QStringLiteral("\"") + name + QStringLiteral("\" is no TRIM URI; nothing is taken up"),
                  Debug_Code::Warning);
        return true;
    }
    if (database.removeRecord(uri)) return true;
    // A refusal is never taken for a record that is gone: the row would be filed twice.
    *reason = database.lastError();
    return false;
}

// The container the record goes into, checked before anything is made: an existing one
// opened, or the record type of a new one ("CONTAINER NEW" wins over the other rows).
struct ContainerPlan
{
    std::unique_ptr<TrimContext::Record> existing;
    std::optional<TrimContext::RecordType> newType;
    QString newTitle;
};

ContainerPlan planContainer(TrimContext::Database& database, const References& references)
{
    ContainerPlan plan;
    if (!references.newContainer.trimmed().isEmpty()) {
        const QString& value = references.newContainer;
        const qsizetype split = value.indexOf(QStringLiteral("||"));
        const QString typeName = (split < 0 ? value : value.left(split)).trimmed();
        plan.newTitle = split < 0 ? QString() : value.mid(split + 2).trimmed();
        plan.newType = database.recordTypeByName(typeName);
        if (!plan.newType) failUnread(database, QStringLiteral("The TRIM record types"));
        if (!plan.newType) failRow(QStringLiteral("Invalid Container Specified ") + value);
        return plan;
    }
    const Reference& container = references.container;
    if (!container.given()) return plan;
    if (container.text.trimmed().isEmpty()) failRow(QStringLiteral("Invalid Container Specified ") + container.raw);
    plan.existing = openReference(database, container, QStringLiteral("Container"));
    if (!plan.existing) failRow(QStringLiteral("Invalid Container Specified ") + container.text);
    return plan;
}

std::unique_ptr<TrimContext::Record> makeContainer(TrimContext::Database& database, const ContainerPlan& plan,
                                                   MadeRecords& made)
{
    std::unique_ptr<TrimContext::Record> container = database.newRecord(*plan.newType);
    if (!container) sdkFails(QStringLiteral("The new container could not be made"), database.lastError());
    if (!container->setTitle(plan.newTitle))
        sdkFails(QStringLiteral("The new container's title could not be set"), container->errorText());
    if (!container->save()) sdkFails(QStringLiteral("The new container could not be saved"), container->errorText());
    made.container = container->uri();
    logUpload(QStringLiteral("TRIM container made = ") + container->number());
    return container;
}

void saveRecord(TrimContext::Record& record)
{
    if (record.save()) return;
    const QString text = record.errorText();
    throw RowFails{text.isEmpty() ? QStringLiteral("The record could not be saved") : text, true, false};
}

struct RowSettings
{
    QString databaseId;
    QString objectType;
};

// Files the row: true when the record was saved. Throws RowFails when the row fails.
[[nodiscard]] bool fileRow(const QList<UploadMappingRow>& rows, const RowSettings& settings,
                           MadeRecords& made)
{
    TrimContext::Database* database = TRIM_Code::TRIMDatabase();
    if (!database) sdkFails(QStringLiteral("There is no TRIM database connection"), QString());
    made.removeAll(database); // what an attempt on a lost connection could not take out
    // What an earlier run of the row left in TRIM goes before the row is filed again, on a
    // connection that holds: one lost since the last run is made again first.
    if (!UploadState().TakeUp.isEmpty() && !database->isConnected())
        throw RowFails{QString::fromLatin1(TrimContext::kConnectionLost), true, false};
    if (!Connector_Code::TakeUpLeftovers(QStringLiteral("the TRIM record with URI %1"),
                                         [&](const QString& name, QString* reason) {
                                             return removeLeftRecord(*database, name, reason);
                                         }))
        failReported();

    const References references = readReferences(rows, settings.databaseId);
    const TrimContext::RecordType type = recordTypeOf(*database, references, settings.objectType);

    std::unique_ptr<TrimContext::Record> record;
    const bool existing = references.record.given();
    if (existing) {
        if (references.record.text.trimmed().isEmpty())
            failRow(QStringLiteral("Invalid TRIM Record Type Format, missing URI!"));
        record = openReference(*database, references.record, QStringLiteral("Record"));
        if (!record) failRow(QStringLiteral("Invalid Record Specified ") + references.record.text);
    } else {
        record = database->newRecord(type);
        if (!record) sdkFails(QStringLiteral("A new record could not be made"), database->lastError());
    }

    logUpload(QStringLiteral("Working out the filename"));
    QString document;
    if (!Connector_Code::UploadDocumentFile(rows, &document)) failReported();

    logUpload(QStringLiteral("Working out the title"));
    const QString title = titleOf(rows, *record, existing);
    if (!record->setTitle(title)) sdkFails(QStringLiteral("The record's title could not be set"), record->errorText());
    logUpload(QStringLiteral("TRIM Record Title set to = ") + title);

    RowState state;
    state.database = database;
    state.databaseId = settings.databaseId;
    state.record = record.get();
    ApplyAttributes(state, rows);

    std::unique_ptr<TrimContext::InputDocument> input = TrimContext::NewInputDocument();
    if (!input->setAsFile(document))
        sdkFails(QStringLiteral("TRIM could not take the document ") + document, input->errorText());
    if (!record->setDocument(*input, true, false, QString()))
        sdkFails(QStringLiteral("The document could not be attached to the record"), record->errorText());

    ContainerPlan container = planContainer(*database, references);

    Connector_Code::ProgressShown progress(QStringLiteral("Uploading to TRIM ... Please Wait"), 1);
    QCoreApplication::processEvents();

    // Nothing is made before every check of the row has passed.
    if (!state.problemText.trimmed().isEmpty()) failRow(state.problemText);

    std::unique_ptr<TrimContext::Record> newContainer;
    if (container.newType) newContainer = makeContainer(*database, container, made);
    if (const TrimContext::Record* into = newContainer ? newContainer.get() : container.existing.get()) {
        if (!record->setContainer(*into, true))
            sdkFails(QStringLiteral("The record could not be put into its container"), record->errorText());
        logUpload(QStringLiteral("TRIM SetContainer set to = ") + QString::number(into->uri()));
    }

    if (state.finalise) {
        logUpload(QStringLiteral("Finalising Record, retaining any prior versions"));
        if (!record->finalise(false) || !record->errorText().isEmpty()) {
            logUpload(QStringLiteral("Finalising Record failed - ") + record->errorText());
            sdkFails(QStringLiteral("Finalising Record failed"), record->errorText());
        }
    }
    logUpload(QStringLiteral("Saving Record to TRIM"));
    saveRecord(*record);
    if (!existing) made.record = record->uri();
    // The record type may title a new record itself: the row's title is set once more. A
    // record that kept the row's title is not saved a second time, so that an existing
    // record, which a failed row cannot take back, is never left filed by a row that failed.
    if (record->title() != title) {
        if (!record->setTitle(title))
            sdkFails(QStringLiteral("The record's title could not be set"), record->errorText());
        saveRecord(*record);
    }

    const QString numberText = QStringLiteral("(TRIM Record Number = ") + record->number() + u')';
    logUpload(QStringLiteral("Forced TRIM Title to = ") + title);
    logUpload(QStringLiteral("RecordSaved - ") + numberText);
    ProfilingGlobals& result = Profiling();
    result.SavedRecordNumber = record->number();
    result.SavedRecordNumberText = numberText;
    result.SavedRecordUri = QString::number(record->uri());
    UploadState().UploadErrorText.clear();
    made = MadeRecords{};
    // The bar is full before the window closes with its scope.
    Connector_Code::Progress().SetValue(1);
    QCoreApplication::processEvents();
    return true;
}

[[nodiscard]] bool upload()
{
    Profiling().SavedRecordNumber.clear();
    VelmoraSettings_Class* root = SettingsIfLoaded();
    Upload_Class* type = root ? root->CurrentUpload() : nullptr;
    if (!type) return Connector_Code::FailUpload(QStringLiteral("No upload type is chosen"));
    RowSettings settings{type->TRIMDatabaseName(), type->TRIMObjectType()};

    logUpload(QStringLiteral("Connecting to TRIM Database ") + settings.databaseId);
    if (!TRIM_Code::ConnectToTRIMDatabase(settings.databaseId, false)) {
        // A refusal is told in the SDK's words, not as a client that is not running.
        const QString reason = TRIM_Code::NotConnectedText();
        logUpload(reason, Debug_Code::Error);
        return Connector_Code::FailUpload(reason);
    }
    logUpload(QStringLiteral("Connected to TRIM Database ") + settings.databaseId);
    logUpload(QStringLiteral("looking for record, container or record type indexes"));
    const QList<UploadMappingRow> rows = Connector_Code::UploadMappingRows(QStringLiteral("TRIM"));

    MadeRecords made;
    bool saved = false;
    std::optional<RowFails> failure;
    // A connection lost since the last row (or during this one) is made again once, and the
    // row is filed again on it.
    // saved and failure carry the row's outcome, read below.
    DropResult(TRIM_Code::WithReconnect(settings.databaseId, [&] {
        failure.reset();
        try {
            saved = fileRow(rows, settings, made);
            return true;
        } catch (const RowFails& fails) {
            failure = fails;
            TrimContext::Database* database = TRIM_Code::TRIMDatabase();
            made.removeAll(database);
            // Only a failure on a lost connection is worth another attempt.
            return fails.reported || !database || database->isConnected();
        }
    }), "saved and failure carry the outcome");
    if (made.any()) {
        Debug_Code::LogError(kUploadModule, QStringLiteral("UploadRecordToTRIM"),
                             QStringLiteral("The records made for the failed row could not be removed: ") +
                                 QString::number(made.record) + u' ' + QString::number(made.container));
        made.noteLeft();
    }
    if (saved) return true;
    if (!failure) return Connector_Code::FailUpload(QStringLiteral("The record could not be filed"));
    if (failure->reported) return false;
    logUpload(failure->reason, Debug_Code::Error);
    return Connector_Code::FailUpload(failure->reason);
}

} // namespace

bool UploadRecordToTRIM()
{
    return TrapOr(kUploadModule, QStringLiteral("UploadRecordToTRIM"), false, [] { return upload(); });
}

} // namespace TRIMUpload_Code
