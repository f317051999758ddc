// A TIFF that leaves the program from the main window carries its black-outs in its pixels:
// another person's viewer, a library or a mail reader does not know the program's annotation
// tag. The program is started on the shipped settings with a job of the operator's own, a
// two-page letter whose first page has one line of words under a black-out (saved with the
// page earlier, or drawn now and not yet saved) is the working document, and the operator
// sends it out by each road the window offers for a TIFF: the "Email" button (the simple
// interface's mail, and the batch-scanning interface's profile-and-mail), and Profile to the
// plain output folder (one file, and one file per page), to the e-mail destination, to the
// FTP destination, appended to a file the operator chooses, into the DM library through its
// client's stand-in, through ODMA and into DocuShare. Each is read where it arrived: the real SMTP server's
// message, the real FTP server's file, the folder, the library's stored version. The pixels
// under the black-out are dark, OCR of the whole file reads none of the covered words (and
// reads the words beside them), and the page keeps its tag, so the program still shows the
// black-out where the operator put it. File > Save and Save As TIFF keep the document in the
// program's own form: there the black-out is the tag alone and the pixels are untouched, so
// the operator can still move or remove it.

#include "connectors/docushare/Docushare_Code.h"
#include "forms/dms/DocuShareClientWindows.h"
#include "forms/dms/Docushare30_Form.h"
#include "mainwindow/OutgoingRoads.h"
#include "mainwindow/ShippedProfileTestBase.h"
#include "platform/annotate/Annotation.h"
#include "platform/annotate/AnnotationBurn.h"
#include "platform/annotate/AnnotationModel.h"
#include "platform/annotate/AnnotationTag.h"
#include "platform/dms/docushare/DocuShareStore.h"
#include "platform/dms/hummingbird/HummingbirdDmStore.h"
#include "platform/dms/odma/OdmaStore.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/ocr/OcrEngine.h"
#include "platform/ocr/OcrEngineTestPages.h"
#include "support/BlackOutChecks.h"
#include "support/DocuShareClientAnswers.h"
#include "support/FtpTestServer.h"
#include "support/TestPages.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

// Named apart: the main window suites share unity batches.
namespace leaving_tiff {
namespace {

enum class Road {
    EmailButton,         // the simple interface: the document as it is, attached
    EmailButtonProfiled, // the batch-scanning interface: profiled, then mailed
    ProfileFolder,
    ProfileFolderPages, // one file per page
    ProfileEmail,
    ProfileFtp,
    ProfileAppend,
    ProfileDm,
    ProfileOdma,
    ProfileDocuShare,
    FileSave, // the program's own form: the tag alone
    SaveAsTiff,
};

enum class Way { SavedEarlier, DrawnNow };

struct Row
{
    Road road;
    Way way;
};

const char* nameOf(Road road)
{
    switch (road) {
    case Road::EmailButton: return "Email button";
    case Road::EmailButtonProfiled: return "Email button profiling";
    case Road::ProfileFolder: return "Profile to the output folder";
    case Road::ProfileFolderPages: return "Profile to the output folder one file per page";
    case Road::ProfileEmail: return "Profile to the e-mail destination";
    case Road::ProfileFtp: return "Profile to the FTP destination";
    case Road::ProfileAppend: return "Profile appended to a chosen file";
    case Road::ProfileDm: return "Profile into the DM library";
    case Road::ProfileOdma: return "Profile through ODMA";
    case Road::ProfileDocuShare: return "Profile into DocuShare";
    case Road::FileSave: return "File Save";
    case Road::SaveAsTiff: return "Save As TIFF";
    }
    return "?";
}

bool keepsTagAlone(Road road)
{
    return road == Road::FileSave || road == Road::SaveAsTiff;
}
bool mailed(Road road)
{
    return road == Road::EmailButton || road == Road::EmailButtonProfiled || road == Road::ProfileEmail;
}

// The letter: its first page has four lines, the third under the black-out; its second page
// holds none of the covered words.
const QList<QStringList> kLines = OutgoingRoads::letterLines();
const QStringList kCovered = kLines[2];

// The words the OCR engine reads on every page of a file.
QString readText(const QString& file)
{
    OcrEngine engine;
    if (!engine.init(QStringLiteral("eng"))) return QStringLiteral("<no engine>");
    QString text;
    const int pages = ImageFiles::pageCount(file);
    for (int page = 1; page <= pages; ++page) {
        PixImage image;
        if (!ImageFiles::readPage(file, page, &image, nullptr)) return QStringLiteral("<unreadable>");
        text += Ocr::textOf(engine.recognise(image, Ocr::PageMode).events) + u'\n';
    }
    return text.simplified();
}

class LeavingTiffTest : public ShippedProfileTestBase, public OutgoingRoads, public ::testing::WithParamInterface<Row>
{
protected:
    void TearDown() override
    {
        restore();
        if (docuShareUsed) {
            Docushare_Code::ResetConnection();
            EXPECT_TRUE(DocuShare::DocuShareStore::unconfigure());
        }
        ShippedProfileTestBase::TearDown();
    }

    int answerModal(QWidget& window) override
    {
        QCoreApplication::processEvents();
        if (auto* dialog = qobject_cast<QFileDialog*>(&window)) {
            // File > Save: the name proposed; Save As and the file to append to: the test's.
            if (!chosenFile.isEmpty()) {
                for (const QString& filter : dialog->nameFilters())
                    if (filter.startsWith(QLatin1String("TIFF"))) dialog->selectNameFilter(filter);
                dialog->selectFile(chosenFile);
            }
            savedTo = dialog->selectedFiles().value(0);
            return int(QDialog::Accepted);
        }
        if (auto* mail = qobject_cast<SendEmail_Form*>(&window)) return sendAsOperator(*mail);
        if (auto* form = qobject_cast<Docushare30_Form*>(&window)) {
            // The collection browsed for, then Profile.
            form->CmdBrowseCollection->click();
            form->cmdProfile->click();
            return form->result();
        }
        if (auto* chooser = qobject_cast<DocuShareCollectionChooser_Dialog*>(&window)) {
            if (!DocuShareClientAnswers::choose(*chooser, {QStringLiteral("Letters")}))
                DocuShareClientAnswers::cancel(*chooser);
            return chooser->result();
        }
        if (auto* profile = qobject_cast<DmProfile_Form*>(&window)) {
            profile->findChild<QLineEdit*>(QStringLiteral("txt_DOCNAME"))->setText(QStringLiteral("Letter"));
            profile->OK_Button->click();
            return profile->result();
        }
        return 0;
    }

    // The program on the shipped settings with the job the road needs; the letter loaded.
    void prepare(const Row& row)
    {
        QByteArray settings;
        QByteArray keys = "DefOutputDirectory=\"" + output.path().toUtf8() +
                          "\"\r\nUseAutoNaming=True\r\nMultiPage=True\r\nProfileFileType=\"TIF\"\r\n"
                          "SuppressProfileMessages=True\r\n";
        switch (row.road) {
        case Road::ProfileFolderPages: keys.replace("MultiPage=True", "MultiPage=False"); break;
        case Road::EmailButtonProfiled:
        case Road::ProfileEmail:
            keys += "EmailTo=\"desk@example.com\"\r\nEmailSubject=\"Letter\"\r\nEmailBody=\"Attached\"\r\n";
            if (row.road == Road::ProfileEmail) keys += "IntegrationType=\"EMAIL\"\r\n";
            break;
        case Road::ProfileFtp:
            ASSERT_TRUE(ftp.start()) << ftp.failure().toStdString();
            keys += "IntegrationType=\"FTP\"\r\nFTPServer=\"127.0.0.1\"\r\nFTPPort=\"" +
                    QByteArray::number(ftp.port()) + "\"\r\nFTPUser=\"" + ftp.user().toUtf8() +
                    "\"\r\nFTPAllowPlain=True\r\n";
            break;
        case Road::ProfileAppend: keys += "IntegrationType=\"APPEND\"\r\n"; break;
        case Road::ProfileDm:
            keys += "IntegrationType=\"POWERDOCS40\"\r\nProfileAppName=\"IMAGING\"\r\n";
            settings += "ProfileAppName=\"IMAGING\"";
            break;
        case Road::ProfileOdma: keys += "IntegrationType=\"ODMA\"\r\nODMADestination=\"MHODMA\"\r\n"; break;
        case Road::ProfileDocuShare:
            keys += "IntegrationType=\"DOCUSHARE\"\r\nDocuShareServerUrl=\"" + kDocuShare.toUtf8() +
                    "\"\r\nDocuShareUser=\"clerk\"\r\n";
            useDocuShare();
            if (HasFatalFailure()) return;
            break;
        default: break;
        }
        startWithJob(settings, "Letters", keys);
        if (HasFatalFailure()) return;
        if (row.road == Road::ProfileFtp) RequireSettings().CurrentJob()->setFTPPassword(ftp.password());
        if (row.road == Road::ProfileDocuShare)
            RequireSettings().CurrentJob()->setDocuSharePassword(QStringLiteral("s3cret"));
        // Only the simple interface's "Email" mails the document as it is; File > Save goes
        // with the batch-scanning interface (the name the document came with).
        RequireUserSettings().setUseBatchScanningInterface(row.road != Road::EmailButton &&
                                                           row.road != Road::SaveAsTiff);
        QString why;
        if (mailed(row.road)) ASSERT_TRUE(useMailServer(&why)) << why.toStdString();
        if (row.road == Road::ProfileDm)
            ASSERT_TRUE(useDmLibrary(files.file(QStringLiteral("dm")), &why)) << why.toStdString();
        if (row.road == Road::ProfileOdma) useOdmaSystem();
        if (HasFatalFailure()) return;

        loadLetter(row.way == Way::SavedEarlier);
        if (HasFatalFailure()) return;
        main().JumpToPage(1, true);
        if (row.way == Way::DrawnNow) drawBlackOut(main(), area);
    }

    // Writes the letter, the black-out saved with its first page when saved, and loads it.
    void loadLetter(bool saved)
    {
        const QString path = files.file(QStringLiteral("letter.tif"));
        const OcrEngineTestPages::Page first = OcrEngineTestPages::render(
            kLines, OcrEngineTestPages::font(QStringLiteral("DejaVu Serif"), 12), 1, 0, QSize(1275, 1650));
        const OcrEngineTestPages::Page second =
            OcrEngineTestPages::render({kLines[0], kLines[3]},
                                       OcrEngineTestPages::font(QStringLiteral("DejaVu Serif"), 12), 1, 0,
                                       QSize(1275, 1650));
        for (const auto& word : first.words)
            if (word.line == 2) area = area.united(word.box);
        area = area.adjusted(-12, -12, 12, 12);
        letterPage = first.image.toQImage().convertToFormat(QImage::Format_RGB32);
        int p = 0;
        for (OcrEngineTestPages::Page page : {first, second}) {
            page.image.setResolution(300, 300);
            ImageFiles::PageTags tags;
            if (saved && p == 0)
                tags.insert(AnnotationTag::kTiffTag,
                            savedTag.isEmpty() ? BlackOutChecks::blackOutTag(area) : savedTag);
            ImageFiles::SaveOptions options;
            options.compression = ImageFiles::TiffCompression::G4;
            options.append = p++ > 0;
            ASSERT_TRUE(ImageFiles::writePage(path, page.image, tags, options));
        }
        main().gxLoadImageFile(path, QString(), 1, false, false);
        ASSERT_TRUE(main().isDocumentLoaded());
    }

    // The DocuShare client's stand-in: the job's server, its user and a collection "Letters".
    void useDocuShare()
    {
        docuShareUsed = true;
        DocuShare::DocuShareStore::setFailingCall(QString());
        Docushare_Code::ResetConnection();
        ASSERT_TRUE(docuShare.create()) << docuShare.lastError().toStdString();
        ASSERT_TRUE(docuShare.addServer(kDocuShare));
        ASSERT_TRUE(docuShare.addUser(kDocuShare, QStringLiteral("clerk"), QStringLiteral("s3cret")));
        letters = docuShare.addCollection(kDocuShare, QStringLiteral("Letters"));
        ASSERT_GT(letters, 0);
        ASSERT_TRUE(docuShare.makeCurrent()) << docuShare.lastError().toStdString();
    }

    void useOdmaSystem()
    {
        QString error;
        ASSERT_TRUE(odma.create(&error)) << error.toStdString();
        ASSERT_TRUE(odma.addSystem(QStringLiteral("MHODMA"), QStringLiteral("Document Library"), {}, &error))
            << error.toStdString();
        ASSERT_TRUE(odma.makeCurrent(&error)) << error.toStdString();
        Startup().LastODMADocID.clear();
    }

    // The operator's action for the road; the file as it arrived, or "" (with a failure).
    QString takeRoad(Road road)
    {
        const QString saveAs = files.file(QStringLiteral("saved.tif"));
        switch (road) {
        case Road::EmailButton:
        case Road::EmailButtonProfiled: {
            QAction* email = main().menus->button(QStringLiteral("Email"));
            email->setVisible(true);
            email->setEnabled(true);
            email->trigger();
            break;
        }
        case Road::SaveAsTiff:
            chosenFile = saveAs;
            main().menus->mnuSaveImageAs->trigger();
            return savedTo;
        case Road::FileSave:
            main().menus->mnuSaveImage->trigger();
            EXPECT_EQ(QFileInfo(savedTo).fileName(), QStringLiteral("letter.tif"));
            return savedTo;
        case Road::ProfileAppend: {
            // An existing file of one page: the letter's pages go after it.
            chosenFile = files.file(QStringLiteral("bound.tif"));
            ImageFiles::SaveOptions options;
            options.compression = ImageFiles::TiffCompression::G4;
            EXPECT_TRUE(
                ImageFiles::writePage(chosenFile, TestPages::page(TestPages::canvas(1275, 1650), 1), {}, options));
            pressProfile();
            markedPage = 2;
            return chosenFile;
        }
        default: pressProfile(); break;
        }
        const std::string said = prompts().join(u'|').toStdString();
        if (mailed(road)) {
            QString name, why;
            const QString file = mailedAttachment(files.file(QStringLiteral("mailed")), &name, &why);
            EXPECT_FALSE(file.isEmpty()) << why.toStdString() << " " << said;
            // The mail carries the document under its own name.
            if (road == Road::EmailButton) EXPECT_EQ(name, QStringLiteral("letter.tif"));
            return file;
        }
        if (road == Road::ProfileFtp) {
            const QStringList sent = QDir(ftp.root()).entryList(QDir::Files);
            EXPECT_EQ(sent.size(), 1) << sent.join(u'|').toStdString() << " " << said;
            return sent.isEmpty() ? QString() : QDir(ftp.root()).filePath(sent.first());
        }
        if (road == Road::ProfileDm) {
            const QList<HummingbirdDm::StoredDocument> documents = dmStore->documents();
            EXPECT_EQ(documents.size(), 1) << said;
            if (documents.isEmpty() || documents[0].versions.isEmpty()) return QString();
            return documents[0].versions[0].file;
        }
        if (road == Road::ProfileOdma) {
            const QList<Odma::StoredDocument> documents = odma.documents(QStringLiteral("MHODMA"));
            EXPECT_EQ(documents.size(), 1) << said;
            if (documents.isEmpty() || documents[0].versions.isEmpty()) return QString();
            return documents[0].versions[0];
        }
        if (road == Road::ProfileDocuShare) {
            QList<DocuShare::StoredItem> documents;
            for (const DocuShare::StoredItem& item : docuShare.children(kDocuShare, letters))
                if (!item.isCollection()) documents << item;
            EXPECT_EQ(documents.size(), 1) << said;
            if (documents.isEmpty() || documents[0].versions.isEmpty()) return QString();
            return documents[0].versions[0].file;
        }
        const QStringList made = QDir(output.path()).entryList(QDir::Files, QDir::Name);
        if (road == Road::ProfileFolderPages) {
            // One file per page: the letter's first page is the one with the black-out's tag.
            EXPECT_EQ(made.size(), 2) << made.join(u'|').toStdString() << " " << said;
            for (const QString& name : made) {
                const QString file = output.file(name);
                ImageFiles::PageTags tags;
                if (ImageFiles::readPageTags(file, 1, &tags) && tags.contains(AnnotationTag::kTiffTag)) return file;
            }
            ADD_FAILURE() << "no page file carries the black-out: " << made.join(u'|').toStdString();
            return QString();
        }
        EXPECT_EQ(made.size(), 1) << made.join(u'|').toStdString() << " " << said;
        return made.isEmpty() ? QString() : output.file(made.first());
    }

    // The tag of the page holds the black-out where the operator put it.
    void expectBlackOutTag(const QString& tag)
    {
        AnnotationModel model;
        ASSERT_TRUE(AnnotationTag::fromTagText(tag, model)) << tag.toStdString();
        bool found = false;
        for (int32_t layer : model.layerIds())
            for (const Annotation& item : model.layer(layer)->items())
                found = found || (AnnotationBurn::hidesWhatItCovers(item) && item.bounds() == area);
        EXPECT_TRUE(found) << tag.toStdString();
    }

    TempFolder output;
    FtpTestServer ftp;
    TempFolder odmaFolder;
    Odma::OdmaStore odma{odmaFolder.file(QStringLiteral("odma"))};
    inline static const QString kDocuShare = QStringLiteral("http://docs.example/");
    TempFolder docuShareFolder;
    DocuShare::DocuShareStore docuShare{docuShareFolder.file(QStringLiteral("store"))};
    int32_t letters = 0;
    bool docuShareUsed = false;
    QString chosenFile, savedTo;
    QString savedTag; // the first page's annotation tag, when not the black-out's
    QRect area;
    QImage letterPage;
    int markedPage = 1; // the page of what arrived that carries the black-out
};

} // namespace

TEST_P(LeavingTiffTest, TheBlackOutIsInThePixelsOfEveryTiffThatLeaves)
{
    const Row row = GetParam();
    prepare(row);
    ASSERT_FALSE(HasFailure()) << prompts().join(u'|').toStdString();
    const QString file = takeRoad(row.road);
    ASSERT_FALSE(file.isEmpty()) << prompts().join(u'|').toStdString();
    ASSERT_FALSE(HasFailure()) << prompts().join(u'|').toStdString();

    PixImage image;
    ImageFiles::PageTags tags;
    ASSERT_TRUE(ImageFiles::readPage(file, markedPage, &image, &tags)) << file.toStdString();
    const QImage page = image.toQImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(page.size(), letterPage.size());
    // Either way the program still shows the black-out where the operator put it.
    expectBlackOutTag(tags.value(AnnotationTag::kTiffTag));

    if (keepsTagAlone(row.road)) {
        // The program's own form: the operator can still move or remove the black-out, the
        // page under it is the page as it came.
        EXPECT_EQ(page, letterPage) << "the page under the tag was changed";
        EXPECT_LT(BlackOutChecks::darkShare(page, area), 0.5);
        return;
    }
    EXPECT_GE(BlackOutChecks::darkShare(page, area.adjusted(2, 2, -2, -2)), 0.99)
        << "under the black-out at " << area.x() << "," << area.y() << " " << area.width() << "x"
        << area.height();
    // Nobody's OCR of what arrived reads the covered words; the words around them are read.
    const QString text = readText(file);
    for (const QString& word : kCovered)
        EXPECT_FALSE(text.contains(word, Qt::CaseInsensitive)) << word.toStdString() << " in: " << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("invoice"), Qt::CaseInsensitive)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("delivery"), Qt::CaseInsensitive)) << text.toStdString();
}

// A page whose annotation tag cannot be read cannot go out as the operator sees it: nothing
// leaves, the operator is told why, and the working document keeps every page.
class LeavingTiffUnreadableTag : public LeavingTiffTest
{
};

TEST_P(LeavingTiffUnreadableTag, NothingLeavesAndTheOperatorIsTold)
{
    const Row row = GetParam();
    savedTag = QStringLiteral("<not an annotation tag>");
    prepare(row);
    ASSERT_FALSE(HasFailure()) << prompts().join(u'|').toStdString();
    const int told = int(prompts().size());
    if (row.road == Road::EmailButton) {
        QAction* email = main().menus->button(QStringLiteral("Email"));
        email->setVisible(true);
        email->setEnabled(true);
        email->trigger();
    } else {
        pressProfile();
    }
    const QStringList said = prompts().mid(told);
    EXPECT_EQ(said.size(), 1) << said.join(u'|').toStdString();
    // The reason: the page's tag.
    EXPECT_TRUE(said.join(u'|').contains(QStringLiteral("annotation tag is not"))) << said.join(u'|').toStdString();
    EXPECT_TRUE(smtp.messages().isEmpty());
    EXPECT_TRUE(QDir(output.path()).entryList(QDir::Files).isEmpty());
    ASSERT_TRUE(main().isDocumentLoaded());
    EXPECT_EQ(ImageFiles::pageCount(workingFile()), 2);
}

INSTANTIATE_TEST_SUITE_P(Roads, LeavingTiffUnreadableTag,
                         ::testing::Values(Row{Road::EmailButton, Way::SavedEarlier},
                                           Row{Road::ProfileFolder, Way::SavedEarlier},
                                           Row{Road::ProfileEmail, Way::SavedEarlier}),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             std::string name = nameOf(info.param.road);
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

namespace {
std::vector<Row> allRows()
{
    std::vector<Row> rows;
    for (Road road : {Road::EmailButton, Road::EmailButtonProfiled, Road::ProfileFolder, Road::ProfileFolderPages,
                      Road::ProfileEmail, Road::ProfileFtp, Road::ProfileAppend, Road::ProfileDm, Road::ProfileOdma,
                      Road::ProfileDocuShare, Road::FileSave, Road::SaveAsTiff})
        for (Way way : {Way::SavedEarlier, Way::DrawnNow})
            rows.push_back({road, way});
    return rows;
}

std::string rowName(const ::testing::TestParamInfo<Row>& info)
{
    std::string name = std::string(nameOf(info.param.road)) +
                       (info.param.way == Way::SavedEarlier ? "_saved_earlier" : "_drawn_now");
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}
} // namespace

INSTANTIATE_TEST_SUITE_P(EveryRoad, LeavingTiffTest, ::testing::ValuesIn(allRows()), rowName);

} // namespace leaving_tiff
