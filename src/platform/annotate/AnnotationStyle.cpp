/*
 * Maps the drawing attributes of an annotation to and from the numeric codes used outside it, and
 * reaches an item's four colours by kind. The conversions keep no state; an unknown code is either
 * reported, as for pen styles, or drawn solid, as for pen fills.
 */
#include "platform/annotate/AnnotationStyle.h"

#include <array>

namespace {
// The position in this table is the code minus 5000, so reordering entries would change the
// meaning of saved items.
constexpr std::array<Qt::PenStyle, 5> kPenStyles = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                                    Qt::DashDotDotLine};
constexpr int32_t kFirstPenStyleCode = 5000;
} // namespace

QColor AnnotationStyle::colour(ColourKind kind) const
{
    switch (kind) {
    case ColourKind::Pen:
        return penColour;
    case ColourKind::Text:
        return textColour;
    case ColourKind::Back:
        return backColour;
    case ColourKind::Fill:
        return fillColour;
    }
    // Reached only by a value outside the enumeration; the result is an invalid colour.
    return QColor();
}

void AnnotationStyle::setColour(ColourKind kind, const QColor& colour)
{
    switch (kind) {
    case ColourKind::Pen:
        penColour = colour;
        break;
    case ColourKind::Text:
        textColour = colour;
        break;
    case ColourKind::Back:
        backColour = colour;
        break;
    case ColourKind::Fill:
        fillColour = colour;
        break;
    }
}

namespace AnnotationCodes {
// Red is the low byte: 255 gives pure red and 0xFF0000 pure blue.
QColor colourFromRgbValue(int32_t value)
{
    const auto v = static_cast<uint32_t>(value);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

// Alpha is dropped, so a round trip returns an opaque colour.
int32_t rgbValueFromColour(const QColor& colour)
{
    const QColor c = colour.toRgb();
    return int32_t(c.red()) | (int32_t(c.green()) << 8) | (int32_t(c.blue()) << 16);
}

bool penStyleFromCode(int32_t code, Qt::PenStyle& style)
{
    const int32_t index = code - kFirstPenStyleCode;
    if (index < 0 || index >= int32_t(kPenStyles.size())) return false;
    style = kPenStyles[size_t(index)];
    return true;
}

// A style outside the table, such as Qt::NoPen, becomes 5000, solid.
int32_t codeFromPenStyle(Qt::PenStyle style)
{
    for (size_t i = 0; i < kPenStyles.size(); ++i)
        if (kPenStyles[i] == style) return kFirstPenStyleCode + int32_t(i);
    return kFirstPenStyleCode;
}

int32_t penWidthFromSize(int32_t size)
{
    // Size 2 gives 20, while 1 and 0 stay as they are.
    return size > 1 ? size * 10 : size;
}

PenFill penFillFromCode(int32_t code)
{
    return isPenFill(code) ? PenFill(code) : PenFill::Solid;
}

bool isBackStyle(int32_t value)
{
    return value >= 1 && value <= 3;
}

bool isPenFill(int32_t value)
{
    // The codes have gaps between them, so each is compared by itself instead of as a range.
    return value == int32_t(PenFill::Solid) || value == int32_t(PenFill::Translucent) ||
           value == int32_t(PenFill::Invert);
}

bool isTextJustify(int32_t value)
{
    return value >= 7000 && value <= 7002;
}
} // namespace AnnotationCodes
