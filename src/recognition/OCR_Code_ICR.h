#pragma once
// The ICR zone reader: a field's zone prepared like every zone (pixels squared only for
// machine print), its box lines removed when the field asks, and read by the ICR layer as
// one field over the zone, with the field's character-set mask, language and pre-processing
// operations. Characters outside the field's height window are dropped, unreadable ones
// become "@", and one below the field's confidence threshold marks the value for
// verification.

#include "platform/ocr/IcrControl.h"
#include "recognition/OCR_Code_ZonePipeline.h"

#include <QList>
#include <QString>

#include <cstdint>

class ImageControl;
class ZDX_Class;
class ZDX_Field_Class;

namespace OCR_Code {

struct ICRReadingGlobals
{
    int32_t ICRConfidence = -1;     // lowest character confidence of the last read, -1 none
    QString FieldValidationMessage; // the verification text of a character below the threshold
    bool ICRValidationFlag = false;
};
ICRReadingGlobals& ICRReading();

// The language code of an ICR language name (exact names, case included; "" is English, 1;
// any other name 0).
int32_t ICRLanguageCode(const QString& language);

// The ICR control the readers share (made on first use, kept for the program's life).
IcrControl& SharedIcrControl();

// What the reader takes from the recognised lines.
struct ICRLineSettings
{
    int32_t rowsInZone = 0;    // 0: every line
    int32_t minimumHeight = 1; // template pixels
    int32_t maximumHeight = 200;
    double verticalResize = 1.0; // template resolution / page resolution
    int32_t threshold = 90;
    bool routing = false;
};
struct ICRLineResult
{
    QString text;
    bool validationFlag = false;
    QString message;             // the verification text, when a character fell below the threshold
    int32_t confidence = -1;     // ICRConfidence after the lines (the value before, in routing)
    QList<qsizetype> lookAlikes; // where in text a character stands that may be its look-alike
};
// Step 14 of the read: the characters of the lines kept, "@" for unreadable ones, a blank
// after each line; the lowest confidence starting from confidenceBefore; the places of the
// look-alikes the engine reported.
ICRLineResult ICRTextOfLines(const QList<Icr::Line>& lines, const ICRLineSettings& settings,
                             int32_t confidenceBefore);

// The pre-processing operations of a field, in the order they are handed over.
QList<std::pair<int32_t, QString>> ICRPreprocessingOf(ZDX_Field_Class& field, int32_t mode);

// Reads the zone of field fieldIndex of the ZDX (the zone pipeline's arguments; display
// shows the zone as read in mode 1; alignment as for DoOCR_Internal). Traps nothing while
// the zone is prepared (a page that cannot be loaded raises an AppError); after that a
// failing step is passed over. "" when the control fails (ValidationError set) or finds no
// line.
QString DoICR(ImageControl& work, ZDX_Class& zdx, int32_t fieldIndex, int32_t mode, const QString& pageFile,
              int32_t pageNumber, int32_t left, int32_t top, int32_t right, int32_t bottom,
              int32_t templateHR, int32_t templateVR, ImageControl* display,
              const PageAlignment* alignment = nullptr);
// The same on the current ZDX.
QString DoICR(ImageControl& work, int32_t fieldIndex, int32_t mode, const QString& pageFile,
              int32_t pageNumber, int32_t left, int32_t top, int32_t right, int32_t bottom,
              int32_t templateHR, int32_t templateVR, ImageControl* display);

} // namespace OCR_Code
