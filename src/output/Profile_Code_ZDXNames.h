#pragma once
// The name part and the sub-folder of an indexed document, made from the index values of
// the current ZDX's fields (the values the index panel holds for them). Neither touches
// the disk.
//
// Index values are outside data: every file-name part and every folder level made from
// them goes through OutputPaths::CleanComponent, so a value can neither add a folder level
// of its own ("/" and "\" are removed) nor climb out of the output folder (".." gives
// nothing). Only a date mask makes several levels from one value (one per date part).
// A value that cleans to nothing is left out and logged.

#include <QString>

class JobSettings_Class;
class ZDX_Class;

namespace Profile_Code {

// The file-name part that follows the document's base name (empty when no field is
// marked for the name).
QString BuildAdditionalFileName(ZDX_Class& zdx, JobSettings_Class& job, const QString& baseName);

// The relative folder below the document's output folder: empty, or one or more clean
// folder levels each followed by "/" ("2024/01/31/").
QString BuildAdditionalFolderPath(ZDX_Class& zdx);

// A prefix or suffix with its system tokens (current date and time) and its field and
// group tokens filled.
QString ExpandFieldAffix(ZDX_Class& zdx, const QString& text);
} // namespace Profile_Code
