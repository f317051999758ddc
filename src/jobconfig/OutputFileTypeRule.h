#pragma once
// The output file type of a job and the option flags that go with it: a type changed in
// the job editor resets the type's flags and sets the page and zoning flags the type
// needs; the options summary beside the type list; and the text flags a save settles.

#include <QString>

class JobSettings_Class;

namespace JobEditorRules {

// The file types offered, in list order.
QString OutputFileTypeList(); // "TIF;PDF;BMP;GIF;JPG;PNG;RTF;TXT;XLS"

// When the chosen type differs from the job's ProfileFileType (any case): the type's
// option flags are cleared, MultiPage (and AutoZone for the text types) set by the type,
// and ProfileFileType becomes the chosen text. True when the job changed.
[[nodiscard]] bool ApplyOutputFileType(JobSettings_Class& job, const QString& chosenType);

// "Options: " and the parts that describe the job's type and flags, joined with ", ".
QString OutputOptionsSummary(JobSettings_Class& job);

// At save: OCR correction and first-page OCR only with a text-searchable PDF, automatic
// zoning only when text output is made.
void SettleTextOutputFlags(JobSettings_Class& job);

} // namespace JobEditorRules
