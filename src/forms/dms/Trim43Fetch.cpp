/*
 * Turns a record's document into a checked absolute path; an empty path from the server or a copy
 * outside the folder ends in an empty string.
 */
#include "forms/dms/Trim43Fetch.h"

#include "connectors/common/ImportedDocument.h"
#include "platform/dms/trim43/Trim43Api.h"

#include <QFileInfo>

namespace Trim43Fetch {

QString FetchInto(Trim43::Record& record, const QString& folder, bool forEdit, QString* error)
{
    const QString copy = record.GETDOCUMENT(folder, forEdit, false, QString());
    if (copy.isEmpty()) {
        // A caller may pass a null error and rely on the empty result alone.
        if (error) *error = record.ErrorMessage();
        return QString();
    }
    if (!ImportedDocument::IsFileDirectlyIn(folder, copy)) {
        if (error) *error = QStringLiteral("The TRIM document was not fetched into its folder: ") + copy;
        return QString();
    }
    return QFileInfo(copy).absoluteFilePath();
}

} // namespace Trim43Fetch
