// The index files of indexed documents, byte for byte against files written out by hand:
// the default record (quotes doubled, separators, line breaks and characters outside
// Latin-1 inside the quotes), XML, and custom header, data and trailer records with their
// count, one file per document and one combined file, the second file and the "_bak"
// copies; the record templates' delimiter rules; the upload hand-off.

#include "foundation/Common_Functions_Dates.h"
#include "output/Profile_Code_ZDXIndex.h"
#include "output/ZdxOutputFixture.h"
#include "settings/ZDX_OMRGroups.h"
#include "support/TiffTestFiles.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Text index files are compared as UTF-8 bytes; the XML index further down is Latin-1 and has its
// expected bytes spelled out.
QByteArray utf8(const QString& s)
{
    return s.toUtf8();
}

class ZdxIndexTest : public ZdxOutputTest
{
protected:
    // The five values every default record starts with, for document base.tif.
    QString head(const QString& base) const
    {
        // Both places are filled by one arg call, so a "%2" inside the base name would not be
        // replaced by the user. Date and time match the fixture's fixed document time, and the 2
        // is the page count.
        return QStringLiteral("\"%1.tif\",\"%2\",\"20240131\",\"093005\",\"2\"").arg(base, user);
    }
};

struct DefaultRecordCase
{
    const char* what;
    QStringList values;
    QString expectedTail; // after the five leading values
};

TEST_F(ZdxIndexTest, DefaultRecordQuotesEveryValueAndDoublesInnerQuotes)
{
    // Quotes are doubled first and the value is then wrapped: a lone quote becomes four, and the
    // three characters quote, comma, quote become three quotes, a comma and three quotes.
    // Separators and line breaks stay as they are inside the quotes.
    const DefaultRecordCase cases[] = {
        {"plain", {"A1", "12.50", "Smith"}, ",\"A1\",\"12.50\",\"Smith\""},
        {"quote inside", {"A\"1", "\"", "O\"Brien"}, ",\"A\"\"1\",\"\"\"\",\"O\"\"Brien\""},
        {"separator inside", {"a,b", "\",\"", ""}, ",\"a,b\",\"\"\",\"\"\",\"\""},
        {"line break inside", {"two\r\nlines", "x", "y"}, ",\"two\r\nlines\",\"x\",\"y\""},
        {"outside Latin-1",
         {QStringLiteral("Zoë Ω"), QStringLiteral("€5"), QStringLiteral("日本")},
         QStringLiteral(",\"Zoë Ω\",\"€5\",\"日本\"")},
    };
    int n = 0;
    for (const DefaultRecordCase& c : cases) {
        SCOPED_TRACE(c.what);
        fill(c.values);
        // The running number gives each case a file of its own, doc1 to doc5, which the count of
        // five after the loop relies on.
        const QString base = QStringLiteral("doc%1").arg(++n);
        Profile_Code::ZDXIndexPaths paths;
        ASSERT_EQ(writeIndex(base, paths), 1);
        EXPECT_EQ(paths.index1, out + u'/' + base + ".txt");
        EXPECT_EQ(read(paths.index1), utf8(head(base) + c.expectedTail + "\r\n"));
    }
    // One file per document: each holds its own record only.
    EXPECT_EQ(QDir(out).entryList({QStringLiteral("*.txt")}).size(), 5);
}

TEST_F(ZdxIndexTest, CombinedFileGrowsByOneRecordPerDocument)
{
    // With combining on, the index is named after the combined name and not after the document, so
    // both calls report the same path and no one.txt appears.
    zdx->setCombineZDXOutput(true);
    fill({"A1", "1", "x"});
    Profile_Code::ZDXIndexPaths first;
    ASSERT_EQ(writeIndex(QStringLiteral("one"), first), 1);
    fill({"B2", "2", "y"});
    Profile_Code::ZDXIndexPaths second;
    ASSERT_EQ(writeIndex(QStringLiteral("two"), second), 1);
    EXPECT_EQ(first.index1, out + "/Invoices.txt");
    EXPECT_EQ(second.index1, first.index1);
    // The second record is appended after the first, in the order of the calls, and each ends with
    // its own line break.
    EXPECT_EQ(read(first.index1),
              utf8(head("one") + ",\"A1\",\"1\",\"x\"\r\n" + head("two") + ",\"B2\",\"2\",\"y\"\r\n"));
    EXPECT_FALSE(QFileInfo::exists(out + "/one.txt"));
}

TEST_F(ZdxIndexTest, BypassJobWritesTheDefaultRecordToTheBypassFile)
{
    fill({"A1", "1", "x"});
    Profile_Code::ZDXIndexPaths paths;
    // The bypass name leads to a shared file name although combining is not switched on here;
    // without it this document's index would be one.txt.
    ASSERT_EQ(writeIndex(QStringLiteral("one"), paths, QStringLiteral("_Bypass")), 1);
    EXPECT_EQ(paths.index1, out + "/_Bypass.txt");
    EXPECT_EQ(read(paths.index1), utf8(head("one") + ",\"A1\",\"1\",\"x\"\r\n"));
}

TEST_F(ZdxIndexTest, NoOutputFileWritesNoRecordButStillHandsOverToTheUpload)
{
    zdx->setNoOutputFile(true);
    job->setUploadName(QStringLiteral("Archive"));
    fill({"A1", "1", "x"});
    Profile_Code::ZDXIndexPaths paths;
    ASSERT_EQ(writeIndex(QStringLiteral("one"), paths), 1);
    // The path is still filled in although no file is written, because the upload is started with
    // it.
    EXPECT_FALSE(QFileInfo::exists(paths.index1));
    EXPECT_EQ(host.uploads, QStringList{"Archive|" + paths.index1});
}

// The upload run reads each date column in the order of the field that wrote it: the profile
// date's mask and each date field's own Format where its value stands alone; the index file
// holds the values as the fields wrote them.
TEST_F(ZdxIndexTest, TheUploadRunKnowsTheMaskOfEachDateColumnWhileItRuns)
{
    job->setUploadName(QStringLiteral("Archive"));
    field(1).setIsDate(true);
    field(1).setFormat(QStringLiteral("MM/DD/YYYY"));
    field(2).setIsDate(true);
    field(2).setFormat(QStringLiteral("DD.MM.YYYY"));
    // The prefix makes the stored value "On 05.02.2041", which is no longer a date standing alone,
    // so this column must get no mask although the field has a Format.
    field(2).setPrefixCharacters(QStringLiteral("On "));
    fill({"A1", "2/5/1941", "05.02.2041"});
    QStringList masks;
    // The masks have to be read from inside the upload call: they are registered just for the run,
    // and the last check expects them gone afterwards.
    host.duringUpload = [&](const QString& indexFile) {
        // Five leading values come before the fields, so the fields sit in columns 6 to 8. Column
        // 3 is the profile date, column 7 the second field, and column 9 lies past the end and
        // must give no mask.
        for (int column = 1; column <= 9; ++column)
            masks << Common_Functions::IndexFileDateMask(indexFile, column);
    };
    Profile_Code::ZDXIndexPaths paths;
    ASSERT_EQ(writeIndex(QStringLiteral("one"), paths), 1);
    EXPECT_EQ(masks, (QStringList{QString(), QString(), QStringLiteral("yyyymmdd"), QString(), QString(), QString(),
                                  QStringLiteral("MM/DD/YYYY"), QString(), QString()}));
    EXPECT_EQ(read(paths.index1), utf8(head("one") + ",\"A1\",\"2/5/1941\",\"On 05.02.2041\"\r\n"));
    EXPECT_TRUE(Common_Functions::IndexFileDateMask(paths.index1, 7).isEmpty()) << "forgotten after the run";
}

TEST_F(ZdxIndexTest, FailedUploadReturnsZeroWithBothPathsAndKeepsTheFiles)
{
    job->setUploadName(QStringLiteral("Archive"));
    host.uploadSucceeds = false;
    // Switched off beforehand so that finding it on afterwards proves that the failed upload
    // turned it back on.
    host.panelEnabled = false;
    fill({"A1", "1", "x"});
    Profile_Code::ZDXIndexPaths paths;
    EXPECT_EQ(writeIndex(QStringLiteral("one"), paths), 0);
    EXPECT_EQ(paths.failed1, out + "/one.txt");
    // The second path is reported even though no second file was set up in this test.
    EXPECT_EQ(paths.failed2, out + "/one_2.txt");
    EXPECT_TRUE(host.panelEnabled);
    EXPECT_FALSE(Profiling().ZDXDocumentDone);
    // Neither the index nor the document is removed after the failure, so both are still there for
    // another attempt.
    EXPECT_TRUE(QFileInfo::exists(out + "/one.txt"));
    EXPECT_TRUE(QFileInfo::exists(out + "/one.tif"));
}

TEST_F(ZdxIndexTest, XmlIndexEscapesValuesAndNamesAndAddsOneFileElementPerDocument)
{
    zdx->setOutputZDXAsXML(true);
    zdx->setCombineZDXOutput(true);
    // An element name cannot start with a digit or contain spaces or angle brackets: the three bad
    // characters each turn into an underscore and one more goes in front, which gives
    // "_2nd__Name_".
    field(2).setName(QStringLiteral("2nd <Name>"));
    fill({"A&1", "<5>", QStringLiteral("Zoë Ω \"q\"")});
    Profile_Code::ZDXIndexPaths paths;
    ASSERT_EQ(writeIndex(QStringLiteral("one"), paths), 1);
    fill({"B2", "7", "x"});
    Profile_Code::ZDXIndexPaths again;
    ASSERT_EQ(writeIndex(QStringLiteral("two"), again), 1);
    EXPECT_EQ(paths.index1, out + "/Invoices.xml");
    const QByteArray u = user.toLatin1();
    // The file is declared as ISO-8859-1, so ë is the single byte EB, while Ω has no place in that
    // set and becomes the reference &#937;. Quotes stay plain in element text. The second
    // document's element goes in before the closing root tag, which has no line break after it.
    const QByteArray expected = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
                                "<velmora_zdx_indexes>\r\n"
                                "\t<file name=\"one.tif\">\r\n"
                                "\t\t<filename>one.tif</filename>\r\n"
                                "\t\t<processed_by>" +
                                u +
                                "</processed_by>\r\n"
                                "\t\t<processed_date>20240131</processed_date>\r\n"
                                "\t\t<processed_time>09:30:05</processed_time>\r\n"
                                "\t\t<page_count>2</page_count>\r\n"
                                "\t\t<Invoice_No>A&amp;1</Invoice_No>\r\n"
                                "\t\t<Amount>&lt;5&gt;</Amount>\r\n"
                                "\t\t<_2nd__Name_>Zo\xeb &#937; \"q\"</_2nd__Name_>\r\n"
                                "\t</file>\r\n"
                                "\t<file name=\"two.tif\">\r\n"
                                "\t\t<filename>two.tif</filename>\r\n"
                                "\t\t<processed_by>" +
                                u +
                                "</processed_by>\r\n"
                                "\t\t<processed_date>20240131</processed_date>\r\n"
                                "\t\t<processed_time>09:30:05</processed_time>\r\n"
                                "\t\t<page_count>2</page_count>\r\n"
                                "\t\t<Invoice_No>B2</Invoice_No>\r\n"
                                "\t\t<Amount>7</Amount>\r\n"
                                "\t\t<_2nd__Name_>x</_2nd__Name_>\r\n"
                                "\t</file>\r\n"
                                "</velmora_zdx_indexes>";
    EXPECT_EQ(read(paths.index1), expected);
}

TEST_F(ZdxIndexTest, CustomRecordsKeepHeaderFirstTrailerLastAndCountTheRecords)
{
    zdx->setOutputZDXAsCustomFormat(true);
    zdx->setCombineZDXOutput(true);
    zdx->setUseZDXOutputIndexHeaderRecordFormat(true);
    // The header is written before there is a data record, so its count is 0, and it keeps that
    // number when the second document is added.
    zdx->setZDXOutputIndexHeaderRecordFormat(QStringLiteral("HDR <<COUNT>>"));
    zdx->setUseZDXOutputIndexDataRecordFormat(true);
    zdx->setZDXOutputIndexDataRecordFormat(QStringLiteral("<<COUNT>>,<<f1>>,<<f3>>"));
    zdx->setUseZDXOutputIndexTrailerRecordFormat(true);
    zdx->setZDXOutputIndexTrailerRecordFormat(QStringLiteral("Total Records = <<COUNT>>"));
    // The second file: tab-delimited, its own extension and count, no header.
    zdx->setUseZDXOutputIndexDataRecordFormat(true, 1);
    // The setting holds the two characters backslash and t, not a real tab; the output turns them
    // into one. In the same way the characters \013 in the trailer below stand for a line break.
    zdx->setZDXOutputFieldDelimiter(QStringLiteral("\\t"), 1);
    zdx->setZDXOutputIndexDataRecordFormat(QStringLiteral("<<f1>>\\t<<COUNT>>"), 1);
    zdx->setUseZDXOutputIndexTrailerRecordFormat(true, 1);
    zdx->setZDXOutputIndexTrailerRecordFormat(QStringLiteral("END\\013<<COUNT>>"), 1);
    zdx->setZDXOutputFileExtension(QStringLiteral("csv"), 1);
    zdx->setMakeBackupCopyOfIndexFiles(true);

    fill({"A1", "1", "O\"Brien"});
    Profile_Code::ZDXIndexPaths paths;
    ASSERT_EQ(writeIndex(QStringLiteral("one"), paths), 1);
    fill({"B2", "2", "line\r\nbreak"});
    Profile_Code::ZDXIndexPaths again;
    ASSERT_EQ(writeIndex(QStringLiteral("two"), again), 1);

    // The second file gets "_2" after the combined name and takes its own extension, here given
    // without a leading dot.
    EXPECT_EQ(again.index1, out + "/Invoices.txt");
    EXPECT_EQ(again.index2, out + "/Invoices_2.csv");
    // The old trailer is taken off before the second record is added, so it appears once, at the
    // end, with the new count. In custom records a line break within a value becomes a space,
    // unlike in the default record, which keeps it.
    const QByteArray file1 = "\"HDR 0\"\r\n"
                             "\"1\",\"A1\",\"O\"\"Brien\"\r\n"
                             "\"2\",\"B2\",\"line break\"\r\n"
                             "\"Total Records = 2\"\r\n";
    EXPECT_EQ(read(again.index1), file1);
    // The two-line trailer loses only its last line before the next record.
    const QByteArray file2 = "A1\t1\r\nEND\r\nB2\t3\r\nEND\r\n3\r\n";
    EXPECT_EQ(read(again.index2), file2);
    // The backup copies are refreshed with each document and must equal the final files, not the
    // state after the first one. The "_bak" goes before the extension.
    EXPECT_EQ(read(out + "/Invoices_bak.txt"), file1);
    EXPECT_EQ(read(out + "/Invoices_2_bak.csv"), file2);
}

TEST_F(ZdxIndexTest, CustomRecordsPerDocumentStartAFreshFileEachTime)
{
    zdx->setOutputZDXAsCustomFormat(true);
    zdx->setUseZDXOutputIndexDataRecordFormat(true);
    // Here <<s5>> is the page count, so the three parts come out as A1, 2 and 1.
    zdx->setZDXOutputIndexDataRecordFormat(QStringLiteral("<<f1>>;<<s5>>;<<COUNT>>"));
    zdx->setZDXOutputFieldDelimiter(QStringLiteral(";"));
    // The extension may be given with its dot: ".dat" yields one.dat and not a name with two dots.
    zdx->setZDXOutputFileExtension(QStringLiteral(".dat"));
    fill({"A1", "1", "x"});
    Profile_Code::ZDXIndexPaths paths;
    QFile::remove(out + "/one.dat");
    // Opening for writing creates an empty file, and the temporary object closes it again at the
    // end of the statement. The leftover must not add to the record count, which stays at 1.
    ASSERT_TRUE(QFile(out + "/one.dat").open(QIODevice::WriteOnly)); // left by an earlier run
    ASSERT_EQ(writeIndex(QStringLiteral("one"), paths), 1);
    EXPECT_EQ(paths.index1, out + "/one.dat");
    EXPECT_EQ(read(paths.index1), "A1;2;1\r\n");
}

TEST_F(ZdxIndexTest, UndefinedCustomDataRecordIsReportedAndOutputGoesOn)
{
    // The custom format is switched on without any data record template, which is reported to the
    // operator but does not make the call fail.
    zdx->setOutputZDXAsCustomFormat(true);
    fill({"A1", "1", "x"});
    Profile_Code::ZDXIndexPaths paths;
    EXPECT_EQ(writeIndex(QStringLiteral("one"), paths), 1);
    ASSERT_FALSE(boxes.prompts().isEmpty());
    EXPECT_EQ(boxes.prompts().front(),
              QStringLiteral("An error was detected with the custom ZDX indexes settings!\r"
                             "The custom data record for output file 1 has not been "
                             "defined!"));
}

// A template is formatted with the given delimiter, written out with its backslashes as an
// operator would type it, and compared with the finished text of the record.
struct TemplateCase
{
    const char* what;
    const char* templateText;
    const char* delimiter;
    bool quoted;
    QString expected;
};

TEST_F(ZdxIndexTest, RecordTemplatesFollowTheirDelimiterRules)
{
    fill({"A1", "12,50", "O\"Brien"});
    // The first two fields are given a zone area and marked as images, so they get image file
    // names; the third is left alone and its <<z3>> comes out empty.
    field(0).setUseZoneAsImage(true);
    field(0).setZoneRight(100);
    field(0).setZoneBottom(50);
    field(1).setUseZoneAsImage(true);
    field(1).setZoneRight(100);
    field(1).setZoneBottom(50);
    field(1).setImageFilename(1); // named by field 1's value
    // Together with the value of field 1 this gives A1.jpg: the type is written in lower case as
    // the extension, whereas the first field falls back to the document name with _z1.
    field(1).setZoneImageOutputType(QStringLiteral("JPG"));
    const QStringList zone = Profile_Code::GetZoneValues(*zdx);
    const QStringList zoneFiles = Profile_Code::GetZoneFileNames(*zdx, zone, QStringLiteral("doc.tif"));
    // The order matters: entry n of this list is what <<s n>> stands for, so <<s5>> is the page
    // count "2" and <<s8>> is "pc".
    const QStringList system{"a/doc.tif", "op", "20240131", "093005", "2", "in.tif", "/in/in.tif", "pc"};
    // The delimiter decides how commas and backslash codes in the template are read. With a comma,
    // "\," stays as text, and a comma at the end or right before a break falls away. With an empty
    // delimiter the template's own commas go, yet the one inside the value 12,50 stays. With "|"
    // even \013 is left as typed. Placeholder names work in either case, and nn in a time format
    // means minutes.
    const TemplateCase cases[] = {
        {"tab", "<<f1>>\\t<<f2>>\\013<<f3>>", "\\t", false, "A1\t12,50\r\nO\"Brien"},
        {"comma quoted", "<<f1>>,<<f2>>", ",", true, "\"A1\",\"12,50\""},
        {"escaped comma stays inside", "<<f1>>\\,x,<<f2>>", ",", true, "\"A1,x\",\"12,50\""},
        {"inner quote doubled", "<<f3>>,<<f1>>", ",", true, "\"O\"\"Brien\",\"A1\""},
        {"comma unquoted drops the last comma", "<<f1>>,<<f2>>,", ",", false, "A1,12,50"},
        {"empty delimiter removes the template's commas", "<<f1>>,x,<<f2>>", "", false, "A1x12,50"},
        {"other delimiter leaves the template", "<<s1>>|<<S5>>|<<filesize>>|<<count>>\\013", "|", false,
         "a/doc.tif|2|1234|7\\013"},
        {"break after quote", "<<f1>>,\\013<<f2>>", ",", true, "\"A1\"\r\n\"12,50\""},
        {"dates", "<<S3(yyyy-mm-dd)>> <<S4(hh:nn)>>", "|", false, "2024-01-31 09:30"},
        {"zone files", "<<z1>> <<z2>> <<z3>>", "|", false, "doc_z1.tif A1.jpg "},
        {"system values", "<<s2>>,<<s6>>,<<s7>>,<<s8>>", ",", false, "op,in.tif,/in/in.tif,pc"},
    };
    for (const TemplateCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The 7 and the 1234 are the record count and the file size that <<count>> and
        // <<filesize>> must return.
        EXPECT_EQ(Profile_Code::FormatIndexRecord(*zdx, QString::fromUtf8(c.templateText),
                                                  QString::fromLatin1(c.delimiter), 1, system, zone,
                                                  zoneFiles, 7, 1234, QString(), c.quoted, time),
                  c.expected);
    }
}

TEST_F(ZdxIndexTest, FixedWidthFieldsArePaddedOrCutToTheirLength)
{
    zdx->setUseFixedWidthFields(true);
    // "A1" is filled up with three spaces to five characters, and "123456" is cut after the third.
    field(0).setMaxLength(5);
    field(1).setMaxLength(3);
    fill({"A1", "123456", "x"});
    const QStringList zone = Profile_Code::GetZoneValues(*zdx);
    EXPECT_EQ(Profile_Code::FormatIndexRecord(*zdx, QStringLiteral("<<f1>><<f2>>|"), QStringLiteral("|"), 1,
                                              {}, zone, {}, 1, 0, QString(), false, time),
              QStringLiteral("A1   123|"));
}

TEST_F(ZdxIndexTest, OmrGroupsJoinTheirMemberValuesWithTheDelimiter)
{
    field(0).setUseZoneAsOMRZone(true);
    field(1).setUseZoneAsOMRZone(true);
    fill({"1", "0", "x"});
    zdx->OMRGroups().Resize(1);
    // Members are numbered from 1, so {1, 2} means field(0) and field(1), whose values are "1" and
    // "0".
    zdx->OMRGroups().item_index(0)->setMembers({1, 2});
    // The members of <<G1>> are quoted one by one and joined with the delimiter, so a group
    // spreads over several columns: two from <<G1>> and one from <<H1>> make three.
    EXPECT_EQ(Profile_Code::FormatIndexRecord(*zdx, QStringLiteral("<<G1>>,<<H1>>"), QStringLiteral(","), 1,
                                              {}, {}, {}, 1, 0, QString(), true, time),
              QStringLiteral("\"1\",\"0\",\"1\""));
    EXPECT_EQ(Profile_Code::FormatIndexRecord(*zdx, QStringLiteral("<<G1>>;<<H1>>"), QStringLiteral(";"), 1,
                                              {}, {}, {}, 1, 0, QString(), false, time),
              QStringLiteral("1;0;1"));
}

TEST_F(ZdxIndexTest, OutputValuesTakePrefixSuffixAndTheFieldsOutputRules)
{
    // A prefix may itself hold a placeholder. GetZoneValues is given no document time, so the year
    // is that of the current day and not 2024, which is why the expected value is worked out at
    // run time.
    field(0).setPrefixCharacters(QStringLiteral("<<S3(yyyy)>>-"));
    field(0).setSuffixCharacters(QStringLiteral("/end"));
    // Both characters are taken out wherever they stand, so "$1,250" becomes "1250".
    field(1).setCharactersToRemove(QStringLiteral("$,"));
    // The replacement takes effect here on an empty value, which comes out as "none".
    field(2).setReplaceOutputStringTo(QStringLiteral("none"));
    fill({"A1", "$1,250", ""});
    const QStringList values = Profile_Code::GetZoneValues(*zdx);
    ASSERT_EQ(values.size(), 3);
    EXPECT_EQ(values[0], QString::number(QDate::currentDate().year()) + "-A1/end");
    EXPECT_EQ(values[1], QStringLiteral("1250"));
    EXPECT_EQ(values[2], QStringLiteral("none"));
}

TEST_F(ZdxIndexTest, ZoneImagesAreCopiedBesideTheDocumentUnderTheirZName)
{
    field(1).setUseZoneAsImage(true);
    field(1).setZoneRight(10);
    field(1).setZoneBottom(10);
    // Although the image is set to be named by field 1, whose value is INV7, the copy beside the
    // document is still expected as one_z2.tif.
    field(1).setImageFilename(1);
    // The number in the cached name is the field's position counted from 1, so this belongs to
    // field(1). The file stays empty, because the test looks at names and not at image content.
    const QString cached = cacheFolder() + "/zone_2_image.tif";
    ASSERT_TRUE(QFile(cached).open(QIODevice::WriteOnly));
    fill({"INV7", "1", "x"});
    Profile_Code::ZDXIndexPaths paths;
    ASSERT_EQ(writeIndex(QStringLiteral("one"), paths), 1);
    EXPECT_TRUE(QFileInfo::exists(out + "/one_z2.tif"));
    // The cached image must be gone once its copy stands beside the document.
    EXPECT_FALSE(QFileInfo::exists(cached));
}

} // namespace

namespace {

TEST_F(ZdxIndexTest, BothTiffFormsWriteEveryPageAsAFileOfItsOwn)
{
    zdx->setOutputBothTIFFormats(true);
    // The format supplies the ending of the page files: page 1 of one.tif goes to one_001.tif. The
    // expected names below are padded to three digits to match.
    job->setPageNumberFormat(QStringLiteral("_000"));
    // Three different pages are written, so a page file holding the wrong page would be noticed by
    // its fingerprint.
    ASSERT_TRUE(TiffTestFiles::writeBilevel(out + "/one.tif", {5, 6, 7}));
    fill({"A1", "1", "x"});
    Profile_Code::ZDXIndexPaths paths;
    ASSERT_EQ(writeIndex(QStringLiteral("one"), paths), 1);
    const QList<QByteArray> pages = TiffTestFiles::fingerprints(out + "/one.tif");
    // Fatal on purpose, since the loop reads pages[0] to pages[2]. The multi-page file must also
    // still be complete after the split.
    ASSERT_EQ(pages.size(), 3);
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(
            TiffTestFiles::fingerprints(out + QStringLiteral("/one_%1.tif").arg(n, 3, 10, QLatin1Char('0'))),
            QList<QByteArray>{pages[n - 1]})
            << n;
}

TEST_F(ZdxIndexTest, CombinedFileForAnUploadStartsAfreshAndTheImportFileGoesAfterOutput)
{
    zdx->setCombineZDXOutput(true);
    job->setUploadName(QStringLiteral("Archive"));
    job->setDeleteImportFileAfterProfiling(true);
    const QString imported = tmp.write(QStringLiteral("in/scan.tif"), "tif");
    // The file of the same base name next to the imported scan is removed along with it, although
    // only the scan is named as the opened file.
    tmp.write(QStringLiteral("in/scan.xml"), "<x/>");
    Startup().OpenedFilePath = imported;
    // This stands for records of an earlier run. The file handed to the upload must hold just the
    // new document's record, or old records would be uploaded twice.
    tmp.write(QStringLiteral("out/Invoices.txt"), "\"uploaded before\"\r\n");
    fill({"A1", "1", "x"});
    Profile_Code::ZDXIndexPaths paths;
    ASSERT_EQ(writeIndex(QStringLiteral("one"), paths), 1);
    EXPECT_EQ(read(paths.index1), utf8(head("one") + ",\"A1\",\"1\",\"x\"\r\n"));
    EXPECT_EQ(host.uploads, QStringList{"Archive|" + paths.index1});
    // The path given to the upload is also left in the shared profiling state.
    EXPECT_EQ(Profiling().UploadInputFile, paths.index1);
    EXPECT_FALSE(QFileInfo::exists(imported));
    EXPECT_FALSE(QFileInfo::exists(tmp.file(QStringLiteral("in/scan.xml"))));
}

// What may already stand at a document's own index name (one file per document, backup
// copies on, the zone-exception file beside the default record): only what holds nothing,
// or holds this document's own records, is written over; anything of another document, or
// anything that cannot be read, stays as it was and the index takes the first free name
// with every file of it.
struct StandingCase
{
    const char* what;
    const char* file; // below out
    QByteArray bytes; // "" with folder: a folder of that name
    bool folder;
    bool freeName; // the index goes to "one(1).txt"
};

TEST_F(ZdxIndexTest, AnIndexNameHeldByAnotherDocumentIsKeptAndTheIndexTakesAFreeName)
{
    // Backups are switched on because their names count too: a foreign one_bak.txt alone pushes
    // the index to one(1).txt, even though one.txt itself is free.
    zdx->setMakeBackupCopyOfIndexFiles(true);
    // What decides is the file name in the first value of the records: "one.tif" alone may be
    // replaced, while "one.tif" followed by "two.tif" may not. The byte array gets an explicit
    // length because its first byte is zero and would otherwise end it at once.
    const StandingCase cases[] = {
        {"another document's record", "one.txt", "\"other.tif\",\"x\"\r\n", false, true},
        {"a record of ours among another's", "one.txt", "\"one.tif\",\"x\"\r\n\"two.tif\",\"y\"\r\n", false,
         true},
        {"a backup of another document's index", "one_bak.txt", "\"other.tif\",\"x\"\r\n", false, true},
        {"a zone-exception file without its index", "one.ze", "2\r\n", false, true},
        {"a folder at the index name", "one.txt", "", true, true},
        {"bytes that are no record", "one.txt", QByteArray("\0\xff\xfe\x01", 4), false, true},
        {"an empty file", "one.txt", "", false, false},
        {"this document's earlier record", "one.txt", "\"one.tif\",\"old\"\r\n", false, false},
        {"this document's earlier backup", "one_bak.txt", "\"one.tif\",\"old\"\r\n", false, false},
    };
    for (const StandingCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The output folder is removed and made again for each case, so that a one(1).txt from the
        // case before cannot push the index on to yet another name.
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        const QString standing = out + u'/' + QString::fromLatin1(c.file);
        if (c.folder)
            ASSERT_TRUE(QDir().mkpath(standing));
        else
            tmp.write(QStringLiteral("out/") + QString::fromLatin1(c.file), c.bytes);
        fill({"A1", "1", "x"});
        Profile_Code::ZDXIndexPaths paths;
        // The recorded messages pile up over the loop, so the count before the call marks where
        // this case's own messages begin.
        const qsizetype told = boxes.prompts().size();
        ASSERT_EQ(writeIndex(QStringLiteral("one"), paths), 1);
        // The operator is told only when the index went elsewhere.
        EXPECT_EQ(boxes.prompts().mid(told),
                  c.freeName
                      ? QStringList{"The index of one.tif is stored in " + out + "/one(1).txt: " + out +
                                    "/one.txt holds the index record of another document and was kept."}
                      : QStringList());
        const QString expected = out + (c.freeName ? "/one(1).txt" : "/one.txt");
        EXPECT_EQ(paths.index1, expected);
        // This names the index name that was refused, out/one.txt, even where the thing in the way
        // was the backup or the zone-exception file.
        EXPECT_EQ(paths.keptIndexFile, c.freeName ? out + "/one.txt" : QString());
        EXPECT_EQ(read(expected), utf8(head("one") + ",\"A1\",\"1\",\"x\"\r\n"));
        // The backup has to follow the index to its free name, so that the two still belong
        // together.
        EXPECT_EQ(read(Profile_Code::BackupIndexFile(expected)), read(expected));
        if (c.freeName) {
            // A folder cannot be read back as bytes, so for that case it is enough that it is
            // still a folder.
            if (c.folder)
                EXPECT_TRUE(QFileInfo(standing).isDir());
            else
                EXPECT_EQ(read(standing), c.bytes);
        }
    }
}

// With an upload type, the combined file starts anew for each document: records the upload
// run has not taken (another document's, its upload failed) stay, and the run gets a file of
// its own.
TEST_F(ZdxIndexTest, CombinedFileForAnUploadKeepsRecordsTheRunHasNotTaken)
{
    zdx->setCombineZDXOutput(true);
    job->setUploadName(QStringLiteral("Archive"));
    // The failed upload is what leaves the record untaken: each call returns 0, but its index
    // stays on disk.
    host.uploadSucceeds = false;
    fill({"A1", "1", "x"});
    Profile_Code::ZDXIndexPaths first;
    ASSERT_EQ(writeIndex(QStringLiteral("one"), first), 0);
    EXPECT_EQ(first.index1, out + "/Invoices.txt");
    // The same document again: its own record is written anew.
    Profile_Code::ZDXIndexPaths again;
    // Same document, same file: the record is replaced and not appended, so the file still holds
    // one record after two attempts.
    ASSERT_EQ(writeIndex(QStringLiteral("one"), again), 0);
    EXPECT_EQ(again.index1, out + "/Invoices.txt");
    EXPECT_EQ(read(again.index1), utf8(head("one") + ",\"A1\",\"1\",\"x\"\r\n"));
    // Another document: the failed one's record stays.
    host.uploadSucceeds = true;
    fill({"B2", "2", "y"});
    Profile_Code::ZDXIndexPaths other;
    ASSERT_EQ(writeIndex(QStringLiteral("two"), other), 1);
    // The free name is built from the combined name, as the number goes in before the extension,
    // and the upload is started with this new file rather than with the one that was kept.
    EXPECT_EQ(other.index1, out + "/Invoices(1).txt");
    EXPECT_EQ(other.keptIndexFile, out + "/Invoices.txt");
    EXPECT_EQ(read(out + "/Invoices.txt"), utf8(head("one") + ",\"A1\",\"1\",\"x\"\r\n"));
    EXPECT_EQ(read(other.index1), utf8(head("two") + ",\"B2\",\"2\",\"y\"\r\n"));
    EXPECT_EQ(host.uploads.back(), "Archive|" + other.index1);
}

// With the messages on, the message that names the stored document and its index says so.
TEST_F(ZdxIndexTest, TheStoredMessageNamesTheFreeIndexNameAndTheFileKept)
{
    // Both switches have to be off for the message about the stored document to appear.
    zdx->setSuppressZDXMessages(false);
    job->setSuppressProfileMessages(false);
    tmp.write(QStringLiteral("out/one.txt"), "\"other.tif\",\"x\"\r\n");
    fill({"A1", "1", "x"});
    Profile_Code::ZDXIndexPaths paths;
    ASSERT_EQ(writeIndex(QStringLiteral("one"), paths), 1);
    // Comparing the whole list also proves that the notice about the kept file is part of this one
    // message and does not come in a box of its own as well.
    EXPECT_EQ(boxes.prompts(),
              QStringList{"Document stored in " + out + "/one.tif\rIndexes stored in " + out +
                          "/one(1).txt\r" + out +
                          "/one.txt holds the index record of another document and was kept."});
}

// A combined XML file that does not read as XML is kept aside, and a second one is kept
// beside the first rather than over it.
TEST_F(ZdxIndexTest, UnreadableCombinedXmlFilesAreEachKeptAside)
{
    zdx->setCombineZDXOutput(true);
    zdx->setOutputZDXAsXML(true);
    fill({"A1", "1", "x"});
    // The first text breaks off inside a tag; the second starts with a zero byte, so its length of
    // 10 is given explicitly.
    for (const QByteArray& damaged :
         {QByteArray("<velmora_zdx_indexes><file"), QByteArray("\0\1 not xml", 10)}) {
        // This puts the damaged content over the good file that the previous round left behind, so
        // the second round again meets an unreadable one.
        tmp.write(QStringLiteral("out/Invoices.xml"), damaged);
        Profile_Code::ZDXIndexPaths paths;
        ASSERT_EQ(writeIndex(QStringLiteral("one"), paths), 1);
        // A new file is started in place of the damaged one and holds a single record for this
        // document.
        EXPECT_EQ(Profile_Code::IndexRecordCount(paths.index1, QStringLiteral("one.tif"), true), 1);
    }
    // The first damaged file must still have its own bytes after the second round; the second one
    // moves on to the name with (1).
    EXPECT_EQ(read(out + "/Invoices_unreadable.xml"), QByteArray("<velmora_zdx_indexes><file"));
    EXPECT_EQ(read(out + "/Invoices_unreadable(1).xml"), QByteArray("\0\1 not xml", 10));
}

} // namespace
