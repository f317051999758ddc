#pragma once
// The TIFF page reader behind ImageFiles::readPage.

#include "platform/imaging/ImageFiles.h"

#include <memory>

namespace ImageFiles {
// Decodes page n (from 1) of a TIFF file into 1 bit, 8-bit grey or RGB.
// Pages of a TIFF file for reading them: the library's warnings (a tag it drops) do not
// count against the file, its errors (a broken page list) do; 0 with *error then.
int tiffPageCount(const QString& path, QString* error);
[[nodiscard]] bool readTiffPage(const QString& path, int page, PixImage* image, PageTags* tags,
                                QString* error);
// The text tags of page n of a TIFF file, without decoding the page.
[[nodiscard]] bool readTiffPageTags(const QString& path, int page, PageTags* tags, QString* error);

// Pages of one TIFF read with the file kept open: the page after the one read last is
// reached from it, any other from the first page. One sequence per thread.
class TiffPageSequence
{
public:
    explicit TiffPageSequence(const QString& path);
    ~TiffPageSequence();
    TiffPageSequence(const TiffPageSequence&) = delete;
    TiffPageSequence& operator=(const TiffPageSequence&) = delete;
    // As readTiffPage.
    [[nodiscard]] bool read(int page, PixImage* image, PageTags* tags, QString* error = nullptr);

private:
    struct State;
    std::unique_ptr<State> m_state;
};
} // namespace ImageFiles
