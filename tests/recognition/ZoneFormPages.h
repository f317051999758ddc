#pragma once
// Filled forms for the zone reading tests and the benchmark: a template page drawn at 300
// dpi with registration-point words near its corners, data fields with known values in
// several fonts (each field's zone is the value's box with a margin), a "PAID" stamp inside
// one zone that an omit zone covers, and "scans" of it: the page shifted, scaled and turned,
// at another resolution, 1 bit or grey, with specks.

#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/PixImage.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTransform>

#include <cmath>

namespace ZoneFormPages {

inline constexpr int kTemplateDpi = 300;
inline constexpr int kWidth = 2480; // A4 at 300 dpi
inline constexpr int kHeight = 3508;

struct FormField
{
    QString label;
    QString value;
    QString family;
    int points = 12;
    QRect zone; // template pixels: the value's box grown by the zone margin
    bool numeric = false;
    QString format = QStringLiteral("All");
    QString remove; // the field's characters to remove
};

struct RegoMark
{
    QString text;
    QRect box; // ink on the template
};

struct Form
{
    QImage image; // the template, RGB
    QList<FormField> fields;
    QList<RegoMark> marks;
    QRect omitZone; // over the stamp inside the first field's zone
};

inline QFont pixelFont(const QString& family, int points, bool bold = false)
{
    QFont font(family);
    font.setPixelSize(static_cast<int>(points * kTemplateDpi / 72.0 + 0.5));
    font.setBold(bold);
    return font;
}

// Values for form n: a different set of numbers and names per form, in several fonts.
inline QList<FormField> formValues(int n, int count)
{
    static const char* const families[] = {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono"};
    static const char* const names[] = {"HARRISON", "McALLISTER", "WEBSTER",   "OKONKWO", "LINDQVIST",
                                        "FERREIRA", "KOWALSKI",   "ABERNATHY", "TANAKA",  "DUBOIS"};
    QList<FormField> fields;
    for (int i = 0; i < count; ++i) {
        FormField f;
        const int seed = n * 37 + i * 11;
        switch (i % 4) {
        case 0:
            f.label = QStringLiteral("Invoice No");
            f.value = QStringLiteral("INV-%1").arg(40000 + seed * 7 % 59999);
            f.remove = QStringLiteral(" "); // a blank the engine sees after the hyphen is no part of it
            break;
        case 1:
            f.label = QStringLiteral("Amount");
            f.value = QStringLiteral("%1.%2").arg(100 + seed * 13 % 8900).arg(seed % 90 + 10);
            f.numeric = true;
            f.format = QStringLiteral("999.99");
            f.remove = QStringLiteral(" ");
            break;
        case 2:
            f.label = QStringLiteral("Account");
            f.value = QStringLiteral("%1").arg(1000000 + seed * 7919 % 8999999);
            f.numeric = true;
            f.format = QStringLiteral("999");
            f.remove = QStringLiteral(" ");
            break;
        default:
            f.label = QStringLiteral("Customer");
            f.value = QString::fromLatin1(names[seed % 10]);
            f.format = QStringLiteral("A-Z");
            break;
        }
        f.family = QString::fromLatin1(families[(n + i) % 3]);
        f.points = 12 + (i % 3);
        fields.append(f);
    }
    return fields;
}

// Draws the template of form n with count fields (two columns, labels above the values). Zones get margin
// pixels around the value's ink.
inline Form drawForm(int n, int count = 8, int margin = 30)
{
    Form form;
    form.image = QImage(kWidth, kHeight, QImage::Format_RGB32);
    form.image.fill(Qt::white);
    QPainter painter(&form.image);
    painter.setPen(Qt::black);

    // Registration words near the corners.
    const QFont markFont = pixelFont(QStringLiteral("DejaVu Sans"), 16, true);
    const QFontMetrics markMetrics(markFont);
    painter.setFont(markFont);
    const struct
    {
        const char* text;
        int x, y;
    } marks[] = {{"NORTHWEST", 120, 180},
                 {"NORTHEAST", kWidth - 120, 180},
                 {"SOUTHWEST", 120, kHeight - 140},
                 {"SOUTHEAST", kWidth - 120, kHeight - 140}};
    for (const auto& m : marks) {
        const QString text = QString::fromLatin1(m.text);
        const int x = m.x > kWidth / 2 ? m.x - markMetrics.horizontalAdvance(text) : m.x;
        painter.drawText(x, m.y, text);
        form.marks.append(RegoMark{text, markMetrics.tightBoundingRect(text).translated(x, m.y)});
    }

    form.fields = formValues(n, count);
    const int rows = (count + 1) / 2;
    const int top = 520, bottom = kHeight - 520;
    const int step = rows > 1 ? (bottom - top) / (rows - 1) : 0;
    const QFont labelFont = pixelFont(QStringLiteral("DejaVu Sans"), 9);
    for (int i = 0; i < count; ++i) {
        FormField& f = form.fields[i];
        const int column = i % 2, row = i / 2;
        const int x = 160 + column * 1200, y = top + row * step;
        painter.setFont(labelFont);
        painter.drawText(x, y - 110, f.label + QLatin1Char(':'));
        const QFont font = pixelFont(f.family, f.points);
        const QFontMetrics metrics(font);
        painter.setFont(font);
        painter.drawText(x, y, f.value);
        const QRect ink = metrics.tightBoundingRect(f.value).translated(x, y);
        f.zone = ink.adjusted(-margin, -margin, margin + 160, margin);
    }
    // A stamp inside the first zone, right of its value, covered by the omit zone.
    if (count > 0) {
        const QFont stampFont = pixelFont(QStringLiteral("DejaVu Sans"), 11, true);
        const QFontMetrics metrics(stampFont);
        painter.setFont(stampFont);
        const QRect zone = form.fields[0].zone;
        const int x = zone.right() - 150, y = zone.bottom() - 40;
        painter.drawText(x, y, QStringLiteral("PAID"));
        form.omitZone =
            metrics.tightBoundingRect(QStringLiteral("PAID")).translated(x, y).adjusted(-25, -25, 25, 25);
    }
    return form;
}

struct Scan
{
    double dxMm = 0, dyMm = 0; // shift of the paper
    double scale = 1.0;        // of the whole page
    double degrees = 0;        // turned anticlockwise
    int dpi = 300;
    int bits = 1;
    int specks = 0;
    quint32 seed = 1;
};

// The size of a scanned page at the scan's resolution.
inline QSize scanSize(const Scan& scan)
{
    const double k = scan.dpi / double(kTemplateDpi);
    return QSize(static_cast<int>(std::lround(kWidth * k)), static_cast<int>(std::lround(kHeight * k)));
}

// Where the scan puts a template pixel: the page's content moved by the scan's shift, scale
// and turn (about the page's centre), at the scan's resolution.
inline QTransform scanTransform(const Scan& scan)
{
    const double k = scan.dpi / double(kTemplateDpi);
    const QSize size = scanSize(scan);
    QTransform t;
    t.translate(scan.dxMm / 25.4 * scan.dpi, scan.dyMm / 25.4 * scan.dpi);
    t.translate(size.width() / 2.0, size.height() / 2.0);
    t.rotate(-scan.degrees);
    t.scale(scan.scale * k, scan.scale * k);
    t.translate(-kWidth / 2.0, -kHeight / 2.0);
    return t;
}

// The template as a scanner gives it back: moved by scanTransform, 1 bit or grey, with
// specks of 1-3 pixels.
inline PixImage scanForm(const Form& form, const Scan& scan)
{
    const int width = scanSize(scan).width(), height = scanSize(scan).height();
    QImage canvas(width, height, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.setTransform(scanTransform(scan));
        painter.drawImage(0, 0, form.image);
        painter.resetTransform();
        QRandomGenerator random(scan.seed);
        for (int i = 0; i < scan.specks; ++i) {
            const int size = 1 + static_cast<int>(random.bounded(3));
            painter.fillRect(static_cast<int>(random.bounded(width)),
                             static_cast<int>(random.bounded(height)), size, size, Qt::black);
        }
    }
    const QImage out = scan.bits == 1 ? canvas.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither)
                                      : canvas.convertToFormat(QImage::Format_Grayscale8);
    PixImage page = PixImage::fromQImage(out);
    page.setResolution(scan.dpi, scan.dpi);
    return page;
}

inline PixImage templatePage(const Form& form)
{
    return scanForm(form, Scan{});
}

inline bool writePages(const QString& path, const QList<PixImage>& pages)
{
    for (qsizetype i = 0; i < pages.size(); ++i) {
        ImageFiles::SaveOptions options;
        options.compression =
            pages[i].bitsPerPixel() == 1 ? ImageFiles::TiffCompression::G4 : ImageFiles::TiffCompression::Lzw;
        options.append = i > 0;
        if (!ImageFiles::writePage(path, pages[i], {}, options)) return false;
    }
    return true;
}

} // namespace ZoneFormPages
