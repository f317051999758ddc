#pragma once
// The TIFF page reader behind ImageFiles::readPage.

#include "platform/imaging/ImageFiles.h"

namespace ImageFiles {
// Decodes page n (from 1) of a TIFF file into 1 bit, 8-bit grey or RGB.
bool readTiffPage(const QString& path, int page, PixImage* image, PageTags* tags, QString* error);
} // namespace ImageFiles
