// A look-alike settled by the zone's own print: a character reported a look-alike takes the
// reading of a glyph of the same zone whose neighbours settle it and whose shape it has; a
// nought wider than the zone's noughts is an O.

#include "OcrEngineTestPages.h"

#include "platform/ocr/LookAlikeShapes.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

struct LookAlikeShapesZone
{
    PixImage image;
    QList<QRect> boxes; // of each drawn character but blanks
};

// Draws text as a 300 dpi scan of print would hold it, each character's box as the engine
// gives it (its advance by the line's height).
LookAlikeShapesZone LookAlikeShapesDraw(const QString& text, const QString& family)
{
    const QFont f = OcrEngineTestPages::font(family, 14);
    const QFontMetrics fm(f);
    QImage image(fm.horizontalAdvance(text) + 40, fm.height() + 20, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    LookAlikeShapesZone zone;
    QPainter p(&image);
    p.setFont(f);
    p.setPen(Qt::black);
    int x = 20;
    const int baseline = 10 + fm.ascent();
    for (const QChar c : text) {
        const int advance = fm.horizontalAdvance(c);
        if (c != u' ') {
            p.drawText(x, baseline, QString(c));
            zone.boxes.append(QRect(x, 10, advance, fm.height()));
        }
        x += advance;
    }
    p.end();
    zone.image = PixImage::fromQImage(image);
    zone.image.setResolution(300, 300);
    zone.image.setResolutionUnit(2);
    return zone;
}

// The engine's stream for a reading of the zone: "?" after a character reports it a
// look-alike.
QList<Ocr::OcrEvent> LookAlikeShapesStream(const QString& read, const QList<QRect>& boxes)
{
    QList<Ocr::OcrEvent> events{Ocr::OcrEvent::output(Ocr::BlockMarkerEvent, 1)};
    qsizetype box = 0;
    for (const QChar c : read) {
        if (c == u'?') {
            events.append(Ocr::OcrEvent::output(Ocr::UncertainEvent, Ocr::LookAlike));
            continue;
        }
        events.append(Ocr::OcrEvent::output(Ocr::CharacterEvent, c.unicode()));
        if (c != u' ') events.append(Ocr::OcrEvent::box(0, 95, boxes.value(box++)));
    }
    events.append(Ocr::OcrEvent::output(Ocr::LineEndEvent, Ocr::kLineEndValue));
    events.append(Ocr::OcrEvent::output(Ocr::BlockEndEvent, 1));
    return events;
}

// The stream back in the same form.
QString LookAlikeShapesRead(const QList<Ocr::OcrEvent>& events)
{
    QString read;
    for (const Ocr::OcrEvent& e : events) {
        if (e.kind != Ocr::OcrEvent::Output) continue;
        if (e.type == Ocr::CharacterEvent) read += QChar(char16_t(e.value));
        if (e.type == Ocr::UncertainEvent) read += e.value == Ocr::LookAlike ? u'?' : u'!';
    }
    return read;
}

} // namespace

TEST(LookAlikeShapes, ALookAlikeTakesTheReadingOfTheZonesGlyphOfItsShape)
{
    const struct
    {
        const char* name;
        const char* family;
        const char* drawn;
        const char* read;
        const char* settled;
    } cases[] = {
        {"a nought read as an O has the shape of the noughts of 601", "DejaVu Sans", "PL03601184", "PLO?3601184",
         "PL03601184"},
        {"the same in a serif face", "DejaVu Serif", "PL03601184", "PLO?3601184", "PL03601184"},
        {"a nought reported as such stays a nought, no longer doubted", "DejaVu Sans", "PL03601184",
         "PL0?3601184", "PL03601184"},
        {"an O read as a nought, wider than the noughts of 1003, is an O", "DejaVu Sans", "O910030",
         "0?910030", "O910030"},
        {"so is a one read as an I that has the shape of the one of 618", "DejaVu Serif", "1061880", "I?061880",
         "1061880"},
        // Not reported, but read as what its shape is not, where the word leaves either open.
        {"an O read as a nought with no doubt is reported", "DejaVu Sans", "O910030", "0910030", "0?910030"},
        {"a nought read as an O, of the noughts' shape, is reported", "DejaVu Sans", "PL03601184", "PLO3601184",
         "PLO?3601184"},
        // What stays as it was.
        {"a nought of the noughts' shape", "DejaVu Sans", "0910030", "0910030", "0910030"},
        {"a look-alike without a settled glyph of its pair in the zone", "DejaVu Sans", "XO8 7OO",
         "X0?8 70?0?", "X0?8 70?0?"},
        {"an I read as a one is not the one of 618", "DejaVu Serif", "I061880", "1?061880", "1?061880"},
        {"a letter between letters is no look-alike to settle", "DejaVu Sans", "GROVE 1003", "GROVE 1003",
         "GROVE 1003"},
        {"an O read as an O is not doubted for being wider", "DejaVu Sans", "O910030", "O910030", "O910030"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LookAlikeShapesZone zone = LookAlikeShapesDraw(QString::fromUtf8(c.drawn), QString::fromUtf8(c.family));
        QList<Ocr::OcrEvent> events = LookAlikeShapesStream(QString::fromUtf8(c.read), zone.boxes);
        Ocr::settleLookAlikesByShape(events, zone.image);
        EXPECT_EQ(LookAlikeShapesRead(events), QString::fromUtf8(c.settled));
    }
}

TEST(LookAlikeShapes, AGlyphRunIntoItsNeighbourIsMeasuredAsTheEngineBoxedIt)
{
    // The engine's boxes overlap the neighbour's ink (a box a few pixels too wide each side):
    // the glyph is its own pieces of ink, not its neighbour's, and is settled all the same.
    LookAlikeShapesZone zone = LookAlikeShapesDraw(QStringLiteral("PL03601184"), QStringLiteral("DejaVu Sans"));
    for (QRect& box : zone.boxes)
        box.adjust(-4, 0, 4, 0);
    QList<Ocr::OcrEvent> events = LookAlikeShapesStream(QStringLiteral("PLO?3601184"), zone.boxes);
    EXPECT_EQ(Ocr::settleLookAlikesByShape(events, zone.image), 1);
    EXPECT_EQ(LookAlikeShapesRead(events), QStringLiteral("PL03601184"));
}

TEST(LookAlikeShapes, ANoughtTheScanTrimmedDoesNotKeepAnOFromBeingSettled)
{
    // A scan takes a pixel or two off one nought of "300330": the O read as a nought is as tall
    // as the other noughts, and still settled as an O.
    LookAlikeShapesZone zone = LookAlikeShapesDraw(QStringLiteral("O300330"), QStringLiteral("DejaVu Sans"));
    QImage image = zone.image.toQImage().convertToFormat(QImage::Format_Grayscale8);
    const QRect ink = OcrEngineTestPages::inkBox(image, zone.boxes[2]);
    QPainter(&image).fillRect(QRect(ink.left(), ink.top(), ink.width(), 2), Qt::white);
    zone.image = PixImage::fromQImage(image);
    QList<Ocr::OcrEvent> events = LookAlikeShapesStream(QStringLiteral("0?300330"), zone.boxes);
    Ocr::settleLookAlikesByShape(events, zone.image);
    EXPECT_EQ(LookAlikeShapesRead(events), QStringLiteral("O300330"));
}
