// Which loads show their conversion in the progress window: every PDF, and only the
// TIFFs large enough for the conversion to be seen.

#include "capture/Image_Code_Files.h"
#include "mainwindow/Main_FormDocumentRules.h"

#include <gtest/gtest.h>

TEST(OpenProgressRule, PdfsAndLargeTiffsShowTheirConversion)
{
    namespace Rules = Main_FormDocumentRules;
    struct Case
    {
        const char* what;
        int32_t type;
        qint64 bytes;
        bool shown;
    };
    const Case cases[] = {
        {"small PDF", Image_Code::PdfFile, 2000, true},
        {"small TIFF", Image_Code::TifFile, 200000, false},
        {"TIFF just below the size", Image_Code::TifFile, Rules::kLargeTiffBytes - 1, false},
        {"large TIFF", Image_Code::TifFile, Rules::kLargeTiffBytes, true},
        {"large JPEG", Image_Code::JpgFile, 50000000, false},
        {"unknown type", Image_Code::UnknownFile, 50000000, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Rules::ShowsConversionProgress(c.type, c.bytes), c.shown) << c.what;
}
