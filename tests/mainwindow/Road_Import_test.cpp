// The import road from the window as a new user walks it: the real start on a fresh data
// folder from the shipped settings, a document opened through File > Open, then File >
// Import with its file dialog and import window, appending the chosen file's pages or
// inserting them before a page. (The command-line import, -IMPORT "Import Files", starts in
// tests/startup/ImportStart_test.cpp.)

#include "forms/Import_Form.h"
#include "support/ImmutableFile.h"
#include "support/RoadTest.h"
#include "support/TiffTestFiles.h"

#include <QFile>
#include <QFileInfo>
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

class RoadImportDeleting : public RoadTest
{
};

// A job that deletes the files it imported, once their pages are in: a file that cannot be
// deleted (the system holds it) is named to the operator, and its pages stay in the
// document; a file that can be deleted goes without a word.
TEST_F(RoadImportDeleting, AnImportedFileThatCannotBeDeletedIsNamed)
{
    shipWithJobs("Imports", "Imports", "[Settings_Imports]\r\nDeleteFileAfterImporting=True\r\n");
    Main_Form* main = start();
    ASSERT_NE(main, nullptr);
    files = {tiffOfWidths(QStringLiteral("first.tif"), {300, 320})};
    ASSERT_TRUE(use(main->menus->mnuOpenImage));
    ASSERT_TRUE(main->isDocumentLoaded());
    onWindow<Import_Form>([](Import_Form& w) { w.Import_Button->click(); });

    const QString held = tiffOfWidths(QStringLiteral("held.tif"), {500, 520});
    {
        const ImmutableFile holding(held);
        if (!holding.active()) GTEST_SKIP() << holding.reason().toStdString();
        files = {held};
        ASSERT_TRUE(use(main->menus->mnuImport));
        EXPECT_TRUE(files.isEmpty()) << "the file dialog was shown";
        EXPECT_EQ(TiffTestFiles::pageWidths(workingFile()), (QList<int>{300, 320, 500, 520}));
        EXPECT_TRUE(QFileInfo::exists(held));
        ASSERT_EQ(boxes.prompts().size(), 1) << boxes.prompts().join(u'|').toStdString();
        EXPECT_TRUE(boxes.prompts()[0].contains(QStringLiteral("could not all be deleted")))
            << boxes.prompts()[0].toStdString();
        EXPECT_TRUE(boxes.prompts()[0].contains(QStringLiteral("held.tif"))) << boxes.prompts()[0].toStdString();
    }

    const QString free = tiffOfWidths(QStringLiteral("free.tif"), {600});
    files = {free};
    ASSERT_TRUE(use(main->menus->mnuImport));
    EXPECT_EQ(TiffTestFiles::pageWidths(workingFile()), (QList<int>{300, 320, 500, 520, 600}));
    EXPECT_FALSE(QFileInfo::exists(free));
    EXPECT_EQ(boxes.prompts().size(), 1) << boxes.prompts().join(u'|').toStdString();
}

// An edit of the page in view goes into the document before the imported pages join it (the
// document is read again afterwards). When it cannot be written (the write-back file is
// held by the system) nothing is imported, the operator is told, and the edit stays.
TEST_F(RoadImportDeleting, AnEditThatCannotBeWrittenBackImportsNothing)
{
    Main_Form* main = start();
    ASSERT_NE(main, nullptr);
    files = {tiffOfWidths(QStringLiteral("first.tif"), {300, 320})};
    ASSERT_TRUE(use(main->menus->mnuOpenImage));
    ASSERT_TRUE(main->isDocumentLoaded());
    const QString writeBack = RequireUserSettings().TempFilePath(2);
    {
        QFile file(writeBack);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("held") == 4);
    }
    const ImmutableFile holding(writeBack);
    if (!holding.active()) GTEST_SKIP() << holding.reason().toStdString();
    main->mnuInvert_Click();
    ASSERT_TRUE(main->doc.mbChanged);

    onWindow<Import_Form>([](Import_Form& w) { w.Import_Button->click(); });
    files = {tiffOfWidths(QStringLiteral("more.tif"), {500, 520})};
    ASSERT_TRUE(use(main->menus->mnuImport));
    EXPECT_EQ(TiffTestFiles::pageWidths(workingFile()), (QList<int>{300, 320}));
    EXPECT_TRUE(main->doc.mbChanged) << "the edit stays in the page view";
    ASSERT_EQ(boxes.prompts().size(), 1) << boxes.prompts().join(u'|').toStdString();
    EXPECT_TRUE(boxes.prompts()[0].contains(QStringLiteral("nothing was imported"))) << boxes.prompts()[0].toStdString();
}
// A closed document whose working file could not be removed (the system holds it) leaves its
// pages there. An import into a new document then starts nothing: the operator is told, and
// the earlier pages are neither sent out under the new document nor joined by the import.
TEST_F(RoadImportDeleting, ANewDocumentIsNotStartedOnAnEarlierDocumentsPages)
{
    Main_Form* main = start();
    ASSERT_NE(main, nullptr);
    files = {tiffOfWidths(QStringLiteral("first.tif"), {300, 320})};
    ASSERT_TRUE(use(main->menus->mnuOpenImage));
    ASSERT_TRUE(main->isDocumentLoaded());
    const ImmutableFile holding(workingFile());
    if (!holding.active()) GTEST_SKIP() << holding.reason().toStdString();
    ASSERT_TRUE(use(main->menus->mnuClose));
    ASSERT_FALSE(main->isDocumentLoaded());
    const int told = int(boxes.prompts().size());

    const QString next = tiffOfWidths(QStringLiteral("next.tif"), {500, 520});
    onWindow<Import_Form>([](Import_Form& w) { w.Import_Button->click(); });
    files = {next};
    // With no document the job's Import starts a new one; the menu item runs the same import.
    main->menus->mnuImport->setEnabled(true);
    ASSERT_TRUE(use(main->menus->mnuImport));

    EXPECT_EQ(TiffTestFiles::pageWidths(workingFile()), (QList<int>{300, 320})) << "the earlier pages stay as they were";
    EXPECT_FALSE(main->isDocumentLoaded());
    EXPECT_TRUE(QFileInfo::exists(next));
    const QStringList shown = boxes.prompts().mid(told);
    ASSERT_EQ(shown.size(), 1) << shown.join(u'|').toStdString();
    EXPECT_TRUE(shown[0].contains(QStringLiteral("holds the pages of an earlier document"))) << shown[0].toStdString();
}
} // namespace
