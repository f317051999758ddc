#pragma once
// The Hummingbird DM connector: the upload writer of the destination "HummingbirdDM"
// (a new document profile per index row, its attributes from the mapped values, the
// document file as its version) and the open service of the import window (a document
// chosen in the DM client's open dialog, copied into the cache).

namespace PowerDOCS5X_Code {

// The writer of one index row (the connector contract); true when the document was filed.
[[nodiscard]] bool Upload_PowerDOCS5X();

// Lets the operator pick a library document and copies its file into a private folder
// under the cache; the copy's path goes into Startup().ImportedDMSDocument ("" when
// nothing was chosen or the copy failed).
void Open_Hummingbird_DM_File();

// Removes the private folder of the last import copy (after the import window took it).
void ReleaseImportedDocument();

} // namespace PowerDOCS5X_Code
