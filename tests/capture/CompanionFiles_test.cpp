// The names of an input's companion files: the base is the input's file name without its
// last extension, and a companion is that base and its own extension, whether it is named
// from the input itself or from the base an import kept.

#include "capture/CompanionFiles.h"
#include "capture/IndexFile_Class.h"

#include <gtest/gtest.h>

TEST(CompanionFilesTest, EveryCompanionOfAnInputSharesItsBaseName)
{
    const struct
    {
        const char* input;
        const char* base;
        const char* index; // the delimited index file
        const char* exceptions;
    } cases[] = {
        {"/in/A.tif", "A", "/in/A.txt", "/in/A.ze"},
        {"/in/A.123.tif", "A.123", "/in/A.123.txt", "/in/A.123.ze"},
        {"/in/A.123.456.tif", "A.123.456", "/in/A.123.456.txt", "/in/A.123.456.ze"},
        {"/in/A.123.TIF", "A.123", "/in/A.123.txt", "/in/A.123.ze"},
        {"/in/Letter.PDF", "Letter", "/in/Letter.txt", "/in/Letter.ze"},
        {"/in/plain", "plain", "/in/plain.txt", "/in/plain.ze"},
        {"/in.d/A.123.tif", "A.123", "/in.d/A.123.txt", "/in.d/A.123.ze"},
    };
    const QString txt = IndexFile_Class::IndexExtension(IndexFile_Class::DelimitedFile);
    const QString ze = CompanionFiles::ZoneExceptionsExtension;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const QString input = QString::fromUtf8(c.input);
        const QString base = CompanionFiles::BaseName(input);
        EXPECT_EQ(base, QString::fromUtf8(c.base));
        EXPECT_EQ(CompanionFiles::OfInput(input, txt), QString::fromUtf8(c.index));
        EXPECT_EQ(CompanionFiles::OfInput(input, ze), QString::fromUtf8(c.exceptions));
        // Named again from the base kept for the input (as the index panel and the
        // clean-up do), in another folder: the same names there.
        EXPECT_EQ(CompanionFiles::OfBase(QStringLiteral("/work/") + base, txt),
                  QStringLiteral("/work/") + QFileInfo(QString::fromUtf8(c.index)).fileName());
        EXPECT_EQ(CompanionFiles::OfBase(QStringLiteral("/work/") + base, ze),
                  QStringLiteral("/work/") + QFileInfo(QString::fromUtf8(c.exceptions)).fileName());
    }
    EXPECT_EQ(IndexFile_Class::IndexExtension(IndexFile_Class::XmlFile), QStringLiteral("xml"));
    EXPECT_EQ(IndexFile_Class::IndexExtension(IndexFile_Class::ScanTemplateFile), QStringLiteral("xst"));
    EXPECT_EQ(CompanionFiles::OfBase(QStringLiteral("/work/A.123"), IndexFile_Class::IndexExtension(0)),
              QString());
}
