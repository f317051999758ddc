// The import road from the window as a new user walks it: the real start on a fresh data
// folder from the shipped settings, a document opened through File > Open, then File >
// Import with its file dialog and import window, appending the chosen file's pages or
// inserting them before a page. (The command-line import, -IMPORT "Import Files", starts in
// tests/startup/ImportStart_test.cpp.)

#include "forms/Import_Form.h"
#include "support/RoadTest.h"
#include "support/TiffTestFiles.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {
struct ImportCase
{
    const char* name;
    const char* insertBefore; // empty: appended
    QList<int> widths;        // of the document's pages afterwards
};

class RoadImport : public RoadTest, public testing::WithParamInterface<ImportCase>
{
};

TEST_P(RoadImport, FileImportAddsTheChosenPagesToTheShownDocument)
{
    const ImportCase& c = GetParam();
    Main_Form* main = start();
    ASSERT_NE(main, nullptr);
    files = {tiffOfWidths(QStringLiteral("first.tif"), {300, 320})};
    ASSERT_TRUE(use(main->menus->mnuOpenImage));
    ASSERT_TRUE(main->isDocumentLoaded());

    const QString more = tiffOfWidths(QStringLiteral("more.tif"), {500, 520});
    const QByteArray bytes = TempFolder::read(more);
    files = {more};
    onWindow<Import_Form>([&](Import_Form& w) {
        if (*c.insertBefore) {
            ASSERT_TRUE(w.InsertPages_OptionButton->isEnabled());
            w.InsertPages_OptionButton->click();
            w.InsertBeforePage_TextBox->setText(QString::fromLatin1(c.insertBefore));
        }
        w.Import_Button->click();
    });
    ASSERT_TRUE(use(main->menus->mnuImport));
    EXPECT_TRUE(files.isEmpty()) << "the file dialog was shown";
    EXPECT_EQ(TiffTestFiles::pageWidths(workingFile()), c.widths);
    EXPECT_EQ(main->statusPanelText(Main_Form::StatusPanel::Count), QStringLiteral("Pages: 4"));
    EXPECT_EQ(TempFolder::read(more), bytes) << "the shipped job keeps the operator's file";
    EXPECT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Places, RoadImport,
                         testing::Values(ImportCase{"Appended", "", {300, 320, 500, 520}},
                                         ImportCase{"InsertedBeforePage2", "2", {300, 500, 520, 320}}),
                         [](const testing::TestParamInfo<ImportCase>& info) { return info.param.name; });
} // namespace
