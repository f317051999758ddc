/*
 * Turns an annotation model into a flat little-endian byte array and rebuilds a model from one.
 * Saving walks the layers in order and appends each field through a small writer; loading moves a
 * read position forward over the bytes, checking counts, ids and codes on the way. The two sides
 * share no field table, so the order and width of the writes must match the reads step by step.
 * The reader fills a separate model and hands it over only after the last check.
 */
#include "platform/annotate/AnnotationStore.h"

#include <QBuffer>
#include <QImageReader>
#include <QSet>
#include <QtEndian>

#include <cstring>

namespace {
// Four characters without a terminating zero, so the length is always passed along with it.
constexpr char kMagic[4] = {'V', 'A', 'N', 'N'};

class Writer
{
public:
    QByteArray bytes;

    void u8(uint8_t v) { bytes.append(char(v)); }
    // The low byte goes first on any machine: 1 is stored as the bytes 01 00.
    void u16(uint16_t v)
    {
        char b[2];
        qToLittleEndian(v, b);
        bytes.append(b, 2);
    }
    void i32(int32_t v)
    {
        char b[4];
        qToLittleEndian(v, b);
        bytes.append(b, 4);
    }
    // The bit pattern is saved rather than a decimal text, so a font size comes back exactly as it
    // was.
    void f64(double v)
    {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        char b[8];
        qToLittleEndian(bits, b);
        bytes.append(b, 8);
    }
    // Stored as 0xAARRGGBB with alpha, so opaque red 0xFFFF0000 becomes the bytes 00 00 FF FF.
    // This is not the red-in-low-byte layout of AnnotationCodes.
    void colour(const QColor& c) { i32(int32_t(c.rgba())); }
    // Empty data still writes its length, four zero bytes, which keeps the fields after it in
    // place.
    void blob(const QByteArray& b)
    {
        i32(int32_t(b.size()));
        bytes.append(b);
    }
    void text(const QString& s) { blob(s.toUtf8()); }
};

// readItem takes the fields in exactly this order. A field added, dropped or resized here needs
// the same change there and a new format version, or older data would be misread.
void writeItem(Writer& w, const Annotation& a)
{
    w.i32(a.id());
    w.u8(uint8_t(a.kind()));
    const QRect b = a.bounds();
    // An item carries either points or a rectangle, and the kind byte just written tells the
    // reader which one follows.
    if (AnnotationKinds::isPointKind(a.kind())) {
        w.i32(int32_t(a.points().size()));
        for (const QPoint& p : a.points()) {
            w.i32(p.x());
            w.i32(p.y());
        }
    } else {
        w.i32(b.x());
        w.i32(b.y());
        w.i32(b.width());
        w.i32(b.height());
    }
    const AnnotationStyle& s = a.style();
    w.i32(s.penWidth);
    w.colour(s.penColour);
    w.i32(AnnotationCodes::codeFromPenStyle(s.penStyle));
    w.i32(int32_t(s.penFill));
    w.colour(s.fillColour);
    w.colour(s.backColour);
    w.i32(int32_t(s.backStyle));
    w.colour(s.textColour);
    w.text(s.font.family);
    w.f64(s.font.pointSize);
    // One bit for each switch: bold and underlined gives 1 + 4 = 5.
    w.u8(uint8_t((s.font.bold ? 1 : 0) | (s.font.italic ? 2 : 0) | (s.font.underline ? 4 : 0) |
                 (s.font.strikeOut ? 8 : 0)));
    w.i32(int32_t(s.justify));
    w.text(a.text());
    w.u8(a.selected() ? 1 : 0);
    // Stays empty for an item without a picture; the resulting length of 0 is what tells the
    // reader to skip decoding.
    QByteArray png;
    if (!a.image().isNull()) {
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        a.image().save(&buf, "PNG");
    }
    w.blob(png);
}
} // namespace

// Reads one saved model; any fault sets the error and stops.
class AnnotationStoreReader
{
public:
    // Keeps a reference, not a copy, so the byte array must outlive the reader.
    explicit AnnotationStoreReader(const QByteArray& bytes) : m_bytes(bytes) {}

    [[nodiscard]] bool read(AnnotationModel& out)
    {
        // Input shorter than four bytes reports that the data ends too early, because need() has
        // already set the error and fail() keeps the first one.
        if (!need(4) || std::memcmp(m_bytes.constData(), kMagic, 4) != 0)
            return fail("not saved annotations");
        m_pos = 4;
        uint16_t version = 0;
        if (!u16(version)) return false;
        if (version == 0 || version > AnnotationStore::kFormatVersion)
            return fail(QStringLiteral("format version %1 is not known").arg(version));

        // Everything is read into this local model, so any early return below leaves out
        // unchanged.
        AnnotationModel m;
        int32_t layerCount = 0;
        // The smallest layer takes 13 bytes: id, name length, switches and item count.
        if (!count(layerCount, AnnotationStore::kMaxLayers, 4 + 4 + 1 + 4, "layers")) return false;
        // Both sets span the whole model, so an item id may not repeat even in a different layer.
        QSet<int32_t> layerIds, itemIds;
        int32_t maxLayer = 0, maxItem = 0;
        for (int32_t i = 0; i < layerCount; ++i) {
            AnnotationLayer l;
            uint8_t flags = 0;
            int32_t items = 0;
            if (!i32(l.m_id) || !text(l.m_name) || !u8(flags)) return false;
            if (l.m_id <= 0 || l.m_id > AnnotationStore::kMaxId || layerIds.contains(l.m_id))
                return fail("bad or repeated layer id");
            // Only bit 1 (visible) and bit 2 (active) are defined, so 3 is the largest valid
            // value.
            if (flags > 3) return fail("bad layer switches");
            layerIds.insert(l.m_id);
            maxLayer = std::max(maxLayer, l.m_id);
            l.m_visible = flags & 1;
            l.m_active = flags & 2;
            // Nine bytes is a lower bound: id, kind and at least the point count. Real items are
            // longer, and their own reads catch a shortage.
            if (!count(items, AnnotationStore::kMaxItemsPerLayer, 4 + 1 + 4, "items")) return false;
            for (int32_t k = 0; k < items; ++k) {
                Annotation a;
                if (!readItem(a)) return false;
                if (a.m_id <= 0 || a.m_id > AnnotationStore::kMaxId || itemIds.contains(a.m_id))
                    return fail("bad or repeated item id");
                itemIds.insert(a.m_id);
                maxItem = std::max(maxItem, a.m_id);
                l.m_items.append(a);
            }
            m.m_layers.append(l);
        }
        int32_t current = 0;
        if (!i32(current)) return false;
        // 0 stands for no current layer and is accepted even when there are layers.
        if (current != 0 && !layerIds.contains(current))
            return fail("the current layer is not among the layers");
        if (m_pos != m_bytes.size()) return fail("bytes after the end");
        m.m_currentLayer = current;
        // New ids continue after the saved ones (and never go back below the model's).
        m.m_nextLayerId = std::max(maxLayer + 1, out.m_nextLayerId);
        // The old model's counter is read before out is replaced. With a highest saved id of 7 and
        // a counter at 12, the next id stays 12, so loading an older snapshot doesn't make the
        // counter step back. kMaxId keeps the + 1 from overflowing.
        m.m_nextItemId = std::max(maxItem + 1, out.m_nextItemId);
        out = m;
        return true;
    }

    QString error() const { return m_error; }

private:
    // On failure the item is left half filled and read() drops it. The id is checked by read(),
    // which holds the ids seen so far.
    [[nodiscard]] bool readItem(Annotation& a)
    {
        uint8_t kind = 0;
        if (!i32(a.m_id) || !u8(kind)) return false;
        if (kind < uint8_t(AnnotationKinds::kFirst) || kind > uint8_t(AnnotationKinds::kLast))
            return fail(QStringLiteral("unknown item kind %1").arg(kind));
        a.m_kind = AnnotationKind(kind);
        if (AnnotationKinds::isPointKind(a.m_kind)) {
            int32_t n = 0;
            if (!count(n, AnnotationStore::kMaxPointsPerItem, 8, "points")) return false;
            // count() has already tied n to the bytes left, so a made-up number can't cause a huge
            // reservation.
            a.m_points.reserve(n);
            for (int32_t i = 0; i < n; ++i) {
                int32_t x = 0, y = 0;
                if (!i32(x) || !i32(y)) return false;
                a.m_points.append(QPoint(x, y));
            }
        } else {
            int32_t x = 0, y = 0, w = 0, h = 0;
            if (!i32(x) || !i32(y) || !i32(w) || !i32(h)) return false;
            a.m_bounds = QRect(x, y, w, h);
        }
        AnnotationStyle& s = a.m_style;
        // Codes are read as plain integers and converted to their enumerations only after the
        // checks below.
        int32_t penStyle = 0, penFill = 0, backStyle = 0, justify = 0;
        uint8_t fontFlags = 0, selected = 0;
        if (!i32(s.penWidth) || !colour(s.penColour) || !i32(penStyle) || !i32(penFill) ||
            !colour(s.fillColour) || !colour(s.backColour) || !i32(backStyle) || !colour(s.textColour) ||
            !text(s.font.family) || !f64(s.font.pointSize) || !u8(fontFlags) || !i32(justify) ||
            !text(a.m_text) || !u8(selected))
            return false;
        if (s.penWidth < 0 || s.penWidth > 10000) return fail("bad pen width");
        if (!AnnotationCodes::penStyleFromCode(penStyle, s.penStyle)) return fail("bad pen style");
        if (!AnnotationCodes::isPenFill(penFill)) return fail("bad pen fill");
        if (!AnnotationCodes::isBackStyle(backStyle)) return fail("bad back style");
        if (!AnnotationCodes::isTextJustify(justify)) return fail("bad justification");
        // Written as a negated range so that NaN, for which both comparisons are false, is refused
        // too.
        if (!(s.font.pointSize >= 0.0 && s.font.pointSize <= 10000.0)) return fail("bad font size");
        if (fontFlags > 15 || selected > 1) return fail("bad flags");
        s.penFill = PenFill(penFill);
        s.backStyle = BackStyle(backStyle);
        s.justify = TextJustify(justify);
        s.font.bold = fontFlags & 1;
        s.font.italic = fontFlags & 2;
        s.font.underline = fontFlags & 4;
        s.font.strikeOut = fontFlags & 8;
        a.m_selected = selected;

        QByteArray png;
        if (!blob(png, AnnotationStore::kMaxImageBytes)) return false;
        if (!png.isEmpty()) {
            QBuffer buf(&png);
            QImageReader reader(&buf, "PNG");
            // The size is asked for before the pixels are decoded, so a small file that declares
            // enormous dimensions is refused before memory is taken for it.
            const QSize size = reader.size();
            if (!size.isValid() || size.width() > AnnotationStore::kMaxImageSide ||
                size.height() > AnnotationStore::kMaxImageSide)
                return fail("bad picture size");
            if (!reader.read(&a.m_image)) return fail("bad picture");
        }
        return true;
    }

    // Keeps the first reason, the one closest to the cause, and returns false so that callers can
    // return its result directly.
    [[nodiscard]] bool fail(const QString& why)
    {
        if (m_error.isEmpty()) m_error = why;
        return false;
    }
    [[nodiscard]] bool fail(const char* why) { return fail(QString::fromLatin1(why)); }
    // Compares with the bytes left instead of adding n to the position, which could overflow. Each
    // read calls it before touching the data, so m_pos never passes the end.
    [[nodiscard]] bool need(qsizetype n)
    {
        if (n < 0 || m_bytes.size() - m_pos < n) return fail("the data ends too early");
        return true;
    }
    [[nodiscard]] bool u8(uint8_t& v)
    {
        if (!need(1)) return false;
        v = uint8_t(m_bytes[m_pos++]);
        return true;
    }
    [[nodiscard]] bool u16(uint16_t& v)
    {
        if (!need(2)) return false;
        v = qFromLittleEndian<uint16_t>(m_bytes.constData() + m_pos);
        m_pos += 2;
        return true;
    }
    [[nodiscard]] bool i32(int32_t& v)
    {
        if (!need(4)) return false;
        v = qFromLittleEndian<int32_t>(m_bytes.constData() + m_pos);
        m_pos += 4;
        return true;
    }
    [[nodiscard]] bool f64(double& v)
    {
        if (!need(8)) return false;
        const uint64_t bits = qFromLittleEndian<uint64_t>(m_bytes.constData() + m_pos);
        std::memcpy(&v, &bits, sizeof v);
        m_pos += 8;
        return true;
    }
    [[nodiscard]] bool colour(QColor& c)
    {
        int32_t v = 0;
        if (!i32(v)) return false;
        c = QColor::fromRgba(QRgb(uint32_t(v)));
        return true;
    }
    // A count no larger than the limit, whose entries (each at least minBytes long)
    // fit in the bytes left.
    [[nodiscard]] bool count(int32_t& n, int limit, qsizetype minBytes, const char* what)
    {
        // With a minimum of 13 bytes, a count of 3 needs 39 bytes left; with 38 it fails. The
        // limit is tested first, which keeps the product small.
        if (!i32(n)) return false;
        if (n < 0 || n > limit || qsizetype(n) * minBytes > m_bytes.size() - m_pos)
            return fail(QStringLiteral("bad number of %1").arg(QLatin1String(what)));
        return true;
    }
    [[nodiscard]] bool blob(QByteArray& b, int limit)
    {
        int32_t n = 0;
        if (!i32(n)) return false;
        // A negative length or one over the limit is refused before mid() copies anything.
        if (n < 0 || n > limit) return fail("bad length");
        if (!need(n)) return false;
        b = m_bytes.mid(m_pos, n);
        m_pos += n;
        return true;
    }
    [[nodiscard]] bool text(QString& s)
    {
        QByteArray b;
        if (!blob(b, AnnotationStore::kMaxTextBytes)) return false;
        // Malformed UTF-8 isn't an error here: fromUtf8 puts replacement characters in its place.
        s = QString::fromUtf8(b);
        return true;
    }

    const QByteArray& m_bytes;
    qsizetype m_pos = 0;
    QString m_error;
};

namespace AnnotationStore {
QByteArray save(const AnnotationModel& model)
{
    Writer w;
    w.bytes.append(kMagic, 4);
    w.u16(kFormatVersion);
    w.i32(model.layerCount());
    // Layers are written in the order of layerIds(), and the reader appends them in that same
    // order.
    for (int32_t id : model.layerIds()) {
        const AnnotationLayer* l = model.layer(id);
        w.i32(l->id());
        w.text(l->name());
        w.u8(uint8_t((l->visible() ? 1 : 0) | (l->active() ? 2 : 0)));
        w.i32(l->count());
        for (const Annotation& a : l->items())
            writeItem(w, a);
    }
    w.i32(model.currentLayerId());
    return w.bytes;
}

// The error string is written only on failure, so after a success it still holds whatever the
// caller had in it.
bool load(const QByteArray& bytes, AnnotationModel& model, QString* error)
{
    AnnotationStoreReader reader(bytes);
    if (reader.read(model)) return true;
    if (error) *error = reader.error();
    return false;
}
} // namespace AnnotationStore
