/*
 * Does the zone designer's calculations without touching any window: reading and writing zone
 * lists, ordering fields, checking typed numbers and placing OMR boxes. The functions keep no
 * state between calls and hand results back by value, through references or through optional
 * pointers. ManualBoxLayout and AutoDetectedBox are the two sources of box edges, one from a grid
 * and one from a found mark.
 */
#include "zdx/designer/DefineZones_Code.h"

#include "foundation/Common_Functions_Text.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace DefineZones_Code {
using Common_Functions::RoundHalfEven;

// Only the first four numbers of an item count, so the resolutions ZoneListItem appends are
// ignored. Short, unreadable or default-valued items are dropped without an error.
QList<ZoneEdges> ParseZoneList(const QString& zones)
{
    QList<ZoneEdges> out;
    for (const QString& item : zones.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QStringList numbers = item.split(QLatin1Char(','));
        if (numbers.size() < 4) continue;
        int32_t v[4];
        bool readable = true;
        for (int i = 0; i < 4 && readable; ++i)
            v[i] = numbers[i].trimmed().toInt(&readable);
        if (!readable) continue;
        const ZoneEdges zone{v[0], v[1], v[2], v[3]};
        if (zone == ZoneEdges{}) continue;
        out.append(zone);
    }
    return out;
}

// The trailing colon lets items be joined by plain concatenation and split again by ParseZoneList.
QString ZoneListItem(const ZoneEdges& zone, double xResolution, double yResolution)
{
    return QStringLiteral("%1,%2,%3,%4,%5,%6:")
        .arg(zone.left)
        .arg(zone.top)
        .arg(zone.right)
        .arg(zone.bottom)
        .arg(RoundHalfEven(xResolution))
        .arg(RoundHalfEven(yResolution));
}

// Takes 1-based clicks and returns each 0-based index once. The picked fields are placed where the
// lowest of them stood: clicks 4, 2 among 5 fields give 0, 3, 1, 2, 4.
QList<int32_t> BuildNewFieldOrder(const QList<int32_t>& clicked, int32_t fieldCount)
{
    QList<int32_t> picked;
    for (const int32_t n : clicked)
        if (n >= 1 && n <= fieldCount && !picked.contains(n - 1)) picked.append(n - 1);
    QList<int32_t> order;
    if (picked.isEmpty()) {
        for (int32_t i = 0; i < fieldCount; ++i)
            order.append(i);
        return order;
    }
    const int32_t lowest = *std::min_element(picked.cbegin(), picked.cend());
    for (int32_t i = 0; i < lowest; ++i)
        order.append(i);
    order.append(picked);
    for (int32_t i = lowest; i < fieldCount; ++i)
        if (!picked.contains(i)) order.append(i);
    return order;
}

void ToggleReorderNumber(QList<int32_t>& order, int32_t fieldNumber)
{
    if (order.contains(fieldNumber))
        order.removeAll(fieldNumber);
    else
        order.append(fieldNumber);
}

// The smaller ratio wins so the whole band stays visible: a 1000x800 image, a 200x100 band and
// zoom 0.5 give min(5, 8) * 0.5 = 2.5.
double AreaZoomFactor(QSize image, QSize band, double currentZoom)
{
    if (band.width() <= 0 || band.height() <= 0) return currentZoom;
    const double across = double(image.width()) / band.width();
    const double down = double(image.height()) / band.height();
    return std::min(across, down) * currentZoom;
}

// Accepts one leading minus but no plus; *value is written only on success, and a number too large
// for an int fails.
bool ParsePixelCount(const QString& text, int32_t* value)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return false;
    for (int i = 0; i < t.size(); ++i) {
        if (i == 0 && t[i] == u'-' && t.size() > 1) continue;
        if (!t[i].isDigit()) return false;
    }
    bool ok = false;
    const int32_t v = t.toInt(&ok);
    if (ok && value) *value = v;
    return ok;
}

bool IsUnsignedWholeNumber(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return false;
    for (const QChar c : t)
        if (!c.isDigit()) return false;
    bool ok = false;
    t.toInt(&ok);
    return ok;
}

// Halving drops the odd pixel: 10 to 30 with size 15 has centre 20 and becomes 13 to 27.
void ResizeAroundCentre(int32_t& low, int32_t& high, int32_t size)
{
    const int32_t centre = low + std::abs(high - low) / 2;
    low = centre - size / 2;
    high = centre + size / 2;
}

// Centres one box in each grid cell, numbering rows and columns from 1. Across 0 to 100 with 2
// columns and width 20, the centres are 25 and 75, so the boxes span 15 to 35 and 65 to 85.
QList<BoxCell> ManualBoxLayout(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t rows,
                               int32_t columns, int32_t boxHeight, int32_t boxWidth, bool columnsFirst)
{
    QList<BoxCell> out;
    if (rows < 1 || columns < 1) return out;
    const double across = double(right - left);
    const double down = double(bottom - top);
    const auto columnOffset = [&](int32_t i) {
        return RoundHalfEven(across / columns / 2 + RoundHalfEven((i - 1) * across / columns));
    };
    const auto rowOffset = [&](int32_t j) {
        return RoundHalfEven(down / rows / 2 + RoundHalfEven((j - 1) * down / rows));
    };
    const auto cell = [&](int32_t i, int32_t j) {
        const int32_t cx = columnOffset(i);
        const int32_t cy = rowOffset(j);
        BoxCell c;
        c.column = i;
        c.row = j;
        c.box.left = RoundHalfEven(left + cx - boxWidth / 2.0);
        c.box.right = RoundHalfEven(left + cx + boxWidth / 2.0);
        c.box.top = RoundHalfEven(top + cy - boxHeight / 2.0);
        c.box.bottom = RoundHalfEven(top + cy + boxHeight / 2.0);
        return c;
    };
    // Decides the order of the list only; the boxes are the same either way.
    if (columnsFirst) {
        for (int32_t i = 1; i <= columns; ++i)
            for (int32_t j = 1; j <= rows; ++j)
                out.append(cell(i, j));
    } else {
        for (int32_t j = 1; j <= rows; ++j)
            for (int32_t i = 1; i <= columns; ++i)
                out.append(cell(i, j));
    }
    return out;
}

bool AutoDetectedBox(int32_t left, int32_t top, int32_t right, int32_t bottom, const QString& text,
                     int32_t markLeft, int32_t markTop, int32_t markWidth, int32_t markHeight, ZoneEdges* box)
{
    if (text.isEmpty() || text == u")" || text == u"]") return false;
    // Rejects marks ending within the first 9 pixels of the group's left or top edge.
    if (markLeft + markWidth <= 9 || markTop + markHeight <= 9) return false;
    ZoneEdges out;
    out.left = left + markLeft;
    out.top = top + markTop;
    // Extends the mark by a tenth to the right and down, clipped to the group: left 100, mark
    // offset 20 and width 30 give 153, or 150 if the group ends there.
    out.right = std::min(right, RoundHalfEven(left + markLeft + 1.1 * markWidth));
    out.bottom = std::min(bottom, RoundHalfEven(top + markTop + 1.1 * markHeight));
    // Clipping can leave nothing when the mark starts at or beyond the group's far edge.
    if (out.right <= out.left || out.bottom <= out.top) return false;
    if (box) *box = out;
    return true;
}

// A split by rows or columns needs at least two of them; otherwise it counts as disabled.
int32_t EffectiveSplit(int32_t layoutBy, int32_t rows, int32_t columns)
{
    if (layoutBy == 1 && rows > 1) return 1;
    if (layoutBy == 2 && columns > 1) return 2;
    return 0;
}

} // namespace DefineZones_Code
