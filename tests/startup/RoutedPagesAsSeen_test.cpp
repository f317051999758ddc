// What a routing pass sends out is what the operator saw, in the ROUTE start mode as a
// workstation runs it unattended ("velmora -ROUTE Desk", OCR routing): one table over each
// output a rule can have (a copy to a folder, e-mail and FTP, each in TIFF, image PDF and
// searchable PDF; the fax; the backup copy with its OCR text by either OCR engine; the printed
// document) and each way a three-page letter carries a saved black-out over one line of
// words (on page 1, on page 3 only, on page 1 turned a quarter since, the whole letter
// upside down and turned upright by the route, the route bringing the letter to its output
// resolution). Each output is read at its real destination: the folder, the SMTP server's
// message, the FTP server's file, the fax handed to the fax layer, the printer's PDF file.
// Every file that leaves is dark under the black-out, TIFF or PDF: its words are not read
// by OCR of the file, are in no text layer and not in the OCR text kept with the backup,
// while the words around it are. The backup copy is the program's own, kept for recovery:
// it keeps the black-out as its annotation tag alone, over the words it covered. A letter
// without marks leaves as it is, byte for byte.

#include "foundation/Scrambler.h"
#include "platform/annotate/AnnotationBurn.h"
#include "platform/annotate/AnnotationGeometry.h"
#include "platform/annotate/AnnotationModel.h"
#include "platform/annotate/AnnotationTag.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/ImageOps.h"
#include "platform/ocr/OcrEngineTestPages.h"
#include "platform/print/PagePrinter.h"
#include "routing/admin/Route_Form.h"
#include "routing/engine/RoutingPickup.h"
#include "startup/RoutingStartUpTest.h"
#include "support/BlackOutChecks.h"
#include "support/BuildProgramFolder.h"
#include "support/FtpTestServer.h"
#include "support/MsgBoxRecorder.h"
#include "support/PdfReadBack.h"
#include "support/PdfTestFiles.h"
#include "support/SmtpTestServer.h"
#include "support/TempFolder.h"

#include <QDate>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>

#include <memory>

#include <gtest/gtest.h>

// Named apart: the start-up suites share unity batches.
namespace routed_pages_as_seen {
namespace {

enum class Kind { Copy, Mail, Ftp, Fax, Backup, Print };

// One output of the rule: its kind and, for the rule's own outputs, its format (0 TIFF,
// 1 image PDF, 2 searchable PDF); the backup copy and the print take the document itself.
struct Output
{
    const char* name;
    Kind kind;
    int format = 0;
    int ocrEngine = 0; // the route's OCR engine
};

enum class Way {
    BlackOutOnPage1,
    BlackOutOnPage3Only,
    Page1TurnedSinceTheBlackOut,
    UpsideDownTurnedByTheRoute,
    AtTheRouteOutputResolution,
    WithoutMarks, // the control: nothing covered, the file leaves as it is
};

const char* nameOf(Way way)
{
    switch (way) {
    case Way::BlackOutOnPage1: return "BlackOutOnPage1";
    case Way::BlackOutOnPage3Only: return "BlackOutOnPage3Only";
    case Way::Page1TurnedSinceTheBlackOut: return "Page1TurnedSinceTheBlackOut";
    case Way::UpsideDownTurnedByTheRoute: return "UpsideDownTurnedByTheRoute";
    case Way::AtTheRouteOutputResolution: return "AtTheRouteOutputResolution";
    case Way::WithoutMarks: return "WithoutMarks";
    }
    return "?";
}

const Output kOutputs[] = {
    {"CopyTiff", Kind::Copy, 0},
    {"CopyImagePdf", Kind::Copy, 1},
    {"CopySearchablePdf", Kind::Copy, 2},
    {"MailTiff", Kind::Mail, 0},
    {"MailImagePdf", Kind::Mail, 1},
    {"MailSearchablePdf", Kind::Mail, 2},
    {"FtpTiff", Kind::Ftp, 0},
    {"FtpImagePdf", Kind::Ftp, 1},
    {"FtpSearchablePdf", Kind::Ftp, 2},
    {"FaxTiff", Kind::Fax, 0},
    {"BackupWithOcrText", Kind::Backup, 0, 0},
    {"BackupWithOcrTextBySecondEngine", Kind::Backup, 0, 1},
    {"PrintEachDocument", Kind::Print, 0},
};

struct Row
{
    Output output;
    Way way;
};

// The letter: four lines of words at 300 dpi on each page; the third line of each page
// holds words of that page alone, so the words under a black-out are found nowhere else.
const QStringList kUncovered = {QStringLiteral("invoice"), QStringLiteral("number"), QStringLiteral("account")};
QList<QStringList> linesOfPage(int page)
{
    static const QList<QStringList> own = {
        {QStringLiteral("salary"), QStringLiteral("warehouse"), QStringLiteral("insurance")},
        {QStringLiteral("pension"), QStringLiteral("harbour"), QStringLiteral("mortgage")},
        {QStringLiteral("holiday"), QStringLiteral("furniture"), QStringLiteral("garden")},
    };
    return {kUncovered,
            {QStringLiteral("delivery"), QStringLiteral("address"), QStringLiteral("street")},
            own[page - 1],
            {QStringLiteral("thank"), QStringLiteral("you"), QStringLiteral("please")}};
}
const QSize kPageSize(1275, 1650);

QByteArray quoted(const QString& path)
{
    return "\"" + path.toUtf8() + "\"";
}

QStringList filesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

class RoutedPagesAsSeenTest : public RoutingStartUpTest, public ::testing::WithParamInterface<Row>
{
protected:
    void SetUp() override
    {
        RoutingStartUpTest::SetUp();
        // The installed program has its dictionaries beside it.
        QFile::copy(QDir(BuildProgramFolder()).filePath(QStringLiteral("English.wdc")),
                    program.file(QStringLiteral("English.wdc")));
        printed = targets.file(QStringLiteral("printed.pdf"));
        PagePrinter::setOutputFileForTests(printed);
    }
    void TearDown() override
    {
        PagePrinter::setOutputFileForTests(QString());
        RoutingStartUpTest::TearDown();
    }
    // Writes the letter as the way has it into the source folder: the black-out saved in
    // the annotation tag of the marked page. Sets where the black-out must be on the routed
    // page and that page's size.
    void writeLetter(Way way)
    {
        marked = way == Way::BlackOutOnPage3Only ? 3 : 1;
        const QString path = source.file(QStringLiteral("letter.tif"));
        for (int p = 1; p <= 3; ++p) {
            OcrEngineTestPages::Page page = OcrEngineTestPages::render(
                linesOfPage(p), OcrEngineTestPages::font(QStringLiteral("DejaVu Serif"), 12), 1, 0, kPageSize);
            QRect area;
            for (const auto& word : page.words)
                if (word.line == 2) area = area.united(word.box);
            area.adjust(-12, -12, 12, 12);
            // The page as it was saved: turned a quarter after the black-out was placed (it
            // turned with the page), or upside down with the black-out placed on it so.
            QTransform saved;
            if (way == Way::Page1TurnedSinceTheBlackOut && p == 1) {
                ASSERT_TRUE(ImageOps::rotate(page.image, 90));
                saved = AnnotationGeometry::Rotation(kPageSize, kPageSize.transposed(), 90);
            } else if (way == Way::UpsideDownTurnedByTheRoute) {
                ASSERT_TRUE(ImageOps::rotate(page.image, 180));
                saved = AnnotationGeometry::Rotation(kPageSize, kPageSize, 180);
            }
            page.image.setResolution(300, 300);
            ImageFiles::PageTags tags;
            if (p == marked && way != Way::WithoutMarks) {
                QString tag = BlackOutChecks::blackOutTag(area);
                ASSERT_TRUE(AnnotationGeometry::TransformTagText(tag, saved));
                tags.insert(AnnotationTag::kTiffTag, tag);
                // Where it lies on the page that is routed: the route turns an upside-down
                // letter upright and brings it to its output resolution.
                routedSize = QSize(page.image.width(), page.image.height());
                covered = saved.mapRect(QRectF(area)).toAlignedRect();
                if (way == Way::UpsideDownTurnedByTheRoute) covered = area;
                if (way == Way::AtTheRouteOutputResolution) {
                    const QSize at200(850, 1100);
                    covered = AnnotationGeometry::Scaling(routedSize, at200).mapRect(QRectF(area)).toAlignedRect();
                    routedSize = at200;
                    routedDpi = 200;
                }
            }
            ImageFiles::SaveOptions options;
            options.compression = ImageFiles::TiffCompression::G4;
            options.append = p > 1;
            ASSERT_TRUE(ImageFiles::writePage(path, page.image, tags, options));
        }
    }

    // The words the black-out covers.
    QStringList coveredWords() const { return linesOfPage(marked)[2]; }
    QString auditFolder() const
    {
        return QDir(logs.file(QStringLiteral("audit")))
            .filePath(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    }
    QString errorFolder() const { return logs.file(QStringLiteral("errors")); }
    QString faxes() const { return targets.file(QStringLiteral("faxes")); }
    // Where a document that failed is set aside, with the error log.
    QString todaysErrors() const
    {
        return QDir(errorFolder()).filePath(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    }

    // The black-out's place in the annotation tag of page `page` of the TIFF (null when the
    // page carries none), with the page's size.
    static QRect blackOutIn(const QString& tiff, int page, QSize* size)
    {
        PixImage image;
        ImageFiles::PageTags tags;
        EXPECT_TRUE(ImageFiles::readPage(tiff, page, &image, &tags)) << tiff.toStdString();
        *size = QSize(image.width(), image.height());
        AnnotationModel model;
        EXPECT_TRUE(AnnotationTag::fromTagText(tags.value(AnnotationTag::kTiffTag), model));
        for (int32_t layer : model.layerIds())
            for (const Annotation& item : model.layer(layer)->items())
                if (AnnotationBurn::hidesWhatItCovers(item)) return item.bounds();
        return QRect();
    }

    // Checks a TIFF that left: every page there, dark under the black-out, and OCR of the
    // marked page reads the words around it but not those it covers.
    void checkTiffAsSeen(const QString& tiff) const
    {
        SCOPED_TRACE(tiff.toStdString());
        ASSERT_TRUE(QFile::exists(tiff));
        EXPECT_EQ(ImageFiles::pageCount(tiff), 3);
        const QImage page = BlackOutChecks::pageImage(tiff, marked);
        ASSERT_FALSE(page.isNull());
        EXPECT_EQ(page.size(), routedSize);
        EXPECT_GE(BlackOutChecks::darkShare(page, covered.adjusted(2, 2, -2, -2)), 0.99) << "under the black-out";
        // A page turned a quarter reads as no words at all.
        checkText(BlackOutChecks::wordsRead(tiff, marked), GetParam().way != Way::Page1TurnedSinceTheBlackOut,
                  QStringLiteral("OCR of the file"));
    }
    // Checks the program's own TIFF (the backup): every page there, the black-out kept as the
    // marked page's annotation tag where it covers the words.
    void checkTiff(const QString& tiff) const
    {
        SCOPED_TRACE(tiff.toStdString());
        ASSERT_TRUE(QFile::exists(tiff));
        EXPECT_EQ(ImageFiles::pageCount(tiff), 3);
        QSize size;
        const QRect kept = blackOutIn(tiff, marked, &size);
        EXPECT_EQ(size, routedSize);
        EXPECT_LE(std::abs(kept.left() - covered.left()) + std::abs(kept.top() - covered.top()) +
                      std::abs(kept.right() - covered.right()) + std::abs(kept.bottom() - covered.bottom()),
                  4)
            << "the black-out is kept at " << kept.x() << "," << kept.y() << " " << kept.width() << "x"
            << kept.height() << ", it was placed at " << covered.x() << "," << covered.y() << " "
            << covered.width() << "x" << covered.height();
    }
    // Checks the PDF that arrived: dark under the black-out, its words in no text layer, and
    // the words around it in a searchable one.
    void checkPdf(const QString& pdf, bool searchable) const
    {
        SCOPED_TRACE(pdf.toStdString());
        ASSERT_TRUE(QFile::exists(pdf));
        const PdfReadBack::Document read = PdfReadBack::read(pdf);
        ASSERT_TRUE(read.loaded);
        EXPECT_EQ(read.pageSizes.size(), 3);
        const QImage page = PdfTestFiles::popplerRender(pdf, marked - 1, routedDpi);
        EXPECT_LE(std::abs(page.width() - routedSize.width()) + std::abs(page.height() - routedSize.height()), 2)
            << page.width() << "x" << page.height();
        EXPECT_GT(BlackOutChecks::darkShare(page, covered.adjusted(4, 4, -4, -4)), 0.97) << "under the black-out";
        checkText(read.pageTexts.join(u'\f'), searchable, QStringLiteral("text layer"));
    }
    void checkText(const QString& text, bool uncoveredToo, const QString& what) const
    {
        for (const QString& word : coveredWords())
            EXPECT_FALSE(text.contains(word, Qt::CaseInsensitive))
                << word.toStdString() << " in the " << what.toStdString() << ": " << text.toStdString();
        if (uncoveredToo)
            EXPECT_TRUE(text.contains(kUncovered[0], Qt::CaseInsensitive))
                << "no " << kUncovered[0].toStdString() << " in the " << what.toStdString() << ": "
                << text.toStdString();
    }

    MsgBoxRecorder boxes{MsgBoxResult::OK};
    TempFolder source, logs, targets, received;
    QString printed;
    int marked = 1;
    QRect covered;    // where the black-out lies on the routed page
    QSize routedSize; // that page's size
    int routedDpi = 300;
};

TEST_P(RoutedPagesAsSeenTest, TheBlackOutHidesItsWordsInWhatTheRouteSendsOut)
{
    const Output& o = GetParam().output;
    const Way way = GetParam().way;
    SmtpTestServer smtp;
    FtpTestServer ftp;
    if (o.kind == Kind::Mail) ASSERT_TRUE(smtp.start()) << smtp.failure().toStdString();
    if (o.kind == Kind::Ftp) ASSERT_TRUE(ftp.start()) << ftp.failure().toStdString();
    const QString target = targets.file(QStringLiteral("out"));

    QByteArray rule = "OutputFormat=" + QByteArray::number(o.format) + "\r\nTargetPath=" + quoted(target);
    if (o.kind == Kind::Mail)
        rule += "\r\nOutputOption_0=False\r\nOutputOption_1=True\r\nTargetEmail=\"desk@example.com\"";
    if (o.kind == Kind::Ftp)
        rule += "\r\nOutputOption_0=False\r\nOutputOption_2=True\r\nTargetFTPServer=\"127.0.0.1\"\r\nFTPPort=\"" +
                QByteArray::number(ftp.port()) + "\"\r\nTargetFTPUsername=" + quoted(ftp.user()) +
                "\r\nTargetFTPPassword=\"" + EncryptString(ftp.password()).toUtf8() + "\"\r\nFTPAllowPlain=True";
    if (o.kind == Kind::Fax) rule += "\r\nOutputOption_0=False\r\nOutputOption_3=True\r\nTargetFaxNumber=\"0123456\"";
    QByteArray routeKeys = "RoutingType=1\r\nOCR_Engine=" + QByteArray::number(o.ocrEngine) +
                           "\r\nPollingInterval=1\r\nHaltOnError=False\r\nEnableAuditLog=True";
    // The route keeps the letter's resolution unless the way brings it to the route's own.
    if (way != Way::AtTheRouteOutputResolution) routeKeys += "\r\nOutputDensityH=0\r\nOutputDensityV=0";
    if (way == Way::UpsideDownTurnedByTheRoute) routeKeys += "\r\nRotateImage=True";
    if (o.kind == Kind::Backup) routeKeys += "\r\nBackupAuditImages=True\r\nBackupOCROutputText=True";
    // The control keeps the routed document itself in the backup, to compare.
    if (way == Way::WithoutMarks) routeKeys += "\r\nBackupAuditImages=True";
    if (o.kind == Kind::Print) routeKeys += "\r\nPrintEachDocument=True";

    QByteArray cfg = shippedSettings();
    const QByteArray smtpKeys = "UseSMTPEmail=True\r\nSMTPHost=\"127.0.0.1:" + QByteArray::number(smtp.port()) +
                                "\"\r\nMailAllowPlainText=True\r\nSMTPReplyAddress=\"station@example.com\"\r\n"
                                "SMTPSendersName=\"Routing Station\"\r\nSMTPLogin=\"scanner\"\r\nSMTPPassword=\"" +
                                EncryptString(QStringLiteral("smtp-Secret-5")).toUtf8() + "\"\r\n";
    const qsizetype at = cfg.indexOf("[Settings]\r\n");
    ASSERT_GE(at, 0);
    if (o.kind == Kind::Mail) cfg.insert(at + qsizetype(strlen("[Settings]\r\n")), smtpKeys);
    cfg += "\r\n[Routing]\r\nRoutingNames=\"_Default;Desk\"\r\n\r\n[Routing_Desk]\r\n" + routeKeys +
           "\r\nSourcePath=" + quoted(source.path()) + "\r\nAuditPath=" + quoted(logs.file(QStringLiteral("audit"))) +
           "\r\nErrorPath=" + quoted(errorFolder()) + "\r\nOutboundFaxesPath=" + quoted(faxes()) + "\r\nRoutingRules=\"UNMATCHED\"\r\n\r\n[Routing_Desk_UNMATCHED]\r\n" +
           rule + "\r\n";
    shipSettings(cfg);

    writeLetter(way);
    ASSERT_FALSE(HasFatalFailure());

    SettledRun run;
    ASSERT_NO_FATAL_FAILURE(routeDeskUntilSettled(
        source.path(),
        [&](Route_Form& w) {
            return w.lblRouteCount->text() == QStringLiteral("Routed: 1") ||
                   filesOf(todaysErrors()).contains(QStringLiteral("letter.tif"));
        },
        run));
    EXPECT_TRUE(boxes.requests().isEmpty()) << boxes.prompts().join(u'|').toStdString();
    ASSERT_TRUE(run.settled) << run.count.toStdString() << ", " << run.status.toStdString()
                             << "; left in the source folder: "
                             << filesOf(source.path()).join(u'|').toStdString();
    ASSERT_EQ(run.count, QStringLiteral("Routed: 1"))
        << run.status.toStdString() << "\n"
        << TempFolder::read(QDir(todaysErrors()).filePath(QStringLiteral("error.log"))).toStdString();

    const QString name = o.format == 0 ? QStringLiteral("letter.tif") : QStringLiteral("letter.pdf");
    // The output at its destination.
    QString arrived;
    switch (o.kind) {
    case Kind::Copy: arrived = QDir(target).filePath(name); break;
    case Kind::Ftp: arrived = QDir(ftp.root()).filePath(name); break;
    case Kind::Backup: arrived = QDir(auditFolder()).filePath(name); break;
    case Kind::Fax: {
        // The fax handed to the fax layer, named by the time and the file.
        const QString sent = QDir(faxes()).filePath(QStringLiteral("Sent_Faxes"));
        const QStringList handed = QDir(sent).entryList({QStringLiteral("*_letter.tif")}, QDir::Files);
        ASSERT_EQ(handed.size(), 1) << filesOf(sent).join(u'|').toStdString();
        arrived = QDir(sent).filePath(handed[0]);
        break;
    }
    case Kind::Print: arrived = printed; break;
    case Kind::Mail: {
        const QList<QJsonObject> messages = smtp.messages();
        ASSERT_EQ(messages.size(), 1);
        const QJsonArray attachments = messages[0][QStringLiteral("attachments")].toArray();
        ASSERT_EQ(attachments.size(), 1);
        const QJsonObject attached = attachments[0].toObject();
        EXPECT_EQ(attached[QStringLiteral("filename")].toString(), name);
        arrived = received.write(name, QByteArray::fromBase64(attached[QStringLiteral("data")].toString().toLatin1()));
        break;
    }
    }
    if (o.kind == Kind::Print) {
        ASSERT_TRUE(QFile::exists(printed));
        EXPECT_EQ(PdfReadBack::read(printed).pageSizes.size(), 3);
        const QImage sheet = PdfTestFiles::popplerRender(printed, marked - 1, 72);
        ASSERT_FALSE(sheet.isNull());
        EXPECT_GT(BlackOutChecks::darkShare(sheet, BlackOutChecks::onPrintedSheet(covered, routedSize)), 0.97) << "under the black-out on the printed sheet";
        return;
    }
    if (way == Way::WithoutMarks) {
        // Nothing covered: the routed document leaves as it is.
        const QByteArray routed = TempFolder::read(QDir(auditFolder()).filePath(QStringLiteral("letter.tif")));
        ASSERT_FALSE(routed.isEmpty());
        EXPECT_TRUE(TempFolder::read(arrived) == routed) << "the letter left as it is";
        return;
    }
    if (o.format == 0 && o.kind == Kind::Backup)
        checkTiff(arrived);
    else if (o.format == 0)
        checkTiffAsSeen(arrived);
    else
        checkPdf(arrived, o.format == 2);
    if (o.kind == Kind::Backup) {
        // The OCR text of the document (its first page) kept beside the backup.
        const QString text = QString::fromUtf8(
            TempFolder::read(QDir(auditFolder()).filePath(QStringLiteral("letter_OCR_Output.txt"))));
        // A page turned a quarter reads as no words at all.
        checkText(text, way != Way::Page1TurnedSinceTheBlackOut, QStringLiteral("OCR text kept with the backup"));
    }
}

std::vector<Row> allRows()
{
    std::vector<Row> rows;
    for (const Output& o : kOutputs)
        for (Way way : {Way::BlackOutOnPage1, Way::BlackOutOnPage3Only, Way::Page1TurnedSinceTheBlackOut,
                        Way::UpsideDownTurnedByTheRoute, Way::AtTheRouteOutputResolution, Way::WithoutMarks}) {
            // Only the internal engine tries a document upside down.
            if (way == Way::UpsideDownTurnedByTheRoute && o.ocrEngine != 0) continue;
            // The control: the TIFF outputs that leave, and the fax.
            if (way == Way::WithoutMarks && (o.format != 0 || o.kind == Kind::Backup || o.kind == Kind::Print))
                continue;

            rows.push_back({o, way});
        }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Outputs, RoutedPagesAsSeenTest, ::testing::ValuesIn(allRows()),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             return std::string(info.param.output.name) + "_" + nameOf(info.param.way);
                         });

} // namespace
} // namespace routed_pages_as_seen
