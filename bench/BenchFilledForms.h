#pragma once
// Filled forms that stand for real scans, for the zonal indexing benchmarks: three printed
// layouts (300 dpi A4) with a thin frame around every value box and tick box, a label left
// of or above each frame, and registration words near the page corners; each form filled
// with names, street addresses, invoice numbers, references, dates, amounts, a card number
// in groups of four and other numbers, in one of seven machine fonts at 9-14 pt (one form
// in five in a handwriting-like font), its tick boxes ticked or crossed with a pen or left
// empty. Each form is then "scanned": shifted up to 8 mm, scaled up to 3 %, turned up to 2
// degrees, at 200 or 300 dpi, as a 1-bit page or an 8-bit grey page on paper that is not
// quite white with noise, with specks, and now and then with the scanner's dark edge along
// one side. Everything comes from the form's number, so every run sees the same pages, and
// each form carries its truth: the values printed, the ticks, and where the scan moved the
// template (template pixel -> scan pixel).

#include "../tests/recognition/ZoneFormPages.h"
#include "BenchScannedPages.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace BenchFilledForms {

using ZoneFormPages::kHeight;
using ZoneFormPages::kWidth;

inline constexpr int kTemplates = 3;
inline constexpr int kDefaultForms = 80;
inline constexpr int kZoneMargin = 8; // template pixels around a printed frame

// The forms a run uses: VELMORA_BENCH_FORMS when set (at least 1), else kDefaultForms.
inline int formCount()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("VELMORA_BENCH_FORMS", &ok);
    return ok && n > 0 ? n : kDefaultForms;
}

enum class Kind { Name, Address, Invoice, Reference, City, Date, Amount, Card, Numeric, Tick };

// The split a field's accuracy is reported under.
inline const char* kindGroup(Kind k)
{
    switch (k) {
    case Kind::Date:
        return "date";
    case Kind::Amount:
        return "amount";
    case Kind::Card:
        return "number_mask";
    case Kind::Numeric:
        return "numeric";
    case Kind::Tick:
        return "tick";
    default:
        return "text";
    }
}

// One printed box of a layout: its label and its frame (template pixels, outer edges).
struct Box
{
    QString label;
    Kind kind = Kind::Name;
    QRect frame;
    bool labelAbove = false;
    int digits = 0; // Numeric: how many digits its values have
    QString prefix; // Invoice: the number's letters
    // The zone an administrator draws on it: the frame with a few pixels around.
    QRect zone() const { return frame.adjusted(-kZoneMargin, -kZoneMargin, kZoneMargin, kZoneMargin); }
};

struct Mark
{
    QString text;
    QPoint origin; // the text's baseline start
    QRect ink;     // its ink on the template
};

struct Layout
{
    QString name;
    int frameWidth = 3; // the printed frames' pen, pixels
    QList<Box> boxes;
    QList<Mark> marks;
};

inline QFont labelFont()
{
    return ZoneFormPages::pixelFont(QStringLiteral("DejaVu Sans"), 9);
}
inline QFont markFont()
{
    return ZoneFormPages::pixelFont(QStringLiteral("DejaVu Sans"), 16, true);
}

inline constexpr int kFrameHeight = 96;
inline constexpr int kTickSize = 75; // a quarter inch

// Rows of boxes as a layout lists them: x of the frame (or of the label when the label is
// on the left: the frame follows after labelWidth), width, kind.
struct Cell
{
    const char* label;
    Kind kind;
    int x, width;
    int digits = 0;
    const char* prefix = "";
};

inline Layout buildLayout(int t)
{
    Layout l;
    const QFontMetrics labels(labelFont());
    auto addRow = [&](int y, std::initializer_list<Cell> cells, bool above, int labelWidth) {
        for (const Cell& c : cells) {
            Box b;
            b.label = QString::fromLatin1(c.label);
            b.kind = c.kind;
            b.labelAbove = above;
            b.digits = c.digits;
            b.prefix = QString::fromLatin1(c.prefix);
            const int x = above ? c.x : c.x + labelWidth;
            if (c.kind == Kind::Tick) {
                const int tx =
                    above ? c.x : c.x + labels.horizontalAdvance(b.label + QStringLiteral(":")) + 30;
                b.frame = QRect(tx, y + (kFrameHeight - kTickSize) / 2, kTickSize, kTickSize);
            } else {
                b.frame = QRect(x, y, c.width, kFrameHeight);
            }
            l.boxes.append(b);
        }
    };
    const char* const* marks = nullptr;
    switch (t) {
    case 0: {
        static const char* const m[] = {"INVOICE", "CL-4", "PAGE 1/1", "FORM A"};
        marks = m;
        l.name = QStringLiteral("Invoice");
        l.frameWidth = 3;
        int y = 420;
        const int step = 168, lw = 440;
        addRow(y, {{"Customer name", Kind::Name, 160, 1000}}, false, lw);
        addRow(y += step, {{"Street address", Kind::Address, 160, 1100}}, false, lw);
        addRow(y += step, {{"City", Kind::City, 160, 800}}, false, lw);
        addRow(y += step, {{"Invoice number", Kind::Invoice, 160, 620, 6, "INV"}}, false, lw);
        addRow(y += step, {{"Invoice date", Kind::Date, 160, 560}, {"Due date", Kind::Date, 1260, 560}},
               false, lw);
        addRow(y += step, {{"Net amount", Kind::Amount, 160, 480}, {"VAT", Kind::Amount, 1260, 480}}, false,
               lw);
        addRow(y += step, {{"Total", Kind::Amount, 160, 480}, {"Quantity", Kind::Numeric, 1260, 300, 2}},
               false, lw);
        addRow(y += step, {{"Card number", Kind::Card, 160, 1000}}, false, lw);
        addRow(y += step,
               {{"Account no", Kind::Numeric, 160, 620, 8}, {"Customer no", Kind::Numeric, 1260, 480, 5}},
               false, lw);
        addRow(y += step, {{"Reference", Kind::Reference, 160, 700}}, false, lw);
        addRow(y += step + 40,
               {{"Paid", Kind::Tick, 160, 0},
                {"Urgent", Kind::Tick, 860, 0},
                {"Copy sent", Kind::Tick, 1560, 0}},
               false, 0);
        addRow(y += step,
               {{"By email", Kind::Tick, 160, 0},
                {"By post", Kind::Tick, 860, 0},
                {"Collect", Kind::Tick, 1560, 0}},
               false, 0);
        break;
    }
    case 1: {
        static const char* const m[] = {"CLAIM", "PAGE 1/1", "REF-22", "OFFICE USE"};
        marks = m;
        l.name = QStringLiteral("Claim");
        l.frameWidth = 2;
        int y = 460;
        const int step = 236;
        addRow(y,
               {{"Claimant name", Kind::Name, 200, 1000}, {"Policy reference", Kind::Reference, 1360, 760}},
               true, 0);
        addRow(y += step, {{"Street address", Kind::Address, 200, 1000}, {"City", Kind::City, 1360, 760}},
               true, 0);
        addRow(y += step, {{"Date of claim", Kind::Date, 200, 560}, {"Date of loss", Kind::Date, 1360, 560}},
               true, 0);
        addRow(y += step, {{"Claim amount", Kind::Amount, 200, 480}, {"Excess", Kind::Amount, 1360, 480}},
               true, 0);
        addRow(y += step, {{"Card number", Kind::Card, 200, 1000}, {"Phone", Kind::Numeric, 1360, 620, 9}},
               true, 0);
        addRow(
            y += step,
            {{"Claim number", Kind::Invoice, 200, 620, 6, "CLM"}, {"Postcode", Kind::Numeric, 1360, 360, 4}},
            true, 0);
        addRow(y += step,
               {{"Bank account", Kind::Numeric, 200, 620, 8}, {"Branch", Kind::Numeric, 1360, 360, 3}}, true,
               0);
        addRow(y += step,
               {{"Theft", Kind::Tick, 200, 0},
                {"Fire", Kind::Tick, 760, 0},
                {"Water", Kind::Tick, 1320, 0},
                {"Other", Kind::Tick, 1880, 0}},
               false, 0);
        addRow(y += step - 60, {{"Police informed", Kind::Tick, 200, 0}, {"Witnesses", Kind::Tick, 1320, 0}},
               false, 0);
        break;
    }
    default: {
        static const char* const m[] = {"ORDER", "SECTION B", "AB-7", "END"};
        marks = m;
        l.name = QStringLiteral("Order");
        l.frameWidth = 4;
        int y = 460;
        const int step = 236;
        addRow(y,
               {{"Order number", Kind::Invoice, 150, 620, 6, "ORD"},
                {"Order date", Kind::Date, 900, 560},
                {"Delivery date", Kind::Date, 1600, 560}},
               true, 0);
        addRow(y += step, {{"Name", Kind::Name, 150, 1300}, {"Customer no", Kind::Numeric, 1600, 480, 5}},
               true, 0);
        addRow(y += step,
               {{"Street address", Kind::Address, 150, 1300}, {"Postcode", Kind::Numeric, 1600, 360, 4}},
               true, 0);
        addRow(y += step,
               {{"City", Kind::City, 150, 700},
                {"Reference", Kind::Reference, 900, 640},
                {"Quantity", Kind::Numeric, 1600, 300, 2}},
               true, 0);
        addRow(y += step,
               {{"Unit price", Kind::Amount, 150, 480},
                {"Shipping", Kind::Amount, 900, 480},
                {"Total", Kind::Amount, 1600, 480}},
               true, 0);
        addRow(y += step, {{"Card number", Kind::Card, 150, 1000}}, true, 0);
        addRow(y += step,
               {{"Gift wrap", Kind::Tick, 150, 0},
                {"Express", Kind::Tick, 720, 0},
                {"Insured", Kind::Tick, 1290, 0},
                {"Signature", Kind::Tick, 1860, 0}},
               false, 0);
        addRow(y += step - 60, {{"Invoice enclosed", Kind::Tick, 150, 0}, {"Fragile", Kind::Tick, 1290, 0}},
               false, 0);
        break;
    }
    }
    // Registration words near the corners: top left, top right, bottom left, bottom right.
    const QFontMetrics m(markFont());
    for (int k = 0; k < 4; ++k) {
        const QString text = QString::fromLatin1(marks[k]);
        const bool right = k % 2 == 1, bottom = k >= 2;
        const int x = right ? kWidth - 140 - m.horizontalAdvance(text) : 140;
        const int y = bottom ? kHeight - 150 : 200;
        l.marks.append(Mark{text, QPoint(x, y), m.tightBoundingRect(text).translated(x, y)});
    }
    return l;
}

inline const QList<Layout>& layouts()
{
    static const QList<Layout> all = [] {
        QList<Layout> l;
        for (int t = 0; t < kTemplates; ++t)
            l.append(buildLayout(t));
        return l;
    }();
    return all;
}

inline const QStringList& machineFamilies()
{
    static const QStringList f = {QStringLiteral("DejaVu Sans"),  QStringLiteral("Nimbus Sans"),
                                  QStringLiteral("Nimbus Roman"), QStringLiteral("Nimbus Mono PS"),
                                  QStringLiteral("Lato"),         QStringLiteral("URW Bookman"),
                                  QStringLiteral("URW Gothic")};
    return f;
}
inline const QStringList& handFamilies()
{
    static const QStringList f = {QStringLiteral("DkgHandwriting"), QStringLiteral("Humor Sans"),
                                  QStringLiteral("Z003")};
    return f;
}

// Fonts whose small letters are capitals.
inline bool capitalsOnly(const QString& family)
{
    return family == QLatin1String("Humor Sans");
}

// A value of the box's kind.
inline QString valueOf(const Box& b, BenchScannedPages::Random& next)
{
    static const char* const first[] = {"Maria", "John", "Aisha", "Pieter", "Elena", "Tomasz", "Grace",
                                        "Hiro",  "Nora", "Kwame", "Ingrid", "Luis",  "Fatima", "Oliver"};
    static const char* const last[] = {"Lindqvist", "Harrison",  "Okonkwo", "Ferreira",
                                       "Kowalski",  "Abernathy", "Dubois",  "Tanaka",
                                       "Webster",   "Moreau",    "Brennan", "Castillo"};
    static const char* const streets[] = {"Birch Lane", "Chapel Close", "Mill Road",    "Station Street",
                                          "Oak Avenue", "Harbour View", "Church Walk",  "Kings Parade",
                                          "Elm Grove",  "Queens Drive", "Market Place", "Willow Court"};
    static const char* const cities[] = {"Northampton", "Leeds",   "Bristol",    "Cambridge", "Exeter",
                                         "Lancaster",   "Norwich", "Shrewsbury", "Bath",      "Carlisle"};
    auto digits = [&](int n) {
        QString s = QString::number(1 + next(9));
        while (s.size() < n)
            s += QString::number(next(10));
        return s;
    };
    switch (b.kind) {
    case Kind::Name:
        return QStringLiteral("%1 %2").arg(QLatin1String(first[next(14)]), QLatin1String(last[next(12)]));
    case Kind::Address:
        return QStringLiteral("%1 %2").arg(QLatin1String(streets[next(12)])).arg(1 + next(240));
    case Kind::City:
        return QString::fromLatin1(cities[next(10)]);
    case Kind::Invoice:
        return b.prefix + u'-' + digits(b.digits);
    case Kind::Reference:
        return QStringLiteral("%1%2/%3")
            .arg(QChar(u'A' + next(26)))
            .arg(QChar(u'A' + next(26)))
            .arg(digits(5));
    case Kind::Date:
        return QStringLiteral("%1/%2/%3")
            .arg(1 + next(28), 2, 10, QLatin1Char('0'))
            .arg(1 + next(12), 2, 10, QLatin1Char('0'))
            .arg(2015 + next(12));
    case Kind::Amount:
        return QStringLiteral("%1.%2").arg(1 + next(1999)).arg(next(100), 2, 10, QLatin1Char('0'));
    case Kind::Card:
        return QStringLiteral("4%1 %2 %3 %4").arg(digits(3), digits(4), digits(4), digits(4));
    case Kind::Numeric:
        return digits(b.digits);
    case Kind::Tick:
        break;
    }
    return QString();
}

// A scan of a form: where the paper went and how the scanner saw it.
struct ScanLook
{
    ZoneFormPages::Scan geometry;
    int paper = 255;   // grey level of the paper (grey scans)
    int ink = 0;       // of the darkest ink
    int noise = 0;     // +/- grey levels of noise on every pixel
    int edgeSide = -1; // the scanner's dark edge: 0 left, 1 top, 2 right, 3 bottom; -1 none
    int edgeWidth = 0; // scan pixels
};

struct FilledForm
{
    int number = 0;
    int layout = 0;
    bool handwriting = false;
    QString family;
    QStringList values; // per box: the printed value ("" for a tick box)
    QList<bool> ticks;  // per box: a tick box's state
    QList<int> points;  // per box: the value's size
    ScanLook scan;
    QImage image; // the filled form at 300 dpi, grey
    // Template pixel -> scan pixel.
    QTransform truth() const { return ZoneFormPages::scanTransform(scan.geometry); }
    // The zone of box i on the scan as the truth places it: its corners, and their
    // upright bounding box.
    QPolygonF trueCorners(int i) const
    {
        return truth().map(QPolygonF(QRectF(layouts()[layout].boxes[i].zone())));
    }
};

// A tick or a cross drawn with a pen into the box, a little off each time.
inline void drawPenMark(QPainter& p, const QRect& box, bool cross, BenchScannedPages::Random& next)
{
    const auto jitter = [&](int range) { return next(2 * range + 1) - range; };
    const QRectF in = QRectF(box).adjusted(12, 12, -12, -12);
    QPen pen(QColor(25, 25, 25), 6 + next(3), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    if (cross) {
        p.drawLine(in.topLeft() + QPointF(jitter(6), jitter(6)),
                   in.bottomRight() + QPointF(jitter(8), jitter(8)));
        p.drawLine(in.topRight() + QPointF(jitter(8), jitter(6)),
                   in.bottomLeft() + QPointF(jitter(6), jitter(8)));
    } else {
        QPainterPath tick;
        tick.moveTo(in.left() + jitter(4), in.center().y() + jitter(6));
        tick.quadTo(in.left() + in.width() * 0.3, in.bottom() - 10, in.left() + in.width() * 0.4 + jitter(4),
                    in.bottom() + jitter(4));
        tick.quadTo(in.left() + in.width() * 0.6, in.center().y(), in.right() + 8 + jitter(6),
                    in.top() - 10 + jitter(6));
        p.drawPath(tick);
    }
}

// The printed template of a layout: frames, labels and registration words.
inline void drawTemplate(QPainter& p, const Layout& l)
{
    p.setPen(QPen(Qt::black, l.frameWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    const QFontMetrics labels(labelFont());
    p.setFont(labelFont());
    for (const Box& b : l.boxes) {
        // The pen runs inside the frame's outer edges.
        const double half = l.frameWidth / 2.0;
        p.drawRect(QRectF(b.frame).adjusted(half, half, -half, -half));
        const QString label = b.label + QStringLiteral(":");
        if (b.labelAbove)
            p.drawText(b.frame.left(), b.frame.top() - 22, label);
        else if (b.kind == Kind::Tick)
            p.drawText(b.frame.left() - 30 - labels.horizontalAdvance(label), b.frame.center().y() + 14,
                       label);
        else
            p.drawText(b.frame.left() - 440 + 0, b.frame.center().y() + 14, label);
    }
    p.setFont(markFont());
    for (const Mark& m : l.marks)
        p.drawText(m.origin, m.text);
}

// The empty template of a layout, grey at 300 dpi (what the administrator designs on).
inline QImage templateImage(int layout)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    drawTemplate(p, layouts()[layout]);
    p.end();
    return image.convertToFormat(QImage::Format_Grayscale8);
}

// Form n: its layout, values, ticks and scan, and the filled page.
inline FilledForm fillForm(int n)
{
    BenchScannedPages::Random next(quint32(7919 + n * 104729));
    FilledForm f;
    f.number = n;
    f.layout = n % kTemplates;
    f.handwriting = n % 5 == 4;
    f.family = f.handwriting ? handFamilies()[(n / 5) % handFamilies().size()]
                             : machineFamilies()[(n / kTemplates + n) % machineFamilies().size()];
    const Layout& l = layouts()[f.layout];
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    drawTemplate(p, l);
    for (const Box& b : l.boxes) {
        if (b.kind == Kind::Tick) {
            const bool ticked = next(2) == 0;
            if (ticked) drawPenMark(p, b.frame, next(3) == 0, next);
            f.values.append(QString());
            f.ticks.append(ticked);
            f.points.append(0);
            continue;
        }
        // A font that has capitals only prints every value in capitals: that is what the
        // form says, and what a reading must give.
        const QString value = capitalsOnly(f.family) ? valueOf(b, next).toUpper() : valueOf(b, next);
        const int points = f.handwriting ? 12 + next(3) : 9 + next(6);
        QFont font = ZoneFormPages::pixelFont(f.family, points);
        QFontMetrics metrics(font);
        // Long values are set smaller until they fit the frame.
        while (metrics.horizontalAdvance(value) > b.frame.width() - 40 && font.pixelSize() > 20) {
            font.setPixelSize(font.pixelSize() - 2);
            metrics = QFontMetrics(font);
        }
        p.setFont(font);
        p.setPen(QColor(0, 0, 0));
        const int x = b.frame.left() + 18 + next(20);
        const int baseline = b.frame.top() + (kFrameHeight + metrics.ascent() - metrics.descent()) / 2 +
                             (f.handwriting ? next(9) - 4 : 0);
        if (f.handwriting) {
            // A hand's line is not quite straight.
            p.save();
            p.translate(x, baseline);
            p.rotate((next(21) - 10) / 10.0);
            p.drawText(0, 0, value);
            p.restore();
        } else {
            p.drawText(x, baseline, value);
        }
        f.values.append(value);
        f.ticks.append(false);
        f.points.append(points);
    }
    p.end();
    f.image = image.convertToFormat(QImage::Format_Grayscale8);

    const auto between = [&](double low, double high) { return low + (high - low) * next(10001) / 10000.0; };
    ZoneFormPages::Scan& s = f.scan.geometry;
    s.dxMm = between(-8, 8);
    s.dyMm = between(-8, 8);
    s.scale = between(0.97, 1.03);
    s.degrees = between(-2, 2);
    s.dpi = n % 2 ? 200 : 300;
    s.bits = (n / 2) % 2 ? 8 : 1;
    s.specks = 150 + next(300);
    s.seed = quint32(31 + n);
    if (s.bits == 8) {
        f.scan.paper = 225 + next(21);
        f.scan.ink = 20 + next(40);
        f.scan.noise = 6 + next(10);
    }
    if (next(4) == 0) {
        f.scan.edgeSide = next(4);
        f.scan.edgeWidth = int(s.dpi * between(0.05, 0.2));
    }
    return f;
}

// The scan of a filled form as the scanner wrote it: grey (Format_Grayscale8) or bilevel
// (Format_Mono), at the scan's resolution.
inline QImage scanImage(const FilledForm& f)
{
    const ZoneFormPages::Scan& s = f.scan.geometry;
    const QSize size = ZoneFormPages::scanSize(s);
    QImage canvas(size, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter p(&canvas);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.setTransform(f.truth());
        p.drawImage(0, 0, f.image);
    }
    QImage grey = canvas.convertToFormat(QImage::Format_Grayscale8);
    BenchScannedPages::Random next(s.seed);
    const int paper = s.bits == 8 ? f.scan.paper : 255, ink = f.scan.ink, noise = f.scan.noise;
    // Paper and ink levels, and noise on every pixel.
    for (int y = 0; y < grey.height(); ++y) {
        uchar* row = grey.scanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            int v = paper - (255 - row[x]) * (paper - ink) / 255;
            if (noise > 0) v += next(2 * noise + 1) - noise;
            row[x] = uchar(std::clamp(v, 0, 255));
        }
    }
    // Specks, and the scanner's dark edge.
    for (int i = 0; i < s.specks; ++i) {
        const int w = 1 + next(3), h = 1 + next(3);
        const int x = next(size.width() - 3), y = next(size.height() - 3);
        for (int dy = 0; dy < h; ++dy)
            for (int dx = 0; dx < w; ++dx)
                grey.scanLine(y + dy)[x + dx] = uchar(ink + next(40));
    }
    if (f.scan.edgeSide >= 0) {
        const int e = f.scan.edgeWidth;
        const QRect band = f.scan.edgeSide == 0   ? QRect(0, 0, e, size.height())
                           : f.scan.edgeSide == 1 ? QRect(0, 0, size.width(), e)
                           : f.scan.edgeSide == 2 ? QRect(size.width() - e, 0, e, size.height())
                                                  : QRect(0, size.height() - e, size.width(), e);
        for (int y = band.top(); y <= band.bottom(); ++y)
            for (int x = band.left(); x <= band.right(); ++x)
                grey.scanLine(y)[x] = uchar(30 + next(30));
    }
    if (s.bits == 8) return grey;
    return grey.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
}

// Writes the scan as a TIFF page: G4 for 1 bit, LZW for grey, with its resolution.
inline bool writeScan(const QString& path, const QImage& scan, int dpi)
{
    PixImage page = PixImage::fromQImage(scan);
    page.setResolution(dpi, dpi);
    return ZoneFormPages::writePages(path, {page});
}

} // namespace BenchFilledForms
