#pragma once
// The notes stamps that the TRIM 4.3 profile dialog writes into records: a new record's
// stamp, the stamp of a document attached to an existing record and the stamp of an OCR
// rendition record, each with the page OCR text where the job sends it into the notes or
// into a named attribute. Every stamp starts with two apostrophes and is followed by two
// CR LF.

#include <QString>

class JobSettings_Class;

namespace Trim43 {
class Record;
}

namespace Trim43Notes {

// What the job and the document say about the OCR text.
struct OcrSwitches
{
    QString notesAttribute;        // TRIMNotesAttribute: "notes" (any case), another name, or ""
    bool ocrTextAvailable = false; // OCRTextAvailable
    bool ocrTextAtProfile = false; // OCRTextAtProfile
    bool useOcrFile = false;       // TRIMUseOCRFile: the OCR text goes into a rendition record
    bool overwriteOcrText = false; // OverWriteOCRText: replace the attribute rather than add to it
};

// The switches of the job and of the document being profiled (OCRTextAvailable,
// OCRTextAtProfile).
OcrSwitches JobSwitches(JobSettings_Class& job);

// Where a composed text goes.
enum class Target {
    Notes,        // the record's notes (SetNotes)
    Attribute,    // the attribute named by notesAttribute (SETATTRIBUTE)
    DocumentOnly, // nowhere but the notes text of the document call
};

struct NotesText
{
    QString text;
    Target target = Target::Notes;
    QString attribute; // for Target::Attribute
    // The notes text handed to the document call of an attach.
    QString documentNotes;
};

// True when the notes attribute names the record's notes ("notes" in any case).
[[nodiscard]] bool NamesTheNotes(const QString& notesAttribute);

// A new record's stamp, with the OCR text where the job sends it.
NotesText NewRecordNotes(const OcrSwitches& job, const QString& ocrText);
// An OCR rendition record's stamp, with the OCR text when a notes attribute is set.
NotesText RenditionNotes(const OcrSwitches& job, const QString& ocrText);
// The stamp of a document attached to an existing record that has an electronic document
// already (electronic) or not; currentValue is the attribute's value before the attach.
NotesText AttachNotes(const OcrSwitches& job, bool electronic, const QString& ocrText,
                      const QString& currentValue);
// Whether the attach adds to what the notes attribute holds (AttachNotes then needs its value).
[[nodiscard]] bool AttachAddsToAttribute(const OcrSwitches& job);

// Writes a composed text where it goes: the notes (flags True and False) or the attribute;
// nothing for a text that only goes with the document call.
// False when the record refused the text (its ErrorMessage() says why).
[[nodiscard]] bool Write(Trim43::Record& record, const NotesText& notes);

} // namespace Trim43Notes
