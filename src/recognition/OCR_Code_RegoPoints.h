#pragma once
// Alignment aids of a template page found on a document page: registration points (a known
// word searched for by OCR in an area around its place on the template) and the page
// margins (the printed area), and the page's alignment computed from them once for all the
// page's zones.

#include "foundation/ImagePoint.h"
#include "foundation/ZoneRect.h"
#include "recognition/OCRGlobals.h"
#include "recognition/OCR_Code_ZonePipeline.h"

#include <QList>
#include <QString>

#include <cstdint>

class ImageControl;
class OcrEngine;
class ZDX_Class;
class ZDX_Point_Class;
class ZDX_TemplatePage_Class;

namespace OCR_Code {

// The registration-point handlers: every word of the run into the word table with its box
// (the area's offset added), on the state and table they are given.
class RegoPointHandlers
{
public:
    RegoPointHandlers(RecognitionGlobals& state, OCRWordTableRecord& table, int32_t threshold,
                      bool letEventsRun = true);
    void output(int32_t kind, int32_t code);
    void character(int32_t flags, int32_t confidence, int32_t left, int32_t top, int32_t width,
                   int32_t height);
    int32_t progress() const;

private:
    void store(const QString& kind);
    RecognitionGlobals& m_s;
    OCRWordTableRecord& m_table;
    int32_t m_threshold;
    bool m_letEventsRun;
};

// Runs the internal engine over page `page` of the file with the registration-point handlers
// into the program's word table (a table of 10 entries, count 1, to start).
void OCR_Rego_Point(const QString& file, int32_t page);

// The first word of the table that begins with the first round(percentage x length / 100)
// characters (at least 1) of the search text, ignoring case: its text, left, top and
// confidence. An empty (blank) search text gives every word, each after a blank, and 0s.
void MatchRegoSearchText(const OCRWordTableRecord& table, const QString& searchText, int32_t percentage,
                         QString& foundText, int32_t& x, int32_t& y, int32_t& confidence);
void MatchRegoSearchText(const QString& searchText, int32_t percentage, QString& foundText, int32_t& x,
                         int32_t& y, int32_t& confidence);

// One point searched for on the page (in pixels of the page brought to the template's
// resolution); (0, 0) when not found.
ImagePoint CropAndGetPoint(ImageControl& work, ZDX_Point_Class& point, int32_t templateHR, int32_t templateVR,
                           const QString& file, int32_t page, ImageControl* display, QString& foundText,
                           int32_t& confidence);

// Every enabled point of template page `page` of the ZDX, by point Index; sets the ZDX's
// registration exception (page 1 only: fewer points found than MinimumPoints).
QList<ImagePoint> FindRegistrationPoints(ImageControl& work, ZDX_Class& zdx, const QString& file,
                                         int32_t page);
// The same on the current ZDX.
QList<ImagePoint> FindRegistrationPoints(ImageControl& work, const QString& file, int32_t page);
// The printed area of the page (page pixels); all 0 when it cannot be measured.
ZoneRect FindPageMarginsUsingOCR(ImageControl& work, const QString& file, int32_t page);

// "Registration Point n (posX,posY) " and where it was found, one line per point, CR LF
// between, six empty lines after.
QString GetRegistrationPointInfo(ZDX_Class& zdx, const QList<ImagePoint>& found, int32_t page);

// Leaves the point's search area of the page (at the template's resolution) in the control.
void CropAnShowPoint(ImageControl& control, ZDX_Point_Class& point, int32_t templateHR, int32_t templateVR,
                     const QString& file, int32_t page);

// The page's alignment from the points found on it: the similarity (shift, turn, scale)
// that the largest set of found points agrees on, fitted to carry their template anchors
// (posX, posY) onto them, then the template's resolution to the page's. A point that is
// not where the others put it (a wrong word matched) is left out and logged. Fewer than two
// points found, or none agreeing: by resolution only. pointsDisagree() tells whether the
// page's marks can be trusted.
PageAlignment AlignmentFromPoints(ZDX_TemplatePage_Class& templatePage, const QList<ImagePoint>& found,
                                  double pageHR, double pageVR);
// The page's alignment from its margins (page pixels): the template's printed area's left
// and top (LeftMargin, TopMargin) moved onto the page's. All-zero margins: by resolution.
PageAlignment AlignmentFromMargins(ZDX_TemplatePage_Class& templatePage, const ZoneRect& margins,
                                   double pageHR, double pageVR);

} // namespace OCR_Code
