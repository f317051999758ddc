/*
 * Chooses the text stamped on a record or rendition and where it goes, from the job's OCR
 * switches. JobSwitches gathers the settings and global state into a plain struct, the builder
 * functions work from that struct and the texts passed in, and Write alone touches the record. A
 * NotesText carries its text and target for Write, and beside them documentNotes, which Write does
 * not use and which can be empty while the text is not.
 */
#include "connectors/trim43/Trim43Notes.h"

#include "foundation/StartupGlobals.h"
#include "output/ProfileGlobals.h"
#include "platform/dms/trim43/Trim43Api.h"
#include "settings/JobSettings_Class.h"

namespace Trim43Notes {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kTwoCrLf = QStringLiteral("\r\n\r\n");

// A name made only of blanks counts as no attribute.
[[nodiscard]] bool attributeSet(const OcrSwitches& job)
{
    return !job.notesAttribute.trimmed().isEmpty();
}

// A text with OCR text goes to the notes or into the named attribute.
NotesText withOcr(const OcrSwitches& job, const QString& text)
{
    NotesText notes;
    notes.text = text;
    // The name is compared without outer blanks or case, so " Notes " means the record's notes,
    // while "OCR Text" is taken as an attribute of that name.
    if (NamesTheNotes(job.notesAttribute)) {
        notes.target = Target::Notes;
    } else {
        notes.target = Target::Attribute;
        notes.attribute = job.notesAttribute.trimmed();
    }
    // Filled for both targets, so the text is at hand even when it goes into an attribute.
    // AttachNotes empties it in one case.
    notes.documentNotes = text;
    return notes;
}

NotesText toNotes(const QString& stamp)
{
    NotesText notes;
    notes.text = stamp + kTwoCrLf;
    notes.target = Target::Notes;
    notes.documentNotes = notes.text;
    return notes;
}

} // namespace

// The switches are a copy taken at the moment of the call, so a later change of the settings or
// globals does not reach them.
OcrSwitches JobSwitches(JobSettings_Class& job)
{
    OcrSwitches switches;
    switches.notesAttribute = job.TRIMNotesAttribute();
    switches.ocrTextAvailable = Startup().OCRTextAvailable;
    switches.ocrTextAtProfile = Profiling().OCRTextAtProfile;
    switches.useOcrFile = job.TRIMUseOCRFile();
    switches.overwriteOcrText = job.OverWriteOCRText();
    return switches;
}

// A target that is neither the attribute nor the notes writes nothing and counts as success, which
// is how DocumentOnly passes through.
bool Write(Trim43::Record& record, const NotesText& notes)
{
    if (notes.target == Target::Attribute) return record.SETATTRIBUTE(notes.attribute, notes.text);
    if (notes.target == Target::Notes) return record.SetNotes(notes.text, true, false);
    return true;
}

bool NamesTheNotes(const QString& notesAttribute)
{
    return notesAttribute.trimmed().compare(QLatin1String("notes"), Qt::CaseInsensitive) == 0;
}

NotesText NewRecordNotes(const OcrSwitches& job, const QString& ocrText)
{
    // This case looks at ocrTextAtProfile and not at ocrTextAvailable, unlike the cases below and
    // those in AttachNotes.
    if (attributeSet(job) && job.ocrTextAtProfile && !job.useOcrFile)
        return withOcr(
            job,
            QStringLiteral("''Document_Profiled_By_Velmora, Document_Notes_Field_Updated_With_OCR_Text") +
                kTwoCrLf + ocrText);
    // Must come before the next test, which is also true when an attribute is set and would give
    // the shorter stamp.
    if (job.ocrTextAvailable && job.useOcrFile && attributeSet(job))
        return toNotes(QStringLiteral("''Document_Profiled_By_Velmora, OCR_Rendition_Attached, "
                                      "Rendition_Notes_Field Updated_With_OCR_Text"));
    if (job.ocrTextAvailable && job.useOcrFile)
        return toNotes(QStringLiteral("''Document_Profiled_By_Velmora, OCR_Rendition_Attached"));
    return toNotes(QStringLiteral("''Document_Profiled_By_Velmora"));
}

NotesText RenditionNotes(const OcrSwitches& job, const QString& ocrText)
{
    // Only the attribute name decides here; the other switches are not consulted.
    if (!attributeSet(job)) return toNotes(QStringLiteral("''OCR_Rendition_Attached_By_Velmora"));
    return withOcr(
        job,
        QStringLiteral("''OCR_Rendition_Attached_By_Velmora, Rendition_Notes_Field_Updated_With_OCR_Text") +
            kTwoCrLf + ocrText);
}

// True in exactly the case where AttachNotes puts currentValue in front of the new text, so a
// caller can tell when the present value is needed. The condition repeats the tests made there,
// and the two must change together.
bool AttachAddsToAttribute(const OcrSwitches& job)
{
    return attributeSet(job) && job.ocrTextAvailable && !job.useOcrFile && !NamesTheNotes(job.notesAttribute) &&
           !job.overwriteOcrText;
}

NotesText AttachNotes(const OcrSwitches& job, bool electronic, const QString& ocrText,
                      const QString& currentValue)
{
    // The cases run from the most specific to the plainest: OCR text written directly, OCR file
    // with an attribute, OCR file alone, then no OCR text to mention. The order matters because
    // the third test also holds for the second case.
    if (attributeSet(job) && job.ocrTextAvailable && !job.useOcrFile) {
        const QString stamp =
            electronic
                ? QStringLiteral("''Document_Profiled_By_Velmora, Document_Notes_Field_Updated_With_OCR_Text")
                : QStringLiteral(
                      "''Document_Attached_By_Velmora, Document_Notes_Field_Updated_With_OCR_Text");
        const QString whole = stamp + kTwoCrLf + ocrText + kTwoCrLf;
        if (NamesTheNotes(job.notesAttribute)) {
            NotesText notes = withOcr(job, whole);
            // Into a record without a document the text goes to the notes only.
            if (!electronic) notes.documentNotes.clear();
            return notes;
        }
        // Overwriting leaves currentValue out. Otherwise the new text follows it after a line end:
        // an electronic record gets value, stamp and OCR text on successive lines, while the other
        // form has a blank line after the stamp and another at the end. An empty currentValue
        // still leaves the leading line end.
        if (job.overwriteOcrText) return withOcr(job, whole);
        // Added to what the attribute holds.
        return withOcr(job, electronic ? currentValue + kCrLf + stamp + kCrLf + ocrText
                                       : currentValue + kCrLf + stamp + kTwoCrLf + ocrText + kTwoCrLf);
    }
    if (job.ocrTextAvailable && job.useOcrFile && attributeSet(job))
        return toNotes(electronic ? QStringLiteral("''Document_Profiled_By_Velmora, OCR_Rendition_Attached, "
                                                   "Rendition_Notes_Field_Updated_With_OCR_Text")
                                  : QStringLiteral("''Document_And_OCR_Rendition_Attached_By_Velmora, "
                                                   "Rendition_Notes_Field_Updated_With_OCR_Text"));
    if (job.ocrTextAvailable && job.useOcrFile)
        return toNotes(electronic ? QStringLiteral("''Document_Profiled_By_Velmora, OCR_Rendition_Attached")
                                  : QStringLiteral("''Document_And_OCR_Rendition_Attached_By_Velmora"));
    if (electronic) return toNotes(QStringLiteral("''Document_Profiled_By_Velmora"));
    NotesText notes = toNotes(QStringLiteral("''Document_Attached_By_Velmora"));
    // Changing the target after toNotes keeps the stamp in documentNotes, while Write leaves the
    // record's own notes alone.
    notes.target = Target::DocumentOnly;
    return notes;
}

} // namespace Trim43Notes
