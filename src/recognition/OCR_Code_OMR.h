#pragma once
// The OMR zone reader: a tick box's zone, shrunk by the field's border percentage, prepared
// like every zone and measured for its share of black pixels, which the field's fill
// thresholds turn into its hit or miss value (borderline readings marked for the
// operator); and the OMR box detection of the designer, which finds the boxes of a group
// area as box-like characters read by the internal engine, or, where the engine reads none,
// as drawn box outlines.

#include "recognition/OCRGlobals.h"
#include "recognition/OCR_Code_ZonePipeline.h"

#include <QString>

#include <cstdint>

class ImageControl;
class ZDX_Class;
class ZDX_Field_Class;

namespace OCR_Code {

// The last fill percentage measured by DoOMR, as the decimal text of a Double.
QString& OMRFillPercentText();

// The six OMR settings of a field: its own, or the ZDX's field defaults when the field uses
// the form-level defaults.
struct OMRSettings
{
    int32_t borderPercentage = 0;
    int32_t minimum = 5;
    int32_t maximum = 100;
    int32_t questionable = 1;
    QString hitValue = QStringLiteral("1");
    QString missValue = QStringLiteral("0");
};
OMRSettings OMRSettingsOf(ZDX_Class& zdx, ZDX_Field_Class& field);

// The value a fill percentage gives, and whether the reading is questionable.
struct OMRDecision
{
    QString value;
    bool questionable = false;
};
OMRDecision ClassifyOMRFill(double fillPercent, const OMRSettings& settings);

// The zone shrunk on every side by the border percentage of its width and height.
ZoneRect OMRInnerZone(const ZoneRect& zone, int32_t borderPercentage);

// Black pixels / all pixels x 100 of a prepared zone. Raises an AppError for an empty zone.
double OMRFillPercent(const ImageControl& zone);

// Reads the tick box of field fieldIndex of the ZDX (arguments as for every zone reader;
// alignment as for DoOCR_Internal). Returns the field's hit or miss value, sets the field's
// ValidationError for a questionable reading and OMRFillPercentText. Traps nothing: a page
// that cannot be loaded or an empty zone raises an AppError to the caller, and the field
// keeps its ValidationError.
QString DoOMR(ImageControl& work, ZDX_Class& zdx, int32_t fieldIndex, int32_t mode, const QString& pageFile,
              int32_t pageNumber, int32_t left, int32_t top, int32_t right, int32_t bottom,
              int32_t templateHR, int32_t templateVR, ImageControl* second,
              const PageAlignment* alignment = nullptr);
// The same on the current ZDX.
QString DoOMR(ImageControl& work, int32_t fieldIndex, int32_t mode, const QString& pageFile,
              int32_t pageNumber, int32_t left, int32_t top, int32_t right, int32_t bottom,
              int32_t templateHR, int32_t templateVR, ImageControl* second);

// Box detection's handlers over a word table: each box-like character is stored as a "W"
// entry with its box, each end of a text block as a "Z" entry.
class OMRBoxHandlers
{
public:
    OMRBoxHandlers(RecognitionGlobals& state, OCRWordTableRecord& table);
    void output(int32_t kind, int32_t code);
    void character(int32_t flags, int32_t confidence, int32_t left, int32_t top, int32_t width,
                   int32_t height);
    int32_t progress() const { return 0; }
    // Box-like characters stored so far.
    int32_t boxesStored() const { return m_boxes; }

private:
    void clearWord();
    RecognitionGlobals& m_s;
    OCRWordTableRecord& m_table;
    QString m_pending; // a box-like character waiting for its box
    int32_t m_boxes = 0;
};

// Whether a character counts as an OMR box: "o", "O", "0", "Q", "x", "X", "U", "l", "L",
// "c", "C", "[", "]", "(", ")" and "E".
[[nodiscard]] bool IsOMRBoxCharacter(const QString& text);

// Box outlines drawn on a 1-bit area, for an area where the engine reads no box-like
// character: square-ish black components at least minSide and at most maxSide pixels on a
// side whose four sides are drawn lines. In reading order (top to bottom, left to right).
QList<QRect> OMRBoxOutlines(const PixImage& area, int32_t minSide, int32_t maxSide);

// Puts the drawn box outlines into a word table that holds an engine run's entries: each
// outline becomes one "o" entry with the outline's box, in place of the box-like characters
// read inside it (or after the entries, when none was).
void StoreOMRBoxOutlines(OCRWordTableRecord& table, const QList<QRect>& outlines);

// Finds the OMR boxes of a group area on the template page (see the zone pipeline for the
// arguments) into the program's word table: "True" when at least one entry was stored,
// "False" otherwise, "" after a failure (shown as "Unable to OMR the zone"). The caller
// sets OCRWordCount to 0 first. Boxes drawn as outlines are stored by their outlines
// (StoreOMRBoxOutlines).
QString DetectOMRBoxes(ImageControl& work, ZDX_Class& zdx, int32_t fieldIndex, int32_t mode,
                       const QString& templateFile, int32_t pageNumber, int32_t left, int32_t top,
                       int32_t right, int32_t bottom, int32_t templateHR, int32_t templateVR,
                       ImageControl* second);
// The same on the current ZDX.
QString DetectOMRBoxes(ImageControl& work, int32_t fieldIndex, int32_t mode, const QString& templateFile,
                       int32_t pageNumber, int32_t left, int32_t top, int32_t right, int32_t bottom,
                       int32_t templateHR, int32_t templateVR, ImageControl* second);

} // namespace OCR_Code
