#pragma once
// Drawing attributes of one annotation, and the numeric codes page editing and the
// user settings use for them (colours as Windows RGB values with red in the low byte,
// back styles 1..3, pen fill modes 5513/5509/5507, pen styles 5000..5004, text
// justification 7000..7002).

#include <QColor>
#include <QString>
#include <Qt>

#include <cstdint>

// How the inside of a shape or the box behind a text is painted.
enum class BackStyle : int32_t {
    Transparent = 1, // nothing behind
    Opaque = 2,      // covered by the colour
    Translucent = 3, // tinted like a marker: the colour multiplies what lies below
};

// How a pen stroke meets the page.
enum class PenFill : int32_t {
    Solid = 5513,       // the pen colour covers the page
    Translucent = 5509, // the pen colour multiplies the page (highlighter)
    Invert = 5507,      // the page under the stroke is inverted; the pen colour is not used
};

enum class TextJustify : int32_t {
    Left = 7000,
    Right = 7001,
    Centre = 7002,
};

// The colours of an item as page editing numbers them.
enum class ColourKind : int32_t {
    Pen = 1, // border and stroke
    Text = 2,
    Back = 3, // box behind a text
    Fill = 4, // inside of a shape
};

struct AnnotationFont
{
    QString family = QStringLiteral("Arial");
    double pointSize = 12.0; // points; burnt in at the page's own resolution
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;

    bool operator==(const AnnotationFont&) const = default;
};

struct AnnotationStyle
{
    int32_t penWidth = 1; // pixels; 0 draws no border (shapes, text boxes) and a hairline stroke (lines)
    QColor penColour = Qt::red;
    Qt::PenStyle penStyle = Qt::SolidLine;
    PenFill penFill = PenFill::Solid;
    QColor fillColour = Qt::yellow; // inside of rectangles and ellipses
    QColor backColour = Qt::white;  // box behind texts, sticky notes and stamps
    BackStyle backStyle = BackStyle::Transparent;
    QColor textColour = Qt::blue;
    AnnotationFont font;
    TextJustify justify = TextJustify::Left;

    QColor colour(ColourKind kind) const;
    // An unknown kind changes nothing.
    void setColour(ColourKind kind, const QColor& colour);

    bool operator==(const AnnotationStyle&) const = default;
};

namespace AnnotationCodes {
// Windows RGB value (0x00BBGGRR) <-> colour. Bits above the low 24 are ignored.
QColor colourFromRgbValue(int32_t value);
int32_t rgbValueFromColour(const QColor& colour);

// Pen style codes 5000..5004 (solid, dashed, dotted, dash-dot, dash-dot-dot); an unknown
// code gives false and leaves the style untouched.
[[nodiscard]] bool penStyleFromCode(int32_t code, Qt::PenStyle& style);
int32_t codeFromPenStyle(Qt::PenStyle style);

// The pen width given to the control for a pen size (a menu index 0..9, or the size a
// tool stores): ten times the size above 1, else the size itself (0 stays 0, 1 stays 1).
int32_t penWidthFromSize(int32_t size);

// The fill style of a code 5513, 5509 or 5507; any other code (the Line tool's stored
// 5000 among them) draws solid.
PenFill penFillFromCode(int32_t code);

// True when the value is one of the enumeration's codes.
[[nodiscard]] bool isBackStyle(int32_t value);
[[nodiscard]] bool isPenFill(int32_t value);
[[nodiscard]] bool isTextJustify(int32_t value);
} // namespace AnnotationCodes
