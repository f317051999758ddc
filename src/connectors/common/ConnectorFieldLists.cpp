/*
 * Supplies the field types and suggested names a destination offers, from one constant table. Both
 * public functions find the destination's row and split its joined text; FieldNames then adds
 * names that depend on a switch file or run in a numbered series. An unknown destination yields a
 * list with nothing in it, not even the empty entry.
 */
#include "connectors/common/ConnectorFieldLists.h"

#include "settings/RootSettings.h"
#include "settings/VelmoraSettings_Class.h"

#include <QDir>
#include <QFileInfo>

namespace ConnectorFieldLists {
namespace {

// One row per destination: its types and names, each ";"-joined after the empty entry.
struct FieldListRow
{
    const char* destination;
    const char* types;
    const char* names;
};

// The leading semicolon produces the empty first entry, so each text must keep it. Adjacent
// literals join without a separator: "run " and "workflow" form one name.
constexpr FieldListRow kFieldLists[] = {
    {"DocuShare", ";Boolean;Currency;Date;Email;Float;Integer;Menu;String;URL",
     ";Author;Comment;Description;Keywords;Summary;Title"},
    {"Domino", ";Float;Integer;String", ";Author;Comment;Description;Keywords;Summary;Title"},
    {"HummingbirdDM", ";Boolean;Currency;Date;Decimal;Integer;String;Text",
     ";AUTHOR_ID;DOCNAME;STORAGE;TYPIST_ID;TYPE_ID"},
    {"Meridio44", ";String;Integer;Date",
     ";Author;Comment;Folder ID;Category ID;Keyword IDs;Record Container ID"},
    {"Objective63", ";Boolean;Currency;Date;Number;String",
     ";catalogue id;classification;comment;corporate value;document type;note;owner;parent folder;run "
     "workflow;status"},
    {"Objective70", ";Boolean;Currency;Date;Number;String",
     ";catalogue id;classification;comment;corporate value;document type;note;owner;parent folder;run "
     "workflow;status"},
    {"TRIM Context", ";Boolean;Currency;Date;Date/Time;Decimal;Integer;Location;Location Barcode;String;Text",
     ";AddresseeLoc;AuthorLoc;Classification;ClientLoc;Container;Container Barcode;Container New;CreatorLoc;"
     "CurrentLoc;Date Created;Date Due;External ID;Finalise Record;HomeLoc;Notes;OwnerLoc;PrimaryContactLoc;"
     "Record;Record Barcode;Record Action;Record Type;Security Caveat;Security Level"},
    {"WorkSite8X", ";Boolean;Currency;Date;Number;String",
     ";Author;Class;Comments;Database;Folder;Location;Operator;SharedAs;SubClass"},
};

const FieldListRow* rowOf(const QString& destination)
{
    // Names must match exactly, letter case included; the pointer returned leads into the constant
    // table and stays valid.
    for (const FieldListRow& row : kFieldLists)
        if (destination == QLatin1String(row.destination)) return &row;
    return nullptr;
}

QStringList split(const char* joined)
{
    // Splitting an empty text would give one empty entry, so it is turned into an empty list here.
    if (!*joined) return {};
    return QString::fromLatin1(joined).split(u';');
}

[[nodiscard]] bool kestraSwitchPresent()
{
    // Without loaded settings or a program folder the switch counts as absent. The disk is asked
    // at each call, so adding or removing the file takes effect without a restart.
    const VelmoraSettings_Class* root = SettingsIfLoaded();
    return root && !root->ApplicationPath().isEmpty() &&
           QFileInfo::exists(QDir(root->ApplicationPath()).filePath(QLatin1String(KestraSwitchFile)));
}

} // namespace

QStringList FieldTypes(const QString& destination)
{
    const FieldListRow* row = rowOf(destination);
    return row ? split(row->types) : QStringList();
}

QStringList FieldNames(const QString& destination)
{
    const FieldListRow* row = rowOf(destination);
    if (!row) return {};
    QStringList names = split(row->names);
    // The prefix covers both Objective63 and Objective70.
    if (destination.startsWith(QLatin1String("Objective")) && kestraSwitchPresent())
        names << QStringLiteral("KESTRA FILE");
    // Custom1 to Custom30 follow the 10 entries of the table, 40 in all.
    if (destination == QLatin1String("WorkSite8X"))
        for (int i = 1; i <= 30; ++i)
            names << QStringLiteral("Custom") + QString::number(i);
    return names;
}

} // namespace ConnectorFieldLists
