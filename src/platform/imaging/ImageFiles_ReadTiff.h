#pragma once
// The TIFF page reader behind ImageFiles::readPage.

#include "platform/imaging/ImageFiles.h"

namespace ImageFiles {
// Decodes page n (from 1) of a TIFF file into 1 bit, 8-bit grey or RGB.
// Pages of a TIFF file for reading them: the library's warnings (a tag it drops) do not
// count against the file, its errors (a broken page list) do; 0 with *error then.
int tiffPageCount(const QString& path, QString* error);
bool readTiffPage(const QString& path, int page, PixImage* image, PageTags* tags, QString* error);
} // namespace ImageFiles
