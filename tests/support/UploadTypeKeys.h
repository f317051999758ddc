#pragma once
// The keys of upload types into the document-management test stores, as an upload type's
// section holds them ("Key=Value" lines each ended by CR LF): a destination's connection
// keys with the document in column 1 and its name or target in column 2, and the mapping
// rows after them.

#include "foundation/Scrambler.h"
#include "settings/Upload_Class.h"
#include "support/ObjectiveTestStore.h"

#include <QByteArray>
#include <QString>

namespace UploadTypeKeys {

// Mapping row i under a destination's prefix: its name, type (none: nullptr), length (none:
// "") and input column.
inline QByteArray mapped(const QByteArray& prefix, int i, const char* name, const char* type, int column,
                         const char* length = "")
{
    const QByteArray n = QByteArray::number(i);
    QByteArray keys = prefix + "FieldName" + n + "=\"" + name + "\"\r\n" + prefix + "FieldMandatory" + n +
                      "=False\r\nInputFieldNumber" + n + '=' + QByteArray::number(column) + "\r\n";
    if (type) keys += prefix + "FieldType" + n + "=\"" + type + "\"\r\n";
    if (*length) keys += prefix + "FieldLength" + n + "=\"" + length + "\"\r\n";
    return keys;
}

// The Objective test store (ObjectiveTestStore) as the version with that prefix
// ("Objective70", "Objective63") reaches it, new documents of docType.
inline QByteArray objective(const QByteArray& prefix, const QByteArray& docType = "Document")
{
    return prefix + "Server=\"" + ObjectiveTestStore::kServer + "\"\r\n" + prefix + "Port=\"" +
           QByteArray::number(ObjectiveTestStore::kPort) + "\"\r\n" + prefix + "Userid=\"" +
           ObjectiveTestStore::kLogin + "\"\r\n" + prefix + "DocType=\"" + docType +
           "\"\r\nInputFieldNumber0=1\r\nInputFieldNumber1=2\r\n";
}
// The Objective test store's password in the current upload type, for that version.
inline void setObjectivePassword(Upload_Class& upload, const QByteArray& prefix)
{
    if (prefix == "Objective70")
        upload.setObjective70Password(QString::fromUtf8(ObjectiveTestStore::kPassword));
    else
        upload.setObjective63Password(QString::fromUtf8(ObjectiveTestStore::kPassword));
}

// The DocuShare server at address as the user alice, new documents of objectType.
inline QByteArray docuShare(const QString& address, const QByteArray& objectType = "Document")
{
    return "DocuShareServerURL=\"" + address.toUtf8() +
           "\"\r\nDocuShareUserid=\"alice\"\r\nDocuShareObjectType=\"" + objectType +
           "\"\r\nInputFieldNumber0=1\r\nInputFieldNumber1=2\r\n";
}

// The WorkSite test store (FillWorkSiteTestStore): the database ACTIVE of WSPROD as jsmith,
// the document type read from the file's ending.
inline QByteArray workSite8X()
{
    return "WorkSite8XServer=\"WSPROD\"\r\nWorkSite8XUserid=\"jsmith\"\r\nWorkSite8XPassword=\"" +
           EncryptString(QStringLiteral("s3cret")).toUtf8() +
           "\"\r\nWorkSite8XDatabase=\"ACTIVE\"\r\nWorkSite8XDocType=\"\"\r\nInputFieldNumber0=1\r\n"
           "InputFieldNumber1=2\r\n";
}

} // namespace UploadTypeKeys
