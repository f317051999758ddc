#pragma once
// The internal OCR zone reader: a field's zone prepared (OCR_Code_ZonePipeline.h) and read
// by the internal engine, in plain mode (the zone's text on one line, optionally only its
// first ZDXRowsInZone lines) or in Discover mode (the words of the zone into a word table,
// then the value found near a search term with its box, "l,t,r,b||value").
//
// The zone handlers work on a ZoneTextState of their own, handed back to the reading
// globals once the run is over.

#include "platform/ocr/OcrEngine.h"
#include "recognition/OCRGlobals.h"
#include "recognition/OCR_Code_ZonePipeline.h"

#include <QString>

#include <cstdint>
#include <functional>

class ImageControl;
class ZDX_Class;
class ZDX_Field_Class;

namespace OCR_Code {

// The zone reading state the callers set and read around a read.
struct ZoneReadingGlobals
{
    QString ZoneRowsComplete = QStringLiteral("False");
    int32_t OCRFieldIndex = 0; // set by the caller before a read
    int32_t ZoneRowsRead = 0;  // field processing sets it to 0 before each field
};
ZoneReadingGlobals& ZoneReading();

// Whether the main window's index panel is visible: the window layer installs the question;
// without it the panel counts as hidden (no row limit).
void SetZDXPanelVisibleQuery(std::function<bool()> query);
[[nodiscard]] bool ZDXPanelVisible();

// What the zone handlers build during one plain-mode run.
struct ZoneTextState
{
    QString text;
    bool rowsComplete = false;
    int32_t wordConfidence = -1;
    int32_t rowsRead = 0;
    int32_t blockCode = 0;
    // Where in text the engine reported a character that may be its look-alike.
    QList<qsizetype> lookAlikes;
    // Where in text a character stands whose confidence is below the field's threshold, and
    // whether the engine read one that the text cannot hold.
    QList<qsizetype> weak;
    bool unreadable = false;
};

class ZoneTextHandlers
{
public:
    // threshold: the field's OCRConfidenceThreshold; rowsInZone its ZDXRowsInZone.
    ZoneTextHandlers(ZoneTextState& state, int32_t threshold, int32_t rowsInZone, bool panelVisible);
    void output(int32_t kind, int32_t code);
    void character(int32_t confidence);
    int32_t progress() const;

private:
    ZoneTextState& m_s;
    int32_t m_threshold;
    int32_t m_rowsInZone;
    bool m_panelVisible;
};

// The Discover result of a word table by the field's Discover settings.
QString DiscoverTargetValue(ZDX_Field_Class& field, const OCRWordTableRecord& table);
// The same for a field of the current ZDX on the program's word table.
QString DiscoverTargetValue(int32_t fieldIndex);

// The characters a plain zone of the field is read again with when its first reading holds
// letters a number cannot: "" (any) for text; for a number, or a date written in digits,
// the digits and their signs and separators.
QString ZoneCharacters(ZDX_Field_Class& field);
// Whether a reading holds a letter that is none of those characters and none of the letters
// the rules of a number take for digits (false when characters is empty: anything goes).
[[nodiscard]] bool HasForeignLetters(const QString& text, const QString& characters);

// A plain zone's text on one line: its line ends as blanks, words at either end made only of
// the marks a frame's stub or a speck reads as ("|", "[", "_", a lone point) left off, and a
// curved apostrophe (the engine reads one now and then) straight, as values and the field
// formats that allow one hold it. Each of places is moved to where its character stands in
// the line (-1 when left off).
QString ZoneTextAsOneLine(QString text, std::initializer_list<QList<qsizetype>*> places = {});

// Reads the zone of field fieldIndex of the ZDX (see the zone pipeline for the arguments);
// alignment is the page's alignment when the caller aligned it (the omit zones go through
// it). "" on failure, after "Unable to OCR the zone".
QString DoOCR_Internal(ImageControl& work, ZDX_Class& zdx, int32_t fieldIndex, int32_t mode,
                       const QString& pageFile, int32_t pageNumber, int32_t left, int32_t top, int32_t right,
                       int32_t bottom, int32_t templateHR, int32_t templateVR, ImageControl* second,
                       bool useDiscover, const PageAlignment* alignment = nullptr);
// The same on the current ZDX.
QString DoOCR_Internal(ImageControl& work, int32_t fieldIndex, int32_t mode, const QString& pageFile,
                       int32_t pageNumber, int32_t left, int32_t top, int32_t right, int32_t bottom,
                       int32_t templateHR, int32_t templateVR, ImageControl* second, bool useDiscover);

} // namespace OCR_Code
