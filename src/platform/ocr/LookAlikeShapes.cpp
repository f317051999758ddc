#include "platform/ocr/LookAlikeShapes.h"

#include "platform/imaging/ImageOps.h"

#include <leptonica/allheaders.h>

#include <QRect>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct Glyph
{
    qsizetype output = -1;    // its character event
    qsizetype uncertain = -1; // its uncertain event, -1 when none
    int32_t doubt = 0;        // that event's value
    QChar character;
    QRect box;
    int confidence = 0;
    int word = 0;
};

// The ink of a glyph: its tight box's pixels, row by row.
struct Ink
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bits;
    [[nodiscard]] bool empty() const { return width == 0 || height == 0; }
    [[nodiscard]] bool at(int x, int y) const { return bits[size_t(y) * size_t(width) + size_t(x)] != 0; }
};

// 0 for a nought and the letters it looks like, 1 for a one and its letters, -1 for others.
int pairOf(QChar c)
{
    if (c == u'0' || c == u'O' || c == u'o') return 0;
    if (c == u'1' || c == u'I' || c == u'l') return 1;
    return -1;
}

QList<Glyph> glyphsOf(const QList<Ocr::OcrEvent>& events)
{
    QList<Glyph> glyphs;
    int word = 0;
    for (qsizetype i = 0; i < events.size(); ++i) {
        const Ocr::OcrEvent& e = events[i];
        if (e.kind != Ocr::OcrEvent::Output) continue;
        if (e.type == Ocr::LineEndEvent || e.type == Ocr::BlockEndEvent ||
            (e.type == Ocr::CharacterEvent && e.value == Ocr::kBlank)) {
            ++word;
            continue;
        }
        if (e.type == Ocr::UncertainEvent) {
            if (!glyphs.isEmpty() && glyphs.last().uncertain < 0 && glyphs.last().output >= i - 2) {
                glyphs.last().uncertain = i;
                glyphs.last().doubt = e.value;
            }
            continue;
        }
        if (e.type != Ocr::CharacterEvent) continue;
        Glyph g;
        g.output = i;
        g.word = word;
        g.character = e.value > 0 && e.value < 0x80 ? QChar(char16_t(e.value)) : QChar();
        if (i + 1 < events.size() && events[i + 1].kind == Ocr::OcrEvent::CharBox) {
            const Ocr::OcrEvent& b = events[i + 1];
            // A box that is not the character's own (the second of "fi") says nothing of it.
            if (!(b.flags & Ocr::kCountOnlyFlag)) {
                g.box = QRect(b.left, b.top, b.width, b.height);
                g.confidence = b.confidence;
            }
        }
        glyphs.append(g);
    }
    return glyphs;
}

// Whether the neighbours on both sides, in the same word, are of the character's own kind:
// then the reading of its kind is settled (the noughts of "1003", the O of "GROVE").
[[nodiscard]] bool settledByNeighbours(const QList<Glyph>& glyphs, qsizetype k)
{
    if (k == 0 || k + 1 >= glyphs.size()) return false;
    const Glyph& g = glyphs[k];
    const Glyph& before = glyphs[k - 1];
    const Glyph& after = glyphs[k + 1];
    if (before.word != g.word || after.word != g.word) return false;
    const auto sameKind = [&](QChar c) {
        return g.character.isDigit() ? c.isDigit() : g.character.isLetter() && c.isLetter();
    };
    return sameKind(before.character) && sameKind(after.character);
}

// The ink within a box, to its tight box.
Ink inkWithin(PIX* bits, const QRect& box)
{
    Ink ink;
    const QRect area = box.intersected(QRect(0, 0, int(pixGetWidth(bits)), int(pixGetHeight(bits))));
    if (area.isEmpty()) return ink;
    int left = area.right() + 1, right = area.left() - 1, top = area.bottom() + 1, bottom = area.top() - 1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            l_uint32 v = 0;
            pixGetPixel(bits, x, y, &v);
            if (!v) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    if (right < left) return ink;
    ink.width = right - left + 1;
    ink.height = bottom - top + 1;
    ink.bits.resize(size_t(ink.width) * size_t(ink.height));
    for (int y = 0; y < ink.height; ++y)
        for (int x = 0; x < ink.width; ++x) {
            l_uint32 v = 0;
            pixGetPixel(bits, left + x, top + y, &v);
            ink.bits[size_t(y) * size_t(ink.width) + size_t(x)] = v ? 1 : 0;
        }
    return ink;
}

// The ink of the glyph whose box the engine gave: the pieces of ink (8-connected) around it
// whose middle lies within the box, whole, and none of a neighbour's that the box runs into.
// Where the glyph touches a neighbour, the piece is both: then the ink within the box.
Ink inkOf(PIX* bits, const QRect& box)
{
    Ink ink;
    const int reach = box.height() / 2 + 1;
    const QRect page(0, 0, int(pixGetWidth(bits)), int(pixGetHeight(bits)));
    const QRect area = box.adjusted(-reach, -reach, reach, reach).intersected(page);
    if (area.isEmpty() || !box.intersects(page)) return ink;
    BOX* clip = boxCreate(area.x(), area.y(), area.width(), area.height());
    PIX* region = clip ? pixClipRectangle(bits, clip, nullptr) : nullptr;
    boxDestroy(&clip);
    if (!region) return ink;
    PIXA* pieces = nullptr;
    BOXA* boxes = pixConnComp(region, &pieces, 8);
    boxaDestroy(&boxes);
    QList<std::pair<QRect, PIX*>> kept;
    const int count = pieces ? pixaGetCount(pieces) : 0;
    QRect glyph;
    for (int i = 0; i < count; ++i) {
        l_int32 x = 0, y = 0, w = 0, h = 0;
        pixaGetBoxGeometry(pieces, i, &x, &y, &w, &h);
        const QRect piece(area.x() + x, area.y() + y, w, h);
        const QPoint middle = piece.center();
        if (middle.x() < box.left() || middle.x() > box.right() || piece.bottom() < box.top() ||
            piece.top() > box.bottom())
            continue;
        kept.append({piece, pixaGetPix(pieces, i, L_CLONE)});
        glyph = glyph.united(piece);
    }
    if (glyph.width() > box.width() + box.height() / 4) {
        ink = inkWithin(bits, box);
    } else if (!glyph.isEmpty()) {
        ink.width = glyph.width();
        ink.height = glyph.height();
        ink.bits.assign(size_t(ink.width) * size_t(ink.height), 0);
        for (const auto& [piece, pix] : kept)
            for (int y = 0; y < piece.height(); ++y)
                for (int x = 0; x < piece.width(); ++x) {
                    l_uint32 v = 0;
                    pixGetPixel(pix, x, y, &v);
                    if (v)
                        ink.bits[size_t(piece.y() - glyph.y() + y) * size_t(ink.width) +
                                 size_t(piece.x() - glyph.x() + x)] = 1;
                }
    }
    for (auto& [piece, pix] : kept)
        pixDestroy(&pix);
    pixaDestroy(&pieces);
    pixDestroy(&region);
    return ink;
}

[[nodiscard]] bool closeInSize(int a, int reference)
{
    return std::abs(a - reference) <= std::max(1.0, Ocr::kSameShapeSize * reference);
}

// The share of the pixels inked in either glyph that both ink, the candidate laid over the
// reference at the reference's size; 0 when their sizes differ.
double agreement(const Ink& candidate, const Ink& reference)
{
    if (candidate.empty() || reference.empty() || !closeInSize(candidate.width, reference.width) ||
        !closeInSize(candidate.height, reference.height))
        return 0;
    int both = 0, either = 0;
    for (int y = 0; y < reference.height; ++y)
        for (int x = 0; x < reference.width; ++x) {
            const int cx = std::min(candidate.width - 1, x * candidate.width / reference.width);
            const int cy = std::min(candidate.height - 1, y * candidate.height / reference.height);
            const bool a = candidate.at(cx, cy), b = reference.at(x, y);
            both += a && b;
            either += a || b;
        }
    return either ? double(both) / either : 0;
}

} // namespace

namespace Ocr {

int settleLookAlikesByShape(QList<OcrEvent>& events, const PixImage& image)
{
    if (image.isNull()) return 0;
    const QList<Glyph> glyphs = glyphsOf(events);
    std::vector<qsizetype> references;
    for (qsizetype k = 0; k < glyphs.size(); ++k) {
        const Glyph& g = glyphs[k];
        if (pairOf(g.character) >= 0 && g.uncertain < 0 && !g.box.isEmpty() && g.confidence >= kSuspectBelow &&
            settledByNeighbours(glyphs, k))
            references.push_back(k);
    }
    if (references.empty()) return 0;
    // The word of each glyph and its place in it, for what the word leaves open.
    std::vector<std::pair<QString, qsizetype>> wordOf(size_t(glyphs.size()));
    for (qsizetype k = 0; k < glyphs.size();) {
        qsizetype end = k;
        QString word;
        while (end < glyphs.size() && glyphs[end].word == glyphs[k].word)
            word += glyphs[end++].character;
        for (qsizetype j = k; j < end; ++j)
            wordOf[size_t(j)] = {word, j - k};
        k = end;
    }
    const auto isCandidate = [&](qsizetype k) {
        const Glyph& g = glyphs[k];
        if (pairOf(g.character) < 0 || g.box.isEmpty()) return false;
        if (g.doubt == LookAlike) return true;
        return g.uncertain < 0 && std::find(references.begin(), references.end(), k) == references.end() &&
               wordLeavesLookAlikeOpen(wordOf[size_t(k)].first, wordOf[size_t(k)].second);
    };
    PixImage bits;
    std::vector<Ink> referenceInk;

    struct Change
    {
        qsizetype output;
        qsizetype uncertain; // the look-alike report to remove, -1 to report one
        QChar character;
    };
    std::vector<Change> changes;
    for (qsizetype k = 0; k < glyphs.size(); ++k) {
        if (!isCandidate(k)) continue;
        const Glyph& g = glyphs[k];
        if (bits.isNull()) {
            bits = image;
            if (!ImageOps::reduceForText(bits)) return 0;
            for (qsizetype r : references)
                referenceInk.push_back(inkOf(bits.get(), glyphs[r].box));
        }
        const Ink ink = inkOf(bits.get(), g.box);
        if (ink.empty()) continue;
        // The settled character whose shape it has, unless settled glyphs of both characters of
        // the pair have it; and whether settled glyphs of its own reading are there and all
        // differ from it.
        QChar same;
        bool torn = false;
        const Ink* nought = nullptr; // the narrowest settled nought
        bool asTallAsANought = false;
        for (size_t r = 0; r < references.size(); ++r) {
            const QChar settled = glyphs[references[r]].character;
            if (pairOf(settled) != pairOf(g.character)) continue;
            const bool agrees = agreement(ink, referenceInk[r]) >= kSameShapeAgreement;
            if (settled == u'0' && !referenceInk[r].empty()) {
                if (!nought || referenceInk[r].width < nought->width) nought = &referenceInk[r];
                asTallAsANought = asTallAsANought || closeInSize(ink.height, referenceInk[r].height);
            }
            if (!agrees) continue;
            if (!same.isNull() && same != settled) torn = true;
            same = settled;
        }
        if (torn) continue;
        const bool widerThanNought = g.character == u'0' && nought && ink.width >= kWiderThanNought * nought->width;
        if (g.doubt == LookAlike) {
            // A nought wider than the zone's noughts, as tall, is an O.
            if (same.isNull() && widerThanNought && asTallAsANought) same = QChar(u'O');
            if (!same.isNull()) changes.push_back({g.output, g.uncertain, same});
        } else if (widerThanNought || (!same.isNull() && same != g.character)) {
            // Where the word leaves either open: the shape of a settled glyph of the other
            // character, or a nought as wide as no nought of the zone.
            changes.push_back({g.output, -1, g.character});
        }
    }
    // From the end, so an event put in or taken out does not move the places still to do.
    std::sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) { return a.output > b.output; });
    for (const Change& c : changes) {
        if (c.uncertain >= 0) {
            events[c.output].value = int32_t(c.character.unicode());
            events.removeAt(c.uncertain);
        } else {
            qsizetype after = c.output + 1;
            if (after < events.size() && events[after].kind == OcrEvent::CharBox) ++after;
            events.insert(after, OcrEvent::output(UncertainEvent, LookAlike));
        }
    }
    return int(changes.size());
}

} // namespace Ocr
