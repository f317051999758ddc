// The archive destination through the upload run: store.xml, the Documents folder and the
// volume usage file byte for byte, the volume limit, a store that cannot be read, and
// documents named outside the upload roots.

#include "UploadRunFixture.h"

#include <gtest/gtest.h>

namespace {

// Stops right after the data tag with no line break, because every record and the tail begin with
// their own. Head plus tail is therefore the whole empty store, and records go between the two
// unchanged. The tabs and CRLF line ends count, since the tests compare bytes.
const QByteArray kStoreHead = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
                              "<store>\r\n"
                              "\t<structure>\r\n"
                              "\t\t<fields>\r\n"
                              "\t\t\t<field index=\"1\">\r\n"
                              "\t\t\t\t<name>Client Name</name>\r\n"
                              "\t\t\t</field>\r\n"
                              "\t\t\t<field index=\"2\">\r\n"
                              "\t\t\t\t<name>Ref</name>\r\n"
                              "\t\t\t</field>\r\n"
                              "\t\t</fields>\r\n"
                              "\t</structure>\r\n"
                              "\t<data>";
const QByteArray kStoreTail = "\r\n\t</data>\r\n</store>";

// Builds one record as the store should hold it. Nothing is escaped here, so a caller passes text
// already in XML form, such as "Beta &amp; Co". The field name "Client Name" becomes the element
// Client_Name, because an element name cannot hold a space.
QByteArray archiveRecord(int index, const QByteArray& client, const QByteArray& ref, const QByteArray& path)
{
    return "\r\n\t\t<record index=\"" + QByteArray::number(index) + "\">\r\n\t\t\t<Client_Name>" + client +
           "</Client_Name>\r\n\t\t\t<Ref>" + ref + "</Ref>\r\n\t\t\t<path>" + path +
           "</path>\r\n\t\t</record>";
}

// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class ArchiveRunTest : public UploadRunTest
{
};

} // namespace

TEST_F(ArchiveRunTest, NewStoreHoldsTheStructureTheRecordsTheDocumentsAndTheUsage)
{
    // Different letters and lengths, so that two swapped documents or a wrong sum would show in
    // the comparisons below.
    const QByteArray a(300, 'a'), b(123, 'b');
    document(QStringLiteral("scan.tif"), a);
    // The document lies in a subfolder, but its copy goes straight into Documents as 2.pdf: the
    // record number with the document's own extension.
    document(QStringLiteral("sub/letter.pdf"), b);
    // The ampersand is plain text in the index row and has to come out escaped in the store.
    const QString index = indexFile("scan.tif,Acme,R1\r\nsub/letter.pdf,Beta & Co,R2\r\n");

    ASSERT_TRUE(run());

    const QByteArray store = kStoreHead + archiveRecord(1, "Acme", "R1", "Documents/1.tif") +
                             archiveRecord(2, "Beta &amp; Co", "R2", "Documents/2.pdf") + kStoreTail;
    EXPECT_EQ(bytesOf(archived(QStringLiteral("store.xml"))), store);
    EXPECT_EQ(bytesOf(archived(QStringLiteral("Documents/1.tif"))), a);
    EXPECT_EQ(bytesOf(archived(QStringLiteral("Documents/2.pdf"))), b);
    // The usage: the start value, the documents and the whole new store.
    EXPECT_EQ(bytesOf(archived(QStringLiteral("Volume_Disk_Usage.cfg"))),
              QByteArray::number(20000 + 300 + 123 + store.size()) + "\r\n");
    // The documents left the index folder, and the index file with its last row.
    EXPECT_FALSE(QFile::exists(inFile(QStringLiteral("scan.tif"))));
    EXPECT_FALSE(QFile::exists(inFile(QStringLiteral("sub/letter.pdf"))));
    EXPECT_FALSE(QFile::exists(index));
    // The log names each document as column 1 does, subfolder included, not by its new name in the
    // archive.
    EXPECT_EQ(bytesOf(inFile(QStringLiteral("batch.log"))),
              QByteArray("scan.tif - upload completed\r\nsub/letter.pdf - upload completed\r\n"));
    EXPECT_EQ(host.statuses.last(), QStringLiteral("Upload completed."));
    // A run without errors shows no message box. If one did appear, its text is printed with the
    // failure.
    EXPECT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(u'|').toStdString();
}

// A run without documents still has to succeed and leave a complete archive behind, ready for
// later records.
TEST_F(ArchiveRunTest, AnEmptyRunMakesTheEmptyStoreAndCopiesTheSearchFiles)
{
    // The source of the search file. With the setting below it is copied to the top of the
    // archive, beside store.xml.
    tmp.write(QStringLiteral("data/Upload/Arch/Archiver/index.idx"), "search index");
    useUpload("VelmArchiveUsePrivateSearchFiles=True");
    // A lone line break gives an index file without any row to upload.
    indexFile("\r\n");
    ASSERT_TRUE(run());
    const QByteArray store = kStoreHead + kStoreTail;
    EXPECT_EQ(bytesOf(archived(QStringLiteral("store.xml"))), store);
    // Shows that no document was stored. QDir::isEmpty is also true for a folder that does not
    // exist, so this line does not prove that Documents was made.
    EXPECT_TRUE(QDir(archived(QStringLiteral("Documents"))).isEmpty());
    EXPECT_EQ(bytesOf(archived(QStringLiteral("index.idx"))), QByteArray("search index"));
    // Only the start value and the new store count. The 12 bytes of the copied search file are not
    // part of the usage.
    EXPECT_EQ(bytesOf(archived(QStringLiteral("Volume_Disk_Usage.cfg"))),
              QByteArray::number(20000 + store.size()) + "\r\n");
}

// An existing store with five records goes on with record 6; the index-row copy names the
// stored file, between quotes when the row began with one.
TEST_F(ArchiveRunTest, ExistingStoreGoesOnWithTheNextRecordAndTheIndexRowCopy)
{
    useUpload("VelmArchiveStoreIndexes=True");
    // Only the store knows of these five records, as no files 1.tif to 5.tif are written. The next
    // number must therefore come from store.xml and not from the contents of Documents.
    QByteArray before = kStoreHead;
    for (int i = 1; i <= 5; ++i)
        before +=
            archiveRecord(i, "C" + QByteArray::number(i), "R", "Documents/" + QByteArray::number(i) + ".tif");
    before += kStoreTail;
    tmp.write(QStringLiteral("archive/store.xml"), before);
    // An existing usage file takes the place of the start value of 20000 that a new archive gets.
    tmp.write(QStringLiteral("archive/Volume_Disk_Usage.cfg"), "30000\r\n");
    document(QStringLiteral("scan.tif"), QByteArray(700, 's'));
    // The comma inside the quotes belongs to the field, so the record below holds R,6 as one
    // value.
    indexFile("\"scan.tif\",Acme,\"R,6\"\r\n");

    ASSERT_TRUE(run());

    QByteArray after = before;
    // The new record goes in just before the tail; everything ahead of it must stay byte for byte
    // as it was.
    after.insert(after.size() - kStoreTail.size(), archiveRecord(6, "Acme", "R,6", "Documents/6.tif"));
    EXPECT_EQ(bytesOf(archived(QStringLiteral("store.xml"))), after);
    // Only the document name is replaced. The quotes and the other columns stay as they were in
    // the index row.
    const QByteArray copyLine = "\"6.tif\",Acme,\"R,6\"\r\n";
    EXPECT_EQ(bytesOf(archived(QStringLiteral("Documents/6.csv"))), copyLine);
    // An existing store counts only by its growth. Here the document adds 700, the row copy 20 and
    // the new record 123, so the file goes from 30000 to 30843.
    EXPECT_EQ(bytesOf(archived(QStringLiteral("Volume_Disk_Usage.cfg"))),
              QByteArray::number(30000 + 700 + copyLine.size() + after.size() - before.size()) + "\r\n");
}

// With original file names the subfolder is dropped, so a/scan.tif and b/scan.tif both aim at
// Documents/scan.tif. The first one keeps the name and the second row fails.
TEST_F(ArchiveRunTest, OwnFileNamesRefuseASecondDocumentOfTheSameName)
{
    useUpload("VelmArchiveStoreImagesWithOriginalFilenames=True\r\nVelmArchiveStoreIndexes=True");
    document(QStringLiteral("a/scan.tif"), "first");
    document(QStringLiteral("b/scan.tif"), "second");
    const QString index = indexFile("a/scan.tif,One,1\r\nb/scan.tif,Two,2\r\n");

    EXPECT_FALSE(run());

    EXPECT_EQ(bytesOf(archived(QStringLiteral("Documents/scan.tif"))), QByteArray("first"));
    // With original names the row copy is called batch.csv instead of taking a record number. It
    // holds one line, because the refused row adds none.
    EXPECT_EQ(bytesOf(archived(QStringLiteral("Documents/batch.csv"))), QByteArray("scan.tif,One,1\r\n"));
    // The refused row leaves no record either, so the store and the Documents folder still agree.
    EXPECT_EQ(bytesOf(archived(QStringLiteral("store.xml"))),
              kStoreHead + archiveRecord(1, "One", "1", "Documents/scan.tif") + kStoreTail);
    EXPECT_EQ(bytesOf(inFile(QStringLiteral("b/scan.tif"))), QByteArray("second"))
        << "a failed row keeps its document";
    EXPECT_EQ(
        bytesOf(inFile(QStringLiteral("batch.log"))),
        QByteArray("a/scan.tif - upload completed\r\nb/scan.tif - Could not upload. Target file  scan.tif "
                   "already exists! You are supposed to be using unique filenames!\r\n"));
    // The failed row is kept here exactly as it was read, with its original path, so it can be
    // uploaded again.
    EXPECT_EQ(bytesOf(inFile(QStringLiteral("batch_error.csv"))), QByteArray("b/scan.tif,Two,2\r\n"));
    // The index file goes even though a row failed, since that row lives on in batch_error.csv.
    EXPECT_FALSE(QFile::exists(index));
    // Hidden dialog: the writer shows its reason.
    EXPECT_EQ(boxes.prompts(),
              QStringList{QStringLiteral("Target file  scan.tif already exists! You are supposed "
                                         "to be using unique filenames!")});
}

// The document is deleted only once its copy is in Documents and its record in the store:
// a copy that cannot be made fails the row and leaves the document and the store as they were.
TEST_F(ArchiveRunTest, DocumentWhoseCopyFailsIsKeptAndGetsNoRecord)
{
    useUpload("VelmArchiveStoreImagesWithOriginalFilenames=True");
    document(QStringLiteral("scan.tif"), "keep me");
    indexFile("scan.tif,One,1\r\n");
    // A folder where the copy would go: nothing can be written under that name.
    ASSERT_TRUE(QDir().mkpath(archived(QStringLiteral("Documents/scan.tif"))));
    // With the window visible, the reason for a failed row goes to the log instead of a message
    // box.
    host.visible = true;

    EXPECT_FALSE(run());

    EXPECT_EQ(bytesOf(inFile(QStringLiteral("scan.tif"))), QByteArray("keep me"));
    // The new store is still made, but without a record for the failed row.
    EXPECT_EQ(bytesOf(archived(QStringLiteral("store.xml"))), kStoreHead + kStoreTail);
    EXPECT_EQ(bytesOf(inFile(QStringLiteral("batch_error.csv"))), QByteArray("scan.tif,One,1\r\n"));
}

// 1 MB = 1,048,576 bytes: the usage, the document, the row's length and 1000 must fit.
TEST_F(ArchiveRunTest, VolumeLimitRefusesTheDocumentThatDoesNotFit)
{
    // One pass of the loop. The row length is counted without the line end, and the reason is
    // looked at only for a refused row.
    struct Case
    {
        const char* usage;
        int documentBytes;
        int rowLength;
        bool accepted;
        QString reason;
    };
    const QString exceeded =
        QStringLiteral("Archive volume size exceeded! Please start a new archive directory or "
                       "increase existing archive directory size.");
    // The sums of the first four cases are 1,049,020, then 1,048,100, then 1,048,576 and
    // 1,048,577. Reaching the limit exactly is still accepted, and one byte more is refused. In
    // the last case the usage is no number, so the small document is refused without any sum.
    const Case cases[] = {
        {"1040000\r\n", 8000, 20, false, exceeded},
        {"1040000\r\n", 7000, 100, true, QString()},
        {"1040000\r\n", 7000, 576, true, QString()}, // exactly 1,048,576
        {"1040000\r\n", 7000, 577, false, exceeded},
        {"lots\r\n", 10, 20, false,
         QStringLiteral("Archive Volume size could not be calculated, reason is: Type mismatch")},
    };
    for (const Case& c : cases) {
        // The sum differs in every case (8020, 7100, 7576, 7577, 30), so it tells which one
        // failed.
        SCOPED_TRACE(c.documentBytes + c.rowLength);
        useUpload("VelmArchiveVolumeSizeInMB=1");
        // Has to come before the usage file is written. It clears the store and documents of the
        // pass before, so an accepted document is again number 1.
        QDir(archiveFolder()).removeRecursively();
        tmp.write(QStringLiteral("archive/Volume_Disk_Usage.cfg"), c.usage);
        document(QStringLiteral("d.tif"), QByteArray(c.documentBytes, 'd'));
        QByteArray row = "d.tif,Acme,";
        // Fills the last column until the row has the wanted length. The fixed part is 11
        // characters, so a length of 20 adds 9; a case must not ask for fewer than 11.
        row += QByteArray(c.rowLength - row.size(), 'x');
        indexFile(row + "\r\n");
        host.visible = true;
        EXPECT_EQ(run(), c.accepted);
        // Accepted or not, the document is in exactly one place: in the archive or still in the
        // index folder.
        EXPECT_EQ(QFile::exists(archived(QStringLiteral("Documents/1.tif"))), c.accepted);
        EXPECT_EQ(QFile::exists(inFile(QStringLiteral("d.tif"))), !c.accepted);
        if (!c.accepted) {
            // Splitting at the line feed leaves the carriage return on the line, hence the one at
            // the end of the expected text.
            EXPECT_EQ(bytesOf(inFile(QStringLiteral("batch.log"))).split('\n').first(),
                      "d.tif - Could not upload. " + c.reason.toUtf8() + "\r");
        }
        // Both files are removed so that the next pass cannot find lines written by this one.
        QFile::remove(inFile(QStringLiteral("batch.log")));
        QFile::remove(inFile(QStringLiteral("batch_error.csv")));
    }
}

// A store.xml that does not read (damaged, or with a document type that could fetch
// something) fails every row, keeps every document and is never saved over.
TEST_F(ArchiveRunTest, UnreadableStoreFailsTheRowsAndIsNeverSavedOver)
{
    // This text would turn up in the log if the parser followed the external entity in the second
    // store.
    const QByteArray secret = "secret";
    tmp.write(QStringLiteral("secret.txt"), secret);
    // Three ways to be unusable: a document that ends too early, a document type with an external
    // entity, and well-formed XML whose root element is not store.
    const QList<QByteArray> stores{
        kStoreHead + archiveRecord(1, "A", "B", "Documents/1.tif"), // cut short
        "<?xml version=\"1.0\"?>\r\n<!DOCTYPE store [<!ENTITY x SYSTEM \"file://" +
            tmp.file(QStringLiteral("secret.txt")).toUtf8() + "\">]>\r\n<store><data>&x;</data></store>",
        "<?xml version=\"1.0\"?>\r\n<other><data/></other>",
    };
    for (const QByteArray& damaged : stores) {
        SCOPED_TRACE(damaged.toStdString());
        useUpload(QByteArray());
        tmp.write(QStringLiteral("archive/store.xml"), damaged);
        document(QStringLiteral("keep.tif"), "keep");
        const QString index = indexFile("keep.tif,A,B\r\n");
        host.visible = true;
        EXPECT_FALSE(run());
        // Byte for byte the same, so a damaged store can still be repaired by hand.
        EXPECT_EQ(bytesOf(archived(QStringLiteral("store.xml"))), damaged);
        EXPECT_EQ(bytesOf(inFile(QStringLiteral("keep.tif"))), QByteArray("keep"));
        // The row fails before anything is copied, so no document is left in the archive without a
        // record.
        EXPECT_FALSE(QFile::exists(archived(QStringLiteral("Documents/1.tif"))));
        const QByteArray log = bytesOf(inFile(QStringLiteral("batch.log")));
        // Only the start is compared, because the rest of the reason depends on what is wrong with
        // the store.
        EXPECT_TRUE(log.startsWith("keep.tif - Could not upload. The archive store in " +
                                   archiveFolder().toUtf8() + " cannot be used: "))
            << log.toStdString();
        EXPECT_FALSE(log.contains(secret));
        QFile::remove(inFile(QStringLiteral("batch.log")));
    }
}

// Column 1 comes from outside: a document outside the index file's folder and the jobs'
// output folders is neither read nor deleted.
TEST_F(ArchiveRunTest, DocumentOutsideTheUploadRootsIsNeitherArchivedNorDeleted)
{
    // One file is named in four ways below: with slashes, with backslashes, by going into a
    // subfolder and out again, and by the path returned here. The third does not begin with two
    // dots, so looking at the start of the path would not be enough.
    const QString outside = tmp.write(QStringLiteral("elsewhere/x.tif"), "not yours");
    // Backslashes are folder separators to the file calls, so they are to the check too.
    for (const QString& column1 : {QStringLiteral("../elsewhere/x.tif"), QStringLiteral("..\\elsewhere\\x.tif"),
                                   QStringLiteral("sub\\..\\..\\elsewhere\\x.tif"), outside}) {
        SCOPED_TRACE(column1.toStdString());
        indexFile(column1.toUtf8() + ",A,B\r\n");
        host.visible = true;
        EXPECT_FALSE(run());
        EXPECT_EQ(bytesOf(outside), QByteArray("not yours"));
        EXPECT_FALSE(QFile::exists(archived(QStringLiteral("Documents/1.tif"))));
        EXPECT_TRUE(
            bytesOf(inFile(QStringLiteral("batch.log"))).contains("lies outside the index file's folder"));
        QFile::remove(inFile(QStringLiteral("batch.log")));
    }
}

// Calls the two usage functions directly, without an upload run.
TEST_F(ArchiveRunTest, VolumeUsageFileReadsOnlyAWholeNumber)
{
    struct Case
    {
        QByteArray content;
        bool ok;
        qint64 value;
    };
    // Only the first line counts and blanks around the number are ignored, so " 42 " followed by
    // more text gives 42. A sign needs digits after it, an exponent is refused, and the largest
    // 64-bit number still reads while a longer one does not.
    const Case cases[] = {
        {"20000\r\n", true, 20000},
        {" 42 \nrest", true, 42},
        {"-5", true, -5},
        {"", false, 0},
        {"12a", false, 0},
        {"+", false, 0},
        {"1e3", false, 0},
        {"99999999999999999999", false, 0},
        {"9223372036854775807", true, 9223372036854775807LL},
    };
    for (const Case& c : cases) {
        qint64 value = 0;
        QString error;
        EXPECT_EQ(VelmoraArchiver_Code::ParseVolumeUsage(c.content, &value, &error), c.ok)
            << c.content.toStdString();
        // The value is compared only after a successful read; a failed one is judged by its
        // reason.
        if (c.ok)
            EXPECT_EQ(value, c.value);
        else
            EXPECT_EQ(error, QStringLiteral("Type mismatch"));
    }
    // The sum is a 32-bit count: beyond it the file keeps its number.
    tmp.write(QStringLiteral("archive/Volume_Disk_Usage.cfg"), "2147483000\r\n");
    // 2147483000 + 600 + 100 is 2147483700, which is 53 above the largest 32-bit count.
    EXPECT_FALSE(VelmoraArchiver_Code::UpdateVolumeUsage(archiveFolder(), 600, 100));
    EXPECT_EQ(bytesOf(archived(QStringLiteral("Volume_Disk_Usage.cfg"))), QByteArray("2147483000\r\n"));
    // Starts from the same number, as the refused call changed nothing, and lands exactly on the
    // limit of 2147483647.
    EXPECT_TRUE(VelmoraArchiver_Code::UpdateVolumeUsage(archiveFolder(), 600, 47));
    EXPECT_EQ(bytesOf(archived(QStringLiteral("Volume_Disk_Usage.cfg"))), QByteArray("2147483647\r\n"));
}

// A field name the ISO-8859-1 store cannot hold as an element name (Cyrillic, Greek, CJK)
// adds no element to the records; the rows still go, and the structure keeps the name.
TEST_F(ArchiveRunTest, FieldNameOutsideTheStoreEncodingAddsNoElementAndTheRowGoes)
{
    const QString names[] = {QStringLiteral("Клиент"), QStringLiteral("Πελάτης"), QStringLiteral("顧客")};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        useUpload(QByteArray());
        QDir(archiveFolder()).removeRecursively();
        QFile::remove(inFile(QStringLiteral("batch.log")));
        // A fresh host, so that no field name or status of the pass before remains.
        host = NoWindowRunHost();
        // Entry 1 is the field otherwise called Client Name, which the index row fills with Acme.
        host.archiveNames[1] = name;
        document(QStringLiteral("scan.tif"), "scan");
        const QString index = indexFile("scan.tif,Acme,R1\r\n");

        EXPECT_TRUE(run());

        EXPECT_EQ(bytesOf(inFile(QStringLiteral("batch.log"))),
                  QByteArray("scan.tif - upload completed\r\n"));
        EXPECT_FALSE(QFile::exists(inFile(QStringLiteral("batch_error.csv"))));
        EXPECT_FALSE(QFile::exists(index));
        EXPECT_EQ(bytesOf(archived(QStringLiteral("Documents/1.tif"))), QByteArray("scan"));
        const QByteArray store = bytesOf(archived(QStringLiteral("store.xml")));
        // Ref follows the record tag directly: the value Acme gets no element, and the other field
        // and the path are not affected.
        EXPECT_TRUE(store.contains("\r\n\t\t<record index=\"1\">\r\n\t\t\t<Ref>R1</Ref>\r\n\t\t\t<path>"
                                   "Documents/1.tif</path>\r\n\t\t</record>"))
            << store.toStdString();
        // The structure holds the name as decimal character references, so its first Cyrillic
        // letter, U+041A, becomes &#1050;. One reference per QChar is right here because none of
        // these characters needs a surrogate pair.
        QString refs;
        for (const QChar c : name)
            refs += QStringLiteral("&#%1;").arg(c.unicode());
        EXPECT_TRUE(store.contains("<name>" + refs.toLatin1() + "</name>")) << store.toStdString();
        EXPECT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(u'|').toStdString();
    }
}

// A folder where store.xml should be: each row fails naming the store and why, and the
// folder is left as it was.
TEST_F(ArchiveRunTest, FolderWhereTheStoreShouldBeFailsTheRowsNamingIt)
{
    const QString store = archived(QStringLiteral("store.xml"));
    // Makes the archive folder as well, since mkpath creates all missing parents.
    ASSERT_TRUE(QDir().mkpath(store));
    document(QStringLiteral("a.tif"), "A");
    document(QStringLiteral("b.tif"), "B");
    indexFile("a.tif,One,1\r\nb.tif,Two,2\r\n");
    host.visible = true;

    EXPECT_FALSE(run());

    // Both rows must give the same full reason, so the second is tried and refused on its own
    // account after the first has failed.
    const QByteArray reason = " - Could not upload. The archive store in " + archiveFolder().toUtf8() +
                              " cannot be used: " + store.toUtf8() + " is a folder, not a store file\r\n";
    EXPECT_EQ(bytesOf(inFile(QStringLiteral("batch.log"))), "a.tif" + reason + "b.tif" + reason);
    EXPECT_EQ(bytesOf(inFile(QStringLiteral("a.tif"))), QByteArray("A"));
    EXPECT_TRUE(QFileInfo(store).isDir());
    EXPECT_TRUE(QDir(archived(QStringLiteral("Documents"))).isEmpty());
}
