/*
 * Edits the loaded page by handing m_image to the matching ImageOps function. Edits go through
 * applyChange, which checks that a page is loaded, keeps the old page for undo and writes
 * m_lastError on failure. Counting a colour only reads the page, while assigning an image either
 * pastes through applyChange or replaces the page.
 */
#include "platform/imaging/ImageControl.h"
#include "platform/imaging/ImageOps.h"

#include <optional>

// The phrase in what must fit between "Cannot " and the page's size: "crop the borders of" gives
// "Cannot crop the borders of the 800 x 600 page of 8 bits". op must leave the page unchanged when
// it returns false, as nothing here puts the copy back. Success does not clear an older
// m_lastError, so callers go by the return value.
bool ImageControl::applyChange(const char* what, const std::function<bool(PixImage&)>& op)
{
    // The reason is only written when a change fails: a working change costs no text.
    const auto failed = [&](const QString& detail) {
        m_lastError = QStringLiteral("Cannot ") + QLatin1StringView(what) + detail;
        return false;
    };
    if (m_image.isNull()) return failed(QStringLiteral(": no page is loaded"));
    // Held in a local until op succeeds, so a failed change does not overwrite the undo page of
    // the last good one.
    std::optional<PixImage> before;
    if (m_undoEnabled) before = m_image;
    // A failed change leaves the page as it was, so the size named is the one it had.
    if (!op(m_image))
        return failed(
            QStringLiteral(" the %1 x %2 page of %3 bits").arg(width()).arg(height()).arg(bitsPerPixel()));
    if (before) m_undo = std::move(*before);
    return true;
}

bool ImageControl::negate()
{
    return applyChange("negate", [](PixImage& p) { return ImageOps::negate(p); });
}

bool ImageControl::mirror()
{
    return applyChange("mirror", [](PixImage& p) { return ImageOps::mirror(p); });
}

bool ImageControl::rotate(double degrees)
{
    return applyChange("rotate", [degrees](PixImage& p) { return ImageOps::rotate(p, degrees); });
}

bool ImageControl::resize(int width, int height)
{
    // These are the requested sizes; the failure text calls the members width() and height() and
    // so names the present size.
    return applyChange("resize", [=](PixImage& p) { return ImageOps::resize(p, width, height); });
}

bool ImageControl::crop(const QRect& rect)
{
    return applyChange("crop", [&rect](PixImage& p) { return ImageOps::crop(p, rect); });
}

bool ImageControl::autoBorderCrop(double tolerance, int mode)
{
    return applyChange("crop the borders of",
                       [=](PixImage& p) { return ImageOps::autoBorderCrop(p, tolerance, mode); });
}

bool ImageControl::whitenDarkEdges(double tolerance)
{
    return applyChange("whiten the dark edges of",
                       [=](PixImage& p) { return ImageOps::whitenDarkEdges(p, tolerance); });
}

bool ImageControl::convertTo1Bit(int dither)
{
    return applyChange("convert to 1 bit",
                       [dither](PixImage& p) { return ImageOps::convertTo1Bit(p, dither); });
}

bool ImageControl::reduceForText()
{
    return applyChange("convert to 1 bit", [](PixImage& p) { return ImageOps::reduceForText(p); });
}

bool ImageControl::removeFrame(ImageOps::FrameFound* found)
{
    // Without a page the lambda never runs, and *found keeps what the caller had in it.
    return applyChange("remove the frame of",
                       [found](PixImage& p) { return ImageOps::removeFrame(p, found); });
}

bool ImageControl::removeIsolatedSpecks(int maxSide)
{
    return applyChange("remove the specks of",
                       [maxSide](PixImage& p) { return ImageOps::removeIsolatedSpecks(p, maxSide); });
}

qint64 ImageControl::countColour(const QColor& colour) const
{
    return ImageOps::countColour(m_image, colour);
}

bool ImageControl::colourRange(const QColor& low, const QColor& high, const QColor& newColour)
{
    return applyChange("change the colour range of",
                       [&](PixImage& p) { return ImageOps::colourRange(p, low, high, newColour); });
}

bool ImageControl::fill(const QRect& rect, const QColor& colour)
{
    return applyChange("fill an area of", [&](PixImage& p) { return ImageOps::fill(p, rect, colour); });
}

bool ImageControl::despeckle(int size)
{
    return applyChange("despeckle", [size](PixImage& p) { return ImageOps::despeckle(p, size); });
}

bool ImageControl::thicken()
{
    return applyChange("thicken", [](PixImage& p) { return ImageOps::thicken(p); });
}

bool ImageControl::thin()
{
    return applyChange("thin", [](PixImage& p) { return ImageOps::thin(p); });
}

bool ImageControl::deskew(int type, double* angle)
{
    return applyChange("deskew", [=](PixImage& p) { return ImageOps::deskew(p, type, angle); });
}

bool ImageControl::lowResolutionEnhancement()
{
    return applyChange("enhance", [](PixImage& p) { return ImageOps::lowResolutionEnhancement(p); });
}

void ImageControl::assignImage(const PixImage& image)
{
    // Merging without a valid working area or a loaded page falls through to plain replacement.
    if (m_merging && m_workingArea.isValid() && !m_image.isNull()) {
        // A failed paste leaves the page as it was, with the reason in lastError().
        static_cast<void>(
            applyChange("paste into", [&](PixImage& p) { return ImageOps::paste(p, m_workingArea, image); }));
        return;
    }
    // Must come before the assignment, which overwrites the old page. The paste above needs no
    // such call because applyChange keeps its own undo copy.
    rememberForUndo();
    m_image = image;
}
