// What an upload sends out is what the operator saw, in the UPLOAD start mode as a workstation
// runs it unattended ("velmora -UPLOAD Out"): one table over the destinations a row's document
// leaves for (the Velmora Archiver's copy, with numbered names and with the documents' own
// names; the Domino and Hummingbird DM clients' stand-in stores; an ODBC row's copy in its
// copy-to folder, which deletes the letter once the copy holds it) and a two-page letter whose
// page 2 carries a saved black-out over one line of words. Each document is read where it
// arrived: dark under the black-out, the words it covers not read by OCR of the file while the
// words around them are, under the document's own name where the destination keeps it. The
// letter left in the index folder is the operator's still: its pixels untouched. A letter
// without marks arrives as it is, byte for byte. Where the letter cannot be made as it is seen
// (the temporary folder's disk is full when the row goes), nothing arrives: the row fails
// with that reason in the upload log and its "_error" file, and the letter stays whole.
#include "connectors/common/UploadGlobals.h"
#include "mainwindow/Main_Form.h"
#include "platform/dms/domino/DominoStore.h"
#include "platform/db/DbConnection.h"
#include "platform/dms/hummingbird/HummingbirdDmStore.h"
#include "platform/ocr/OcrEngineTestPages.h"
#include "startup/StartUpTestSupport.h"
#include "startup/UnattendedUploadHooks.h"
#include "support/BlackOutChecks.h"
#include "support/OdbcStrings.h"
#include "support/SmallFileSystem.h"
#include "support/TempFolder.h"
#include "upload/UploadRun.h"
#include "upload/VelmoraArchiver_Code.h"

#include <QDir>

#include <dlfcn.h>

#include <gtest/gtest.h>

// Named apart: the start-up suites share unity batches.
namespace uploaded_pages_as_seen {
namespace {

enum class Destination { ArchiveNumbered, ArchiveOwnNames, Domino, HummingbirdDm, OdbcCopyTo };

struct Row
{
    const char* name;
    Destination destination;
    bool marked;           // false: the control, a letter without marks
    bool fullTemp = false; // the temporary folder's disk is full when the row goes
};

const QString kServer = QStringLiteral("Mail01/Acme");
const QString kDatabase = QStringLiteral("archive/scans.nsf");
const QString kLibrary = QStringLiteral("DOCSLIB");
const QStringList kUncovered = {QStringLiteral("invoice"), QStringLiteral("number"), QStringLiteral("account")};
const QStringList kCovered = {QStringLiteral("holiday"), QStringLiteral("furniture"), QStringLiteral("garden")};
const QSize kPageSize(1275, 1650);

class UploadedPagesAsSeen : public UnattendedUploadTest, public ::testing::WithParamInterface<Row>
{
protected:
    void TearDown() override
    {
        qputenv("TMPDIR", tmpBefore);
        UnattendedUploadTest::TearDown();
    }

    // The letter: page 1 plain words, page 2 with the covered line (a black-out saved over it
    // in the page's annotation tag when marked).
    void writeLetter(const QString& path, bool marked)
    {
        for (int p = 1; p <= 2; ++p) {
            const QList<QStringList> lines = {kUncovered,
                                              {QStringLiteral("delivery"), QStringLiteral("address")},
                                              p == 2 ? kCovered : QStringList{QStringLiteral("pension")},
                                              {QStringLiteral("thank"), QStringLiteral("you")}};
            OcrEngineTestPages::Page page = OcrEngineTestPages::render(
                lines, OcrEngineTestPages::font(QStringLiteral("DejaVu Serif"), 12), 1, 0, kPageSize);
            page.image.setResolution(300, 300);
            ImageFiles::PageTags tags;
            if (p == 2) {
                for (const auto& word : page.words)
                    if (word.line == 2) covered = covered.united(word.box);
                covered.adjust(-12, -12, 12, 12);
                if (marked) tags.insert(AnnotationTag::kTiffTag, BlackOutChecks::blackOutTag(covered));
            }
            ImageFiles::SaveOptions options;
            options.compression = ImageFiles::TiffCompression::G4;
            options.append = p > 1;
            ASSERT_TRUE(ImageFiles::writePage(path, page.image, tags, options));
        }
    }

    QByteArray uploadKeys(Destination d) const
    {
        const QByteArray common = "FieldDelimiter=\",\"\r\nHaltOnError=False\r\nSingleLogFile=False\r\n"
                                  "InputFieldNumber0=1\r\nInputFieldNumber1=2\r\n";
        switch (d) {
        case Destination::ArchiveNumbered:
        case Destination::ArchiveOwnNames:
            return common + "EDRMSTab=\"Velmora Archiver\"\r\nVelmArchiveFieldName1=\"Customer\"\r\n"
                            "VelmArchiveStoreIndexes=False\r\nVelmArchiveStoreImagesWithOriginalFilenames=" +
                   (d == Destination::ArchiveOwnNames ? "True" : "False") + "\r\nVelmArchiveDiscPath=\"" +
                   files.file(QStringLiteral("archive")).toUtf8() + "\"\r\n";
        case Destination::Domino:
            return common + "EDRMSTab=\"Domino\"\r\nDominoServer=\"Mail01/Acme\"\r\n"
                            "DominoDataBase=\"archive/scans.nsf\"\r\nDominoFormName=\"ScannedDoc\"\r\n"
                            "DominoComputeWithForm=False\r\nDominoFieldName1=\"Title\"\r\n"
                            "DominoFieldMandatory1=False\r\nDominoFieldType1=\"String\"\r\n";
        case Destination::HummingbirdDm:
            return common + "EDRMSTab=\"HummingbirdDM\"\r\nPowerDOCSAPP_ID=\"IMAGING\"\r\n";
        case Destination::OdbcCopyTo:
            return common + "EDRMSTab=\"ODBC\"\r\nODBCDSN=\"" +
                   OdbcStrings::sqliteConnectionString(files.file(QStringLiteral("uploads.db"))).toUtf8() +
                   "\"\r\nODBCSQLStatement=\"INSERT INTO docs (doc, ref) SELECT '<<IF1>>', '<<IF2>>'\"\r\n"
                   "ODBCCopyToPath=\"" +
                   files.file(QStringLiteral("copies")).toUtf8() + "\"\r\n";
        }
        return common;
    }

    // The stand-in store of the destination, made and made the workstation's client's.
    void makeStore(Destination d)
    {
        QString error;
        const QString folder = files.file(QStringLiteral("store"));
        if (d == Destination::Domino) {
            Notes::DominoStore store{folder};
            ASSERT_TRUE(store.create(&error) && store.addDatabase(kServer, kDatabase, &error) &&
                        store.addForm(kServer, kDatabase, QStringLiteral("ScannedDoc"), {}, &error) &&
                        store.makeCurrent(&error))
                << error.toStdString();
        } else if (d == Destination::OdbcCopyTo) {
            if (OdbcStrings::sqliteDriverPath().isEmpty())
                GTEST_SKIP() << "The SQLite ODBC driver (libsqliteodbc) is not installed";
            // The driver unloads libodbcinst after each connection; kept loaded, its ini cache
            // stays reachable for the leak checker.
            static void* const odbcinst = dlopen("libodbcinst.so.2", RTLD_NOW);
            (void)odbcinst;
            Db::ConnectionSettings database;
            database.database = files.file(QStringLiteral("uploads.db"));
            Db::Connection c;
            ASSERT_TRUE(c.open(database)) << c.lastError().toStdString();
            ASSERT_TRUE(c.execute(QStringLiteral("CREATE TABLE docs (doc TEXT, ref TEXT)")));
        } else if (d == Destination::HummingbirdDm) {
            HummingbirdDm::HummingbirdDmStore store{folder};
            ASSERT_TRUE(store.create(&error) && store.addLibrary(kLibrary, &error) &&
                        store.makeCurrent(kLibrary, QStringLiteral("SCANNER"), &error))
                << error.toStdString();
        }
    }

    // The file that arrived, and the name it arrived under where the destination keeps one.
    void arrived(Destination d, QString* file, QString* name)
    {
        const QString folder = files.file(QStringLiteral("store"));
        switch (d) {
        case Destination::ArchiveNumbered:
        case Destination::ArchiveOwnNames: {
            const QString documents = files.file(QStringLiteral("archive/Documents"));
            const QStringList stored = QDir(documents).entryList(QDir::Files);
            ASSERT_EQ(stored.size(), 1) << stored.join(u'|').toStdString();
            *file = QDir(documents).filePath(stored[0]);
            *name = d == Destination::ArchiveOwnNames ? stored[0] : QStringLiteral("letter.tif");
            break;
        }
        case Destination::Domino: {
            QString error;
            const QList<Notes::StoredDocument> stored = Notes::DominoStore{folder}.documents(kServer, kDatabase, &error);
            ASSERT_EQ(stored.size(), 1) << error.toStdString();
            ASSERT_EQ(stored[0].attachments.size(), 1);
            *file = stored[0].attachments[0].file;
            *name = QStringLiteral("letter.tif"); // the upload names its attachment itself
            break;
        }
        case Destination::HummingbirdDm: {
            const HummingbirdDm::HummingbirdDmStore store{folder};
            const QList<HummingbirdDm::StoredDocument> stored = store.documents();
            ASSERT_EQ(stored.size(), 1) << store.lastError().toStdString();
            ASSERT_EQ(stored[0].versions.size(), 1);
            *file = stored[0].versions[0].file;
            *name = QStringLiteral("letter.tif"); // the store names its versions itself
            break;
        }
        case Destination::OdbcCopyTo: {
            const QString copies = files.file(QStringLiteral("copies"));
            const QStringList copied = QDir(copies).entryList(QDir::Files);
            ASSERT_EQ(copied.size(), 1) << copied.join(u'|').toStdString();
            *file = QDir(copies).filePath(copied[0]);
            *name = copied[0];
            break;
        }
        }
    }

    TempFolder files;
    QRect covered;
    const QByteArray tmpBefore = qgetenv("TMPDIR");
};

TEST_P(UploadedPagesAsSeen, TheBlackOutHidesItsWordsInWhatTheUploadSends)
{
    const Row& r = GetParam();
    makeStore(r.destination);
    if (HasFatalFailure()) return;
    const QString letter = files.file(QStringLiteral("in/letter.tif"));
    QDir().mkpath(files.file(QStringLiteral("in")));
    writeLetter(letter, r.marked);
    if (HasFatalFailure()) return;
    const QByteArray before = TempFolder::read(letter);
    const QString index = files.write(QStringLiteral("in/batch.txt"), "letter.tif,Smith\r\n");
    QByteArray cfg = shippedSettings();
    if (r.destination == Destination::OdbcCopyTo) {
        // The job deletes what it delivered: the letter goes once its copy holds it as it left.
        const QByteArray job = "[Settings_Scan Documents]\r\n";
        ASSERT_TRUE(cfg.contains(job));
        cfg.replace(job, job + "DeleteAfterSave=True\r\n");
    }
    shipSettings(cfg + "\r\n[Upload]\r\nUploadNames=\"_Default;Out\"\r\n\r\n[Upload_Out]\r\n"
                                     "InputTextFile=\"" +
                 index.toUtf8() + "\"\r\n" + uploadKeys(r.destination));

    std::unique_ptr<SmallFileSystem> fullDisk;
    if (r.fullTemp) {
        fullDisk = std::make_unique<SmallFileSystem>(files.file(QStringLiteral("tmp")), 256);
        if (!fullDisk->mounted()) GTEST_SKIP() << fullDisk->failure().toStdString();
        ASSERT_TRUE(fullDisk->fill());
        Upload_Code::SetRunStepHook([&](const QString& step) {
            if (step == QLatin1String("row sending")) qputenv("TMPDIR", QFile::encodeName(fullDisk->path()));
        });
    }
    int exitCode = -1;
    ASSERT_TRUE(Globals_Code::StartUp(QStringLiteral("-UPLOAD \"Out\""), &exitCode, program.path()));
    Upload_Code::SetRunStepHook({});
    qputenv("TMPDIR", tmpBefore);
    if (r.fullTemp) {
        EXPECT_EQ(hooks->status, QStringLiteral("Upload completed with errors.")) << hooks->status.toStdString();
        EXPECT_TRUE(QDir(files.file(QStringLiteral("archive/Documents"))).entryList(QDir::Files).isEmpty())
            << "nothing arrives";
        EXPECT_TRUE(TempFolder::read(letter) == before) << "the letter stays whole";
        const QString log = QString::fromUtf8(TempFolder::read(files.file(QStringLiteral("in/batch.log"))));
        EXPECT_TRUE(log.contains(QStringLiteral("letter.tif - Could not upload. ")) &&
                    log.contains(QStringLiteral("cannot leave with its black-outs burnt in")))
            << log.toStdString();
        EXPECT_EQ(TempFolder::read(files.file(QStringLiteral("in/batch_error.txt"))).trimmed(), "letter.tif,Smith")
            << "the row is kept in the \"_error\" file";
        return;
    }
    EXPECT_EQ(hooks->status, QStringLiteral("Upload completed."))
        << hooks->status.toStdString() << "\n"
        << TempFolder::read(files.file(QStringLiteral("in/batch.log"))).toStdString();

    QString file, name;
    arrived(r.destination, &file, &name);
    if (HasFatalFailure()) return;
    SCOPED_TRACE(file.toStdString());
    EXPECT_EQ(name, QStringLiteral("letter.tif")) << "it arrives under the letter's own name";
    if (!r.marked) {
        EXPECT_TRUE(TempFolder::read(file) == before) << "a letter without marks arrives as it is";
        return;
    }
    EXPECT_EQ(ImageFiles::pageCount(file), 2);
    const QImage page = BlackOutChecks::pageImage(file, 2);
    ASSERT_FALSE(page.isNull());
    EXPECT_GE(BlackOutChecks::darkShare(page, covered.adjusted(2, 2, -2, -2)), 0.99) << "under the black-out";
    const QString read = BlackOutChecks::wordsRead(file, 2);
    for (const QString& word : kCovered)
        EXPECT_FALSE(read.contains(word, Qt::CaseInsensitive)) << word.toStdString() << " read: " << read.toStdString();
    EXPECT_TRUE(read.contains(kUncovered[0], Qt::CaseInsensitive)) << read.toStdString();
    if (r.destination == Destination::OdbcCopyTo) {
        EXPECT_FALSE(QFile::exists(letter)) << "the letter went once its copy held it as it left";
        return;
    }
    // The document a row keeps is the operator's still.
    if (QFile::exists(letter)) EXPECT_TRUE(TempFolder::read(letter) == before) << "the letter itself is untouched";
}

INSTANTIATE_TEST_SUITE_P(Destinations, UploadedPagesAsSeen,
                         ::testing::Values(Row{"ArchiveNumbered", Destination::ArchiveNumbered, true},
                                           Row{"ArchiveOwnNames", Destination::ArchiveOwnNames, true},
                                           Row{"Domino", Destination::Domino, true},
                                           Row{"HummingbirdDm", Destination::HummingbirdDm, true},
                                           Row{"OdbcCopyTo", Destination::OdbcCopyTo, true},
                                           Row{"ArchiveWithoutMarks", Destination::ArchiveNumbered, false},
                                           Row{"DominoWithoutMarks", Destination::Domino, false},
                                           Row{"ArchiveWhenTheLetterCannotBeMadeAsSeen",
                                               Destination::ArchiveNumbered, true, true}),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

} // namespace
} // namespace uploaded_pages_as_seen
