// Whether the working file holds pages that Save may store as a batch's image: only a file
// that reads as an image of at least one page does; what is missing, empty, no image or not
// a file at all is no batch.

#include "audit/library/BatchImage.h"

#include "support/TempFolder.h"
#include "support/TiffTestFiles.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

TEST(BatchImagePages, OnlyAReadableImageOfPagesIsOpen)
{
    TempFolder folder;
    const QString pages = folder.file(QStringLiteral("pages.tif"));
    ASSERT_TRUE(TiffTestFiles::writeBilevel(pages, {1, 2}));
    const QString folderNamedLikeAFile = folder.file(QStringLiteral("folder.tif"));
    ASSERT_TRUE(QDir().mkpath(folderNamedLikeAFile));
    struct Case
    {
        const char* what;
        QString path;
        bool open;
    };
    const Case cases[] = {
        {"two pages", pages, true},
        {"no file", folder.file(QStringLiteral("gone.tif")), false},
        {"an empty file", folder.write(QStringLiteral("empty.tif"), QByteArray()), false},
        {"a cut-off TIFF header", folder.write(QStringLiteral("cut.tif"), QByteArray("II*\0", 4)), false},
        {"text", folder.write(QStringLiteral("text.tif"), "no pages here\r\n"), false},
        {"a folder", folderNamedLikeAFile, false},
        {"no path", QString(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BatchImage::PagesOpen(c.path), c.open) << c.what;
}

} // namespace
