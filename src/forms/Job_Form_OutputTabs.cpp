// The job editor's output tabs: 4 "Output" (with the destination lists), 5 "OCR" and
// 6 "Markup", the file-type rule, the naming rules and the OCR engine and stamp rules.

#include "forms/Job_Form.h"

#include "forms/Form_Code_TextBoxes.h"
#include "forms/JobTabGrid.h"
#include "forms/OutputImageOptions_Form.h"
#include "foundation/MsgBox.h"
#include "foundation/Application_Constants.h"
#include "foundation/Trap.h"
#include "jobconfig/IntegrationTypeRules.h"
#include "jobconfig/OutputFileTypeRule.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"

#include <QDate>
#include <QTabWidget>

namespace {
using J = JobSettings_Class;
using TR = JobControlBinding::TextRule;

// The text is eight digits and an underscore: 5 March 2024 gives "20240305_". loadOutputTabs and
// saveOutputTabs compare stored base names with this exact text to detect a new day, so a changed
// format would make each name stored in the old one look like an earlier day's.
QString todaysBaseName()
{
    return QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + u'_';
}
} // namespace

// Controls are made first, then bound, then connected, because the bindings and handlers use the
// pointers filled in above them. The grid is finished before any signal is connected.
void Job_Form::buildOutputTab()
{
    // The 4 is also the index into FraJobSettings by which loadOutputTabs and saveOutputTabs find
    // this tab's bindings, so the two must change together.
    JobTabGrid g(addTab(4, QStringLiteral("Output"), QStringLiteral("Output Settings")), 3);
    FileFormat_ComboBox = g.list(QStringLiteral("FileFormat_ComboBox"), QStringLiteral("File Type"),
                                 JobEditorRules::OutputFileTypeList().split(u';'));
    FileOptions_Label = g.text(QStringLiteral("FileOptions_Label"), QStringLiteral("Options: Multi-page, "));
    FileOptions_Button = g.button(QStringLiteral("FileOptions_Button"), QStringLiteral("Options..."));
    connect(FileOptions_Button, &QPushButton::clicked, this, [this] { FileOptions_Button_Click(); });
    txtOutputPath = g.folderBox(QStringLiteral("txtOutputPath"), QStringLiteral("Output Folder:"),
                                QStringLiteral("cmdBrowseOutput"), &cmdBrowseOutput);
    // Without a job being edited, or with the user settings not loaded, the matching folder
    // argument is an empty string, so the button works in both states.
    connect(cmdBrowseOutput, &QPushButton::clicked, this, [this] {
        UserSettings_Class* user = UserSettingsIfLoaded();
        Form_Code::FolderDialogForTextBox(*txtOutputPath, m_edit ? m_edit->DefOutputDirectory() : QString(),
                                          user ? QDir(user->ApplicationDataPath()).filePath(QStringLiteral("Output")) : QString(),
                                          QStringLiteral("Select Output Directory"), this);
    });
    chkAutoNaming = g.check(QStringLiteral("chkAutoNaming"), QStringLiteral("Use Auto Naming"));
    txtImageBaseFilename = g.box(QStringLiteral("txtImageBaseFilename"), QStringLiteral("Base Filename"));
    txtImageBaseNumber = g.box(QStringLiteral("txtImageBaseNumber"), QStringLiteral("Next No"));
    txtFillZeros = g.box(QStringLiteral("txtFillZeros"), QStringLiteral("Fill 0's"));
    const QStringList formats = {QStringLiteral("Use YYYYMMDD"), QStringLiteral("FTC"), QStringLiteral("Use MD5")};
    // The position in the list is the meaning of the box everywhere below: 0 is the date name, 1
    // title case, 2 the MD5 name. Reordering the captions would attach them to the wrong settings.
    for (int i = 0; i < formats.size(); ++i)
        NameFormat_CheckBox << g.check(QStringLiteral("NameFormat_CheckBox_") + QString::number(i), formats[i]);
    chkRetainImportFilename = g.check(QStringLiteral("chkRetainImportFilename"), QStringLiteral("Retain Import Filename"));
    chkRetainImportSubdirectory = g.check(QStringLiteral("chkRetainImportSubdirectory"), QStringLiteral("+SD"));
    chkAutoCreateSubVersions = g.check(QStringLiteral("chkAutoCreateSubVersions"), QStringLiteral("Auto Create Sub Version"));
    chkPromptForJobOutputSettings =
        g.check(QStringLiteral("chkPromptForJobOutputSettings"), QStringLiteral("Prompt for Settings"));
    chkDiscardFirstPage = g.check(QStringLiteral("chkDiscardFirstPage"), QStringLiteral("Discard Doc Pages"));
    DiscardNumberOfPages_Textbox = g.box(QStringLiteral("DiscardNumberOfPages_Textbox"), QStringLiteral("Pages"));
    chkDiscardBatchHeaderPage = g.check(QStringLiteral("chkDiscardBatchHeaderPage"), QStringLiteral("Discard Batch Page"));
    txtOutputDensityH = g.box(QStringLiteral("txtOutputDensityH"), QStringLiteral("HR"));
    txtOutputDensityV = g.box(QStringLiteral("txtOutputDensityV"), QStringLiteral("VR"));
    cmdAdvancedAuditStamp = g.button(QStringLiteral("cmdAdvancedAuditStamp"), QStringLiteral("Markup"));
    g.newRow();
    lstIntegrationType = g.list(QStringLiteral("lstIntegrationType"), QStringLiteral("Other Destination:"),
                                JobEditorRules::IntegrationTypeListTexts());
    // This list and the upload list start empty; their rows depend on code outside this method.
    ZDX_ComboBox = g.list(QStringLiteral("ZDX_ComboBox"), QStringLiteral("ZDX Type:"), {});
    Upload_ComboBox = g.list(QStringLiteral("Upload_ComboBox"), QStringLiteral("Upload Type:"), {});
    AllowChangeOfZDX_CheckBox = g.check(QStringLiteral("AllowChangeOfZDX_CheckBox"), QStringLiteral("Allow Change Of ZDX"));
    chkDeleteAfterSave = g.check(QStringLiteral("chkDeleteAfterSave"), QStringLiteral("Delete After Save"));
    cmdAdvancedOptions = g.button(QStringLiteral("cmdAdvancedOptions"), QStringLiteral("Advanced"));
    g.finish();

    // autoNamingClicked disables this box while Auto Naming is off, so its binding is the one on
    // this tab that is wrapped to take the enabled state into account.
    const JobControlBinding prompt = SettingsBinding::SaveOnlyWhenEnabled(
        BindCheck(chkPromptForJobOutputSettings, J::Key_PromptForJobOutputSettings));
    // File type, base name, next number and the date box are left out on purpose of order: they
    // depend on each other or on the current day, so loadOutputTabs and saveOutputTabs move them
    // by hand after the bindings have run.
    m_bindings << BindText(txtOutputPath, J::Key_DefOutputDirectory, TR::Trimmed)
               << BindCheck(chkAutoNaming, J::Key_UseAutoNaming)
               << BindNumber(txtFillZeros, J::Key_ImageBaseNumberFillZeros, QStringLiteral("0"))
               << BindCheck(NameFormat_CheckBox[1], J::Key_ForceTitleCaseFilename)
               << BindCheck(NameFormat_CheckBox[2], J::Key_UseMD5_AsFilename)
               << BindCheck(chkRetainImportFilename, J::Key_RetainImportFilename)
               << BindCheck(chkRetainImportSubdirectory, J::Key_RetainImportSubdirectory)
               << BindCheck(chkAutoCreateSubVersions, J::Key_AutoCreateSubVersions) << prompt
               << BindCheck(chkDiscardFirstPage, J::Key_DiscardFirstPage)
               << BindNumber(DiscardNumberOfPages_Textbox, J::Key_DiscardNumberOfPages, QStringLiteral("1"))
               << BindCheck(chkDiscardBatchHeaderPage, J::Key_DiscardBatchHeaderPage)
               << BindNumber(txtOutputDensityH, J::Key_OutputDensityH, QStringLiteral("0"))
               << BindNumber(txtOutputDensityV, J::Key_OutputDensityV, QStringLiteral("0"))
               << BindCheck(AllowChangeOfZDX_CheckBox, J::Key_AllowChangeOfZDX)
               << BindCheck(chkDeleteAfterSave, J::Key_DeleteAfterSave);

    // QComboBox emits activated for a user's choice but not for setCurrentIndex, which is why
    // loadOutputTabs calls UpdateFileTypeOptions itself.
    connect(FileFormat_ComboBox, &QComboBox::activated, this, &Job_Form::UpdateFileTypeOptions);
    connect(chkAutoNaming, &QCheckBox::toggled, this, [this] { autoNamingClicked(); });
    // This uses clicked, not toggled, so that setChecked during loading does not run it and
    // overwrite the base name just loaded. A user's tick puts in today's name and locks the box;
    // removing the tick empties and unlocks it.
    connect(NameFormat_CheckBox[0], &QCheckBox::clicked, this, [this](bool on) {
        txtImageBaseFilename->setText(on ? todaysBaseName() : QString());
        txtImageBaseFilename->setReadOnly(on);
    });
    // An MD5 name leaves no room for the date, title case, sub version or import name choices, so
    // they are disabled while it is ticked. Unticking gives them back only if Auto Naming is on.
    connect(NameFormat_CheckBox[2], &QCheckBox::toggled, this, [this](bool on) {
        for (QWidget* w : std::initializer_list<QWidget*>{NameFormat_CheckBox[0], NameFormat_CheckBox[1],
                                                          chkAutoCreateSubVersions, chkRetainImportFilename})
            w->setEnabled(!on && chkAutoNaming->isChecked());
    });
    // A retained import name replaces the base name, number and fill zeros, and it also disables
    // the MD5 box. Since the MD5 handler above disables this box in turn, ticking one of the two
    // takes the other out of the user's reach.
    connect(chkRetainImportFilename, &QCheckBox::toggled, this, [this](bool on) {
        for (QWidget* w : std::initializer_list<QWidget*>{txtImageBaseFilename, txtImageBaseNumber, txtFillZeros,
                                                          NameFormat_CheckBox[0], NameFormat_CheckBox[2]})
            w->setEnabled(!on && chkAutoNaming->isChecked());
    });
    // The Markup tab is made visible before it is selected. Its Close button returns to tab 4
    // without hiding it again, so it stays in the tab bar once opened.
    connect(cmdAdvancedAuditStamp, &QPushButton::clicked, this, [this] {
        Scan_SSTab->setTabVisible(6, true);
        Scan_SSTab->setCurrentIndex(6);
    });
    connect(lstIntegrationType, &QComboBox::activated, this, &Job_Form::lstIntegrationType_Click);
    // currentTextChanged is also emitted when code changes the selection, so the check box follows
    // the list when it is refilled or cleared, and is off while no type is selected.
    connect(ZDX_ComboBox, &QComboBox::currentTextChanged, this,
            [this](const QString& text) { AllowChangeOfZDX_CheckBox->setEnabled(!text.isEmpty()); });
    connect(cmdAdvancedOptions, &QPushButton::clicked, this, &Job_Form::cmdAdvancedOptions_Click);
}

// The engine buttons, the OmniPage version and the dictionary have no binding: the first two are
// stored together as one number, and the dictionary list must be filled before a row can be
// selected. loadOutputTabs and saveOutputTabs handle all three.
void Job_Form::buildOcrTab()
{
    JobTabGrid g(addTab(5, QStringLiteral("OCR"), QStringLiteral("OCR Settings")), 2);
    g.wide();
    // Button 0 is the internal engine and button 1 OmniPage; ocrEngineClicked and the load and
    // save methods go by these positions.
    optOCREngine = g.options(QStringLiteral("optOCREngine"), QStringLiteral("OCR Engine"),
                             {QStringLiteral("Use Velmora for OCR"),
                              QStringLiteral("Use OmniPage for OCR (requires additional OmniPage Pro 12, 14 or 15  "
                                             "Office Edition)")});
    // The stored engine number is the row plus 1, so "12" is 1, "14" is 2 and "15" is 3, while 0
    // means the internal engine. Inserting or moving a row would change what existing jobs mean.
    OmniPage_ComboBox = g.list(QStringLiteral("OmniPage_ComboBox"), QStringLiteral("Use OmniPage Pro Version"),
                               QStringLiteral("12;14;15").split(u';'));
    OCRDictionary_ComboBox = g.list(QStringLiteral("OCRDictionary_ComboBox"), QStringLiteral("Velmora OCR Dictionary:"), {});
    txtOCRConfidenceThreshold = g.box(QStringLiteral("txtOCRConfidenceThreshold"), QStringLiteral("Confidence Threshold %"));
    g.newRow();
    g.wide();
    g.text(QStringLiteral("lblSearchablePdfOptions"),
           QStringLiteral("Options When Creating Text Searchable PDF's Without Text Corrections:"));
    chkDiscardQuestionableWords = g.check(QStringLiteral("chkDiscardQuestionableWords"), QStringLiteral("Discard Questionable Words"));
    g.newRow();
    chkDiscardQuestionablePages = g.check(QStringLiteral("chkDiscardQuestionablePages"),
                                          QStringLiteral("Discard Page OCR Results When % Questionable Characters > "));
    txtQuestionablePagePercentage = g.box(QStringLiteral("txtQuestionablePagePercentage"), QString());
    g.wide();
    ChkOCREachDocument = g.check(QStringLiteral("ChkOCREachDocument"),
                                 QStringLiteral("Prompt to ask whether to ad-hoc OCR Each Document During Profiling"));
    g.finish();

    m_bindings << BindNumber(txtOCRConfidenceThreshold, J::Key_OCRConfidenceThreshold, QStringLiteral("90"))
               << BindCheck(chkDiscardQuestionableWords, J::Key_DiscardQuestionableWords)
               << BindCheck(chkDiscardQuestionablePages, J::Key_DiscardQuestionablePages)
               << BindNumber(txtQuestionablePagePercentage, J::Key_QuestionablePagePercentage, QStringLiteral("20"))
               << BindCheck(ChkOCREachDocument, J::Key_OCREachDocument);
    // clicked is not emitted by setChecked, so loadOutputTabs calls ocrEngineClicked itself after
    // choosing the button.
    for (QRadioButton* option : optOCREngine) connect(option, &QRadioButton::clicked, this, [this] { ocrEngineClicked(); });
    // The condition is the same as in ocrEngineClicked, because either the engine or this check
    // box can change last; keep the two in step.
    connect(chkDiscardQuestionablePages, &QCheckBox::toggled, this, [this](bool on) {
        txtQuestionablePagePercentage->setEnabled(on && optOCREngine[0]->isChecked());
    });
}

// Every setting on this tab goes through a binding, so the loops in loadOutputTabs and
// saveOutputTabs are enough to move the values. Only the enabled states need extra work, which
// auditStampTypeClicked does.
void Job_Form::buildMarkupTab()
{
    JobTabGrid g(addTab(6, QStringLiteral("Markup"), QStringLiteral("Markup Settings")), 3);
    g.wide();
    // auditStampTypeClicked reads these buttons by position: 0 none, 1 basic, 2 advanced.
    optAuditStampType = g.options(QStringLiteral("optAuditStampType"), QStringLiteral("Stamp"),
                                  {QStringLiteral("None"), QStringLiteral("Basic"), QStringLiteral("Advanced")});
    g.wide();
    chkAddAuditStamp = g.check(QStringLiteral("chkAddAuditStamp"),
                               QStringLiteral("Add System Generated Audit Stamp (Scanned By, Date, Time)"));
    OpaqueAuditStamp_CheckBox = g.check(QStringLiteral("OpaqueAuditStamp_CheckBox"), QStringLiteral("Use Opaque Stamp"));
    txtAuditComment = g.box(QStringLiteral("txtAuditComment"), QStringLiteral("Add Comment"));
    g.newRow();
    txtAuditStampReduction = g.box(QStringLiteral("txtAuditStampReduction"), QStringLiteral("Reduction %"));
    txtAuditStampPages = g.box(QStringLiteral("txtAuditStampPages"), QStringLiteral("On Page(s)"));
    txtAuditStampVerticalPageOffset = g.box(QStringLiteral("txtAuditStampVerticalPageOffset"), QStringLiteral("Vertical Page Offset"));
    lstForceAuditPaperSize = g.list(QStringLiteral("lstForceAuditPaperSize"), QStringLiteral("PS"),
                                    QStringLiteral("None;Legal;Letter;A5;A4;A3;A2;A1;A0").split(u';'));
    chkAuditStampTextType1 = g.check(QStringLiteral("chkAuditStampTextType1"), QStringLiteral("Add A-Z Index"));
    chkAuditStampTextType2 = g.check(QStringLiteral("chkAuditStampTextType2"), QStringLiteral("Add Comment"));
    // Both location groups share this list, so a side has the same position number in the index
    // setting and in the comment setting.
    const QStringList sides = {QStringLiteral("Top"), QStringLiteral("Bottom"), QStringLiteral("Left"), QStringLiteral("Right")};
    g.wide();
    optAuditStampPosition1 = g.options(QStringLiteral("optAuditStampPosition1"), QStringLiteral("A-Z Index Location"), sides);
    g.wide();
    optAuditStampPosition2 = g.options(QStringLiteral("optAuditStampPosition2"), QStringLiteral("Comment Location"), sides);
    g.wide();
    OptAuditStampJustify = g.options(QStringLiteral("OptAuditStampJustify"), QStringLiteral("Justify"),
                                     {QStringLiteral("Left Justify"), QStringLiteral("Centre Justify"),
                                      QStringLiteral("Right Justify")});
    g.wide();
    txtAuditStampAdvUserDefinedText = g.box(QStringLiteral("txtAuditStampAdvUserDefinedText"), QStringLiteral("Text"));
    ChkAuditStampWatermark = g.check(QStringLiteral("ChkAuditStampWatermark"), QStringLiteral("Add Watermark (PDF output files only!)"));
    g.wide();
    txtAuditStampAdvUserDefinedWatermark = g.box(QStringLiteral("txtAuditStampAdvUserDefinedWatermark"), QStringLiteral("Watermark"));
    auto* close = g.button(QStringLiteral("cmdCloseAdvanced_6"), QStringLiteral("&Close"));
    g.finish();

    // The A-Z index and comment check boxes share the single setting Key_AuditStampTextType, each
    // holding its own bit, so they can be ticked independently. The three free texts use the rule
    // QuotesRemoved, unlike the output folder, which is only trimmed.
    m_bindings << BindOptions(optAuditStampType, J::Key_AuditStampType, 0)
               << BindCheck(chkAddAuditStamp, J::Key_AddAuditStamp)
               << BindCheck(OpaqueAuditStamp_CheckBox, J::Key_OpaqueAuditStamp)
               << BindText(txtAuditComment, J::Key_AuditComment, TR::QuotesRemoved)
               << BindNumber(txtAuditStampReduction, J::Key_AuditStampReduction, QStringLiteral("100"))
               << BindNumber(txtAuditStampPages, J::Key_AuditStampPages, QStringLiteral("1"))
               << BindNumber(txtAuditStampVerticalPageOffset, J::Key_AuditStampVerticalPageOffset, QStringLiteral("0"))
               << BindListText(lstForceAuditPaperSize, J::Key_ForceAuditPaperSize)
               << BindBit(chkAuditStampTextType1, J::Key_AuditStampTextType, 1)
               << BindBit(chkAuditStampTextType2, J::Key_AuditStampTextType, 2)
               << BindOptions(optAuditStampPosition1, J::Key_AuditStampPosition1, 2)
               << BindOptions(optAuditStampPosition2, J::Key_AuditStampPosition2, 0)
               << BindOptions(OptAuditStampJustify, J::Key_AuditStampJustify, 2)
               << BindText(txtAuditStampAdvUserDefinedText, J::Key_AuditStampAdvUserDefinedText, TR::QuotesRemoved)
               << BindCheck(ChkAuditStampWatermark, J::Key_AuditStampWaterMark)
               << BindText(txtAuditStampAdvUserDefinedWatermark, J::Key_AuditStampAdvUserDefinedWatermark, TR::QuotesRemoved);
    // Changing the type toggles two buttons, the one going off and the one coming on, so the
    // handler runs twice. That does no harm because it works out every state afresh from the
    // buttons and keeps nothing between runs.
    for (QRadioButton* option : optAuditStampType)
        connect(option, &QRadioButton::toggled, this, [this] { auditStampTypeClicked(); });
    for (QCheckBox* box : {chkAuditStampTextType1, chkAuditStampTextType2, ChkAuditStampWatermark})
        connect(box, &QCheckBox::toggled, this, [this] { auditStampTypeClicked(); });
    connect(close, &QPushButton::clicked, this, [this] { Scan_SSTab->setCurrentIndex(4); });
}

// Applies the file type in the list to the job being edited, then refreshes what depends on it. It
// runs on a user's choice and at the end of the file type step in loadOutputTabs, and does nothing
// while no job is being edited.
void Job_Form::UpdateFileTypeOptions()
{
    if (!m_edit) return;
    TrapAndGoOn(QStringLiteral("Job_Form"), QStringLiteral("UpdateFileTypeOptions"), [&] {
        DropResult(JobEditorRules::ApplyOutputFileType(*m_edit, FileFormat_ComboBox->currentText()),
                   "says only whether the job changed; the summary below shows it either way");
        // The summary and the commit flag below are read from the job, not from the list, so both
        // must come after the file type rule has been applied.
        FileOptions_Label->setText(JobEditorRules::OutputOptionsSummary(*m_edit));
        // The button needs both the job's own commit setting and the form's m_commit; either one
        // being false disables it.
        CommitButton->setEnabled(m_edit->OutputCommitDocument() && m_commit);
    });
}

// The output image options of the chosen file type, on the job being edited: they reach the
// stored job with the editor's Save, like every other setting. The options window builds
// its default copy and commit folders from the output folder in the box.
void Job_Form::FileOptions_Button_Click()
{
    if (!m_edit) return;
    TrapAndGoOn(QStringLiteral("Job_Form"), QStringLiteral("FileOptions_Button_Click"), [&] {
        // A folder typed in the box otherwise reaches the job only when the bindings save, so it
        // is copied now, trimmed as the binding would do, for the window to see the current text.
        m_edit->setDefOutputDirectory(txtOutputPath->text().trimmed());
        OutputImageOptions_Form options(this);
        options.LoadSettings(*m_edit, FileFormat_ComboBox->currentText(), lstIntegrationType->currentText());
        ShowModal(options);
        // The summary is rebuilt however the window was closed, since it is read from the job and
        // is right whether or not the options changed.
        FileOptions_Label->setText(JobEditorRules::OutputOptionsSummary(*m_edit));
    });
}

// Only the enabled state changes: the boxes keep their contents while Auto Naming is off, and
// saveOutputTabs still writes the base name and number. The list includes chkAutoProfiling, which
// is not created on these tabs, so it must exist before this runs.
void Job_Form::autoNamingClicked()
{
    const bool on = chkAutoNaming->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{chkAutoProfiling, txtImageBaseFilename, txtImageBaseNumber, txtFillZeros,
                                                      chkPromptForJobOutputSettings, NameFormat_CheckBox[0],
                                                      NameFormat_CheckBox[2], chkRetainImportFilename,
                                                      chkRetainImportSubdirectory, chkAutoCreateSubVersions})
        w->setEnabled(on);
}

// Works out the enabled state of the OCR controls from the two engine buttons. It is called by a
// click on either button and by loadOutputTabs, which must have set the buttons first.
void Job_Form::ocrEngineClicked()
{
    const bool internal = optOCREngine[0]->isChecked();
    const bool omniPage = optOCREngine[1]->isChecked();
    // A version is filled in only when none is selected, so a row the user picked survives
    // switching engines. The job's engine 2 selects row 1, "14"; a job on the internal engine, or
    // no job at all, gives 0 and so selects the first row, "12".
    if (omniPage && OmniPage_ComboBox->currentIndex() < 0) {
        const int engine = m_edit ? m_edit->OCREngine() : 0;
        OmniPage_ComboBox->setCurrentIndex(engine >= 1 && engine <= 3 ? engine - 1 : 0);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{OCRDictionary_ComboBox, txtOCRConfidenceThreshold,
                                                      chkDiscardQuestionableWords, chkDiscardQuestionablePages})
        w->setEnabled(internal);
    // The percentage needs both the internal engine and its own check box, so it cannot simply
    // join the loop above.
    txtQuestionablePagePercentage->setEnabled(internal && chkDiscardQuestionablePages->isChecked());
    OmniPage_ComboBox->setEnabled(omniPage);
}

// Works out all enabled states on the Markup tab from the type buttons and three check boxes.
// Basic and Advanced open separate groups, and None leaves both disabled; values in disabled
// controls are kept.
void Job_Form::auditStampTypeClicked()
{
    const bool basic = optAuditStampType[1]->isChecked();
    const bool advanced = optAuditStampType[2]->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{chkAddAuditStamp, txtAuditComment, OpaqueAuditStamp_CheckBox})
        w->setEnabled(basic);
    for (QWidget* w : std::initializer_list<QWidget*>{txtAuditStampReduction, txtAuditStampPages,
                                                      txtAuditStampVerticalPageOffset, lstForceAuditPaperSize,
                                                      chkAuditStampTextType1, chkAuditStampTextType2, ChkAuditStampWatermark})
        w->setEnabled(advanced);
    // The detail controls need Advanced as well as their own check box. With Advanced and only the
    // A-Z index ticked, its location buttons are enabled while the comment's location,
    // justification and text stay disabled.
    const bool index = advanced && chkAuditStampTextType1->isChecked();
    const bool comment = advanced && chkAuditStampTextType2->isChecked();
    for (QRadioButton* option : optAuditStampPosition1) option->setEnabled(index);
    for (QRadioButton* option : optAuditStampPosition2) option->setEnabled(comment);
    for (QRadioButton* option : OptAuditStampJustify) option->setEnabled(comment);
    txtAuditStampAdvUserDefinedText->setEnabled(comment);
    txtAuditStampAdvUserDefinedWatermark->setEnabled(advanced && ChkAuditStampWatermark->isChecked());
}

// The bindings fill the plain controls first, because the later steps read some of them:
// autoNamingClicked looks at chkAutoNaming, and auditStampTypeClicked at the stamp type.
void Job_Form::loadOutputTabs(JobSettings_Class& job)
{
    // m_bindings is one list for the form, so a binding is taken only if its control lies inside
    // frame 4, 5 or 6. Bindings without a control are skipped.
    for (int frame = 4; frame <= 6; ++frame)
        for (const JobControlBinding& b : m_bindings)
            if (b.control && FraJobSettings[frame]->isAncestorOf(b.control)) b.load(job);
    // findText returns -1 for an unknown file type, and max turns that into the first row, so some
    // type is always selected when the list has rows. The match ignores case.
    FileFormat_ComboBox->setCurrentIndex(std::max(0, FileFormat_ComboBox->findText(job.ProfileFileType(), Qt::MatchFixedString)));
    UpdateFileTypeOptions();
    // The date rule: a base name of an earlier day restarts the numbering.
    txtImageBaseNumber->setText(QString::number(job.ImageBaseNumber()));
    txtImageBaseFilename->setText(job.ImageBaseFilename());
    if (job.UseDateAsBaseFileName()) {
        // With a stored name "20240304_" and number 57, opening the job on 5 March 2024 shows
        // "20240305_" and 1. An empty stored name or today's name keeps 57. A job opened for
        // deletion also keeps its number, though the name box still shows today's date.
        const QString stored = job.ImageBaseFilename();
        if (!stored.isEmpty() && stored != todaysBaseName() &&
            m_action.compare(QLatin1String("DELETE"), Qt::CaseInsensitive) != 0) {
            txtImageBaseNumber->setText(QStringLiteral("1"));
            m_newDayNumbering = true;
        }
        txtImageBaseFilename->setText(todaysBaseName());
    }
    NameFormat_CheckBox[0]->setChecked(job.UseDateAsBaseFileName());
    // Setting the check box above does not emit clicked, so its handler has not locked the name
    // box and it is done here.
    txtImageBaseFilename->setReadOnly(job.UseDateAsBaseFileName());
    // toggled is emitted only when a box really changes, so a job with the same Auto Naming state
    // as before would leave the controls as they were without this call.
    autoNamingClicked();

    // OCR.
    OCRDictionary_ComboBox->clear();
    OCRDictionary_ComboBox->addItems(Application_Constants::GetDictionaryLanguages());
    // A dictionary that is not in the list gives -1, which leaves no row selected instead of
    // falling back to the first one as the file type does.
    OCRDictionary_ComboBox->setCurrentIndex(OCRDictionary_ComboBox->findText(job.OCRDictionary(), Qt::MatchFixedString));
    const int engine = job.OCREngine();
    // Any number other than 0 counts as OmniPage. Engine 3 then selects row 2, "15"; a number
    // outside 1 to 3 selects no row, and ocrEngineClicked below picks one.
    optOCREngine[engine == 0 ? 0 : 1]->setChecked(true);
    OmniPage_ComboBox->setCurrentIndex(engine >= 1 && engine <= 3 ? engine - 1 : -1);
    ocrEngineClicked();
    auditStampTypeClicked();
}

// Corrections to the boxes come first, then the bindings, then the values that have rules of their
// own. The bindings read the boxes, so a correction made after them would not reach the job.
void Job_Form::saveOutputTabs(JobSettings_Class& job)
{
    if (txtOCRConfidenceThreshold->text().trimmed() == QLatin1String("0"))
        txtOCRConfidenceThreshold->setText(QStringLiteral("90"));
    if (DiscardNumberOfPages_Textbox->text().trimmed() == QLatin1String("0"))
        DiscardNumberOfPages_Textbox->setText(QStringLiteral("1"));
    for (int frame = 4; frame <= 6; ++frame)
        for (const JobControlBinding& b : m_bindings)
            if (b.control && FraJobSettings[frame]->isAncestorOf(b.control)) b.save(job);
    // Naming: the date, then the number rule (a new day restarts at 1), then the base name.
    if (NameFormat_CheckBox[0]->isChecked()) txtImageBaseFilename->setText(todaysBaseName());
    job.setUseDateAsBaseFileName(NameFormat_CheckBox[0]->isChecked());
    // An empty number box counts as 1 and not as an invalid number, which would leave the job's
    // old number in place.
    if (txtImageBaseNumber->text().trimmed().isEmpty()) txtImageBaseNumber->setText(QStringLiteral("1"));
    bool whole = false;
    // Text that is not a whole number in the 32-bit range leaves whole false; the job then keeps
    // its number, while the base name below is still saved.
    const int32_t number = txtImageBaseNumber->text().trimmed().toInt(&whole);
    if (whole) {
        // The old number is read before it is overwritten, because the test below needs it to tell
        // whether the user changed the number.
        const int32_t before = job.ImageBaseNumber();
        job.setImageBaseNumber(number);
        // The numbering restarts when the dated name is new and the number was left as stored.
        // With "20240304_" and 57 stored, saving 57 on the next day writes 1, but a typed 60 is
        // kept, and so is 0.
        if (job.UseDateAsBaseFileName() && number != 0 && txtImageBaseFilename->text() != job.ImageBaseFilename() &&
            number == before) {
            job.setImageBaseNumber(1);
            txtImageBaseNumber->setText(QStringLiteral("1"));
        }
    }
    // This must follow the number rule, which compares the box with the name still stored in the
    // job; written earlier, the two would be equal and the numbering would not restart.
    job.setImageBaseFilename(txtImageBaseFilename->text());
    // OCR engine.
    if (optOCREngine[0]->isChecked()) {
        job.setOCREngine(0);
    } else {
        // The row plus 1 is the stored engine, so "14" in row 1 is saved as 2. If no version is
        // found, the job keeps the engine it had.
        const int version = OmniPage_ComboBox->findText(OmniPage_ComboBox->currentText());
        if (version >= 0) job.setOCREngine(version + 1);
    }
    job.setOCRDictionary(OCRDictionary_ComboBox->currentText());
}
