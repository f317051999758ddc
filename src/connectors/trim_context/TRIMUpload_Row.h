#pragma once
// What the parts of the TRIM Context upload writer share while they file one index row:
// the record being filled, the writer's flags, and the way a step fails the row. Only the
// writer's own files include this.

#include "connectors/common/Connector_Code.h"
#include "platform/dms/trim_context/TrimContextSdk.h"

#include <QList>
#include <QString>

namespace TRIMUpload_Code::Row {

// A failure that ends the row. sdk: an SDK call refused (the connection may have been lost,
// and the row then runs once more on a new one); reported: the reason is already in
// UploadErrorText and was shown (a barcode that did not decode).
struct RowFails
{
    QString reason;
    bool sdk = false;
    bool reported = false;
};

// Ends the row with the reason.
[[noreturn]] void failRow(const QString& reason);
// Ends the row after an SDK call refused; the reason is the SDK's text, or what when it
// gave none.
[[noreturn]] void sdkFails(const QString& what, const QString& sdkText);
// Ends the row after a step that has reported its failure itself.
[[noreturn]] void failReported();
// After a look-up by name found nothing: when the list it looked in could not be read (the
// database's lastError is set), the row ends naming what could not be read, rather than
// taking the name for one that is not there.
void failUnread(TrimContext::Database& database, const QString& what);

// The working state of one row.
struct RowState
{
    TrimContext::Database* database = nullptr;
    QString databaseId;          // the upload type's TRIMDatabaseName
    TrimContext::Record* record = nullptr;
    bool finalise = false;       // a "Finalise Record" row said "y"
    QString problemText;         // the last reference that did not resolve; "" = none
};

// The attribute pass over mapping rows 2 to 11: sets the record's attributes, fields and
// properties, the finalise flag and the problem text. Throws RowFails when a row fails.
void ApplyAttributes(RowState& state, const QList<Connector_Code::UploadMappingRow>& rows);

// A record reference's text as its URI; 0 when it is not a whole number that fits.
int32_t UriOf(const QString& text);

} // namespace TRIMUpload_Code::Row
