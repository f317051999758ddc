#pragma once
// The archive destination of the upload run ("Velmora Archiver"): each row's document is
// copied into the archive folder's Documents folder and its values recorded in the
// folder's store.xml, which the run opens before the first row and saves after the last.
//
// The archive folder holds "store.xml" (the field structure and one record per archived
// document), "Documents" (the document files and, when indexes are stored, copies of their
// index rows), "Volume_Disk_Usage.cfg" (the bytes the archive is taken to use) and the
// search files copied in when the store is created.
//
// A row's document is taken only from the upload roots (Connector_Code::UploadDocumentPath);
// it is copied, the copy compared with it, the record written to store.xml (a whole new
// file renamed over the old one, after every archived row, so that a kill never leaves half
// a store nor a document deleted without its record), and only then is the document deleted.
// A store.xml that cannot be read is reported and never saved over.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

class Upload_Class;

namespace VelmoraArchiver_Code {

// Opens the store of the current upload type's archive folder, unless one is open; the
// field names are taken from names (the dialog's archive field-name boxes, rows 0 to 11)
// when none are collected yet. A name stays paired with its mapping row; blank boxes name
// no field, and row 0 (the document) is never a field.
void OpenArchiveStore(const QStringList& names);
// Opens the store in folder, or creates a new one (with the search files); false when the
// folder cannot be made or an existing store.xml cannot be read (no store is then open).
[[nodiscard]] bool CreateVelmArchive(const QString& folder, bool storeIndexes);
// Archives the current row (UploadGlobals.h); indexFile is the index file being run and
// rawRow the row as the file holds it. False with the reason in UploadErrorText.
[[nodiscard]] bool Upload_VelmArchive(const QString& indexFile, const QString& rawRow);
// Writes one record: values are by mapping row (0 the document value as the row holds it).
// sentPath, when given, is the file archived in place of documentPath (the document as it is
// seen, Connector_Code::UploadDocumentFile); documentPath is the one the row releases.
[[nodiscard]] bool UploadToVelmArchive(const QString& folder, bool storeIndexes, bool ownNames,
                                       const QStringList& values, const QString& indexFile,
                                       const QString& documentPath, const QString& rawRow,
                                       const QString& sentPath = QString());
// The volume check for one more document; false with the reason in UploadErrorText.
[[nodiscard]] bool CheckArchiveSpace(const QString& folder, const QString& documentPath,
                                     const QString& rawRow);
// Closes the open store: writes it into folder only when no row wrote it (each row writes
// it with its record), and adds the run's bytes to the volume usage; true when none is open.
[[nodiscard]] bool SaveArchiveStore(const QString& folder);
// Adds the two counts to the number in "Volume_Disk_Usage.cfg" (created holding "20000");
// false, the file as it was, when it cannot be read or the sum is no 32-bit count.
[[nodiscard]] bool UpdateVolumeUsage(const QString& folder, qint64 addedBytes, qint64 storeGrowth);
// Forgets the open store without saving it, and the collected field names.
void ResetArchiveStore();
// The folder of the upload type's private search files: the user's data folder, "Upload",
// the type's name, "Archiver".
QString PrivateSearchFilesFolder(Upload_Class& upload);
// Copies the search files (the private ones when the type uses them, else the program's
// "Archiver" folder) into folder, over files of the same names.
[[nodiscard]] bool CopySearchFiles(const QString& folder, const QString& source);
// The folder search files are copied from for the upload type.
QString SearchFilesSource(Upload_Class& upload);
// The field types the dialog offers for the archive's rows: the empty entry, then "String".
QStringList ArchiveFieldTypes();

// The number of records of the open store; -1 when none is open.
int32_t ArchiveRecordCount();
// Why the last store could not be opened (empty when it was).
QString ArchiveStoreError();
// For a row whose record the store already holds (the run was stopped after the record was
// written): deletes the row's document when it still lies in the upload roots and equals
// the archived copy of the store's last record. The current row is the row.
void FinishArchivedRow();

// The number on the first line of a volume usage file; false with the reason when it is
// not a whole number of at most 64 bits.
[[nodiscard]] bool ParseVolumeUsage(const QByteArray& content, qint64* value, QString* error);

} // namespace VelmoraArchiver_Code
