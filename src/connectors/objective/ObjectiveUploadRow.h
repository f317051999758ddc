#pragma once
// What the two Objective writers read out of a row the same way: the document attributes the
// fixed row names set, which names are fixed, and the catalogue value of a custom row
// converted by its field type.

#include "connectors/common/Connector_Code.h"
#include "platform/dms/objective/ObjectiveLibrary.h"

#include <QString>

#include <optional>

namespace ObjectiveUploadRow {

// The standard attributes of a new document.
struct Attributes
{
    QString objectTypeId;
    QString comment;
    QString ownerId;
    QString status;
    QString corporateValue;
    QString classification;
    QString parentId;

    // CLASSIFICATION, COMMENT, CORPORATE VALUE, OWNER or STATUS (rowName in upper case) takes
    // the value; any other name changes nothing.
    void set(const QString& rowName, const QString& value);
};

// Whether a row name (trimmed, in upper case) is one of the writer's own names rather than a
// custom catalogue field. Under 6.3 CATALOGUE ID and KEYWORD are catalogue fields.
[[nodiscard]] bool IsFixedName(const QString& rowName, bool v63);

// The value a custom row writes, by its field type: a null text when the type writes nothing,
// nullopt when the value cannot be read for its type (the row has failed, its reason given).
std::optional<QString> Objective70Value(const Connector_Code::UploadMappingRow& row, const QString& value);
std::optional<QString> Objective63Value(const Connector_Code::UploadMappingRow& row, const QString& value);

// The catalogue of a document type, found by its name "<docType> TYPE CATALOGUE" (ignoring case)
// among the catalogue ids "c" + the document id's first letter + 1 .. count (each name read is
// logged): its id, "" when none has that name; nullopt when a catalogue's name could not be read.
std::optional<QString> FindTypeCatalogue(Objective::Library& library, const QString& documentId,
                                         const QString& docType, int count);

} // namespace ObjectiveUploadRow
