#pragma once
// The field types and suggested field names each destination offers to the mapping grid of
// the Upload Admin window. Every list begins with the empty entry (a row with no type or
// name). A destination is named by the text of the window's destination list ("DocuShare",
// "TRIM Context", ...). ODBC offers nothing (its statement names the input columns itself),
// and neither does the archive here: its one type list is the archive writer's own
// (VelmoraArchiver_Code::ArchiveFieldTypes) and its names are typed.

#include <QString>
#include <QStringList>

namespace ConnectorFieldLists {

// The file in the program's folder whose presence adds "KESTRA FILE" to the Objective names.
inline constexpr char KestraSwitchFile[] = "Kestra_Customisations.txt";

// The types of the destination's type boxes, the empty entry first.
QStringList FieldTypes(const QString& destination);
// The names of the destination's name lists, the empty entry first.
QStringList FieldNames(const QString& destination);

} // namespace ConnectorFieldLists
