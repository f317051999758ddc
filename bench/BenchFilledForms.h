#pragma once
// Filled forms that stand for real scans, for the zonal indexing benchmarks, in three sets
// (VELMORA_BENCH_SET):
//
// - "classic": three printed layouts (300 dpi A4) with a thin frame around every value box
//   and tick box, a label left of or above each frame, and registration words near the page
//   corners, the zone drawn a few pixels round each frame.
// - "tuning" and "unseen" (the default): layouts made from a seed of their own, one seed per
//   set, so that the unseen set's layouts and forms are never looked at while the reading is
//   tuned. Frames of 1-4 pixels; labels close beside and above the boxes and a neighbouring
//   box a few millimetres on; the zone drawn on the frame as an administrator draws it (on
//   its outer edge, a little outside it, or just inside so that the line touches the zone's
//   edge); optional fields left empty now and then; dates in day-first and month-first
//   masks, printed with slashes or with points; codes that mix letters and digits (order
//   numbers "PO", "PL", postcodes, account codes), some with a validation mask; names with
//   apostrophes and hyphens; amounts with thousands separators in a text field.
//
// Each form is filled with its values in one of seven machine fonts at 9-14 pt (one form in
// five in a handwriting-like font), its tick boxes ticked or crossed with a pen or left
// empty, and then "scanned": shifted up to 8 mm, scaled up to 3 %, turned up to 2 degrees,
// at 200 or 300 dpi, as a 1-bit page or an 8-bit grey page on paper that is not quite white
// with noise, with specks, and now and then with the scanner's dark edge along one side.
// Everything comes from the set and the form's number, so every run sees the same pages, and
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

using BenchScannedPages::Random;
using ZoneFormPages::kHeight;
using ZoneFormPages::kWidth;

inline constexpr int kClassicTemplates = 3;
inline constexpr int kMadeTemplates = 6; // layouts of a seeded set
inline constexpr int kDefaultForms = 80;
inline constexpr int kZoneMargin = 8; // classic: template pixels around a printed frame

enum class Set { Classic, Tuning, Unseen };

// The set a run reads: VELMORA_BENCH_SET "classic", "tuning" or "unseen" (the default).
inline Set formSet()
{
    const QString v = qEnvironmentVariable("VELMORA_BENCH_SET").trimmed().toLower();
    if (v == QLatin1String("classic")) return Set::Classic;
    if (v == QLatin1String("tuning")) return Set::Tuning;
    return Set::Unseen;
}

inline const char* setName(Set s)
{
    return s == Set::Classic ? "classic" : s == Set::Tuning ? "tuning" : "unseen";
}

// The seed of a made set: the unseen set's is used for nothing else. VELMORA_BENCH_TUNING_SEED
// gives the tuning set another seed, for more forms to tune on.
inline quint32 setSeed(Set s)
{
    if (s != Set::Tuning) return 91731u;
    bool ok = false;
    const uint seed = qEnvironmentVariable("VELMORA_BENCH_TUNING_SEED").toUInt(&ok);
    return ok && seed != 91731u ? quint32(seed) : 4242u;
}

// The forms a run uses: VELMORA_BENCH_FORMS when set (at least 1), else kDefaultForms.
inline int formCount()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("VELMORA_BENCH_FORMS", &ok);
    return ok && n > 0 ? n : kDefaultForms;
}

enum class Kind {
    Name,
    Address,
    Invoice,
    Reference,
    City,
    Date,
    Amount,
    Card,
    Numeric,
    Tick,
    OrderCode,   // letters then digits: "PO0087052", "PL05365722"
    Postcode,    // "O28 7OU", "BS1 4DJ"
    AccountCode, // one letter then digits: "C330124"
    Total,       // an amount with thousands separators in a text field: "78,122.76"
};

// The split a field's accuracy is reported under.
inline const char* kindGroup(Kind k)
{
    switch (k) {
    case Kind::Date:
        return "date";
    case Kind::Amount:
    case Kind::Total:
        return "amount";
    case Kind::Card:
        return "number_mask";
    case Kind::Numeric:
        return "numeric";
    case Kind::Tick:
        return "tick";
    case Kind::OrderCode:
    case Kind::Postcode:
    case Kind::AccountCode:
        return "code";
    case Kind::Name:
        return "name";
    default:
        return "text";
    }
}

// One printed box of a layout: its label and its frame (template pixels, outer edges), and
// the field an administrator makes for it.
struct Box
{
    QString label;
    Kind kind = Kind::Name;
    QRect frame;
    bool labelAbove = false;
    int digits = 0; // Numeric: how many digits its values have; OrderCode: after the letters
    QString prefix; // Invoice, OrderCode: the letters
    QMargins zoneMargin{kZoneMargin, kZoneMargin, kZoneMargin, kZoneMargin}; // negative: inside the frame
    bool optional = false;                                                   // left empty on some forms
    QString format;          // the field's Format ("" left alone)
    QString mask;            // the field's input validation mask
    bool monthFirst = false; // Date: "MM/DD/YYYY", else "DD/MM/YYYY"
    QPoint labelAt;          // made layouts: the label's baseline start
    // The zone an administrator draws on it: the frame with a few pixels round it, or a
    // little inside it.
    QRect zone() const { return frame.marginsAdded(zoneMargin); }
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

// The field settings of a box: the format its value's kind needs.
inline void classicField(Box& b)
{
    switch (b.kind) {
    case Kind::Date:
        b.format = QStringLiteral("DD/MM/YYYY");
        break;
    case Kind::Amount:
        b.format = QStringLiteral("999.99");
        break;
    case Kind::Card:
        b.format = QStringLiteral("9999 9999 9999 9999");
        break;
    case Kind::Numeric:
        b.format = QStringLiteral("999");
        break;
    default:
        break;
    }
}

// The registration words near the corners: top left, top right, bottom left, bottom right,
// inset from the page's sides, their baselines at top and bottom.
inline void placeMarks(Layout& l, const QStringList& words, int inset, int top, int bottom)
{
    const QFontMetrics m(markFont());
    for (int k = 0; k < 4; ++k) {
        const QString& text = words[k];
        const bool right = k % 2 == 1, low = k >= 2;
        const int x = right ? kWidth - inset - m.horizontalAdvance(text) : inset;
        const int y = low ? bottom : top;
        l.marks.append(Mark{text, QPoint(x, y), m.tightBoundingRect(text).translated(x, y)});
    }
}

inline Layout classicLayout(int t)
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
            classicField(b);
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
    QStringList words;
    for (int k = 0; k < 4; ++k)
        words << QString::fromLatin1(marks[k]);
    placeMarks(l, words, 140, 200, kHeight - 150);
    return l;
}

// ---- Made layouts ---------------------------------------------------------------------

// What a made layout may hold: a box's label, kind, width range (template pixels) and the
// digits or letters its values have.
struct BoxKind
{
    const char* label;
    Kind kind;
    int minWidth, maxWidth;
    int digits = 0;
    const char* prefix = "";
    bool optional = false;
};

inline const QList<BoxKind>& madeKinds()
{
    static const QList<BoxKind> k = {
        {"Surname", Kind::Name, 620, 900},
        {"Full name", Kind::Name, 760, 1100},
        {"Contact", Kind::Name, 620, 900, 0, "", true},
        {"Address", Kind::Address, 760, 1150},
        {"Address line 2", Kind::Address, 760, 1150, 0, "", true},
        {"Town", Kind::City, 440, 700},
        {"Postcode", Kind::Postcode, 300, 420},
        {"Invoice no", Kind::Invoice, 440, 620, 6, "INV"},
        {"Order no", Kind::OrderCode, 460, 640, 7, "PO"},
        {"Pallet ref", Kind::OrderCode, 500, 680, 8, "PL"},
        {"Account", Kind::AccountCode, 360, 480, 6},
        {"Reference", Kind::Reference, 440, 620, 0, "", true},
        {"Date of birth", Kind::Date, 420, 560},
        {"Date", Kind::Date, 420, 560},
        {"Amount", Kind::Amount, 380, 480},
        {"Total", Kind::Total, 420, 540},
        {"Card number", Kind::Card, 880, 1000},
        {"Phone", Kind::Numeric, 480, 620, 10, "", true},
        {"Customer no", Kind::Numeric, 380, 480, 6},
        {"Qty", Kind::Numeric, 200, 300, 2},
    };
    return k;
}

inline const QStringList& tickLabels()
{
    static const QStringList t = {QStringLiteral("Paid"),    QStringLiteral("Urgent"),
                                  QStringLiteral("Copy"),    QStringLiteral("Email"),
                                  QStringLiteral("Post"),    QStringLiteral("Signed"),
                                  QStringLiteral("Insured"), QStringLiteral("New"),
                                  QStringLiteral("Refund"),  QStringLiteral("Other")};
    return t;
}

// The field a made box is given, as an administrator sets it in ZDX Admin.
inline void madeField(Box& b, Random& next)
{
    classicField(b);
    switch (b.kind) {
    case Kind::Date:
        b.monthFirst = next(2) == 0;
        if (b.monthFirst) b.format = QStringLiteral("MM/DD/YYYY");
        break;
    case Kind::OrderCode:
        // Some administrators give the code's mask, some its characters, some nothing.
        switch (next(3)) {
        case 0:
            b.format = QStringLiteral("All");
            b.mask = QStringLiteral("AA") + QString(b.digits, u'9');
            break;
        case 1:
            b.format = QStringLiteral("A-Z,0-9");
            break;
        default:
            break;
        }
        break;
    case Kind::AccountCode:
        if (next(2) == 0) {
            b.format = QStringLiteral("All");
            b.mask = QStringLiteral("A") + QString(b.digits, u'9');
        }
        break;
    case Kind::Postcode:
        if (next(2) == 0) b.format = QStringLiteral("A-Z,0-9");
        break;
    case Kind::Name:
        if (next(3) == 0) b.format = QStringLiteral("A-Z,Punc");
        break;
    default:
        break;
    }
}

// A made layout: rows of one to three boxes with labels beside or above them, close by, and
// the neighbouring box a few millimetres on; a row or two of tick boxes; the zone of each box
// drawn on its frame, each side a little outside, on the line or just inside it.
inline Layout madeLayout(quint32 seed, int index)
{
    Random next(seed * 7907u + quint32(index) * 131u + 17u);
    Layout l;
    l.name = QStringLiteral("Made %1").arg(index + 1);
    l.frameWidth = 1 + next(4);
    const QFontMetrics labels(labelFont());
    const int labelMode = next(3); // 0 above, 1 beside, 2 each row its own
    const int left = 130 + next(60), right = kWidth - 130 - next(60);
    const auto between = [&](int low, int high) { return low + next(high - low + 1); };
    const auto margins = [&]() {
        auto side = [&]() {
            switch (next(5)) {
            case 0:
                return 0; // on the frame's outer edge
            case 1:
                return -(l.frameWidth + between(0, 3)); // just inside: the line touches the edge
            case 2:
                return -between(1, std::max(1, l.frameWidth)); // on the line
            default:
                return between(2, 12); // a little outside
            }
        };
        // An administrator draws the zone with the mouse: all four sides alike, or each its own.
        if (next(2) == 0) {
            const int m = side();
            return QMargins(m, m, m, m);
        }
        return QMargins(side(), side(), side(), side());
    };

    QList<BoxKind> pool = madeKinds();
    // Shuffle the kinds: each layout takes a different order and some of them.
    for (qsizetype i = pool.size() - 1; i > 0; --i)
        pool.swapItemsAt(i, next(int(i) + 1));
    const int wanted = between(11, 15);
    int y = 360 + next(80);
    qsizetype taken = 0;
    const int tickRows = 1 + next(2);
    const int bottomLimit = kHeight - 420 - tickRows * 170;
    while (taken < pool.size() && int(l.boxes.size()) < wanted) {
        const bool above = labelMode == 0 || (labelMode == 2 && next(2) == 0);
        const int height = between(72, 110);
        const int labelGap = above ? between(6, 22) : between(10, 34);
        const int rowTop = above ? y + labels.height() + labelGap : y;
        if (rowTop + height > bottomLimit) break;
        const int perRow = 1 + next(3);
        int x = left;
        int placed = 0;
        while (placed < perRow && taken < pool.size()) {
            const BoxKind& k = pool[taken];
            Box b;
            b.label = QString::fromLatin1(k.label);
            b.kind = k.kind;
            b.digits = k.digits;
            b.prefix = QString::fromLatin1(k.prefix);
            b.optional = k.optional;
            b.labelAbove = above;
            const int labelWidth = above ? 0 : labels.horizontalAdvance(b.label + u':') + labelGap;
            int width = between(k.minWidth, k.maxWidth);
            const int frameLeft = x + labelWidth;
            if (frameLeft + width > right) {
                // What is left of the row, if the value still fits.
                width = right - frameLeft;
                if (width < k.minWidth) break;
            }
            b.frame = QRect(frameLeft, rowTop, width, height);
            b.labelAt = above ? QPoint(frameLeft, rowTop - labelGap - labels.descent())
                              : QPoint(x, rowTop + (height + labels.ascent() - labels.descent()) / 2);
            b.zoneMargin = margins();
            madeField(b, next);
            l.boxes.append(b);
            ++taken;
            ++placed;
            // The neighbouring box (or its label) 2-6 mm on.
            x = b.frame.right() + 1 + between(24, 70);
        }
        if (placed == 0) ++taken; // a box too wide for any row: left out
        y = rowTop + height + between(40, 110);
    }
    // Tick boxes: a label beside each, close by.
    const QStringList ticks = tickLabels();
    int t = next(ticks.size());
    for (int row = 0; row < tickRows; ++row) {
        const int size = between(48, 80);
        int x = left;
        y += 40;
        for (int c = 0; c < 4; ++c) {
            Box b;
            b.kind = Kind::Tick;
            b.label = ticks[t++ % ticks.size()];
            const int labelWidth = labels.horizontalAdvance(b.label + u':') + between(12, 30);
            if (x + labelWidth + size > right) break;
            b.frame = QRect(x + labelWidth, y, size, size);
            b.labelAt = QPoint(x, y + (size + labels.ascent() - labels.descent()) / 2);
            b.zoneMargin = margins();
            l.boxes.append(b);
            x = b.frame.right() + 1 + between(90, 300);
        }
        y += size + between(60, 110);
    }
    static const char* const words[] = {"APPLICATION", "FORM 7",    "PAGE 1", "OFFICE",  "RETURN", "COPY A",
                                        "DEPT-12",     "SECTION C", "REMIT",  "ISSUE 3", "CLAIMS", "FILE"};
    QStringList four;
    const int w0 = next(12);
    for (int k = 0; k < 4; ++k)
        four << QString::fromLatin1(words[(w0 + k * 5) % 12]);
    const int inset = 140 + next(80);
    placeMarks(l, four, inset, inset + 60, kHeight - inset - 10);
    return l;
}

// The layouts of the set this run reads.
inline const QList<Layout>& layouts()
{
    static const QList<Layout> all = [] {
        QList<Layout> l;
        const Set s = formSet();
        if (s == Set::Classic) {
            for (int t = 0; t < kClassicTemplates; ++t)
                l.append(classicLayout(t));
        } else {
            for (int t = 0; t < kMadeTemplates; ++t)
                l.append(madeLayout(setSeed(s), t));
        }
        return l;
    }();
    return all;
}

inline int templateCount()
{
    return int(layouts().size());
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

// A value of the box's kind. Made sets also print names with apostrophes and hyphens, dates
// with points, and codes that mix letters and digits.
inline QString valueOf(const Box& b, Random& next, bool made, bool datePoints)
{
    static const char* const first[] = {"Maria", "John", "Aisha", "Pieter", "Elena", "Tomasz", "Grace",
                                        "Hiro",  "Nora", "Kwame", "Ingrid", "Luis",  "Fatima", "Oliver"};
    static const char* const last[] = {"Lindqvist", "Harrison",  "Okonkwo", "Ferreira",
                                       "Kowalski",  "Abernathy", "Dubois",  "Tanaka",
                                       "Webster",   "Moreau",    "Brennan", "Castillo"};
    static const char* const madeFirst[] = {"Beatrix", "Ann-Marie", "Siobhan", "Jean-Luc", "Declan",
                                            "Oona",    "Ilse",      "Lotte",   "Olu",      "Bilal"};
    static const char* const madeLast[] = {"O'Neill",     "D'Souza",     "Lloyd-Davies", "McAllister",
                                           "O'Brien",     "Smith-Jones", "Ivanova",      "Oliveira",
                                           "Illingworth", "Saltash",     "Miller",       "Nkosi"};
    static const char* const streets[] = {"Birch Lane", "Chapel Close", "Mill Road",    "Station Street",
                                          "Oak Avenue", "Harbour View", "Church Walk",  "Kings Parade",
                                          "Elm Grove",  "Queens Drive", "Market Place", "Willow Court"};
    static const char* const cities[] = {"Northampton", "Leeds",   "Bristol",    "Cambridge", "Exeter",
                                         "Lancaster",   "Norwich", "Shrewsbury", "Bath",      "Carlisle"};
    static const char* const madeCities[] = {"Glenmorrow", "Saltash", "Ilfracombe",     "Llanelli",
                                             "Olney",      "Bo'ness", "Stoke-on-Trent", "Oban",
                                             "Lisburn",    "Ely"};
    auto digits = [&](int n) {
        QString s = QString::number(1 + next(9));
        while (s.size() < n)
            s += QString::number(next(10));
        return s;
    };
    // Digits that may start with a nought (codes).
    auto anyDigits = [&](int n) {
        QString s;
        while (s.size() < n)
            s += QString::number(next(10) < 3 ? 0 : next(10));
        return s;
    };
    // Letters of a code, look-alikes of digits among them more often than not.
    auto codeLetter = [&]() {
        static const char lookAlike[] = "OOILSBZQD";
        return next(2) == 0 ? QChar(lookAlike[next(9)]) : QChar(u'A' + next(26));
    };
    switch (b.kind) {
    case Kind::Name:
        if (made && next(3) != 0)
            return QStringLiteral("%1 %2").arg(QLatin1String(madeFirst[next(10)]),
                                               QLatin1String(madeLast[next(12)]));
        return QStringLiteral("%1 %2").arg(QLatin1String(first[next(14)]), QLatin1String(last[next(12)]));
    case Kind::Address:
        return QStringLiteral("%1 %2").arg(QLatin1String(streets[next(12)])).arg(1 + next(240));
    case Kind::City:
        return made ? QString::fromLatin1(madeCities[next(10)]) : QString::fromLatin1(cities[next(10)]);
    case Kind::Invoice:
        return b.prefix + u'-' + digits(b.digits);
    case Kind::Reference:
        return QStringLiteral("%1%2/%3")
            .arg(QChar(u'A' + next(26)))
            .arg(QChar(u'A' + next(26)))
            .arg(digits(5));
    case Kind::Date: {
        const QString day = QStringLiteral("%1").arg(1 + next(28), 2, 10, QLatin1Char('0'));
        const QString month = QStringLiteral("%1").arg(1 + next(12), 2, 10, QLatin1Char('0'));
        const QString year = QString::number(made ? 1930 + next(95) : 2015 + next(12));
        const QChar sep = datePoints ? u'.' : u'/';
        return b.monthFirst ? month + sep + day + sep + year : day + sep + month + sep + year;
    }
    case Kind::Amount:
        return QStringLiteral("%1.%2").arg(1 + next(1999)).arg(next(100), 2, 10, QLatin1Char('0'));
    case Kind::Total: {
        const int thousands = 1 + next(98);
        return QStringLiteral("%1,%2.%3")
            .arg(thousands)
            .arg(next(1000), 3, 10, QLatin1Char('0'))
            .arg(next(100), 2, 10, QLatin1Char('0'));
    }
    case Kind::Card:
        return QStringLiteral("4%1 %2 %3 %4").arg(digits(3), digits(4), digits(4), digits(4));
    case Kind::Numeric:
        return digits(b.digits);
    case Kind::OrderCode:
        return b.prefix + anyDigits(b.digits);
    case Kind::AccountCode:
        return QString(codeLetter()) + anyDigits(b.digits);
    case Kind::Postcode: {
        QString outward = QString(codeLetter());
        if (next(2) == 0) outward += codeLetter();
        outward += QString::number(next(10));
        if (next(2) == 0) outward += QString::number(next(10));
        return outward + u' ' + QString::number(next(10)) + codeLetter() + codeLetter();
    }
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
        if (!b.labelAt.isNull())
            p.drawText(b.labelAt, label);
        else if (b.labelAbove)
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
    const Set set = formSet();
    const bool made = set != Set::Classic;
    const int templates = templateCount();
    Random next(made ? quint32(7919 + n * 104729) ^ (setSeed(set) * 2654435761u)
                     : quint32(7919 + n * 104729));
    FilledForm f;
    f.number = n;
    f.layout = n % templates;
    f.handwriting = n % 5 == 4;
    f.family = f.handwriting ? handFamilies()[(n / 5) % handFamilies().size()]
                             : machineFamilies()[(n / templates + n) % machineFamilies().size()];
    // Some writers put points between the parts of a date.
    const bool datePoints = made && next(3) == 0;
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
        const QString printed = valueOf(b, next, made, datePoints);
        const QString value = capitalsOnly(f.family) ? printed.toUpper() : printed;
        const int points = f.handwriting ? 12 + next(3) : 9 + next(6);
        // An optional box the writer left empty.
        if (made && b.optional && next(4) == 0) {
            f.values.append(QString());
            f.ticks.append(false);
            f.points.append(points);
            continue;
        }
        QFont font = ZoneFormPages::pixelFont(f.family, points);
        QFontMetrics metrics(font);
        // Long values are set smaller until they fit the frame, and tall ones until they fit
        // its height.
        while ((metrics.horizontalAdvance(value) > b.frame.width() - 40 ||
                metrics.height() > b.frame.height() * 4 / 5) &&
               font.pixelSize() > 20) {
            font.setPixelSize(font.pixelSize() - 2);
            metrics = QFontMetrics(font);
        }
        p.setFont(font);
        p.setPen(QColor(0, 0, 0));
        const int x = b.frame.left() + (made ? 8 + l.frameWidth + next(24) : 18 + next(20));
        const int baseline = b.frame.top() + (b.frame.height() + metrics.ascent() - metrics.descent()) / 2 +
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
    // Every layout at both resolutions and depths.
    s.dpi = (made ? (n / templates) % 2 : n % 2) ? 200 : 300;
    s.bits = (made ? (n / (2 * templates)) % 2 : (n / 2) % 2) ? 8 : 1;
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
