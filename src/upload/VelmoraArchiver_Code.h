#pragma once
// The archive destination of the upload run ("Velmora Archiver"): each row's document is
// copied into the archive folder's Documents folder and its values recorded in the
// folder's store.xml, which the run opens before the first row and saves after the last.

#include <QString>
#include <QStringList>

namespace VelmoraArchiver_Code {

// Opens the store of the current upload type's archive folder, unless one is open; the
// field names are taken from names (the dialog's archive field-name boxes, rows 0 to 11)
// when none are collected yet.
void OpenArchiveStore(const QStringList& names);
// Archives the current row (UploadGlobals.h); indexFile is the index file being run and
// rawRow the row as the file holds it. False with the reason in UploadErrorText.
bool Upload_VelmArchive(const QString& indexFile, const QString& rawRow);
// Saves the open store into folder; true when none is open.
bool SaveArchiveStore(const QString& folder);
// Forgets the open store without saving it, and the collected field names.
void ResetArchiveStore();
// The field types the dialog offers for the archive's rows: the empty entry, then "String".
QStringList ArchiveFieldTypes();

} // namespace VelmoraArchiver_Code
