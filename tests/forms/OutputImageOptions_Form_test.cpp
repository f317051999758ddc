// The output options window over the current job of a real settings file, and the output
// prompt before a run: what each control shows for a file type, what OK writes, what it
// refuses, and what Cancel leaves.
#include "forms/JobOutputSettings_Prompt.h"
#include "forms/OutputImageOptions_Form.h"
#include "forms/FormsTestSupport.h"
#include "support/MsgBoxRecorder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Text appended to the job's keys. It starts with a line break because those keys end without one,
// and the section header would otherwise run on from the last value. Each name in the semicolon
// list has a section of its own.
const QByteArray kBarcodes = "\r\n[Barcodes]\r\nBarcodeNames=\"Cover;Patch\"\r\n\r\n"
                             "[Barcodes_Cover]\r\nBarcodeValue=\"ABC\"\r\n\r\n[Barcodes_Patch]\r\nBarcodeStyle=18\r\n";

// Each options test reaches the window through show(), which runs the test's lambda while the
// window is up. Expectations on controls therefore sit inside the lambda, and those on the stored
// job come after show() returns.
class OutputOptionsTest : public PositionTest
{
protected:
    void SetUp() override
    {
        // The base is set up before useJob() makes the test's job current. job() dereferences
        // CurrentJob() without a null check, so it may be used only once this has run.
        PositionTest::SetUp();
        useJob(jobKeys + kBarcodes);
    }
    JobSettings_Class& job() { return *root->CurrentJob(); }
    // Opens the window through the job editor's entry and lets act work on it.
    void show(const QString& fileType, const std::function<void(OutputImageOptions_Form&)>& act,
              const QString& integration = QString())
    {
        // The handler has to be in place before ShowSettings, which returns only when the window
        // has been answered. Capturing act by reference is fine for the same reason: the handler
        // is used only within this call.
        ModalAnswer answer([&](QWidget& w) {
            auto* form = qobject_cast<OutputImageOptions_Form*>(&w);
            // A window of another type is rejected without running act. The cast to int gives both
            // returns the same type, which the lambda's deduced return type requires.
            if (!form) return int(QDialog::Rejected);
            act(*form);
            return form->result();
        });
        OutputImageOptions_Form::ShowSettings(fileType, integration);
        // Without this check a window that never opened would let the test pass, since none of the
        // expectations inside act would have run.
        EXPECT_EQ(answer.count(), 1);
    }
    // Nearly every option starts on, so a control that shows off does so because of the file type.
    // The barcode and cascaded job names differ in case from the names the combo boxes show
    // ("patch" for "Patch", "SCAN" for "Scan"), so finding them must ignore case.
    QByteArray jobKeys = "MultiPage=True\r\nUseUncompressedColourTIFS=True\r\nMaintainCreatedDate=True\r\n"
                         "UseTextSearchablePDF=True\r\nUsePDFA=True\r\nCreateSmallerPDF=True\r\n"
                         "SaveScanEnhanceSettingsInPDFKeywords=True\r\nUsePDFProtection=True\r\n"
                         "AutoZone=True\r\nCorrectPDFOCRText=True\r\nEDRMSBarcodeName=\"patch\"\r\n"
                         "CascadedJobName=\"SCAN\"";
    MsgBoxRecorder boxes;
};

// Per file type: which controls are usable and what the TIFF/PDF boxes show.
TEST_F(OutputOptionsTest, FileTypeDecidesWhatIsOfferedAndShown)
{
    // Some columns serve two checks: tiff is both the TIFF frame being enabled and the
    // uncompressed box being checked, and ocrEnabled is both states of the auto zone box. A false
    // multi means single page is selected and the page number format can be edited.
    struct Case
    {
        const char* type;
        const char* integration;
        bool pdf, tiff, multiEnabled, multi, secure;
        bool searchable, isProtected, ocrEnabled;
    };
    // All rows read the same stored job, so differences come from the type and integration alone.
    // MultiPage is stored as True, yet JPG shows single page. TXT shows text searchable on and
    // protection off, although the PDF frame is disabled. The two TIF rows differ only in the
    // integration, which is what enables the secure TIFF box.
    const Case cases[] = {
        {"pdf", "", true, false, true, true, false, true, true, true},
        {"TIF", "", false, true, true, true, false, false, true, false},
        {"TIF", "Hummingbird DM 4.0/5.0/6.0", false, true, true, true, true, false, true, false},
        {"TXT", "", false, false, true, true, false, true, false, true},
        {"JPG", "", false, false, false, false, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        show(QString::fromLatin1(c.type),
             [&](OutputImageOptions_Form& f) {
                 EXPECT_EQ(f.windowTitle(), QStringLiteral("Velmora - Output Image Options"));
                 EXPECT_EQ(f.fraPDF->isEnabled(), c.pdf);
                 EXPECT_EQ(f.fraTIFF->isEnabled(), c.tiff);
                 EXPECT_EQ(f.optMultiPage->isEnabled(), c.multiEnabled);
                 EXPECT_EQ(f.optMultiPage->isChecked(), c.multi);
                 EXPECT_EQ(f.optSinglePage->isChecked(), !c.multi);
                 EXPECT_EQ(f.txtPageNumberFormat->isEnabled(), !c.multi);
                 EXPECT_EQ(f.chkSecureTIFF->isEnabled(), c.secure);
                 EXPECT_EQ(f.chkUncompressedColour->isChecked(), c.tiff);
                 EXPECT_EQ(f.chkJBIG2->isChecked(), c.pdf);
                 EXPECT_EQ(f.chkTextSearchable->isChecked(), c.searchable);
                 EXPECT_EQ(f.chkProtected->isChecked(), c.isProtected);
                 EXPECT_EQ(f.chkAutoZone->isEnabled(), c.ocrEnabled);
                 EXPECT_EQ(f.chkAutoZone->isChecked(), c.ocrEnabled);
                 EXPECT_EQ(f.Barcodes_ComboBox->currentText(), QStringLiteral("Patch"));
                 // The barcode list is disabled while printing of record numbers is off, as it is
                 // in this job. The next test ticks that box and finds the list enabled.
                 EXPECT_FALSE(f.Barcodes_ComboBox->isEnabled());
                 EXPECT_EQ(f.CascadedJobs_ComboBox->itemText(0), QStringLiteral("(None)"));
                 EXPECT_EQ(f.CascadedJobs_ComboBox->currentText(), QStringLiteral("Scan"));
                 // Cancel keeps the stored job as it was for the next row. An OK here would write
                 // the values forced by this type, and later rows would no longer start from the
                 // same options.
                 f.Cancel_Button->click();
             },
             QString::fromLatin1(c.integration));
    }
    // "JPG" and OK: the TIFF and PDF options go off, protection stays.
    show(QStringLiteral("JPG"), [](OutputImageOptions_Form& f) { f.OK_Button->click(); });
    EXPECT_FALSE(job().MultiPage());
    EXPECT_FALSE(job().UseUncompressedColourTIFS());
    EXPECT_FALSE(job().UseTextSearchablePDF());
    EXPECT_FALSE(job().CreateSmallerPDF());
    EXPECT_TRUE(job().UsePDFProtection());
    EXPECT_FALSE(job().AutoZone()) << "the OCR boxes clear with Text Searchable off";
    // "TXT" and OK: text searchable on, protection off.
    show(QStringLiteral("TXT"), [](OutputImageOptions_Form& f) { f.OK_Button->click(); });
    // The JPG pass above stored false here, so true can only come from the TXT type and not from
    // the job's original keys.
    EXPECT_TRUE(job().UseTextSearchablePDF());
    EXPECT_FALSE(job().UsePDFProtection());
}

// The same edits are made twice, first cancelled and then accepted. The first pass shows that
// nothing leaks into the job, the second that each value arrives.
TEST_F(OutputOptionsTest, EveryControlReachesTheJobAndCancelLeavesIt)
{
    const QString copyFolder = tmp.file(QStringLiteral("copies"));
    const QString commitFolder = tmp.file(QStringLiteral("commit"));
    // Both folders must exist before OK is pressed, because a missing one raises a question about
    // creating it.
    QDir().mkpath(copyFolder);
    QDir().mkpath(commitFolder);
    // click() toggles a box, so these edits count on the clicked boxes being off when the window
    // opens. That holds in the second pass only because the first was cancelled: had it been
    // stored, the same clicks would switch them off again.
    const auto setAll = [&](OutputImageOptions_Form& f) {
        f.optSinglePage->setChecked(true);
        f.txtPageNumberFormat->setText(QStringLiteral("_%03d"));
        f.chkPDFA->setChecked(false);
        f.chkPDFKeywords->setChecked(false);
        f.txtOwnerPassword->setText(QStringLiteral("0wner"));
        f.txtUserPassword->setText(QStringLiteral("Us3r"));
        f.chkOCRFirstPageOnly->setChecked(true);
        f.chkCorrectOCRText->setChecked(false);
        f.chkDisplayDocumentCount->setChecked(true);
        f.chkPrintRecordNumbers->click();
        f.Barcodes_ComboBox->setCurrentText(QStringLiteral("Cover"));
        f.chkFileProperties->setChecked(true);
        f.chkSaveDuplicatePrompt->setChecked(true);
        // The folder is filled in before the copy boxes are clicked. With a blank folder, clicking
        // one box clears the other, and both could not end up on. The surrounding spaces test
        // trimming.
        f.txtCopyFolder->setText(QStringLiteral("  ") + copyFolder + QStringLiteral(" "));
        f.chkOutputOriginal->click();
        f.chkOutputCopy->click();
        f.chkCommit->click();
        // Set after the commit box is clicked, because that click may fill a blank folder with a
        // default path. This text then replaces it.
        f.txtCommitFolder->setText(commitFolder);
        f.chkVersionIndexes->setChecked(false); // on by default
        f.chkDontCreateImages->setChecked(true);
        f.chkPromptForFilename->setChecked(true);
        f.txtCommitCommandLine->setText(QStringLiteral("/usr/bin/true %1"));
        f.CascadedJobs_ComboBox->setCurrentIndex(0);
        f.chkUseCurrentJobAsParent->setChecked(true);
    };
    show(QStringLiteral("PDF"), [&](OutputImageOptions_Form& f) {
        setAll(f);
        f.Cancel_Button->click();
    });
    // setAll selects single page and types an owner password, so a multi-page job with an empty
    // password shows that neither edit was stored.
    EXPECT_TRUE(job().MultiPage()) << "Cancel writes nothing";
    EXPECT_TRUE(job().PDFOwnerPassword().isEmpty());

    show(QStringLiteral("PDF"), [&](OutputImageOptions_Form& f) {
        setAll(f);
        EXPECT_TRUE(f.Barcodes_ComboBox->isEnabled());
        EXPECT_TRUE(f.chkOutputOriginal->isChecked() && f.chkOutputCopy->isChecked())
            << "with a folder both copy boxes may be on";
        f.OK_Button->click();
        EXPECT_EQ(f.result(), QDialog::Accepted);
    });
    JobSettings_Class& j = job();
    EXPECT_FALSE(j.MultiPage());
    EXPECT_EQ(j.PageNumberFormat(), QStringLiteral("_%03d"));
    EXPECT_FALSE(j.UsePDFA());
    EXPECT_FALSE(j.SaveScanEnhanceSettingsInPDFKeywords());
    EXPECT_EQ(j.PDFOwnerPassword(), QStringLiteral("0wner"));
    EXPECT_EQ(j.PDFUserPassword(), QStringLiteral("Us3r"));
    EXPECT_TRUE(j.OCRFirstPageOnly());
    EXPECT_FALSE(j.CorrectPDFOCRText());
    EXPECT_TRUE(j.DisplayOutputDocumentCountAtJobCompletion());
    EXPECT_TRUE(j.PrintERDMSRecordNumbersAsBarcodes());
    EXPECT_EQ(j.EDRMSBarcodeName(), QStringLiteral("Cover"));
    EXPECT_TRUE(j.FilePropertiesDialog());
    EXPECT_TRUE(j.DisplaySaveDuplicatePrompt());
    EXPECT_TRUE(j.OutputOriginalDocument());
    EXPECT_TRUE(j.OutputCopyOfDocument());
    EXPECT_EQ(j.OutputOriginalFolder(), copyFolder) << "trimmed";
    EXPECT_TRUE(j.OutputCommitDocument());
    EXPECT_EQ(j.OutputCommitFolder(), commitFolder);
    EXPECT_FALSE(j.VersionCommitedIndexes());
    EXPECT_TRUE(j.OutputCommitDontCreateImages());
    EXPECT_TRUE(j.OutputCommitPromptForFilename());
    EXPECT_EQ(j.OutputCommitCommandLine(), QStringLiteral("/usr/bin/true %1"));
    // Entry 0 is stored as its literal text, not as an empty name.
    EXPECT_EQ(j.CascadedJobName(), QStringLiteral("(None)"));
    EXPECT_TRUE(j.UseCurrentJobAsTheParentJob());
}

// A stored name that no longer exists is handled differently by the two lists: the barcode list
// has no selection and stores an empty name, while the cascaded job list falls back to "(None)"
// and stores that. Pressing OK without an edit thus replaces both stale names.
TEST_F(OutputOptionsTest, UnknownNamesShowNothingAndStoreWhatIsShown)
{
    job().setEDRMSBarcodeName(QStringLiteral("Deleted sheet"));
    job().setCascadedJobName(QStringLiteral("Gone"));
    show(QStringLiteral("PDF"), [](OutputImageOptions_Form& f) {
        EXPECT_EQ(f.Barcodes_ComboBox->currentIndex(), -1);
        EXPECT_EQ(f.CascadedJobs_ComboBox->currentText(), QStringLiteral("(None)"));
        f.OK_Button->click();
    });
    EXPECT_EQ(job().EDRMSBarcodeName(), QString());
    EXPECT_EQ(job().CascadedJobName(), QStringLiteral("(None)"));
}

TEST_F(OutputOptionsTest, FolderRulesAndRefusals)
{
    // Default folders are built from this directory: "out" gives "out/Original" for the original
    // and "out/Commit" for the commit folder.
    job().setDefOutputDirectory(tmp.file(QStringLiteral("out")));
    // Blank folder: checking one copy box fills the folder and clears the other.
    show(QStringLiteral("PDF"), [&](OutputImageOptions_Form& f) {
        // setChecked() emits no clicked signal, so this turns the box on without acting as an
        // operator's click. The click on the other box is the one under test.
        f.chkOutputCopy->setChecked(true);
        f.chkOutputOriginal->click();
        EXPECT_EQ(f.txtCopyFolder->text(), tmp.file(QStringLiteral("out")) + QStringLiteral("/Original"));
        EXPECT_FALSE(f.chkOutputCopy->isChecked());
        f.chkCommit->click();
        EXPECT_EQ(f.txtCommitFolder->text(), tmp.file(QStringLiteral("out")) + QStringLiteral("/Commit"));
        f.Cancel_Button->click();
    });

    // Answers are queued in the order the boxes appear. A null folder leaves its option off,
    // whereas an empty string turns it on with a blank path, so the two must not be confused.
    struct Case
    {
        const char* name;
        const char* copyFolder;   // relative to tmp; "" blank; null: copy off
        const char* commitFolder; // likewise
        QList<int> answers;
        bool saved;
        QStringList prompts; // starts of the prompts
    };
    // Answering No to a missing folder still saves, just without creating it. Cancel, a blank
    // folder or a failed creation keeps the window from being accepted. A problem with the copy
    // folder doesn't stop the commit folder from being checked, so the first and fourth rows
    // expect two prompts.
    const Case cases[] = {
        {"blank copy and blank commit", "", "", {}, false,
         {"The Copy Of Document Output Folder must not be blank!", "The Commit Document Output Folder must not be blank!"}},
        {"missing copy created", "new/a", nullptr, {MsgBoxResult::Yes}, true,
         {"The Copy Of Document Output Folder '"}},
        {"missing commit not created", nullptr, "new/b", {MsgBoxResult::No}, true, {"The Commit Document Output Folder '"}},
        {"cancel at the copy question, commit still asked", "new/c", "new/d", {MsgBoxResult::Cancel, MsgBoxResult::Yes},
         false, {"The Copy Of Document Output Folder '", "The Commit Document Output Folder '"}},
        // A file where the folder should be: the folder cannot be made, the reason shows.
        {"uncreatable copy folder", "afile/sub", nullptr, {MsgBoxResult::Yes}, false,
         {"The Copy Of Document Output Folder '", "Failed to create Copy Of Document Output Folder '"}},
    };
    tmp.write(QStringLiteral("afile"), "x");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The page number format marks whether OK wrote the job. It is reset for each row because
        // a saved row leaves "after" behind.
        job().setPageNumberFormat(QStringLiteral("before"));
        MsgBoxRecorder local(MsgBoxResult::No);
        for (int a : c.answers) local.queueAnswer(a);
        // A blank stays an empty string instead of becoming a path under the temporary folder. The
        // pointer is dereferenced at once, so callers test for null first.
        const auto path = [&](const char* rel) {
            return *rel ? tmp.file(QString::fromLatin1(rel)) : QString();
        };
        bool accepted = false;
        show(QStringLiteral("PDF"), [&](OutputImageOptions_Form& f) {
            f.txtPageNumberFormat->setText(QStringLiteral("after"));
            f.chkOutputOriginal->setChecked(false);
            // The box is set before its text, so the row's folder is the last value written, even
            // when it is blank.
            f.chkOutputCopy->setChecked(c.copyFolder != nullptr);
            if (c.copyFolder) f.txtCopyFolder->setText(path(c.copyFolder));
            f.chkCommit->setChecked(c.commitFolder != nullptr);
            if (c.commitFolder) f.txtCommitFolder->setText(path(c.commitFolder));
            f.OK_Button->click();
            accepted = f.result() == QDialog::Accepted;
            // A refused OK leaves the window open, so it has to be closed by Cancel. The outcome
            // is read beforehand.
            if (!accepted) f.Cancel_Button->click();
        });
        EXPECT_EQ(accepted, c.saved);
        EXPECT_EQ(job().PageNumberFormat(), c.saved ? QStringLiteral("after") : QStringLiteral("before"));
        const QStringList prompts = local.prompts();
        // The sizes must match before the loop indexes both lists; a mismatch ends the test here.
        ASSERT_EQ(prompts.size(), c.prompts.size()) << prompts.join(u'|').toStdString() << local.requests().last().title.toStdString();
        for (int i = 0; i < prompts.size(); ++i)
            EXPECT_TRUE(prompts[i].startsWith(c.prompts[i])) << prompts[i].toStdString();
        // Only the uncreatable folder row gets here. The message puts the reason after a blank
        // line, so section 1 is everything following the first one.
        if (prompts.size() == 2 && c.prompts[1].startsWith(QStringLiteral("Failed"))) {
            EXPECT_EQ(local.requests()[1].title, QStringLiteral("Failed to Create Folder"));
            EXPECT_GT(prompts[1].section(QStringLiteral("\r\n\r\n"), 1).size(), 0) << "the reason is given";
        }
    }
    // Neither "new" nor "new/a" existed, so answering Yes must create the parent as well.
    EXPECT_TRUE(QDir(tmp.file(QStringLiteral("new/a"))).exists());
    EXPECT_FALSE(QDir(tmp.file(QStringLiteral("new/b"))).exists());
}

TEST_F(OutputOptionsTest, PasswordsShowAndHide)
{
    show(QStringLiteral("PDF"), [](OutputImageOptions_Form& f) {
        // One button switches both password fields and its own caption, and a second click hides
        // them again.
        EXPECT_EQ(f.txtOwnerPassword->echoMode(), QLineEdit::Password);
        f.Show_Button->click();
        EXPECT_EQ(f.txtOwnerPassword->echoMode(), QLineEdit::Normal);
        EXPECT_EQ(f.txtUserPassword->echoMode(), QLineEdit::Normal);
        EXPECT_EQ(f.Show_Button->text(), QStringLiteral("Hide"));
        f.Show_Button->click();
        EXPECT_EQ(f.txtUserPassword->echoMode(), QLineEdit::Password);
        f.chkProtected->click();
        EXPECT_FALSE(f.txtOwnerPassword->isEnabled());
        // Text searchable off clears the OCR boxes; on again checks the auto zone.
        f.chkTextSearchable->click();
        EXPECT_FALSE(f.chkCorrectOCRText->isChecked());
        EXPECT_FALSE(f.fraOCROutput->isEnabled());
        f.chkTextSearchable->click();
        EXPECT_TRUE(f.chkAutoZone->isChecked());
        // Switching text searchable off and on is not a round trip: the auto zone box comes back
        // checked, but the correction box stays clear although the job had it on.
        EXPECT_FALSE(f.chkCorrectOCRText->isChecked());
        f.Cancel_Button->click();
    });
}

// ---- The output prompt ------------------------------------------------------------------

TEST_F(OutputOptionsTest, PromptCreatesOrRefusesTheFolder)
{
    // A plain file at this path makes it impossible to create "blocker/sub" beneath it.
    tmp.write(QStringLiteral("blocker"), "x");
    struct Case
    {
        const char* name;
        const char* folder; // relative to tmp, "" blank
        const char* number;
        int answer;
        bool accepted;
        const char* storedNumber;
        QStringList prompts;
    };
    const QString ask = QStringLiteral("The Output Directory does not exist! Create it?");
    // A number of only spaces is returned as "0". In the refused rows "3" is typed but "5", the
    // number passed in, is returned. The empty second prompt in the last row is a placeholder:
    // that message is checked by its opening words further down.
    const Case cases[] = {
        {"existing folder, blank number", ".", "  ", MsgBoxResult::No, true, "0", {}},
        {"missing folder created", "made/here", "12", MsgBoxResult::Yes, true, "12", {ask}},
        {"missing folder refused", "not/made", "3", MsgBoxResult::No, false, "5", {ask}},
        {"blank folder counts as missing", "", "3", MsgBoxResult::No, false, "5", {ask}},
        {"uncreatable folder", "blocker/sub", "3", MsgBoxResult::Yes, false, "5", {ask, QString()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One answer serves every box in the row, so in the last row Yes also answers the failure
        // message.
        MsgBoxRecorder local(c.answer);
        bool accepted = false;
        ModalAnswer answer([&](QWidget& w) {
            // This cast is unchecked, so the handler relies on the prompt being the window it
            // receives.
            auto& p = static_cast<JobOutputSettings_Prompt&>(w);
            EXPECT_EQ(p.windowTitle(), QApplication::applicationName() + QStringLiteral(" - Prompt For Job Output Settings"));
            p.DefaultOutputFolder_TextBox->setText(*c.folder ? tmp.file(QString::fromLatin1(c.folder)) : QString());
            p.ImageNextNumber_TextBox->setText(QString::fromLatin1(c.number));
            p.OK_Button->click();
            accepted = p.result() == QDialog::Accepted;
            if (!accepted) {
                // "&Defaults" puts back what the prompt was given.
                p.Defaults_Button->click();
                EXPECT_EQ(p.ImageNextNumber_TextBox->text(), QStringLiteral("5"));
                p.Cancel_Button->click();
            }
            return p.result();
        });
        JobOutputSettings_Prompt prompt;
        // The starting folder is replaced by the row's folder before OK is pressed, so only the
        // row's folder decides whether a question appears. The prompt object outlives its window,
        // which lets the number be read afterwards.
        const bool ok = prompt.Prompt(tmp.file(QStringLiteral("start")), QStringLiteral("Doc_"), QStringLiteral("5"));
        EXPECT_EQ(ok, c.accepted);
        EXPECT_EQ(prompt.ImageNextNumber(), QString::fromLatin1(c.storedNumber));
        ASSERT_EQ(local.prompts().size(), c.prompts.size()) << local.prompts().join(u'|').toStdString();
        if (c.prompts.size() == 2) {
            EXPECT_TRUE(local.prompts()[1].startsWith(QStringLiteral("The Output Directory could not be created: ")));
        } else if (!c.prompts.isEmpty()) {
            EXPECT_EQ(local.prompts()[0], ask);
        }
    }
    EXPECT_TRUE(QDir(tmp.file(QStringLiteral("made/here"))).exists());
}

} // namespace
