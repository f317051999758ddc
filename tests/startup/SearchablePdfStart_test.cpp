// Searchable PDF on a fresh installation: the program started in the build's own program
// folder (with only what the build puts there) on a fresh data folder from the shipped
// settings, the operator's job set to write text-searchable PDF, a printed letter imported
// through the job's button and profiled with the Profile command. The PDF's text layer
// holds the letter's words; a job whose dictionary is not installed is told so.

#include "foundation/MsgBox.h"
#include "mainwindow/Main_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/ocr/OcrEngineTestPages.h"
#include "platform/system/FileSystem.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "startup/FreshStartTest.h"
#include "support/BuildProgramFolder.h"
#include "support/PdfReadBack.h"
#include "support/TempFolder.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {
class SearchablePdfStartTest : public FreshStartTest
{
protected:
    // Starts the program from the build's program folder, sets the shipped import job to
    // write text-searchable PDF with the dictionary named, imports a printed letter through
    // the job and profiles it; the PDF written, or "" when none.
    QString profileALetter(const QString& dictionary, const QList<PixImage>& morePages = {},
                           const QList<QStringList>& lines = OcrEngineTestPages::textLines(6, 5, 41))
    {
        int exitCode = -1;
        EXPECT_TRUE(Globals_Code::StartUp(QString(), &exitCode, BuildProgramFolder()));
        Main_Form* main = Main_Form::instance();
        if (!main) {
            ADD_FAILURE() << "no main window";
            return QString();
        }
        EXPECT_EQ(QDir(RequireSettings().ApplicationPath()).canonicalPath(),
                  QDir(BuildProgramFolder()).canonicalPath());

        RequireUserSettings().setLastSettingName(QStringLiteral("Import Files"));
        JobSettings_Class* job = RequireSettings().CurrentJob();
        if (!job) {
            ADD_FAILURE() << "no Import Files job";
            return QString();
        }
        job->setProfileFileType(QStringLiteral("PDF"));
        job->setUseTextSearchablePDF(true);
        job->setOCRDictionary(dictionary);
        output = job->DefOutputDirectory();

        const OcrEngineTestPages::Page page = OcrEngineTestPages::render(
            lines, OcrEngineTestPages::font(QStringLiteral("DejaVu Serif"), 12), 1);
        for (const auto& word : page.words)
            drawn << word.text;
        const QString letter = picked.file(QStringLiteral("letter.tif"));
        ImageFiles::SaveOptions options;
        options.compression = ImageFiles::TiffCompression::G4;
        EXPECT_TRUE(ImageFiles::writePage(letter, page.image, {}, options));
        for (const PixImage& more : morePages) {
            options.append = true;
            EXPECT_TRUE(ImageFiles::writePage(letter, more, {}, options));
        }
        files = {letter};

        EXPECT_TRUE(main->StartJob(QStringLiteral("Import Files")));
        EXPECT_TRUE(main->isDocumentLoaded());
        EXPECT_TRUE(main->menus->mnuProfile->isEnabled());
        main->menus->mnuProfile->trigger();

        const QStringList pdfs = QDir(output).entryList({QStringLiteral("*.pdf")}, QDir::Files);
        return pdfs.size() == 1 ? FileSystem::BuildPath(output, pdfs.front()) : QString();
    }

    TempFolder picked;
    QStringList drawn;
    QString output;
};

TEST_F(SearchablePdfStartTest, TheLettersWordsAreInThePdfsTextLayer)
{
    const QString pdf = profileALetter(QStringLiteral("English"));
    EXPECT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(u'|').toStdString();
    ASSERT_FALSE(pdf.isEmpty()) << QDir(output).entryList(QDir::Files).join(u' ').toStdString();

    ASSERT_EQ(PdfReadBack::read(pdf).pageTexts.size(), 1);
    QStringList found;
    for (const auto& word : PdfReadBack::wordBoxes(pdf, 0))
        found << word.text;
    int read = 0;
    for (const QString& word : std::as_const(drawn))
        read += found.contains(word) ? 1 : 0;
    EXPECT_GE(read * 10, drawn.size() * 9) << found.join(u' ').toStdString();
}

// A letter in each language of the standard dictionaries reads with the dictionary the
// build put beside the program: its words, accents included, are in the text layer.
struct LanguageLetter
{
    const char* dictionary;
    QList<QStringList> lines;
};
class SearchablePdfLanguageTest : public SearchablePdfStartTest,
                                  public ::testing::WithParamInterface<LanguageLetter>
{
};

TEST_P(SearchablePdfLanguageTest, ALetterInTheJobsLanguageIsReadWithTheInstalledDictionary)
{
    const LanguageLetter& letter = GetParam();
    const QString pdf = profileALetter(QString::fromUtf8(letter.dictionary), {}, letter.lines);
    EXPECT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(u'|').toStdString();
    ASSERT_FALSE(pdf.isEmpty()) << QDir(output).entryList(QDir::Files).join(u' ').toStdString();
    QStringList found;
    for (const auto& word : PdfReadBack::wordBoxes(pdf, 0))
        found << word.text;
    QStringList missed;
    for (const QString& word : std::as_const(drawn))
        if (!found.contains(word)) missed << word;
    EXPECT_LE(missed.size() * 10, drawn.size())
        << "missed: " << missed.join(u' ').toStdString() << "; read: " << found.join(u' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Languages, SearchablePdfLanguageTest,
    ::testing::Values(LanguageLetter{"English",
                                     {{"The", "invoice", "was", "paid", "on", "time."},
                                      {"Please", "find", "the", "receipt", "enclosed."},
                                      {"Our", "customer", "number", "is", "below."}}},
                      LanguageLetter{"English UK",
                                     {{"The", "colour", "of", "the", "cheque", "is", "grey."},
                                      {"We", "apologise", "for", "the", "delay."},
                                      {"Kind", "regards", "from", "the", "centre."}}},
                      LanguageLetter{"French",
                                     {{"La", "facture", "a", "été", "reçue", "hier."},
                                      {"Nous", "vous", "prions", "d'agréer", "nos", "salutations."},
                                      {"Le", "règlement", "est", "dû", "à", "réception."}}},
                      LanguageLetter{"Dutch",
                                     {{"De", "factuur", "is", "gisteren", "betaald."},
                                      {"Met", "vriendelijke", "groeten", "van", "ons", "kantoor."},
                                      {"Wij", "danken", "u", "voor", "uw", "bestelling."}}}),
    [](const ::testing::TestParamInfo<LanguageLetter>& info) {
        QString name = QString::fromUtf8(info.param.dictionary);
        return name.remove(u' ').toStdString();
    });

// A page the OCR engine fails on (a strip wider than it takes) goes into the PDF as an
// image only; the operator is told which page of which PDF (by the name it is delivered
// under) has no text, and the rest of the letter is searchable.
TEST_F(SearchablePdfStartTest, APageTheEngineFailsOnIsNamedAndThePdfIsStillWritten)
{
    const QString pdf = profileALetter(QStringLiteral("English"), {OcrEngineTestPages::unreadableStrip()});
    ASSERT_FALSE(pdf.isEmpty()) << QDir(output).entryList(QDir::Files).join(u' ').toStdString() << " "
                                << boxes.prompts().join(u'|').toStdString();
    const QString told =
        QStringLiteral("Text recognition failed on page 2 of ") + QFileInfo(pdf).fileName() +
        QStringLiteral(". The page is in the PDF as an image only, without searchable text.");
    EXPECT_EQ(boxes.prompts().join(u'|').toStdString(), told.toStdString());
    const PdfReadBack::Document read = PdfReadBack::read(pdf);
    ASSERT_EQ(read.pageTexts.size(), 2);
    EXPECT_TRUE(read.pageTexts[0].contains(drawn.front())) << read.pageTexts[0].toStdString();
    EXPECT_TRUE(read.pageTexts[1].trimmed().isEmpty());
    ASSERT_NE(Main_Form::instance(), nullptr);
    EXPECT_FALSE(Main_Form::instance()->isDocumentLoaded()) << "the document was profiled";
}

// A job whose dictionary is not beside the program (a custom dictionary the user never
// made) still stops its OCR with the message that names the missing file.
TEST_F(SearchablePdfStartTest, AJobWhoseDictionaryIsMissingIsToldWhichFile)
{
    const QString pdf = profileALetter(QStringLiteral("Custom"));
    const QString missing =
        QDir::toNativeSeparators(FileSystem::BuildPath(BuildProgramFolder(), QStringLiteral("custom.wdc")));
    const QStringList prompts = boxes.prompts();
    ASSERT_FALSE(prompts.isEmpty());
    EXPECT_EQ(prompts.front(), QStringLiteral("Missing OCR Custom Dictionary ") + missing +
                                   QStringLiteral("\r\nPlease make sure Velmora is properly installed"));
    EXPECT_EQ(boxes.requests().front().title, QStringLiteral("Error - Missing OCR Dictionary"));
    EXPECT_TRUE(pdf.isEmpty()) << "no PDF without its text";
    ASSERT_NE(Main_Form::instance(), nullptr);
    EXPECT_TRUE(Main_Form::instance()->isDocumentLoaded()) << "the letter stays for another run";
}
} // namespace
