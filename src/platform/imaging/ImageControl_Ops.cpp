#include "platform/imaging/ImageControl.h"
#include "platform/imaging/ImageOps.h"

bool ImageControl::applyChange(const std::function<bool(PixImage&)>& op)
{
    if (m_image.isNull()) return false;
    if (!m_undoEnabled) return op(m_image);
    PixImage before = m_image;
    if (!op(m_image)) return false;
    m_undo = std::move(before);
    return true;
}

bool ImageControl::negate()
{
    return applyChange([](PixImage& p) { return ImageOps::negate(p); });
}

bool ImageControl::mirror()
{
    return applyChange([](PixImage& p) { return ImageOps::mirror(p); });
}

bool ImageControl::rotate(double degrees)
{
    return applyChange([degrees](PixImage& p) { return ImageOps::rotate(p, degrees); });
}

bool ImageControl::resize(int width, int height)
{
    return applyChange([=](PixImage& p) { return ImageOps::resize(p, width, height); });
}

bool ImageControl::crop(const QRect& rect)
{
    return applyChange([&rect](PixImage& p) { return ImageOps::crop(p, rect); });
}

bool ImageControl::autoBorderCrop(double tolerance, int mode)
{
    return applyChange([=](PixImage& p) { return ImageOps::autoBorderCrop(p, tolerance, mode); });
}

bool ImageControl::convertTo1Bit(int dither)
{
    return applyChange([dither](PixImage& p) { return ImageOps::convertTo1Bit(p, dither); });
}

qint64 ImageControl::countColour(const QColor& colour) const
{
    return ImageOps::countColour(m_image, colour);
}

bool ImageControl::colourRange(const QColor& low, const QColor& high, const QColor& newColour)
{
    return applyChange([&](PixImage& p) { return ImageOps::colourRange(p, low, high, newColour); });
}

bool ImageControl::fill(const QRect& rect, const QColor& colour)
{
    return applyChange([&](PixImage& p) { return ImageOps::fill(p, rect, colour); });
}

bool ImageControl::despeckle(int size)
{
    return applyChange([size](PixImage& p) { return ImageOps::despeckle(p, size); });
}

bool ImageControl::thicken()
{
    return applyChange([](PixImage& p) { return ImageOps::thicken(p); });
}

bool ImageControl::thin()
{
    return applyChange([](PixImage& p) { return ImageOps::thin(p); });
}

bool ImageControl::deskew(int type, double* angle)
{
    return applyChange([=](PixImage& p) { return ImageOps::deskew(p, type, angle); });
}

bool ImageControl::lowResolutionEnhancement()
{
    return applyChange([](PixImage& p) { return ImageOps::lowResolutionEnhancement(p); });
}

void ImageControl::assignImage(const PixImage& image)
{
    if (m_merging && m_workingArea.isValid() && !m_image.isNull()) {
        applyChange([&](PixImage& p) { return ImageOps::paste(p, m_workingArea, image); });
        return;
    }
    rememberForUndo();
    m_image = image;
}
