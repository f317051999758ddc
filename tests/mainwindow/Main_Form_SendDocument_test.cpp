// The "Email" toolbar button with the simple interface: the document, as saved, is offered
// in the e-mail window (the stand-in for the desktop's mail program), addressed there by the
// operator and sent to a real SMTP server (aiosmtpd on 127.0.0.1) with its pages intact,
// never to the recipients the current job mails by itself; a document never saved is named
// first (and still offered when the operator cancels that); a file that is no longer there
// is reported and nothing is sent.

#include "forms/SendEmail_Form.h"
#include "foundation/Globals_Code_SendEmails.h"
#include "mainwindow/Main_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "platform/annotate/Annotation.h"
#include "platform/annotate/AnnotationBurn.h"
#include "platform/annotate/AnnotationModel.h"
#include "platform/annotate/AnnotationTag.h"
#include "platform/annotate/AnnotationView.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/TiffFile.h"
#include "platform/pdf/PdfImageWriter.h"
#include "settings/JobSettings_Class.h"
#include "settings/UserSettings_Class.h"
#include "support/FileDialogAnswers.h"
#include "support/MainFormTestBase.h"
#include "support/PdfTestFiles.h"
#include "support/SmtpTestServer.h"
#include "support/TestPages.h"
#include "support/Text.h"
#include "support/SmtpUserSettings.h"
#include "upload/Email_Code.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

class SendDocumentTest : public MainFormTestBase
{
protected:
    SendDocumentTest() { settingsBeforeForm = "Use Batch Scanning Interface=False"; }
    void SetUp() override
    {
        MainFormTestBase::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(smtp.start()) << smtp.failure().toStdString();
        previousSender = Globals_Code::setSendEmailsHandler(&SendEmail_Form::SendEmails);
        Email_Code::emailTransport().connectTimeoutSeconds = 5;
        UserSettings_Class& user = RequireUserSettings();
        ASSERT_FALSE(user.UseBatchScanningInterface());
        useSmtpServer(user, smtp);
        // The job sends its own output by itself, to a customer.
        JobSettings_Class* job = RequireSettings().CurrentJob();
        ASSERT_NE(job, nullptr);
        job->setAutoSendEmail(true);
        job->setEmailTo(q("customer@example.com"));
        job->setEmailSubject(q("Your document"));
        job->setEmailBody(q("Attached"));
        MsgBoxTesting::setModalHook([this](QWidget& window) {
            if (auto* mail = qobject_cast<SendEmail_Form*>(&window)) {
                // The operator addresses the message, or cancels it.
                offeredTo << mail->To_TextBox->text();
                if (!sendMail) {
                    mail->Cancel_Button->click();
                    return mail->result();
                }
                mail->To_TextBox->setText(q("desk@example.com"));
                mail->Subject_TextBox->setText(q("Document"));
                mail->Body_TextBox->setPlainText(q("Attached"));
                mail->Email_Button->click();
                return mail->result();
            }
            auto* dialog = qobject_cast<QFileDialog*>(&window);
            if (!dialog) return int(QDialog::Rejected);
            saveDialogs << dialog->windowTitle();
            if (saveAs.isEmpty()) return int(QDialog::Rejected);
            for (const QString& filter : dialog->nameFilters())
                if (filter.startsWith(q("TIFF Image"))) dialog->selectNameFilter(filter);
            FileDialogAnswers::selectFiles(*dialog, {saveAs});
            return int(QDialog::Accepted);
        });
    }
    void TearDown() override
    {
        Globals_Code::setSendEmailsHandler(previousSender);
        MainFormTestBase::TearDown();
    }

    void pressEmail()
    {
        QAction* email = form->menus->button(q("Email"));
        ASSERT_NE(email, nullptr);
        email->setVisible(true);
        email->setEnabled(true);
        email->trigger();
    }
    // The attachments of the one message the server got after the first sentBefore, each
    // written into a file of its name in the temporary folder.
    QStringList receivedFiles(qsizetype sentBefore = 0)
    {
        QStringList files;
        const QList<QJsonObject> messages = smtp.messages();
        EXPECT_EQ(messages.size(), sentBefore + 1);
        if (messages.size() != sentBefore + 1) return files;
        const QJsonObject message = messages.last();
        EXPECT_EQ(message[q("rcpt_to")].toArray().at(0).toString(), q("desk@example.com"));
        for (const QJsonValue& v : message[q("attachments")].toArray()) {
            const QJsonObject a = v.toObject();
            const QString path = tmp.file(q("received-") + a[q("filename")].toString());
            QFile out(path);
            EXPECT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(QByteArray::fromBase64(a[q("data")].toString().toLatin1()));
            files << path;
        }
        return files;
    }
    static QList<QImage> pagePixels(const QString& file)
    {
        QList<QImage> pages;
        for (int p = 1; p <= TiffFile::pageCount(file); ++p) {
            PixImage image;
            EXPECT_TRUE(ImageFiles::readPage(file, p, &image, nullptr)) << "page " << p;
            pages << TestPages::pixels(image);
        }
        return pages;
    }

    SmtpTestServer smtp;
    Globals_Code::SendEmailsHandler previousSender;
    QStringList saveDialogs;
    QString saveAs;        // the file named in the save dialog (empty: Cancel)
    QStringList offeredTo; // the To box of each e-mail window as it opened
    bool sendMail = true;  // the e-mail window is sent (else cancelled)
};

// A document opened from a file is sent as that file: no save dialog, the file attached
// with every page as the working document has it.
TEST_F(SendDocumentTest, TheSavedDocumentArrivesAttachedWithItsPages)
{
    loadBilevel(q("letter.tif"), seeds(3));
    if (HasFatalFailure()) return;
    const QString original = tmp.file(q("letter.tif"));
    ASSERT_EQ(form->doc.mcOriginalFileName, original);

    pressEmail();
    EXPECT_TRUE(saveDialogs.isEmpty());
    EXPECT_EQ(offeredTo, QStringList{QString()}) << "the job's recipients are not offered";
    EXPECT_EQ(boxes.prompts(), QStringList{q("Email sent to recipients")});
    const QStringList files = receivedFiles();
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(QFileInfo(files[0]).fileName(), q("received-letter.tif"));
    EXPECT_EQ(TiffFile::pageCount(files[0]), 3);
    EXPECT_EQ(pagePixels(files[0]), pagePixels(workingFile()));
    EXPECT_TRUE(form->isDocumentLoaded()) << "the document stays";
}

// A black-out drawn and the page turned after the last save go with the mail: the attachment
// is written from the pages as they are now, never the file as last saved. The program's TIFF
// carries the black-out in the page's annotation tag, turned with the page; a document saved
// as a PDF goes as a PDF, dark under the black-out.
TEST_F(SendDocumentTest, TheAttachmentIsThePagesAsTheOperatorSeesThem)
{
    for (const bool pdf : {false, true}) {
        SCOPED_TRACE(pdf ? "PDF" : "TIFF");
        if (form->isDocumentLoaded()) form->gxClearForm(true, false);
        // A white page of 800 x 1000 at 100 dpi and a second page.
        const QString tiff = tmp.file(q("paper.tif"));
        QFile::remove(tiff);
        for (int p = 1; p <= 2; ++p) {
            PixImage page = PixImage::blank(800, 1000, 1, Qt::white);
            page.setResolution(100, 100);
            ImageFiles::SaveOptions options;
            options.append = p > 1;
            ASSERT_TRUE(ImageFiles::writePage(tiff, page, {}, options));
        }
        QString document = tiff;
        if (pdf) {
            document = tmp.file(q("paper.pdf"));
            ASSERT_TRUE(PdfImageWriter::writeTiff(tiff, document));
        }
        form->gxLoadImageFile(document);
        ASSERT_TRUE(form->isDocumentLoaded());
        ASSERT_EQ(form->doc.mcOriginalFileName, document);
        const QByteArray savedBytes = [&] {
            QFile f(document);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();

        // The operator blacks out an area of page 1 and turns the page, and saves nothing.
        AnnotationModel& model = form->notNotate->model();
        if (!model.currentLayer()) form->GetNewLayer();
        Annotation blackOut = Annotation::withBounds(AnnotationKind::Rectangle, QRect(100, 200, 300, 150));
        blackOut.style().backStyle = BackStyle::Opaque;
        blackOut.style().fillColour = Qt::black;
        const int32_t id = model.append(blackOut);
        Q_EMIT form->notNotate->annotateEvent(AnnotationTools::kItemAdded, id);
        form->mnuRotate_Click(1);
        const Annotation* turned = form->notNotate->model().item(id);
        ASSERT_NE(turned, nullptr);
        const QRect seen = turned->bounds();
        const qsizetype sentBefore = smtp.messages().size();

        pressEmail();
        const QStringList files = receivedFiles(sentBefore);
        ASSERT_EQ(files.size(), 1);
        EXPECT_EQ(QFileInfo(files[0]).fileName(), q("received-") + QFileInfo(document).fileName());
        QImage page;
        if (pdf) {
            page = PdfTestFiles::popplerRender(files[0], 0, 100);
        } else {
            PixImage image;
            ImageFiles::PageTags tags;
            ASSERT_TRUE(ImageFiles::readPage(files[0], 1, &image, &tags));
            page = TestPages::pixels(image);
            AnnotationModel sent;
            ASSERT_TRUE(AnnotationTag::fromTagText(tags.value(AnnotationTag::kTiffTag), sent));
            ASSERT_EQ(sent.annotationCount(), 1);
            EXPECT_EQ(sent.layer(sent.firstLayerId())->items().first().bounds(), seen);
            ASSERT_TRUE(AnnotationBurn::pageAsSeen(page, tags.value(AnnotationTag::kTiffTag),
                                                   AnnotationBurn::OutgoingMarks::BlackOuts));
        }
        ASSERT_FALSE(page.isNull());
        EXPECT_EQ(page.size(), QSize(1000, 800)) << "the page went turned";
        const QRect inside = seen.adjusted(3, 3, -3, -3);
        int light = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                light += qGray(page.pixel(x, y)) >= 128;
        EXPECT_EQ(light, 0) << "under the black-out";
        // The document's own file is as the operator last saved it, and the copy is gone.
        QFile f(document);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), savedBytes);
        EXPECT_FALSE(QFile::exists(QDir(RequireUserSettings().CachePath()).filePath(q("Mail/") +
                                                                                  QFileInfo(document).fileName())));
    }
}

// A document never saved (a scan: the working copy is all there is) asks for a name first
// and is sent under it; cancelling that save still sends the working copy.
TEST_F(SendDocumentTest, ADocumentNeverSavedIsNamedFirst)
{
    struct Case
    {
        const char* name;
        const char* saveAs; // empty: the save dialog is cancelled
        const char* sent;   // the attachment's file name
    };
    const Case cases[] = {
        {"Named", "named.tif", "named.tif"},
        {"SaveCancelled", "", "Velmoratmp.tif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // As a scan leaves it: the working copy loaded as the document.
        if (form->isDocumentLoaded()) form->gxClearForm(true, false);
        ASSERT_TRUE(TiffTestFiles::writeBilevel(workingFile(), seeds(2, 70)));
        form->gxLoadImageFile(workingFile());
        ASSERT_TRUE(form->isDocumentLoaded());
        ASSERT_EQ(QFileInfo(form->doc.mcOriginalFileName).fileName(), q("Velmoratmp.tif"));
        const QList<QImage> pages = pagePixels(workingFile());
        saveAs = *c.saveAs ? tmp.file(q(c.saveAs)) : QString();
        saveDialogs.clear();
        const qsizetype before = boxes.requests().size();
        const qsizetype sentBefore = smtp.messages().size();

        pressEmail();
        EXPECT_EQ(saveDialogs.size(), 1);
        EXPECT_EQ(boxes.prompts().mid(before), QStringList{q("Email sent to recipients")});
        const QStringList files = receivedFiles(sentBefore);
        ASSERT_EQ(files.size(), 1);
        EXPECT_EQ(QFileInfo(files[0]).fileName(), q("received-") + q(c.sent));
        EXPECT_EQ(pagePixels(files[0]), pages);
        if (!saveAs.isEmpty()) {
            EXPECT_EQ(form->doc.mcOriginalFileName, saveAs);
        }
    }
}

// The e-mail window cancelled: nothing is sent, to the job's recipients neither, and the
// document stays.
TEST_F(SendDocumentTest, ACancelledMailSendsNothing)
{
    loadBilevel(q("kept.tif"), seeds(2));
    if (HasFatalFailure()) return;
    sendMail = false;
    pressEmail();
    EXPECT_EQ(offeredTo, QStringList{QString()});
    EXPECT_TRUE(smtp.messages().isEmpty());
    EXPECT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(u'|').toStdString();
    EXPECT_TRUE(form->isDocumentLoaded());
}

// The file the document is known by is gone: the operator is told why nothing was sent.
TEST_F(SendDocumentTest, AFileThatIsGoneIsReportedAndNothingSent)
{
    loadBilevel(q("moved.tif"), seeds(2));
    if (HasFatalFailure()) return;
    const QString original = form->doc.mcOriginalFileName;
    ASSERT_TRUE(QFile::remove(original));

    pressEmail();
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests()[0].prompt,
              q("Error sending email.\r\n\r\n\tThe file ") + original + q(" cannot be found."));
    EXPECT_EQ(boxes.requests()[0].style & 0x70, int(MsgBoxStyle::Critical));
    EXPECT_EQ(boxes.requests()[0].title, q("Velmora"));
    EXPECT_TRUE(smtp.messages().isEmpty());
    EXPECT_TRUE(form->isDocumentLoaded());
}

} // namespace
