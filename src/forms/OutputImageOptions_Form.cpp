/*
 * Builds a modal window for one job's output settings: page splitting, TIFF and PDF options, OCR,
 * messages, copy and commit folders, and the next job to run. ShowSettings takes the current job,
 * and LoadSettings first enables the controls its file type offers, then runs the binding list
 * built by bindSettings to fill them. That order matters, because several load steps read whether
 * a control is enabled. Click handlers and load rules share a few helpers that keep dependent
 * boxes in step. OK goes through SaveSettings, which checks texts and folders before the same
 * binding list writes to the job; the window closes only when that succeeds.
 */
#include "forms/OutputImageOptions_Form.h"

#include "forms/DialogButtons.h"
#include "forms/FormControls_Code.h"
#include "forms/Form_Code_TextBoxes.h"
#include "forms/SettingsControlBinding.h"
#include "foundation/AppError.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/MsgBox.h"
#include "foundation/Trap.h"
#include "platform/system/FileSystem.h"
#include "settings/Barcode_Collection.h"
#include "settings/JobSettings_Class.h"
#include "settings/JobsSettings_Collection.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// Serves as the window's object name, the module name for trapped errors and the key its position
// is kept under, so a changed value would no longer find positions stored before.
const QString kOutputOptionsModule = QStringLiteral("OutputImageOptions_Form");
// Sits at index 0 of the cascaded job list, the index namedItem falls back to when the stored job
// name is not in the list.
const QString kNone = QStringLiteral("(None)");

// The owner becomes the Qt parent and deletes the control, so the pointers kept in the form's
// members are not owned by them. Name and caption are read as Latin-1, so the literals must stay
// within that set.
QCheckBox* outputCheck(QWidget* owner, const char* name, const char* caption)
{
    auto* box = new QCheckBox(QString::fromLatin1(caption), owner);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}
QLineEdit* outputText(QWidget* owner, const char* name)
{
    auto* box = new QLineEdit(owner);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}
QGroupBox* outputFrame(QWidget* owner, const char* name, const char* caption)
{
    auto* box = new QGroupBox(QString::fromLatin1(caption), owner);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}
// A binding step trapped and logged under the window's routine; a failing step leaves the
// next ones to run. *failed (when given) is set by a step that failed: a save with one is no
// save.
SettingsBinding::Guard outputStep(const QString& proc, bool* failed = nullptr)
{
    // The guard keeps only the address of the flag, so the caller's bool must live until the last
    // step has run. Trap stands left of the && so the step runs whether or not a flag was given.
    // The flag is only ever raised here: one failure among many later successes still counts.
    return [proc, failed](const std::function<void()>& step) {
        if (!Trap(kOutputOptionsModule, proc, step) && failed) *failed = true;
    };
}
// The comparison is case-sensitive, so callers must pass the type in upper case, as LoadSettings
// does: "rtf" would give false.
[[nodiscard]] bool isOcrTextType(const QString& type)
{
    return type == u"RTF" || type == u"TXT" || type == u"XLS";
}
} // namespace

OutputImageOptions_Form::OutputImageOptions_Form(QWidget* parent) : QDialog(parent)
{
    setObjectName(kOutputOptionsModule);
    setWindowTitle(QStringLiteral("Velmora - Output Image Options"));
    auto* grid = new QGridLayout(this);

    QGroupBox* pages = outputFrame(this, "fraPages", "Pages");
    auto* pagesBox = new QGridLayout(pages);
    optMultiPage = new QRadioButton(QStringLiteral("Multi Page"), pages);
    optMultiPage->setObjectName(QStringLiteral("optMultiPage"));
    optSinglePage = new QRadioButton(QStringLiteral("Single Page"), pages);
    optSinglePage->setObjectName(QStringLiteral("optSinglePage"));
    lblPageNumberFormat = new QLabel(QStringLiteral("Page Number Format"), pages);
    txtPageNumberFormat = outputText(pages, "txtPageNumberFormat");
    pagesBox->addWidget(optMultiPage, 0, 0);
    pagesBox->addWidget(optSinglePage, 0, 1);
    pagesBox->addWidget(lblPageNumberFormat, 1, 0);
    pagesBox->addWidget(txtPageNumberFormat, 1, 1);
    // The page number format applies only to single-page output. The signal comes only when the
    // state changes, so loading also sets these two controls directly.
    connect(optSinglePage, &QRadioButton::toggled, this, [this](bool single) {
        lblPageNumberFormat->setEnabled(single);
        txtPageNumberFormat->setEnabled(single);
    });

    fraTIFF = outputFrame(this, "fraTIFF", "TIFF");
    auto* tiffBox = new QVBoxLayout(fraTIFF);
    chkUncompressedColour = outputCheck(fraTIFF, "chkUncompressedColour", "Uncompressed Colour");
    chkMaintainCreatedDate = outputCheck(fraTIFF, "chkMaintainCreatedDate", "Maintain Created Date");
    chkSecureTIFF = outputCheck(fraTIFF, "chkSecureTIFF", "Use Secure TIFF format");
    for (QCheckBox* c : {chkUncompressedColour, chkMaintainCreatedDate, chkSecureTIFF}) tiffBox->addWidget(c);

    fraPDF = outputFrame(this, "fraPDF", "PDF");
    auto* pdfBox = new QGridLayout(fraPDF);
    chkTextSearchable = outputCheck(fraPDF, "chkTextSearchable", "Text Searchable");
    chkPDFA = outputCheck(fraPDF, "chkPDFA", "PDF-A (internal OCR)");
    chkJBIG2 = outputCheck(fraPDF, "chkJBIG2", "JBIG2");
    chkPDFKeywords = outputCheck(fraPDF, "chkPDFKeywords", "Insert Settings in PDF Keywords");
    chkProtected = outputCheck(fraPDF, "chkProtected", "Protected");
    lblOwnerPassword = new QLabel(QStringLiteral("OPW"), fraPDF);
    txtOwnerPassword = outputText(fraPDF, "txtOwnerPassword");
    lblUserPassword = new QLabel(QStringLiteral("UPW"), fraPDF);
    txtUserPassword = outputText(fraPDF, "txtUserPassword");
    // The echo mode changes only what is drawn. text() still returns the real password, so saving
    // works the same whether the passwords are shown or hidden.
    for (QLineEdit* t : {txtOwnerPassword, txtUserPassword}) t->setEchoMode(QLineEdit::Password);
    Show_Button = new QPushButton(QStringLiteral("Show"), fraPDF);
    Show_Button->setObjectName(QStringLiteral("Show_Button"));
    pdfBox->addWidget(chkTextSearchable, 0, 0);
    pdfBox->addWidget(chkPDFA, 0, 1);
    pdfBox->addWidget(chkJBIG2, 1, 0);
    pdfBox->addWidget(chkPDFKeywords, 1, 1);
    pdfBox->addWidget(chkProtected, 2, 0);
    pdfBox->addWidget(Show_Button, 2, 1);
    pdfBox->addWidget(lblOwnerPassword, 3, 0);
    pdfBox->addWidget(txtOwnerPassword, 3, 1);
    pdfBox->addWidget(lblUserPassword, 4, 0);
    pdfBox->addWidget(txtUserPassword, 4, 1);
    // toggled also fires when code changes the tick, so loading passes through here too. The
    // isEnabled test keeps the password boxes closed when the file type does not offer protection,
    // even if the tick changes.
    connect(chkProtected, &QCheckBox::toggled, this, [this](bool on) {
        txtOwnerPassword->setEnabled(on && chkProtected->isEnabled());
        txtUserPassword->setEnabled(on && chkProtected->isEnabled());
    });
    connect(Show_Button, &QPushButton::clicked, this, [this] {
        // The caption is the only record of the state: "Show" means the passwords are hidden now.
        // Changing or translating the caption means changing this test as well.
        const bool reveal = Show_Button->text() == u"Show";
        for (QLineEdit* t : {txtOwnerPassword, txtUserPassword})
            t->setEchoMode(reveal ? QLineEdit::Normal : QLineEdit::Password);
        Show_Button->setText(reveal ? QStringLiteral("Hide") : QStringLiteral("Show"));
    });
    // clicked is used rather than toggled because setChecked does not emit it. Loading a job
    // therefore does not force the automatic zone on; only a user's click does. The box for it is
    // created further down, which is fine because the pointer is read at click time.
    connect(chkTextSearchable, &QCheckBox::clicked, this, [this](bool on) {
        if (on) chkAutoZone->setChecked(true);
        applyTextSearchableRule();
    });

    fraOCROutput = outputFrame(this, "fraOCROutput", "OCR Output");
    auto* ocrBox = new QVBoxLayout(fraOCROutput);
    chkCorrectOCRText = outputCheck(fraOCROutput, "chkCorrectOCRText", "Correct OCR Text");
    chkAutoZone = outputCheck(fraOCROutput, "chkAutoZone", "Automatically Select OCR Zone");
    chkOCRFirstPageOnly = outputCheck(fraOCROutput, "chkOCRFirstPageOnly", "OCR First Page Only");
    for (QCheckBox* c : {chkCorrectOCRText, chkAutoZone, chkOCRFirstPageOnly}) ocrBox->addWidget(c);

    QGroupBox* messages = outputFrame(this, "fraMessages", "Messages");
    auto* messagesBox = new QVBoxLayout(messages);
    chkDisplayDocumentCount =
        outputCheck(messages, "chkDisplayDocumentCount", "Display Output Document Count At Job Completion");
    chkPrintRecordNumbers = outputCheck(messages, "chkPrintRecordNumbers", "Print EDRMS Record Numbers As Barcodes");
    Barcodes_ComboBox = new QComboBox(messages);
    Barcodes_ComboBox->setObjectName(QStringLiteral("Barcodes_ComboBox"));
    // Starts disabled to match the unticked box above it: toggled stays silent when a loaded value
    // leaves that box unticked.
    Barcodes_ComboBox->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{chkDisplayDocumentCount, chkPrintRecordNumbers, Barcodes_ComboBox})
        messagesBox->addWidget(w);
    connect(chkPrintRecordNumbers, &QCheckBox::toggled, Barcodes_ComboBox, &QWidget::setEnabled);
    QGroupBox* messages2 = outputFrame(this, "fraMessages2", "Messages - continued");
    auto* messages2Box = new QVBoxLayout(messages2);
    chkFileProperties = outputCheck(messages2, "chkFileProperties", "Display File Properties Dialog After Save");
    chkSaveDuplicatePrompt = outputCheck(messages2, "chkSaveDuplicatePrompt", "Display Prompt To Save Document Again");
    messages2Box->addWidget(chkFileProperties);
    messages2Box->addWidget(chkSaveDuplicatePrompt);

    QGroupBox* copies = outputFrame(this, "fraCopy", "Copy Of Document");
    auto* copyBox = new QGridLayout(copies);
    chkOutputOriginal =
        outputCheck(copies, "chkOutputOriginal", "Output a Copy of the Original Imported Document to:");
    chkOutputCopy = outputCheck(copies, "chkOutputCopy", "Output a Copy of the Output Document to:");
    txtCopyFolder = outputText(copies, "txtCopyFolder");
    BrowseCopy_Button = new QPushButton(QStringLiteral("..."), copies);
    BrowseCopy_Button->setObjectName(QStringLiteral("BrowseCopy_Button"));
    copyBox->addWidget(chkOutputOriginal, 0, 0, 1, 2);
    copyBox->addWidget(chkOutputCopy, 1, 0, 1, 2);
    copyBox->addWidget(txtCopyFolder, 2, 0);
    copyBox->addWidget(BrowseCopy_Button, 2, 1);
    // By the time clicked arrives the box already has its new state, so copyBoxClicked can read it
    // from the box itself.
    connect(chkOutputOriginal, &QCheckBox::clicked, this,
            [this] { copyBoxClicked(chkOutputOriginal, chkOutputCopy); });
    connect(chkOutputCopy, &QCheckBox::clicked, this, [this] { copyBoxClicked(chkOutputCopy, chkOutputOriginal); });

    QGroupBox* commit = outputFrame(this, "fraCommit", "Commit Document");
    auto* commitBox = new QGridLayout(commit);
    chkCommit = outputCheck(commit, "chkCommit", "Enable Commit Document Processing to:");
    txtCommitFolder = outputText(commit, "txtCommitFolder");
    BrowseCommit_Button = new QPushButton(QStringLiteral("..."), commit);
    BrowseCommit_Button->setObjectName(QStringLiteral("BrowseCommit_Button"));
    chkVersionIndexes = outputCheck(commit, "chkVersionIndexes", "Use version numbers with duplicate Index files");
    chkDontCreateImages = outputCheck(commit, "chkDontCreateImages", "Don't Create Images");
    chkPromptForFilename = outputCheck(commit, "chkPromptForFilename", "Prompt For Filename");
    txtCommitCommandLine = outputText(commit, "txtCommitCommandLine");
    commitBox->addWidget(chkCommit, 0, 0, 1, 2);
    commitBox->addWidget(txtCommitFolder, 1, 0);
    commitBox->addWidget(BrowseCommit_Button, 1, 1);
    commitBox->addWidget(chkVersionIndexes, 2, 0, 1, 2);
    commitBox->addWidget(chkDontCreateImages, 3, 0, 1, 2);
    commitBox->addWidget(chkPromptForFilename, 4, 0, 1, 2);
    commitBox->addWidget(new QLabel(QStringLiteral("Command Line And Arguments"), commit), 5, 0, 1, 2);
    commitBox->addWidget(txtCommitCommandLine, 6, 0, 1, 2);
    commitBox->setRowStretch(7, 1);
    // Suggests a folder named Commit under the job's output directory, but only on a user's tick
    // and only when the box is blank, so a folder already entered is kept.
    connect(chkCommit, &QCheckBox::clicked, this, [this](bool on) {
        if (on && txtCommitFolder->text().trimmed().isEmpty() && m_job)
            txtCommitFolder->setText(FileSystem::BuildPath(m_job->DefOutputDirectory(), QStringLiteral("Commit")));
    });

    QGroupBox* cascade = outputFrame(this, "fraCascade", "Cascade Jobs");
    auto* cascadeBox = new QVBoxLayout(cascade);
    cascadeBox->addWidget(new QLabel(QStringLiteral("Run The Following Job Next"), cascade));
    CascadedJobs_ComboBox = new QComboBox(cascade);
    CascadedJobs_ComboBox->setObjectName(QStringLiteral("CascadedJobs_ComboBox"));
    chkUseCurrentJobAsParent = outputCheck(cascade, "chkUseCurrentJobAsParent", "Use Current Job As The Parent Job");
    cascadeBox->addWidget(CascadedJobs_ComboBox);
    cascadeBox->addWidget(chkUseCurrentJobAsParent);

    // Both button slots hold their own copy of this lambda, since the local one is gone once the
    // constructor returns. It captures nothing but the form, and m_job is read at click time
    // because no job is set during construction.
    const auto browse = [this](QLineEdit* box, const char* title) {
        TrapAndGoOn(kOutputOptionsModule, QStringLiteral("Browse_Click"), [&] {
            const QString def = m_job ? m_job->DefOutputDirectory() : QString();
            Form_Code::FolderDialogForTextBox(*box, def, RequireUserSettings().CachePath(),
                                              QString::fromLatin1(title), this);
        });
    };
    connect(BrowseCopy_Button, &QPushButton::clicked, this,
            [this, browse] { browse(txtCopyFolder, "Browse for Original Folder"); });
    connect(BrowseCommit_Button, &QPushButton::clicked, this,
            [this, browse] { browse(txtCommitFolder, "Browse for Coomit Folder"); });

    grid->addWidget(pages, 0, 0);
    grid->addWidget(fraTIFF, 1, 0);
    grid->addWidget(fraPDF, 2, 0);
    grid->addWidget(fraOCROutput, 3, 0);
    grid->addWidget(messages, 0, 1);
    grid->addWidget(messages2, 1, 1);
    grid->addWidget(copies, 2, 1);
    grid->addWidget(commit, 0, 2, 3, 1);
    grid->addWidget(cascade, 3, 1, 1, 2);
    const DialogButtons buttons = MakeDialogButtons(this);
    OK_Button = buttons.accept;
    Cancel_Button = buttons.cancel;
    // A refused or failed save leaves the window open with the user's entries still in the
    // controls, so they can be corrected and tried again.
    connect(OK_Button, &QPushButton::clicked, this, [this] {
        if (SaveSettings()) accept();
    });
    connect(Cancel_Button, &QPushButton::clicked, this, &QDialog::reject);
    grid->addLayout(buttons.row, 4, 0, 1, 3);
    // Must come after every control is created: the bindings copy the control pointers as they are
    // now, and would otherwise hold pointers that were not yet set.
    bindSettings();

    // The lists have to be filled before LoadSettings runs, because the load steps look up the
    // stored names in them. A failure here is trapped, so the window can still open.
    TrapAndGoOn(kOutputOptionsModule, QStringLiteral("Form_Load"), [this] {
        FormControls_Code::PositionFormFromSettings(*this, kOutputOptionsModule, false);
        UserSettings_Class& user = RequireUserSettings();
        Barcodes_ComboBox->clear();
        Barcodes_ComboBox->addItems(user.Barcodes().names());
        CascadedJobs_ComboBox->clear();
        CascadedJobs_ComboBox->addItems(JobsSettings_Collection::RouteToNames());
        // Inserted after the job names so that it ends up at index 0, pushing the first job to
        // index 1.
        CascadedJobs_ComboBox->insertItem(0, kNone);
    });
}

// accept, reject and the title bar's close button all end in done, so saving the position here
// covers each way out. The trap keeps a failure to save it from stopping the window from closing.
void OutputImageOptions_Form::done(int result)
{
    TrapAndGoOn(kOutputOptionsModule, QStringLiteral("Form_Unload"),
                [this] { FormControls_Code::SaveFormPosition(*this, kOutputOptionsModule); });
    QDialog::done(result);
}

void OutputImageOptions_Form::ShowSettings(const QString& fileType, const QString& integrationType, QWidget* parent)
{
    JobSettings_Class* job = RequireSettings().CurrentJob();
    // Without a current job there is nothing to edit, and the call returns without showing a
    // window or a message.
    if (!job) return;
    OutputImageOptions_Form form(parent);
    form.LoadSettings(*job, fileType, integrationType);
    ShowModal(form);
}

// The form keeps a plain pointer to the job and does not own it, so the job must outlive the
// form's use. Enabled states and m_ocrTextType are settled before LoadAll, since the bindings read
// both. A type outside the branches below leaves all the type-dependent controls disabled.
void OutputImageOptions_Form::LoadSettings(JobSettings_Class& job, const QString& fileType,
                                           const QString& integrationType)
{
    m_job = &job;
    const QList<QWidget*> typeDependent{fraPDF,           fraTIFF,          optMultiPage,     chkUncompressedColour,
                                        chkMaintainCreatedDate, chkTextSearchable, chkPDFA, chkJBIG2,
                                        chkPDFKeywords,   Show_Button,      chkProtected,     lblOwnerPassword,
                                        txtOwnerPassword, lblUserPassword,  txtUserPassword,  chkSecureTIFF};
    // Everything that depends on the type is switched off first, so each branch below only has to
    // name what it offers and nothing stays enabled from an earlier load.
    for (QWidget* w : typeDependent) w->setEnabled(false);
    const QString type = fileType.toUpper();
    const bool ocrText = isOcrTextType(type);
    if (type == u"PDF") {
        for (QWidget* w : std::initializer_list<QWidget*>{fraPDF, optMultiPage, chkTextSearchable, chkPDFA, chkJBIG2,
                                                          chkPDFKeywords, Show_Button, chkProtected, lblOwnerPassword,
                                                          txtOwnerPassword, lblUserPassword, txtUserPassword})
            w->setEnabled(true);
    } else if (type == u"TIF") {
        for (QWidget* w : std::initializer_list<QWidget*>{fraTIFF, chkUncompressedColour, chkMaintainCreatedDate,
                                                          optMultiPage})
            w->setEnabled(true);
        // Offered for two integrations only, matched by exact text including case. With any other
        // name the box is disabled and the load step then shows it unticked.
        chkSecureTIFF->setEnabled(integrationType == u"Hummingbird DOCSOpen 3.9.X" ||
                                  integrationType == u"Hummingbird DM 4.0/5.0/6.0");
    } else if (ocrText) {
        optMultiPage->setEnabled(true);
    }
    m_ocrTextType = ocrText;
    // No failure flag is passed: a setting that cannot be loaded is trapped and the remaining ones
    // still load.
    SettingsBinding::LoadAll(m_bindings, job, outputStep(QStringLiteral("ShowSettings")));
}

// The order of the list is part of the logic: a rule works on what the steps before it have put in
// the controls, so it must stay behind them. Each lambda captures its control or the form and runs
// later, at load or save.
void OutputImageOptions_Form::bindSettings()
{
    using namespace SettingsBinding;
    using J = JobSettings_Class;
    // A box the file type does not offer shows unticked whatever the job holds.
    const auto offered = [](QCheckBox* box, int key) {
        // Only the load step is replaced; saving stays as Check made it. For a TIF job whose PDF/A
        // setting is true, chkPDFA is disabled, so false && true leaves it unticked.
        SettingsControlBinding b = Check(box, key);
        b.load = [box, key](SettingsObject& o) {
            box->setChecked(box->isEnabled() && o.value(key).toBool());
        };
        return b;
    };
    // A rule run once the controls before it are loaded; it stores nothing.
    const auto rule = [](QWidget* control, std::function<void()> apply) {
        return Custom(control, [apply](SettingsObject&) { apply(); }, {});
    };
    // A list of names showing the stored name as found in it.
    const auto namedItem = [](QComboBox* list, int key, bool noneWhenMissing) {
        // MatchFixedString compares the whole text without regard to case. With the list "(None)",
        // "Scan", "Mail", a stored "mail" selects index 2. A stored "Fax" gives -1, which becomes
        // 0 when noneWhenMissing is set and otherwise leaves nothing selected.
        SettingsControlBinding b = ListText(list, key);
        b.load = [list, key, noneWhenMissing](SettingsObject& o) {
            const int found = list->findText(o.value(key).toString(), Qt::MatchFixedString);
            list->setCurrentIndex(noneWhenMissing ? (found > 0 ? found : 0) : found);
        };
        return b;
    };
    // One stored flag drives two radio buttons. When the file type does not offer multi-page
    // output, the form falls back to single page whatever the job holds.
    SettingsControlBinding multiPage = Custom(
        optMultiPage,
        [this](SettingsObject& o) {
            const bool multi = o.value(J::Key_MultiPage).toBool() && optMultiPage->isEnabled();
            optMultiPage->setChecked(multi);
            // This line does the real switch to single page: Qt does not let the ticked button of
            // an exclusive pair be unticked directly, it is cleared by ticking the other.
            optSinglePage->setChecked(!multi);
            // Set directly because toggled may not fire. On the first load of a multi-page job,
            // optSinglePage goes from unticked to unticked, and the format box would stay enabled.
            lblPageNumberFormat->setEnabled(!multi);
            txtPageNumberFormat->setEnabled(!multi);
        },
        [this](SettingsObject& o) { o.setValue(J::Key_MultiPage, QVariant(optMultiPage->isChecked())); });
    m_bindings = {
        multiPage,
        Text(txtPageNumberFormat, J::Key_PageNumberFormat),
        offered(chkUncompressedColour, J::Key_UseUncompressedColourTIFS),
        offered(chkMaintainCreatedDate, J::Key_MaintainCreatedDate),
        offered(chkSecureTIFF, J::Key_UseSecureTIFFormat),
        offered(chkTextSearchable, J::Key_UseTextSearchablePDF),
        offered(chkPDFA, J::Key_UsePDFA),
        offered(chkJBIG2, J::Key_CreateSmallerPDF),
        offered(chkPDFKeywords, J::Key_SaveScanEnhanceSettingsInPDFKeywords),
        Check(chkProtected, J::Key_UsePDFProtection),
        // Text output is always searchable and never protected.
        rule(chkProtected,
             [this] {
                 // Has to follow the load of chkTextSearchable, which leaves that box unticked for
                 // text types because the PDF controls are disabled. setChecked emits no clicked
                 // signal, so the automatic zone is not forced on here.
                 if (!m_ocrTextType) return;
                 chkTextSearchable->setChecked(true);
                 chkProtected->setChecked(false);
             }),
        Text(txtOwnerPassword, J::Key_PDFOwnerPassword),
        Text(txtUserPassword, J::Key_PDFUserPassword),
        rule(chkProtected,
             [this] {
                 // Needed beside the toggled handler: for a PDF job without protection,
                 // LoadSettings has just enabled both password boxes and chkProtected never
                 // changes, so no signal would close them again.
                 for (QLineEdit* t : {txtOwnerPassword, txtUserPassword})
                     t->setEnabled(chkProtected->isEnabled() && chkProtected->isChecked());
             }),
        Check(chkCorrectOCRText, J::Key_CorrectPDFOCRText),
        Check(chkAutoZone, J::Key_AutoZone),
        Check(chkOCRFirstPageOnly, J::Key_OCRFirstPageOnly),
        rule(fraOCROutput,
             [this] {
                 // The call at the end sets the same three boxes from the visible tick, so its
                 // result stands. For a TIF job with searchable PDF stored as true, ocrOn is true,
                 // yet chkTextSearchable is unticked and the boxes end up cleared and disabled.
                 const bool ocrOn = (m_job && m_job->UseTextSearchablePDF()) || m_ocrTextType;
                 for (QCheckBox* c : {chkCorrectOCRText, chkAutoZone, chkOCRFirstPageOnly})
                     c->setEnabled(ocrOn);
                 applyTextSearchableRule();
             }),
        Check(chkDisplayDocumentCount, J::Key_DisplayOutputDocumentCountAtJobCompletion),
        Check(chkPrintRecordNumbers, J::Key_PrintERDMSRecordNumbersAsBarcodes),
        namedItem(Barcodes_ComboBox, J::Key_EDRMSBarcodeName, false),
        rule(Barcodes_ComboBox,
             [this] { Barcodes_ComboBox->setEnabled(chkPrintRecordNumbers->isChecked()); }),
        Check(chkFileProperties, J::Key_FilePropertiesDialog),
        Check(chkSaveDuplicatePrompt, J::Key_DisplaySaveDuplicatePrompt),
        Check(chkOutputOriginal, J::Key_OutputOriginalDocument),
        Check(chkOutputCopy, J::Key_OutputCopyOfDocument),
        Text(txtCopyFolder, J::Key_OutputOriginalFolder),
        Check(chkCommit, J::Key_OutputCommitDocument),
        Text(txtCommitFolder, J::Key_OutputCommitFolder),
        Check(chkVersionIndexes, J::Key_VersionCommitedIndexes),
        Check(chkDontCreateImages, J::Key_OutputCommitDontCreateImages),
        Check(chkPromptForFilename, J::Key_OutputCommitPromptForFilename),
        Text(txtCommitCommandLine, J::Key_OutputCommitCommandLine),
        namedItem(CascadedJobs_ComboBox, J::Key_CascadedJobName, true),
        Check(chkUseCurrentJobAsParent, J::Key_UseCurrentJobAsTheParentJob),
    };
}

// Switching off clears the three OCR ticks and does not remember them. After turning text search
// off and on again, only the automatic zone comes back ticked, and that is the click handler's
// doing.
void OutputImageOptions_Form::applyTextSearchableRule()
{
    const bool on = chkTextSearchable->isChecked();
    for (QCheckBox* c : {chkCorrectOCRText, chkAutoZone, chkOCRFirstPageOnly}) {
        if (!on) c->setChecked(false);
        c->setEnabled(on);
    }
    fraOCROutput->setEnabled(on);
}

// Acts only when a box is newly ticked while the shared folder is blank: it fills in the default
// and unticks the other box. With the folder then filled, ticking the other box returns at the
// first line, so both can be on together. Unticking leaves the folder as it is.
void OutputImageOptions_Form::copyBoxClicked(QCheckBox* clicked, QCheckBox* other)
{
    if (!clicked->isChecked() || !txtCopyFolder->text().trimmed().isEmpty()) return;
    if (m_job) txtCopyFolder->setText(FileSystem::BuildPath(m_job->DefOutputDirectory(), QStringLiteral("Original")));
    other->setChecked(false);
}

// Returns true when the save may go on with this folder and false when it must stop. The trimmed
// text is written back to the box because the bindings save what the box holds, not the local
// copy.
bool OutputImageOptions_Form::checkFolder(QLineEdit* box, const QString& name)
{
    const QString folder = box->text().trimmed();
    box->setText(folder);
    if (folder.isEmpty()) {
        MsgBox(QStringLiteral("The ") + name + QStringLiteral(" must not be blank!"), MsgBoxStyle::Critical);
        return false;
    }
    if (FileSystem::FolderExists(folder)) return true;
    const int answer = MsgBox(QStringLiteral("The ") + name + QStringLiteral(" '") + folder +
                                  QStringLiteral("' does not exist.  Do you want to create it now?"),
                              MsgBoxStyle::YesNoCancel, QStringLiteral("Create Folder?"));
    // Cancel stops the save, while No accepts the path as typed although the folder does not exist
    // yet.
    if (answer == MsgBoxResult::Cancel) return false;
    if (answer != MsgBoxResult::Yes) return true;
    QString reason;
    // An exception only supplies the reason for the message. Whether it worked is decided by
    // looking for the folder afterwards, which also catches a failure that throws nothing.
    try {
        Common_Functions::MakeDirectoryTree(folder, false);
    } catch (const std::exception& e) {
        Err::trap(e);
        reason = Err::current().description;
    }
    if (FileSystem::FolderExists(folder)) return true;
    if (reason.isEmpty()) reason = QStringLiteral("The folder could not be created.");
    MsgBox(QStringLiteral("Failed to create ") + name + QStringLiteral(" '") + folder + QStringLiteral("'\r\n\r\n") +
               reason,
           MsgBoxStyle::Critical, QStringLiteral("Failed to Create Folder"));
    // A folder that could not be made is not taken: output there would fail later.
    return false;
}

// All checks come before the first write, so a refusal leaves the job unchanged. The steps run in
// the order: texts that can be stored, copy folder, commit folder, then the bindings.
bool OutputImageOptions_Form::SaveSettings()
{
    if (!m_job) return false;
    // A text the settings file cannot hold is refused before anything is stored.
    if (SettingsBinding::RefuseUnstorableBox(this)) return false;
    // Collects both folder results. If both options are ticked and both folders are blank, the
    // user gets two messages and ok ends false, because the commit check is called before ok is
    // looked at. A folder whose option is off is only trimmed and may be blank.
    bool ok = true;
    if (chkOutputOriginal->isChecked() || chkOutputCopy->isChecked())
        ok = checkFolder(txtCopyFolder, QStringLiteral("Copy Of Document Output Folder"));
    else
        txtCopyFolder->setText(txtCopyFolder->text().trimmed());
    // The commit checks run even after a refusal above.
    if (chkCommit->isChecked())
        ok = checkFolder(txtCommitFolder, QStringLiteral("Commit Document Output Folder")) && ok;
    else
        txtCommitFolder->setText(txtCommitFolder->text().trimmed());
    if (!ok) return false;
    // Clears any error left by the folder checks, so that the description shown after a failed
    // save belongs to this save.
    Err::clear();
    bool failed = false;
    SettingsBinding::SaveAll(m_bindings, *m_job, outputStep(QStringLiteral("SaveSettings"), &failed));
    // One failed step is enough to report the save as failed and keep the window open, even though
    // the other steps were still run.
    if (failed) {
        SettingsBinding::TellNotSaved(QStringLiteral("The output image options"), Err::current().description);
        return false;
    }
    return true;
}
