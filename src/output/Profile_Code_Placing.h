#pragma once
// Putting a profiled document's files where they go without ever replacing a file that
// this run did not write: every destination that writes a file into a folder (the plain
// output folder, the e-mail step, the FTP destination's local copy, the automatic run's
// copy of what a destination left in the cache) places it through here.
//
// A file goes under the next free name by the naming rules (GetOutputFileName: the name
// itself when free, else its first free sub-version with the job's AutoCreateSubVersions,
// else the operator's choice in a save dialog), and is renamed in by a rename that fails
// rather than replace a file of that name, so a name another job or program takes between
// the check and the write is passed over for the next free one. Only a name the operator
// chose in the save dialog replaces the file that holds it.
//
// One file per page: the pages are written aside, in a hidden folder beside their final
// names, and renamed in only when every page is written. A run that fails or is killed
// part-way leaves no page under a final name; a retry finds the names free again. The
// hidden folder is named after the computer and process that made it
// (".~Velmora-pages-<computer>-<process>-<n>") and has a record in the cache folder's
// "Staging" folder while it is there, so the next start finds one a killed run left.

#include <QString>
#include <QStringList>

#include <functional>

class JobSettings_Class;

namespace Profile_Code {
struct NamingContext;

enum class PlaceMode { Move, Copy };

// Puts source into targetPath's folder (made when missing) under the next free name for
// targetPath; targetPath comes back as written. False when the operator cancelled the
// choice of a name (*reason empty) or the write failed (*reason says why); the source then
// stays where it was, and nothing is left at the target. placing, when given, hears the
// final name just before the file goes in under it.
[[nodiscard]] bool PlaceNewFile(NamingContext& naming, const QString& source, QString& targetPath,
                                PlaceMode mode, QString* reason,
                                const std::function<void(const QString& finalPath)>& placing = {});

// Writes the page files finalPaths (all in one folder) through writePage(n, path), which
// writes page n (from 1) to path, first into a hidden folder beside them; once every page is
// written they are renamed to their final names, none over an existing file. False when a
// page could not be written or renamed: *failedPath names its final name and *reason says
// why, and no page of the document is left under a final name.
// goingIn, when given, is called once every page is written, before the first goes in.
[[nodiscard]] bool
WritePagesAside(const QStringList& finalPaths,
                const std::function<bool(int page, const QString& path, QString* reason)>& writePage,
                QString* failedPath, QString* reason, const std::function<void()>& goingIn = {});

// The folder of the records of the page folders written aside: "Staging" in the cache
// folder ("" before the user settings are loaded, when no record is kept).
QString PageStagingRecordsFolder();

// Removes the page folders written aside that recordsFolder's records name and whose
// process has ended (on this computer), with their records, and logs each. A folder made on
// another computer or by a process that still runs is left as it is; so is one that holds
// anything but the page files (logged). Returns how many folders went.
int SweepPageStaging(const QString& recordsFolder);

} // namespace Profile_Code
