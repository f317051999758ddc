#pragma once
// One page image in memory, held as a Leptonica Pix.
//
// Pages are kept in one of three forms: 1 bit (1 = black, no colour map), 8-bit grey
// (0 = black, no colour map) or 32-bit RGB (Leptonica's RGB form, reported as 24 bits
// per pixel). normalised() brings any decoded image into one of them. The resolution is
// kept beside the pixels as doubles with the TIFF unit code, because pages can carry
// resolutions that are not whole numbers.

#include <QColor>
#include <QImage>
#include <QRect>

typedef struct Pix PIX;

class PixImage
{
public:
    PixImage() = default;
    // Takes ownership of pix (may be null). The resolution is taken from the Pix.
    explicit PixImage(PIX* pix);
    PixImage(const PixImage& other);
    PixImage& operator=(const PixImage& other);
    PixImage(PixImage&& other) noexcept;
    PixImage& operator=(PixImage&& other) noexcept;
    ~PixImage();

    [[nodiscard]] bool isNull() const { return m_pix == nullptr; }
    PIX* get() const { return m_pix; }
    // Replaces the pixels with pix (taking ownership), keeping the resolution (also
    // written into the new Pix).
    void reset(PIX* pix);
    // Gives up ownership of the pixels.
    PIX* release();

    int width() const;
    int height() const;
    // Bits per pixel as callers see them: 1, 8 or 24 (0 when empty).
    int bitsPerPixel() const;
    // Leptonica's depth (1, 8 or 32 once normalised).
    int pixDepth() const;

    double xResolution() const { return m_xRes; }
    double yResolution() const { return m_yRes; }
    int resolutionUnit() const { return m_resUnit; } // TIFF code: 1 none, 2 inch, 3 cm
    void setResolution(double x, double y);
    void setResolutionUnit(int unit) { m_resUnit = unit; }

    // Any Pix into 1 bit, 8-bit grey or 32-bit RGB (colour maps removed; a 1-bit map of
    // greys gives 1 bit, another grey colour map grey, any other colour map RGB;
    // 2/4/16-bit give 8-bit grey).
    static PIX* normalised(PIX* pix); // takes ownership of pix, returns a new or the same Pix

    // A canvas of the given size and depth (1, 8 or 24) filled with colour.
    static PixImage blank(int width, int height, int bits, QColor fill);

    // Display and exchange with Qt. 1 bit gives QImage::Format_Mono with black = 1,
    // 8 bit Format_Grayscale8, RGB Format_RGB32.
    QImage toQImage() const;
    // From a QImage: mono formats stay 1 bit, grey formats 8 bit, anything else RGB.
    // The QImage's dots per metre become the resolution (inches).
    static PixImage fromQImage(const QImage& image);

    // Leptonica reports errors on stderr; we report them by results. Everything here that
    // calls Leptonica calls this first (it silences Leptonica once per process).
    static void quietLeptonica();

private:
    PIX* m_pix = nullptr;
    double m_xRes = 0;
    double m_yRes = 0;
    int m_resUnit = 2;
};
