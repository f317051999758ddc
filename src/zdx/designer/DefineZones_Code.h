#pragma once
// The zone designer's arithmetic, apart from its window: the zone list handed between the
// designer and its callers, the field order a reorder gives, the zoom of an area drag,
// the pixel counts of "move all fields" and the centred box sizes of the OMR settings.

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>

namespace DefineZones_Code {

// One zone of a zone list: the rectangle's sides in image pixels.
struct ZoneEdges
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool operator==(const ZoneEdges&) const = default;
};

// The zones of a list of items "left,top,right,bottom[,more...]" each ended by ":". Empty
// items and "0,0,0,0" are skipped, as is an item with fewer than four whole numbers (the
// designer has nothing to draw for it).
QList<ZoneEdges> ParseZoneList(const QString& zones);
// One item of the list the designer returns: the four sides and the image's resolution
// (rounded half to even), ended by ":".
QString ZoneListItem(const ZoneEdges& zone, double xResolution, double yResolution);

// The new order of the fields (element i is the 0-based position of the field that goes
// to place i) when the fields of the 1-based numbers in clicked were clicked in that
// order: the fields before the lowest clicked one as they are, then the clicked fields in
// click order, then every other field in ascending order. Numbers outside 1..fieldCount
// and repeats are ignored.
QList<int32_t> BuildNewFieldOrder(const QList<int32_t>& clicked, int32_t fieldCount);
// The reorder list after a click on field number: a number already in it is taken out, a
// new one appended.
void ToggleReorderNumber(QList<int32_t>& order, int32_t fieldNumber);
// A reorder is complete once as many fields were clicked as the layer has field
// rectangles.
[[nodiscard]] inline bool ReorderComplete(int32_t clickedCount, int32_t fieldRectangles)
{
    return fieldRectangles > 0 && clickedCount >= fieldRectangles;
}

// The zoom that shows a dragged band (image pixels) across the view: the smaller of the
// image's width and height over the band's, times the current zoom. The current zoom
// when the band is empty.
double AreaZoomFactor(QSize image, QSize band, double currentZoom);

// A whole number of pixels as "move all fields" takes it: digits with an optional leading
// minus, no decimal point, no exponent.
[[nodiscard]] bool ParsePixelCount(const QString& text, int32_t* value);

// A text that is numeric with no decimal point, no minus sign and no exponent letter.
[[nodiscard]] bool IsUnsignedWholeNumber(const QString& text);
// A side pair resized to size around its old centre: centre = low + |high - low| / 2 and
// the new sides centre -/+ size / 2, fractions dropped (an odd size loses one pixel).
void ResizeAroundCentre(int32_t& low, int32_t& high, int32_t size);

// One OMR box of a manual layout: its 1-based column and row and its sides.
struct BoxCell
{
    int32_t column = 0;
    int32_t row = 0;
    ZoneEdges box;
};
// The boxes of rows x columns cells over the area, each box boxWidth x boxHeight centred
// on its cell: the cell centre of column i lies round((R - L) / columns / 2 +
// round((i - 1) x (R - L) / columns)) from L (rows alike from T), and the box's sides are
// round(centre -/+ size / 2). Rows are the outer loop, columns when columnsFirst.
QList<BoxCell> ManualBoxLayout(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t rows,
                               int32_t columns, int32_t boxHeight, int32_t boxWidth, bool columnsFirst);
// The OMR box for a mark that box detection found in a group area (the mark's left, top,
// width and height relative to the area's top-left corner): the mark's place on the page,
// grown by 10 % to the right and below. No box for an empty text, a closing ")" or "]"
// (the left half of the pair gives the box) or a mark within 9 pixels of the area's
// corner (the edge of the crop). The box is kept inside the area, so that every box found
// there belongs to the area's group.
[[nodiscard]] bool AutoDetectedBox(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                   const QString& text, int32_t markLeft, int32_t markTop, int32_t markWidth,
                                   int32_t markHeight, ZoneEdges* box);

// The split a layout choice gives (0 none, 1 a group per row, 2 per column): a split into a
// single row or column is no split.
int32_t EffectiveSplit(int32_t layoutBy, int32_t rows, int32_t columns);


} // namespace DefineZones_Code
