#pragma once
// Framed forms for the zonal indexing tests: an A4 template at 300 dpi on which every value
// is printed inside a ruled frame with its label above it, two tick boxes (one empty, one
// ticked with a pen-like check mark) and four registration words near the corners. A zone
// is drawn on its printed frame, the frame lines inside it. The sheet is a
// ZoneFormPages::Form, so ZoneFormPages::scanForm scans it (shifted, turned, at another
// resolution, grey or 1 bit); words printed on the scan only (a stamp that repeats a
// registration word) and a page cut short are made here too.

#include "recognition/TickBoxPages.h"
#include "recognition/ZoneFormPages.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTransform>

namespace FramedFormPages {

inline constexpr int kFramePen = 3;      // 1/100 inch
inline constexpr int kZoneOverFrame = 6; // the zone as the operator draws it over the frame

struct FramedField
{
    QString label;
    QString value;
    QString format;
    bool numeric = false;
    bool date = false;
    QRect frame; // template pixels, the ruled lines included
    QRect zone;  // the frame and a little beyond it
    // How the form prints it and the zone is drawn on it.
    int pen = kFramePen; // the frame's line, pixels
    QMargins zoneMargin{kZoneOverFrame, kZoneOverFrame, kZoneOverFrame, kZoneOverFrame}; // < 0: inside
    QString beside;      // a word printed just past the frame's right edge (the next box's label)
    QString mask;        // the field's input validation mask
    bool dashed = false; // a frame of dashes, 20 pens long with gaps of 10
};

struct TickBox
{
    QString label;
    bool ticked = false;
    QRect zone; // over the printed box
};

// A word printed somewhere, its baseline's left end at `at` (template pixels).
struct PrintedWord
{
    QString text;
    QPoint at;
};

struct FramedForm
{
    ZoneFormPages::Form sheet; // image and registration marks (ink boxes)
    QList<FramedField> fields;
    QList<TickBox> ticks;
};

// The registration words at the corners, top left, top right, bottom left, bottom right.
inline QStringList defaultMarks()
{
    return {QStringLiteral("REMITTANCE"), QStringLiteral("ACCOUNTS"), QStringLiteral("CUSTOMER"),
            QStringLiteral("RECEIVED")};
}

// Where a corner mark's baseline starts: 250 pixels in from the page's edges, so that a scan
// shifted by 8 mm and turned by 2 degrees keeps every mark on the page.
inline QPoint markBaseline(int corner, const QString& text, const QFont& font)
{
    const int width = QFontMetrics(font).horizontalAdvance(text);
    const int x = corner % 2 == 0 ? 250 : ZoneFormPages::kWidth - 250 - width;
    const int y = corner < 2 ? 250 : ZoneFormPages::kHeight - 250;
    return QPoint(x, y);
}

inline QFont markFont()
{
    return ZoneFormPages::pixelFont(QStringLiteral("DejaVu Sans"), 16, true);
}

// The fields of the form, top to bottom.
inline QList<FramedField> framedFields()
{
    auto field = [](const char* label, const char* value, const char* format = "", bool numeric = false,
                    bool date = false) {
        FramedField f;
        f.label = QString::fromLatin1(label);
        f.value = QString::fromLatin1(value);
        f.format = QString::fromLatin1(format);
        f.numeric = numeric;
        f.date = date;
        return f;
    };
    return {field("Name", "Alice May Porter"),
            field("Street", "Birch Lane 196"),
            field("Town", "North Harbour"),
            field("Invoice No", "INV-253759"),
            field("Amount", "376.98", "999.99", true),
            field("Date", "14/03/2024", "dd/mm/yyyy", false, true)};
}

// Boxes that a reading gets wrong most easily, each with the value it holds: the frame just
// outside a zone drawn inside it, a neighbour's label just past the frame, a frame of one
// pixel, a box left empty, a month-first date, letter-and-digit codes with and without a
// mask, a name with an apostrophe, a postcode and a frame of dashes.
inline QList<FramedField> hardFields()
{
    auto field = [](const char* label, const char* value, int pen, int margin) {
        FramedField f;
        f.label = QString::fromLatin1(label);
        f.value = QString::fromLatin1(value);
        f.pen = pen;
        f.zoneMargin = QMargins(margin, margin, margin, margin);
        return f;
    };
    QList<FramedField> fields;
    fields << field("Town", "Saltash", 2, -3);
    fields << field("Surname", "Miller", 3, 12);
    fields.last().beside = QStringLiteral("Colour:");
    fields << field("Total", "78,122.76", 1, 4);
    fields << field("Second name", "", 3, 6);
    fields << field("Born", "05/02/1973", 2, 0);
    fields.last().date = true;
    fields.last().format = QStringLiteral("MM/DD/YYYY");
    fields << field("Order", "PO0087052", 4, 6);
    fields.last().format = QStringLiteral("All");
    fields.last().mask = QStringLiteral("AA9999999");
    fields << field("Pallet", "PL05365722", 2, -2);
    fields.last().format = QStringLiteral("A-Z,0-9");
    fields << field("Name", "Beatrix O'Neill", 3, 6);
    fields << field("Postcode", "O28 7OU", 1, 8);
    fields << field("Place", "Ely", 2, 6);
    fields.last().dashed = true;
    return fields;
}

// Draws the framed form: the marks given (four, in the corners' order), the fields (those of
// framedFields unless given) in frames of 1100 x 130 pixels down the left half, and the tick
// boxes below them. extraWords are printed as well (for a scan that carries more than the
// template).
inline FramedForm drawFramedForm(const QStringList& marks = defaultMarks(),
                                 const QList<PrintedWord>& extraWords = {},
                                 const QList<FramedField>& fields = framedFields())
{
    FramedForm form;
    QImage& image = form.sheet.image;
    image = QImage(ZoneFormPages::kWidth, ZoneFormPages::kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);

    const QFont mark = markFont();
    painter.setFont(mark);
    for (int corner = 0; corner < marks.size() && corner < 4; ++corner) {
        const QPoint at = markBaseline(corner, marks[corner], mark);
        painter.drawText(at, marks[corner]);
        form.sheet.marks.append(ZoneFormPages::RegoMark{
            marks[corner], QFontMetrics(mark).tightBoundingRect(marks[corner]).translated(at)});
    }

    const QFont label = ZoneFormPages::pixelFont(QStringLiteral("DejaVu Sans"), 9);
    const QFont value = ZoneFormPages::pixelFont(QStringLiteral("DejaVu Sans"), 12);
    form.fields = fields;
    // The fields down the page, closer together when there are many, the tick boxes below.
    const int step = std::min(280, (ZoneFormPages::kHeight - 560 - 700) / int(form.fields.size() + 1));
    for (int i = 0; i < form.fields.size(); ++i) {
        FramedField& f = form.fields[i];
        f.frame = QRect(300, 560 + i * step, 1100, 130);
        painter.setFont(label);
        painter.drawText(f.frame.left(), f.frame.top() - 20, f.label);
        if (!f.beside.isEmpty()) painter.drawText(f.frame.right() + 24, f.frame.center().y() + 12, f.beside);
        // The pen runs inside the frame's outer edges.
        const double half = f.pen / 2.0;
        QPen pen(Qt::black, f.pen, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        if (f.dashed)
            pen.setDashPattern({20, 10});
        else
            pen.setCapStyle(Qt::SquareCap);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(f.frame).adjusted(half, half, -half, -half));
        painter.setPen(Qt::black);
        painter.setFont(value);
        const QFontMetrics metrics(value);
        const QRect ink = metrics.tightBoundingRect(f.value);
        painter.drawText(f.frame.left() + 35, f.frame.center().y() - ink.center().y(), f.value);
        f.zone = f.frame.marginsAdded(f.zoneMargin);
    }

    // Tick boxes of 0.25 inch, the first left empty, the second ticked.
    using TickBoxPages::Mark;
    const TickBoxPages::TickForm boxes =
        TickBoxPages::drawTickForm(ZoneFormPages::kTemplateDpi, {Mark::Empty, Mark::Ticked});
    const QPoint boxesAt(300, 560 + int(form.fields.size()) * step);
    painter.drawImage(boxesAt, boxes.page.toQImage());
    for (int k = 0; k < boxes.boxes.size(); ++k)
        form.ticks.append(TickBox{QStringLiteral("Option %1").arg(k + 1), boxes.marks[k] == Mark::Ticked,
                                  boxes.boxes[k].translated(boxesAt).adjusted(
                                      -kZoneOverFrame, -kZoneOverFrame, kZoneOverFrame, kZoneOverFrame)});

    painter.setFont(mark);
    for (const PrintedWord& w : extraWords)
        painter.drawText(w.at, w.text);
    return form;
}

// The scanned page cut short: only its first `height` rows, as a feeder that stopped early gives it.
inline PixImage cutShort(const PixImage& page, int height)
{
    PixImage cut = PixImage::fromQImage(page.toQImage().copy(0, 0, page.width(), height));
    cut.setResolution(page.xResolution(), page.yResolution());
    return cut;
}

} // namespace FramedFormPages
