/*
 * Checks that a barcode collection reads its named sheets from a settings file, writes back only
 * what differs from the defaults, and exports or removes sheets by name. SetUp writes the shared
 * fixture text, opens the store and hands it to the collection; each test then calls Load before
 * anything else on the collection. Results are mostly compared as exact section or file bytes, so
 * key order, quoting and line endings count as much as the values.
 */
#include "settings/Barcode_Collection.h"
#include "support/SettingsFileTest.h"

#include <gtest/gtest.h>

namespace {
// Cover holds a value equal to its built-in default (BarcodeStyle) and one equal to its
// defaults-section value (BarcodeHeight); the names list has blanks, an empty entry and a
// repeat in other letter case.
const QByteArray kBarcodeFixture =
    "[BCR PRINT DEFAULTS]\r\nBarcodeHeight=600\r\n\r\n"
    "[Barcodes]\r\nBarcodeNames=\" Cover ;;COVER;Patch\"\r\n\r\n"
    "[Barcodes_Cover]\r\nBarcodeValue=\"ABC\"\r\nBarcodeStyle=3\r\nBarcodeHeight=600\r\n"
    "BarcodePrinterCopies=2\r\n\r\n"
    "[Barcodes_Patch]\r\nBarcodeStyle=18\r\nBarCodePrintVertically=True\r\n";

class Barcodes : public SettingsFileTest
{
protected:
    void SetUp() override
    {
        SettingsFileTest::SetUp();
        writeFile(kBarcodeFixture);
        open();
        barcodes.setSettingsStore(&store);
    }
    // As a member of the derived class it is destroyed before the base fixture's members.
    Barcode_Collection barcodes;
};
} // namespace

TEST_F(Barcodes, LoadSaveKeepOnlyWhatDiffersFromTheDefaults)
{
    ASSERT_TRUE(barcodes.Load(true));
    // " Cover ;;COVER;Patch" is trimmed, loses its empty entry and keeps the first spelling of a
    // repeat; _Default joins at the end though the file never lists it.
    EXPECT_EQ(barcodes.names(), (QStringList{q("Cover"), q("Patch"), q("_Default")}));
    EXPECT_TRUE(barcodes.Item(q("_Default"))->isLoaded());
    // The fixture has no section for _Default, so 600 comes from the defaults section.
    EXPECT_EQ(barcodes.Item(q("_Default"))->BarcodeHeight(), 600);

    const auto cover = barcodes.Item(q("cover"));
    ASSERT_TRUE(cover->Load());
    EXPECT_EQ(cover->BarcodeValue(), q("ABC"));
    EXPECT_EQ(cover->BarcodeStyle(), 3);
    EXPECT_EQ(cover->BarcodePrinterCopies(), 2);
    // Neither Cover nor the defaults section sets this key, so 36 is the built-in value.
    EXPECT_EQ(cover->BarcodeTextFontSize(), 36);
    EXPECT_TRUE(cached("BCR PRINT DEFAULTS", "BarcodeTextFontSize")) << "a missing default is created";

    clearLog();
    ASSERT_TRUE(barcodes.Save(true));
    EXPECT_EQ(section("Barcodes_Cover"),
              QByteArray("[Barcodes_Cover]\r\nBarcodeValue=\"ABC\"\r\nBarcodePrinterCopies=2\r\n"));
    EXPECT_TRUE(fileBytes().contains("[Barcodes]\r\nBarcodeNames=\"Cover;Patch;_Default\"\r\n"));
    // Only the first four lines are pinned; clearLog() above keeps the load's lines out.
    EXPECT_EQ(texts().mid(0, 4),
              (QStringList{q("Saving barcode settings"), q("Saving Barcodes"), q("Saving Barcode Cover"),
                           q("Barcode saved Cover Successfully")}));
}

TEST_F(Barcodes, ExportHoldsTheNamedSheetsAndTheirNamesList)
{
    ASSERT_TRUE(barcodes.Load(false));
    CollectionEvents events(barcodes, "src", &Barcode_Collection::BarcodeTransfering,
                            &Barcode_Collection::BarcodeCopying, &Barcode_Collection::BarcodeLoading,
                            &Barcode_Collection::BarcodeTransfered, &Barcode_Collection::BarcodeCopied);
    // Patch is asked for first, against the order in the source, and that order carries through to
    // the events, the sections and the names list. Patch also gains a height of 600, which it had
    // only inherited.
    ASSERT_TRUE(barcodes.ExportItemsTo(path("Export.cfg"), {q("Patch"), q("Cover")}, true));
    EXPECT_EQ(events.seen, (QStringList{q("src Copying Patch"), q("src Copied Patch"), q("src Copying Cover"),
                                        q("src Copied Cover")}));
    // Measured against the export file's defaults (the built-in ones): the height moves in.
    EXPECT_EQ(
        fileBytes("Export.cfg"),
        QByteArray(
            "[Barcodes_Patch]\r\nBarcodeStyle=18\r\nBarcodeHeight=600\r\nBarCodePrintVertically=True\r\n"
            "\r\n[Barcodes_Cover]\r\nBarcodeValue=\"ABC\"\r\nBarcodeHeight=600\r\n"
            "BarcodePrinterCopies=2\r\n\r\n[Barcodes]\r\nBarcodeNames=\"Patch;Cover\"\r\n"));
}

TEST_F(Barcodes, RemovingTheBuiltInSheetKeepsItsSection)
{
    rewriteFile(kBarcodeFixture + "\r\n[Barcodes__Default]\r\nBarcodeStyle=7\r\n");
    ASSERT_TRUE(barcodes.Load(true));
    // Both removals succeed and shorten the names list, but only Patch loses its section.
    EXPECT_TRUE(barcodes.Remove(q("_Default"), true));
    EXPECT_TRUE(barcodes.Remove(q("Patch"), true));
    EXPECT_EQ(barcodes.names(), (QStringList{q("Cover")}));
    EXPECT_EQ(sectionNames(), (QStringList{q("BCR PRINT DEFAULTS"), q("Barcodes"), q("Barcodes_Cover"),
                                           q("Barcodes__Default")}));
    EXPECT_TRUE(fileBytes().contains("BarcodeNames=\"Cover\""));
}
