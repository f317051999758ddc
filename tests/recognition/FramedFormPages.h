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

// Draws the framed form: the marks given (four, in the corners' order), the fields in
// frames of 1100 x 130 pixels down the left half, and the tick boxes below them.
// extraWords are printed as well (for a scan that carries more than the template).
inline FramedForm drawFramedForm(const QStringList& marks = defaultMarks(),
                                 const QList<PrintedWord>& extraWords = {})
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
    form.fields = framedFields();
    for (int i = 0; i < form.fields.size(); ++i) {
        FramedField& f = form.fields[i];
        f.frame = QRect(300, 560 + i * 280, 1100, 130);
        painter.setFont(label);
        painter.drawText(f.frame.left(), f.frame.top() - 20, f.label);
        painter.setPen(QPen(Qt::black, kFramePen, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(f.frame.adjusted(1, 1, -1, -1));
        painter.setPen(Qt::black);
        painter.setFont(value);
        const QFontMetrics metrics(value);
        const QRect ink = metrics.tightBoundingRect(f.value);
        painter.drawText(f.frame.left() + 35, f.frame.center().y() - ink.center().y(), f.value);
        f.zone = f.frame.adjusted(-kZoneOverFrame, -kZoneOverFrame, kZoneOverFrame, kZoneOverFrame);
    }

    // Tick boxes of 0.25 inch, the first left empty, the second ticked.
    using TickBoxPages::Mark;
    const TickBoxPages::TickForm boxes =
        TickBoxPages::drawTickForm(ZoneFormPages::kTemplateDpi, {Mark::Empty, Mark::Ticked});
    const QPoint boxesAt(300, 560 + int(form.fields.size()) * 280);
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
