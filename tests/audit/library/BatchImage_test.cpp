// Whether the working file holds pages that Save may store as a batch's image: only a file
// that reads as an image of at least one page does; what is missing, empty, no image or not
// a file at all is no batch.

#include "audit/library/BatchImage.h"

#include "platform/system/FileOps.h"
#include "support/TempFolder.h"
#include "support/TiffTestFiles.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// Lays out one good file and six bad paths in a temporary folder and asks PagesOpen about each.
// The good file is written first, so if that fails the test stops before the table is built.
TEST(BatchImagePages, OnlyAReadableImageOfPagesIsOpen)
{
    TempFolder folder;
    const QString pages = folder.file(QStringLiteral("pages.tif"));
    ASSERT_TRUE(TiffTestFiles::writeBilevel(pages, {1, 2}));
    const QString folderNamedLikeAFile = folder.file(QStringLiteral("folder.tif"));
    // A directory with a .tif name checks that the name alone does not make a path an image.
    ASSERT_TRUE(QDir().mkpath(folderNamedLikeAFile));
    struct Case
    {
        const char* what;
        QString path;
        bool open;
    };
    // The cut-off header is built with an explicit length of 4 because its last byte is a NUL:
    // without the length QByteArray would stop there and hold three bytes.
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

// An image set aside while its batch's row is deleted: put back, or gone after its copy,
// and never meeting a new image of the batch's name; its record goes with it.
TEST(BatchImageAside, ThePutBackOrTheFinishTouchesTheImageSetAsideOnly)
{
    enum class Then { PutBack, Finish, FinishWithoutCopyFolder, FinishWithTheCopyRefused };
    struct Case
    {
        const char* what;
        Then then;
        bool newImageMeanwhile;
    };
    const Case cases[] = {
        {"row stays: back under its name", Then::PutBack, false},
        {"row went: copied, then gone", Then::Finish, false},
        {"row went, a new batch of the name has its image", Then::Finish, true},
        {"row went, no folder for a copy", Then::FinishWithoutCopyFolder, true},
        {"row went, the copy refused: back under its name", Then::FinishWithTheCopyRefused, false},
    };
    for (const Case& c : cases) {
        // Fresh folders for each case, so the file counts below start from nothing: batch images,
        // copies, and the records of images set aside.
        TempFolder batches, kept, records;
        const QString previousRecords = FileOps::temporaryRecordFolder();
        // The record folder is a shared setting that outlives the case, so the previous value is
        // kept and restored at the end.
        FileOps::setTemporaryRecordFolder(records.path());
        const QString image = batches.write(QStringLiteral("B1.tif"), "the deleted batch's pages");
        // A directory already sits where the copy would go, so the copy cannot be written and
        // FinishDeleted has to report failure.
        if (c.then == Then::FinishWithTheCopyRefused) ASSERT_TRUE(QDir().mkpath(kept.file(QStringLiteral("B1.tif"))));

        BatchImage::AsideImage aside;
        QString error;
        ASSERT_TRUE(BatchImage::SetAside(image, QStringLiteral("B1"), c.then == Then::FinishWithoutCopyFolder ? QString() : kept.path(), &aside, &error))
            << c.what << ": " << error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(image)) << c.what;
        EXPECT_TRUE(QFileInfo(aside.aside).fileName().startsWith(u'.')) << c.what;
        EXPECT_EQ(QDir(records.path()).entryList({QStringLiteral("*.aside")}, QDir::Files).size(), 1) << c.what;
        EXPECT_TRUE(BatchImage::LeftAside().isEmpty()) << c.what << ": this run is under way";
        // Written only after SetAside has freed the name, so two images of one batch name exist
        // while the deletion is finished.
        if (c.newImageMeanwhile) batches.write(QStringLiteral("B1.tif"), "the new batch's pages");

        QString copy;
        if (c.then == Then::PutBack) {
            EXPECT_TRUE(BatchImage::PutBack(aside)) << c.what;
        } else {
            EXPECT_EQ(BatchImage::FinishDeleted(aside, &copy, &error), c.then != Then::FinishWithTheCopyRefused)
                << c.what;
        }
        // With no new image the name must be free, and the check then relies on a file that is
        // gone reading as empty bytes.
        const QByteArray atTheName = TempFolder::read(image);
        switch (c.then) {
        case Then::PutBack:
        case Then::FinishWithTheCopyRefused:
            EXPECT_EQ(atTheName, QByteArray("the deleted batch's pages")) << c.what;
            break;
        case Then::Finish:
            EXPECT_EQ(copy, kept.file(QStringLiteral("B1.tif"))) << c.what;
            EXPECT_EQ(TempFolder::read(copy), QByteArray("the deleted batch's pages")) << c.what;
            // Finish goes on into the check it shares with the ending without a copy: the name
            // holds the new batch's image or nothing.
            [[fallthrough]];
        case Then::FinishWithoutCopyFolder:
            EXPECT_EQ(atTheName, c.newImageMeanwhile ? QByteArray("the new batch's pages") : QByteArray())
                << c.what;
            break;
        }
        // Hidden is in the filter because the name set aside starts with a dot and could otherwise
        // escape the count.
        EXPECT_EQ(QDir(batches.path()).entryList(QDir::Files | QDir::Hidden).size(),
                  atTheName.isEmpty() ? 0 : 1)
            << c.what << ": nothing is left aside";
        EXPECT_TRUE(QDir(records.path()).entryList({QStringLiteral("*.aside")}, QDir::Files).isEmpty()) << c.what;
        FileOps::setTemporaryRecordFolder(previousRecords);
    }
}

} // namespace
