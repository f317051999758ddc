// The job editor's capture tabs: 0 "Scan", 1 "Import", 2 "Enhancement", 3 "Profiling",
// and the scanner enabling rules.

#include "forms/Job_Form.h"

#include "forms/BarcodeSettings_Form.h"
#include "forms/ImportFileType_Form.h"
#include "forms/Form_Code_TextBoxes.h"
#include "forms/JobTabGrid.h"
#include "capture/ScanImport_Code_Negotiate.h"
#include "foundation/MsgBox.h"
#include "foundation/StartupGlobals.h"
#include "foundation/Trap.h"
#include "jobconfig/ScannerEnablingRules.h"
#include "jobconfig/SeparationMethod.h"
#include "platform/scan/TwainControl.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "foundation/AppError.h"

#include <QTabWidget>

namespace {
using J = JobSettings_Class;
using TR = JobControlBinding::TextRule;

// Hundredths of a percent shown as a percentage ("0.00") in the box beside the up-down.
void linkPercent(QLineEdit* box, QSpinBox* upDown)
{
    // The up-down holds whole hundredths of a percent, so 9950 appears in the box as "99.50". Qt
    // emits valueChanged only when the value really changes, which is why loadCaptureTabs also
    // writes the box text itself after setValue. The box is the context object of the connection,
    // so the link ends with it.
    QObject::connect(upDown, &QSpinBox::valueChanged, box,
                     [box](int value) { box->setText(QString::number(value / 100.0, 'f', 2)); });
    // Leaving the box: a percentage that is no number or out of range is told and the
    // box keeps the focus; a good one goes into the up-down.
    QObject::connect(box, &QLineEdit::editingFinished, upDown,
                     [box, upDown] {
                         DropResult(Form_Code::CheckValidPercentage(*box, *upDown),
                                    "a refused percentage is told and the box keeps the focus");
                     });
}

// Ticks the box with its signals left on: a state that really changes still runs the toggled
// handlers, and one that stays the same runs none. loadCaptureTabs depends on this when it ticks
// the batch box to the opposite and then to the stored state.
void tickQuietly(QCheckBox* box, bool on)
{
    box->setChecked(on);
}
} // namespace

// Builds the tab in three steps that must stay in this order: the controls are made, the bindings
// and then the signal connections take their pointers. Plain values are left to m_bindings. Values
// with conditions, such as feeder, duplex, density, custom size, dropout and half tones, are moved
// by hand in loadCaptureTabs and saveCaptureTabs, so a new control needs one route or the other.
void Job_Form::buildScanTab()
{
    JobTabGrid g(addTab(0, QStringLiteral("Scan"), QStringLiteral("Scanner Settings")), 3);
    chkEnableScannerProcessing = g.check(QStringLiteral("chkEnableScannerProcessing"), QStringLiteral("Enable Scanner Processing"));
    ChkShowTWAIN = g.check(QStringLiteral("ChkShowTWAIN"), QStringLiteral("Use TWAIN Settings Shown Below"));
    chkCloseTwain = g.check(QStringLiteral("chkCloseTwain"), QStringLiteral("Close TWAIN Interface"));
    txtScanner = g.box(QStringLiteral("txtScanner"), QStringLiteral("Scanner"));
    // The name is not typed. It is put here by cmdSelectScanner_Click, CmdResetScanner_Click and
    // prepareScanner, and saveCaptureTabs stores whatever the box shows as the job's scanner.
    txtScanner->setReadOnly(true);
    cmdSelectScanner = g.button(QStringLiteral("cmdSelectScanner"), QStringLiteral("Select Scanner"));
    CmdResetScanner = g.button(QStringLiteral("CmdResetScanner"), QStringLiteral("Clear"));
    connect(cmdSelectScanner, &QPushButton::clicked, this, &Job_Form::cmdSelectScanner_Click);
    connect(CmdResetScanner, &QPushButton::clicked, this, &Job_Form::CmdResetScanner_Click);
    Scan_Delay_Seconds_TextBox = g.box(QStringLiteral("Scan_Delay_Seconds_TextBox"), QStringLiteral("Scan Delay"));
    DisplayScanCount_CheckBox = g.check(QStringLiteral("DisplayScanCount_CheckBox"), QStringLiteral("Display Scanned Page Count"));
    DisplayImagesForHighSpeedQA_CheckBox =
        g.check(QStringLiteral("DisplayImagesForHighSpeedQA_CheckBox"), QStringLiteral("Display Scanned Images For QA"));
    g.newRow();
    g.wide();
    fraTwain = g.put(new QGroupBox(QStringLiteral("TWAIN Setttings"), g.frame()));
    fraTwain->setObjectName(QStringLiteral("fraTwain"));
    // A second grid is laid inside the group box, so disabling fraTwain also disables what sits in
    // it. In Qt isEnabled() is then false for those children even if their own state is on, and
    // saveCaptureTabs tests exactly that for dropout and half tones.
    JobTabGrid t(fraTwain, 3);
    // The position in this list is what the binding stores, so the entries cannot be reordered
    // without changing the meaning of saved jobs. Index 0 is also what EnableScannerControls
    // passes on as black and white.
    Colour_ComboBox = t.list(QStringLiteral("Colour_ComboBox"), QStringLiteral("Colour"),
                             {QStringLiteral("Black & White"), QStringLiteral("Gray Scale"), QStringLiteral("Colour (24 Bit)")});
    // The entries are bare numbers on purpose: loading looks for the job's density as text, such
    // as "300", and saving turns the text back with toInt. A unit added to an entry would break
    // both directions.
    Density_ComboBox = t.list(QStringLiteral("Density_ComboBox"), QStringLiteral("Resolution"),
                              QStringLiteral("75,100,125,150,200,300,400,600,1200,2400,4800").split(u','), true);
    // Paper is bound by its text, not its position. The word "Custom" is compared, ignoring case,
    // in the handler below and in loadCaptureTabs to decide whether the two size boxes are filled,
    // so a renamed entry must be changed in those places too.
    PaperSize_ComboBox =
        t.list(QStringLiteral("PaperSize_ComboBox"), QStringLiteral("Paper"),
               QStringLiteral("Legal;Letter;A7;A6;A5;A4;A3;A2;A1;A0;Custom;Auto").split(u';'));
    txtCustomHeight = t.box(QStringLiteral("txtCustomHeight"), QStringLiteral("Custom  H"));
    txtCustomWidth = t.box(QStringLiteral("txtCustomWidth"), QStringLiteral("W"));
    chkUseLandscape = t.check(QStringLiteral("chkUseLandscape"), QStringLiteral("Use Landscape"));
    chkUseADF = t.check(QStringLiteral("chkUseADF"), QStringLiteral("Use ADF"));
    chkUseDuplex = t.check(QStringLiteral("chkUseDuplex"), QStringLiteral("Use Duplex"));
    chkDuplexFlipRearPage = t.check(QStringLiteral("chkDuplexFlipRearPage"), QStringLiteral("Flip Rear Page"));
    chkUseNMFD = t.check(QStringLiteral("chkUseNMFD"), QStringLiteral("Use MFD"));
    txtBrightness = t.box(QStringLiteral("txtBrightness"), QStringLiteral("Brightness"));
    txtThreshold = t.box(QStringLiteral("txtThreshold"), QStringLiteral("Threshold"));
    txtContrast = t.box(QStringLiteral("txtContrast"), QStringLiteral("Contrast"));
    // Entry 0 is the neutral choice here and in the half tones list. Loading falls back to it for
    // a stored name that is not found, and saving writes its text when the list is disabled, so
    // "(None)" has to stay first.
    Dropout_ComboBox = t.list(QStringLiteral("Dropout_ComboBox"), QStringLiteral("Dropout"),
                              QStringLiteral("(None);Red;Green;Blue;White;Cyan;Yellow;Magenta;Black").split(u';'));
    HalfTones_ComboBox =
        t.list(QStringLiteral("HalfTones_ComboBox"), QStringLiteral("Half Tones"),
               {QStringLiteral("(None)"), QStringLiteral("Adaptive Thresholding (ATP)"), QStringLiteral("Fixed Thresholding"),
                QStringLiteral("iThresholding")});
    chkUseTWAINMemoryTransferMode = t.check(QStringLiteral("chkUseTWAINMemoryTransferMode"), QStringLiteral("MT"));
    chkUseScannerScanAhead = t.check(QStringLiteral("chkUseScannerScanAhead"), QStringLiteral("SA"));
    chkUseScannerNegateImage = t.check(QStringLiteral("chkUseScannerNegateImage"), QStringLiteral("NI"));
    chkUseScannerDeskew = t.check(QStringLiteral("chkUseScannerDeskew"), QStringLiteral("DS"));
    t.finish();

    // The bindings are gathered once, at build time, and used in both directions later.
    // loadCaptureTabs and saveCaptureTabs pick out the ones for a tab by asking whether the tab's
    // frame is an ancestor of the control, so a bound control must sit inside the frame of its
    // tab.
    m_bindings << BindCheck(chkEnableScannerProcessing, J::Key_EnableScannerProcessing)
               << BindCheck(ChkShowTWAIN, J::Key_UseTwainSettings)
               << BindCheck(chkCloseTwain, J::Key_CloseTwainAfterScan)
               << BindCheck(DisplayScanCount_CheckBox, J::Key_DisplayScanCount)
               << BindCheck(DisplayImagesForHighSpeedQA_CheckBox, J::Key_DisplayImagesForHighSpeedQA)
               << BindListIndex(Colour_ComboBox, J::Key_UseColour) << BindListText(PaperSize_ComboBox, J::Key_PaperSize)
               << BindCheck(chkUseLandscape, J::Key_UseLandscape) << BindCheck(chkDuplexFlipRearPage, J::Key_DuplexFlipRearPage)
               << BindNumber(txtBrightness, J::Key_brightness, QStringLiteral("128"))
               << BindNumber(txtThreshold, J::Key_Threshold, QString())
               << BindNumber(txtContrast, J::Key_Contrast, QStringLiteral("128"))
               << BindCheck(chkUseTWAINMemoryTransferMode, J::Key_UseTWAINMemoryTransferMode)
               << BindCheck(chkUseScannerScanAhead, J::Key_UseScannerScanAhead)
               << BindCheck(chkUseScannerNegateImage, J::Key_UseScannerNegateImage)
               << BindCheck(chkUseScannerDeskew, J::Key_UseScannerDeskew);

    // toggled also fires when code changes the tick, so the enabling follows a job being loaded as
    // well as the operator. The lists further down use activated, which Qt emits for a choice made
    // by the user and not for setCurrentIndex or setCurrentText.
    for (QCheckBox* box : {chkEnableScannerProcessing, ChkShowTWAIN, chkUseDuplex})
        connect(box, &QCheckBox::toggled, this, [this] { EnableScannerControls(); });
    connect(Colour_ComboBox, &QComboBox::activated, this, [this] {
        EnableScannerControls();
        // For a Kodak source a choice other than black and white selects "iThresholding", while
        // black and white leaves the half tone as it was. For other sources a colour choice puts
        // the half tone back to "(None)".
        if (JobEditorRules::IsKodakSource(txtScanner->text())) {
            if (Colour_ComboBox->currentIndex() != 0) HalfTones_ComboBox->setCurrentText(QStringLiteral("iThresholding"));
        } else {
            HalfTones_ComboBox->setCurrentIndex(0);
        }
    });
    connect(HalfTones_ComboBox, &QComboBox::activated, this, [this] { EnableScannerControls(); });
    connect(PaperSize_ComboBox, &QComboBox::activated, this, [this] {
        // Leaving "Custom" blanks both size boxes, and a blank does not convert to a number in
        // saveCaptureTabs, so the job keeps its stored size. Coming back to "Custom" fills the
        // boxes from the job again.
        const bool custom = PaperSize_ComboBox->currentText().compare(QLatin1String("Custom"), Qt::CaseInsensitive) == 0;
        txtCustomHeight->setText(custom && m_edit ? QString::number(m_edit->CustomHeight()) : QString());
        txtCustomWidth->setText(custom && m_edit ? QString::number(m_edit->CustomWidth()) : QString());
        EnableScannerControls();
    });
    // A scan delay has no use when TWAIN is closed after the scan, so the box is shut here and
    // saveCaptureTabs stores 0 for it. The tick goes into the edited job at once instead of
    // waiting for a save.
    connect(chkCloseTwain, &QCheckBox::toggled, this, [this](bool on) {
        Scan_Delay_Seconds_TextBox->setEnabled(!on);
        if (m_edit) m_edit->setCloseTwainAfterScan(on);
    });
    // The m_loading test keeps a tick that comes from reading the job from being written straight
    // back into it.
    connect(chkUseLandscape, &QCheckBox::toggled, this, [this](bool on) {
        if (m_edit && !m_loading) m_edit->setUseLandscape(on);
    });
    connect(chkUseNMFD, &QCheckBox::toggled, this, [this](bool on) {
        // The enabling runs before the early return, so it follows the tick during loading too.
        // The write to the job and the warning about a single page belong to a change made outside
        // loading, and the warning needs a page count of exactly "1".
        EnableScannerControls();
        if (!m_edit || m_loading) return;
        m_edit->setUseNMFD(on);
        if (on && PagesToScan_TextBox->text() == QLatin1String("1"))
            MsgBox(QStringLiteral("Warning: Your pages to scan count is currently set to 1, only 1 page will be read!"),
                   MsgBoxStyle::Exclamation);
    });
    // clicked is used because code also sets this tick, in loadCaptureTabs and
    // cmdSelectScanner_Click, and must not disturb the page count by doing so. With 20 pages,
    // unticking while MFD is off keeps "20" in m_savedPagesToScan and shows "1"; ticking again
    // brings "20" back. With nothing kept, the job's own count is used.
    connect(chkUseADF, &QCheckBox::clicked, this, [this] {
        if (chkUseADF->isChecked() || chkUseNMFD->isChecked()) {
            if (!m_savedPagesToScan.isEmpty())
                PagesToScan_TextBox->setText(m_savedPagesToScan);
            else if (m_edit)
                PagesToScan_TextBox->setText(QString::number(m_edit->PagesToScan()));
        } else {
            m_savedPagesToScan = PagesToScan_TextBox->text();
            PagesToScan_TextBox->setText(QStringLiteral("1"));
        }
    });
    // A brightness, threshold or contrast that is no whole number from 0 to 255 is refused.
    const auto checkLevel = [this](QLineEdit* box, const QString& what) {
        // The inner lambda copies the box pointer and the word for the message because checkLevel
        // and its arguments are gone by the time the signal comes. A blank box is accepted. "300"
        // converts but is too large and "12.5" does not convert, so both are told, replaced with
        // "128" and given the focus again.
        connect(box, &QLineEdit::editingFinished, this, [box, what] {
            const QString text = box->text().trimmed();
            if (text.isEmpty()) return;
            bool whole = false;
            const int value = text.toInt(&whole);
            if (whole && value >= 0 && value <= 255) return;
            MsgBox(QStringLiteral("Please enter a ") + what +
                       QStringLiteral(" value between 1 and 255, or 0 to disable this option"),
                   MsgBoxStyle::OKOnly);
            box->setText(QStringLiteral("128"));
            box->setFocus();
        });
    };
    checkLevel(txtBrightness, QStringLiteral("brightness"));
    checkLevel(txtContrast, QStringLiteral("contrast"));
    checkLevel(txtThreshold, QStringLiteral("threshold"));
}

// Builds the Import tab and wires the rules among its boxes. Those rules run on toggled, so they
// also act while a job is loaded; that makes the order of the bindings and of the steps in
// loadCaptureTabs matter.
void Job_Form::buildImportTab()
{
    JobTabGrid g(addTab(1, QStringLiteral("Import"), QStringLiteral("Import Settings")), 3);
    txtImportPath = g.folderBox(QStringLiteral("txtImportPath"), QStringLiteral("Import Folder:"),
                                QStringLiteral("cmdBrowseImport"), &cmdBrowseImport);
    connect(cmdBrowseImport, &QPushButton::clicked, this, [this] {
        // The user settings may not be loaded yet and there may be no edited job, so each path
        // falls back to an empty string. The job's directory given to the dialog is the one stored
        // in the job, not text typed in the box since.
        UserSettings_Class* user = UserSettingsIfLoaded();
        Form_Code::FolderDialogForTextBox(*txtImportPath, m_edit ? m_edit->DefInputDirectory() : QString(),
                                          user ? QDir(user->ApplicationDataPath()).filePath(QStringLiteral("Input")) : QString(),
                                          QStringLiteral("Select Input Directory"), this);
    });
    chkEnableImportFileProcessing =
        g.check(QStringLiteral("chkEnableImportFileProcessing"), QStringLiteral("Enable Import File Processing"));
    chkDeleteImportFileAfterProfiling =
        g.check(QStringLiteral("chkDeleteImportFileAfterProfiling"), QStringLiteral("Delete Import File After ZDX Profiling"));
    chkEnableInputQueuePolling =
        g.check(QStringLiteral("chkEnableInputQueuePolling"), QStringLiteral("Enable Import Folder Processing"));
    chkKeepPolling = g.check(QStringLiteral("chkKeepPolling"), QStringLiteral("Keep Polling - Interval"));
    txtPollingInterval = g.box(QStringLiteral("txtPollingInterval"), QStringLiteral("Seconds"));
    g.newRow();
    g.wide();
    // The positions carry meaning: 0 is folder, 1 is mail and 2 is FTP. importSourceClicked,
    // loadCaptureTabs and saveCaptureTabs address the options by these numbers.
    ImportSource_OptionButton =
        g.options(QStringLiteral("ImportSource_OptionButton"), QStringLiteral("Import Source"),
                  {QStringLiteral("Folder Import"), QStringLiteral("Download Email Attachments"),
                   QStringLiteral("Import from FTP Server")});
    chkPromptForNextFile = g.check(QStringLiteral("chkPromptForNextFile"), QStringLiteral("Prompt for Next File"));
    ImportSubFolders_CheckBox = g.check(QStringLiteral("ImportSubFolders_CheckBox"), QStringLiteral("Include Sub Folders"));
    chkPromptForNextSubFolder = g.check(QStringLiteral("chkPromptForNextSubFolder"), QStringLiteral("Prompt Next Folder"));
    chkIncludeMultiLevelSubDirectories =
        g.check(QStringLiteral("chkIncludeMultiLevelSubDirectories"), QStringLiteral("Depth > 1"));
    chkRemoveEmptySubDirectories = g.check(QStringLiteral("chkRemoveEmptySubDirectories"), QStringLiteral("Remove Empty SF"));
    g.newRow();
    txtPOP3Server = g.box(QStringLiteral("txtPOP3Server"), QStringLiteral("Server"));
    txtPOP3User = g.box(QStringLiteral("txtPOP3User"), QStringLiteral("User"));
    txtPOP3Password = g.box(QStringLiteral("txtPOP3Password"), QStringLiteral("Pwd"));
    txtPOP3Password->setEchoMode(QLineEdit::Password);
    SelectEmails_CheckBox = g.check(QStringLiteral("SelectEmails_CheckBox"), QStringLiteral("Select Emails to Download"));
    chkUseSubjectAsAttachmentFilenamePrefix = g.check(QStringLiteral("chkUseSubjectAsAttachmentFilenamePrefix"),
                                                      QStringLiteral("Use Subject As Filename Prefix"));
    g.newRow();
    const QStringList ftpLabels = {QStringLiteral("FTP Server"), QStringLiteral("Port"), QStringLiteral("FTP User"),
                                   QStringLiteral("FTP Pwd"), QStringLiteral("FTP Folder")};
    // The boxes are appended in the order of the labels, and later code relies on the index: box 3
    // gets the password echo mode and boxes 0 to 4 are bound to server, port, user, password and
    // folder. A label put in between would shift those links.
    for (int i = 0; i < ftpLabels.size(); ++i)
        FTPImport_TextBox << g.box(QStringLiteral("FTPImport_TextBox_") + QString::number(i), ftpLabels[i]);
    FTPImport_TextBox[3]->setEchoMode(QLineEdit::Password);
    // The position is saved as the job's input source number, with 0 for none, so new entries
    // belong at the end. loadCaptureTabs clamps a stored number to the entries that exist here.
    InputSource_ComboBox = g.list(QStringLiteral("InputSource_ComboBox"), QStringLiteral("Import Existing Index File"),
                                  QStringLiteral("(None);Verify ZDX;Text/CSV;XML;XST").split(u';'));
    PDFImportResolution_TextBox = g.box(QStringLiteral("PDFImportResolution_TextBox"), QStringLiteral("Import Resolution"));
    ChkAutoStartJob = g.check(QStringLiteral("ChkAutoStartJob"), QStringLiteral("Automatically Start To Profile Document"));
    ImportZoneExceptions_CheckBox = g.check(QStringLiteral("ImportZoneExceptions_CheckBox"), QStringLiteral("Import Zone Exceptions"));
    DeleteFileAfterImporting_Checkbox =
        g.check(QStringLiteral("DeleteFileAfterImporting_Checkbox"), QStringLiteral("Delete File After Importing"));
    ImportFromEDRMS_CheckBox = g.check(QStringLiteral("ImportFromEDRMS_CheckBox"), QStringLiteral("Import File from EDRMS"));
    FileTypes_Command = g.button(QStringLiteral("FileTypes_Command"), QStringLiteral("File Types"));
    g.finish();
    // The file types go into the edited job at once; Save stores them.
    connect(FileTypes_Command, &QPushButton::clicked, this, [this] {
        // Both lists are kept in the job as one string with "|" between the types. Skipping empty
        // parts matters because splitting an empty string would otherwise give a list with one
        // blank type. When the dialog returns false, nothing in the job is touched.
        if (!m_edit) return;
        ImportFileType_Form types(this);
        if (!types.ShowDialog(m_edit->FilesToImport().split(u'|', Qt::SkipEmptyParts),
                              m_edit->FilesToDelete().split(u'|', Qt::SkipEmptyParts), m_edit->TreatUnsupportedFilesAs()))
            return;
        m_edit->setFilesToImport(types.ImportFiles().join(u'|'));
        m_edit->setFilesToDelete(types.DeleteFiles().join(u'|'));
        m_edit->setTreatUnsupportedFilesAs(types.ImportUnsupportedAs());
    });

    // The two delete and EDRMS boxes are wrapped separately because their handlers work against
    // each other: ticking the EDRMS box clears and disables DeleteFileAfterImporting_Checkbox.
    const JobControlBinding afterImport = SettingsBinding::SaveOnlyWhenEnabled(
        BindCheck(DeleteFileAfterImporting_Checkbox, J::Key_DeleteFileAfterImporting));
    const JobControlBinding fromEdrms =
        SettingsBinding::SaveOnlyWhenEnabled(BindCheck(ImportFromEDRMS_CheckBox, J::Key_ImportFromEDRMS));
    // The order counts, because loading applies the bindings from first to last and the toggled
    // handlers run in between. Unticking a leading box clears the boxes that hang on it, so file
    // processing comes before its delete box and sub folders come before depth and removal. Were a
    // dependent box loaded first, its stored tick could be wiped by the leading box. The EDRMS
    // binding is last, so that turning it on clears the delete choices loaded before it.
    m_bindings << BindText(txtImportPath, J::Key_DefInputDirectory, TR::Trimmed)
               << BindCheck(chkEnableImportFileProcessing, J::Key_EnableImportFileProcessing)
               << BindCheck(chkDeleteImportFileAfterProfiling, J::Key_DeleteImportFileAfterProfiling)
               << BindCheck(chkKeepPolling, J::Key_KeepPolling)
               << BindNumber(txtPollingInterval, J::Key_PollingInterval, QStringLiteral("1"))
               << BindCheck(ImportSubFolders_CheckBox, J::Key_IncludeSubDirectories)
               << BindCheck(chkIncludeMultiLevelSubDirectories, J::Key_IncludeMultiLevelSubDirectories)
               << BindCheck(chkRemoveEmptySubDirectories, J::Key_RemoveEmptySubDirectories)
               << BindText(txtPOP3Server, J::Key_POP3Server, TR::Trimmed)
               << BindText(txtPOP3User, J::Key_POP3User, TR::Trimmed)
               << BindText(txtPOP3Password, J::Key_POP3Password, TR::Trimmed)
               << BindCheck(SelectEmails_CheckBox, J::Key_SelectEmailsToDownload)
               << BindCheck(chkUseSubjectAsAttachmentFilenamePrefix, J::Key_UseSubjectAsAttachmentFilenamePrefix)
               << BindText(FTPImport_TextBox[0], J::Key_FTPImportServer, TR::AsTyped)
               << BindText(FTPImport_TextBox[1], J::Key_FTPImportPort, TR::AsTyped)
               << BindText(FTPImport_TextBox[2], J::Key_FTPImportUser, TR::AsTyped)
               << BindText(FTPImport_TextBox[3], J::Key_FTPImportPassword, TR::AsTyped)
               << BindText(FTPImport_TextBox[4], J::Key_FTPImportFolder, TR::AsTyped)
               << BindNumber(PDFImportResolution_TextBox, J::Key_PDFImportResolution, QString())
               << BindCheck(ChkAutoStartJob, J::Key_AutoStartJob)
               << BindCheck(ImportZoneExceptions_CheckBox, J::Key_ImportZoneExceptions) << afterImport << fromEdrms;

    connect(chkEnableInputQueuePolling, &QCheckBox::toggled, this, [this] { enableIndexFileOptions(); });
    // Deleting the import file after profiling makes sense only with import file processing, so
    // switching that off both disables and unticks the delete box. Switching it on enables the box
    // but does not tick it.
    connect(chkEnableImportFileProcessing, &QCheckBox::toggled, this, [this](bool on) {
        chkDeleteImportFileAfterProfiling->setEnabled(on);
        if (!on) chkDeleteImportFileAfterProfiling->setChecked(false);
        enableIndexFileOptions();
    });
    // Changing the source fires toggled twice, once for the option going off and once for the one
    // going on. importSourceClicked works out every state afresh from the options, so the second
    // call simply settles the result.
    for (QRadioButton* option : ImportSource_OptionButton)
        connect(option, &QRadioButton::toggled, this, [this] { importSourceClicked(); });
    // Unticking sub folders clears its three dependent boxes so that no hidden choice is saved.
    // importSourceClicked then runs in both cases, since it is what enables or disables those
    // three.
    connect(ImportSubFolders_CheckBox, &QCheckBox::toggled, this, [this](bool on) {
        if (!on) {
            chkIncludeMultiLevelSubDirectories->setChecked(false);
            chkRemoveEmptySubDirectories->setChecked(false);
            chkPromptForNextSubFolder->setChecked(false);
        }
        importSourceClicked();
    });
    // This handler and the next keep deletion and EDRMS import from being ticked together. There
    // is no endless loop: the unticking happens only when a box goes on, and the box it unticks
    // runs its handler with on as false, which unticks nothing further.
    connect(chkDeleteImportFileAfterProfiling, &QCheckBox::toggled, this, [this](bool on) {
        if (on) ImportFromEDRMS_CheckBox->setChecked(false);
    });
    connect(ImportFromEDRMS_CheckBox, &QCheckBox::toggled, this, [this](bool on) {
        if (on) {
            chkDeleteImportFileAfterProfiling->setChecked(false);
            DeleteFileAfterImporting_Checkbox->setChecked(false);
        }
        DeleteFileAfterImporting_Checkbox->setEnabled(!on);
    });
}

// The index file list is open while either import folder processing or import file processing is
// ticked. When neither is, it goes back to entry 0, so a caller that wants to select an entry has
// to tick the boxes and call this first, as loadCaptureTabs does.
void Job_Form::enableIndexFileOptions()
{
    const bool on = chkEnableInputQueuePolling->isChecked() || chkEnableImportFileProcessing->isChecked();
    InputSource_ComboBox->setEnabled(on);
    if (!on) InputSource_ComboBox->setCurrentIndex(0);
}

// Recomputes the enabled state of the boxes that depend on the import source. Nothing is cleared
// here: server names and ticks typed for another source stay in their boxes, so switching back and
// forth loses no input.
void Job_Form::importSourceClicked()
{
    const bool folder = ImportSource_OptionButton[0]->isChecked();
    const bool mail = ImportSource_OptionButton[1]->isChecked();
    const bool ftp = ImportSource_OptionButton[2]->isChecked();
    ImportSubFolders_CheckBox->setEnabled(folder);
    for (QWidget* w : std::initializer_list<QWidget*>{txtPOP3Server, txtPOP3User, txtPOP3Password, SelectEmails_CheckBox,
                                                      chkUseSubjectAsAttachmentFilenamePrefix})
        w->setEnabled(mail);
    for (QLineEdit* box : FTPImport_TextBox) box->setEnabled(ftp);
    // The sub folder box keeps its tick when mail or FTP is chosen, so its tick alone is not
    // enough. Testing that it is enabled as well is what shuts the three dependent boxes for those
    // sources, and it works only because the box was enabled or disabled a few steps earlier.
    const bool sub = ImportSubFolders_CheckBox->isChecked() && ImportSubFolders_CheckBox->isEnabled();
    chkIncludeMultiLevelSubDirectories->setEnabled(sub);
    chkRemoveEmptySubDirectories->setEnabled(sub);
    chkPromptForNextSubFolder->setEnabled(sub);
}

// Builds the Enhancement tab. Rotation, deskew type and the white percentage of blank pages have
// no binding, because they map to several job values or to an up-down; loadCaptureTabs and
// saveCaptureTabs convert them.
void Job_Form::buildEnhancementTab()
{
    JobTabGrid g(addTab(2, QStringLiteral("Enhancement"), QStringLiteral("Image Enhancement Settings")), 3);
    const QStringList when = {QStringLiteral("Importing Files"), QStringLiteral("Importing Folders"), QStringLiteral("Scanning")};
    for (int i = 0; i < when.size(); ++i)
        EnhancementEnabled_Checkbox << g.check(QStringLiteral("EnhancementEnabled_Checkbox_") + QString::number(i), when[i]);
    // Here the texts carry the meaning, not the positions. The rotation handler, loadCaptureTabs
    // and saveCaptureTabs compare them letter by letter, so a changed wording such as "Left 90"
    // must be changed in those three places as well.
    Rotate_ComboBox = g.list(QStringLiteral("Rotate_ComboBox"), QStringLiteral("Rotate"),
                             {QStringLiteral("(None)"), QStringLiteral("Right 90"), QStringLiteral("180"),
                              QStringLiteral("Left 90"), QStringLiteral("Using OCR"), QStringLiteral("Using BCR")});
    RotatePagesAdvanced_OptionButton = g.options(QStringLiteral("RotatePagesAdvanced_OptionButton"), QString(),
                                                 {QStringLiteral("All"), QStringLiteral("FPO"), QStringLiteral("FOP")});
    RotateFirstPageCount_TextBox = g.box(QStringLiteral("RotateFirstPageCount_TextBox"), QStringLiteral("Page"));
    cmbIEDeskewType = g.list(QStringLiteral("cmbIEDeskewType"), QStringLiteral("Deskew"),
                             {QStringLiteral("(None)"), QStringLiteral("Normal"), QStringLiteral("Adjust Size"),
                              QStringLiteral("Preserve Crop"), QStringLiteral("Preserve Resize"),
                              QStringLiteral("Preserve Resample"), QStringLiteral("Preserve PicResize"), QStringLiteral("Fax")});
    chkIEDespeckle1 = g.check(QStringLiteral("chkIEDespeckle1"), QStringLiteral("Despeckle 1 x 1"));
    chkIEDespeckle3 = g.check(QStringLiteral("chkIEDespeckle3"), QStringLiteral("Despeckle 3 x 3"));
    chkIEDeleteBlankPages = g.check(QStringLiteral("chkIEDeleteBlankPages"), QStringLiteral("Delete Blank Pages"));
    // The call returns the up-down and hands back its text box through the last argument. Both
    // pointers must be set before linkPercent connects them at the end of the build.
    BlankPagePercentWhite_UpDown = g.percent(QStringLiteral("BlankPagePercentWhite_TextBox"),
                                             QStringLiteral("BlankPagePercentWhite_UpDown"), QStringLiteral("% White"),
                                             &BlankPagePercentWhite_TextBox);
    BlankPageHorizontalAreaPercent_TextBox =
        g.box(QStringLiteral("BlankPageHorizontalAreaPercent_TextBox"), QStringLiteral("H Area %"));
    BlankPageVerticalAreaPercent_TextBox = g.box(QStringLiteral("BlankPageVerticalAreaPercent_TextBox"), QStringLiteral("V Area %"));
    chkIECropBorder = g.check(QStringLiteral("chkIECropBorder"), QStringLiteral("Crop Border"));
    txtIECropBorderPixels = g.box(QStringLiteral("txtIECropBorderPixels"), QStringLiteral("No Of Pixels"));
    chkIEEraseBorder = g.check(QStringLiteral("chkIEEraseBorder"), QStringLiteral("Erase Border"));
    txtIEEraseBorderPixels = g.box(QStringLiteral("txtIEEraseBorderPixels"), QStringLiteral("No Of Pixels"));
    chkIENegate = g.check(QStringLiteral("chkIENegate"), QStringLiteral("Negate / Invert"));
    chkIEMirror = g.check(QStringLiteral("chkIEMirror"), QStringLiteral("Mirror"));
    chkIEResize = g.check(QStringLiteral("chkIEResize"), QStringLiteral("Resize Images"));
    ResizeFactor_TextBox = g.box(QStringLiteral("ResizeFactor_TextBox"), QStringLiteral("Resize To"));
    SplitPercent_Textbox = g.box(QStringLiteral("SplitPercent_Textbox"), QStringLiteral("Split %"));
    SplitHorizontal_Checkbox = g.check(QStringLiteral("SplitHorizontal_Checkbox"), QStringLiteral("H (V = unchecked)"));
    Reorder_ComboBox = g.list(QStringLiteral("Reorder_ComboBox"), QStringLiteral("Reorder Pages"),
                              {QStringLiteral("(None)"), QStringLiteral("Reverse Pages"), QStringLiteral("Booklet Sort"),
                               QStringLiteral("Simple Booklet (Last page only)")});
    RemoveExtraSeparators_Checkbox = g.check(QStringLiteral("RemoveExtraSeparators_Checkbox"), QStringLiteral("Remove Extra Separators"));
    g.wide();
    chkUseLosslessCompression = g.check(QStringLiteral("chkUseLosslessCompression"),
                                        QStringLiteral("Use LZW Compression For Grayscale/Colour Images"));
    g.finish();
    linkPercent(BlankPagePercentWhite_TextBox, BlankPagePercentWhite_UpDown);

    // The three boxes share one job value, with one bit for each: importing files is 1, importing
    // folders is 2 and scanning is 4. Files and scanning ticked together therefore stand for 5.
    // The order of the labels above fixes which bit belongs to which box.
    for (int i = 0; i < 3; ++i)
        m_bindings << BindBit(EnhancementEnabled_Checkbox[i], J::Key_ImageEnhancementEnabled, 1 << i);
    m_bindings << BindOptions(RotatePagesAdvanced_OptionButton, J::Key_IERotatePagesAdvanced, -1)
               << BindNumber(RotateFirstPageCount_TextBox, J::Key_IERotateFirstPageCount, QStringLiteral("1"))
               << BindCheck(chkIEDespeckle1, J::Key_IEDespeckle1) << BindCheck(chkIEDespeckle3, J::Key_IEDespeckle3)
               << BindCheck(chkIEDeleteBlankPages, J::Key_IEDeleteBlankPages)
               << BindNumber(BlankPageHorizontalAreaPercent_TextBox, J::Key_BlankPageHorizontalAreaPercent, QStringLiteral("100"))
               << BindNumber(BlankPageVerticalAreaPercent_TextBox, J::Key_BlankPageVerticalAreaPercent, QStringLiteral("100"))
               << BindCheck(chkIECropBorder, J::Key_IECropBorder)
               << BindNumber(txtIECropBorderPixels, J::Key_IECropBorderPixels, QStringLiteral("0"))
               << BindCheck(chkIEEraseBorder, J::Key_IEEraseBorder)
               << BindNumber(txtIEEraseBorderPixels, J::Key_IEEraseBorderPixels, QStringLiteral("0"))
               << BindCheck(chkIENegate, J::Key_IENegate) << BindCheck(chkIEMirror, J::Key_IEMirror)
               << BindCheck(chkIEResize, J::Key_IEResize) << BindText(ResizeFactor_TextBox, J::Key_ResizeFactor, TR::Trimmed)
               << BindNumber(SplitPercent_Textbox, J::Key_SplitPercentage, QStringLiteral("0"))
               << BindCheck(SplitHorizontal_Checkbox, J::Key_SplitHorizontal)
               << BindListIndex(Reorder_ComboBox, J::Key_PageOrder)
               << BindCheck(RemoveExtraSeparators_Checkbox, J::Key_RemoveExtraSeparators)
               << BindCheck(chkUseLosslessCompression, J::Key_UseLosslessCompression);

    // The choice of pages applies to a fixed turn of 90 or 180 degrees. With "(None)" or with a
    // rotation found by OCR or BCR, the page options and the page box are shut. The signal does
    // not come for an unchanged entry, so loadCaptureTabs emits it by hand.
    connect(Rotate_ComboBox, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        const bool pages = text != QLatin1String("(None)") && text != QLatin1String("Using BCR") &&
                           text != QLatin1String("Using OCR");
        for (QRadioButton* option : RotatePagesAdvanced_OptionButton) option->setEnabled(pages);
        RotateFirstPageCount_TextBox->setEnabled(pages);
    });
    // toggled hands its new state straight to setEnabled. A tick that does not change sends
    // nothing, so loadCaptureTabs also sets the state of both pixel boxes itself.
    connect(chkIECropBorder, &QCheckBox::toggled, txtIECropBorderPixels, &QWidget::setEnabled);
    connect(chkIEEraseBorder, &QCheckBox::toggled, txtIEEraseBorderPixels, &QWidget::setEnabled);
    // Despeckling and blank-page deletion change the job at once.
    connect(chkIEDespeckle1, &QCheckBox::toggled, this, [this](bool on) { if (m_edit) m_edit->setIEDespeckle1(on); });
    connect(chkIEDespeckle3, &QCheckBox::toggled, this, [this](bool on) { if (m_edit) m_edit->setIEDespeckle3(on); });
    connect(chkIEDeleteBlankPages, &QCheckBox::toggled, this, [this](bool on) { if (m_edit) m_edit->setIEDeleteBlankPages(on); });
}

// Builds the Profiling tab. The way batches are separated is not bound, because the radio buttons,
// the page count and the job's stored count depend on one another; useBatchScanningClicked shows
// it, separatorOptionClicked follows a choice and saveCaptureTabs stores it.
void Job_Form::buildProfilingTab()
{
    JobTabGrid g(addTab(3, QStringLiteral("Profiling"), QStringLiteral("Profiling and Other Settings")), 3);
    ChkUseBatchScanning = g.check(QStringLiteral("ChkUseBatchScanning"), QStringLiteral("Batch Scanning"));
    g.newRow();
    g.wide();
    // The order must match the values of JobEditorRules::SeparationMethod, since the code casts
    // the position to the enum and the enum back to a position.
    optSeparator = g.options(QStringLiteral("optSeparator"), QStringLiteral("Batch Document Detection Methods"),
                             {QStringLiteral("Fixed Page Count"), QStringLiteral("Separator Pages"), QStringLiteral("Barcode")});
    // The frame is found as the parent of the first option. The static_cast makes no check at run
    // time, so it holds only while g.options places its radio buttons directly in a QGroupBox.
    fraSeparation = static_cast<QGroupBox*>(optSeparator[0]->parentWidget());
    txtFixedPageCount = g.box(QStringLiteral("txtFixedPageCount"), QStringLiteral("Page Count"));
    SeperatorWhitePercent_UpDown = g.percent(QStringLiteral("SeperatorWhitePercent_TextBox"),
                                             QStringLiteral("SeperatorWhitePercent_UpDown"), QStringLiteral("% White Fill"),
                                             &SeperatorWhitePercent_TextBox);
    g.newRow();
    cmdBarcode1Settings = g.button(QStringLiteral("cmdBarcode1Settings"), QStringLiteral("Doc (1)"));
    cmdBarcode2Settings = g.button(QStringLiteral("cmdBarcode2Settings"), QStringLiteral("Doc (2)"));
    cmdBarcodeSettingsBatch = g.button(QStringLiteral("cmdBarcodeSettingsBatch"), QStringLiteral("Batch (1)"));
    chkAutoProfiling = g.check(QStringLiteral("chkAutoProfiling"), QStringLiteral("Use Auto Profiling"));
    chkSuppressProfileMessages = g.check(QStringLiteral("chkSuppressProfileMessages"), QStringLiteral("Suppress Profile Messages"));
    chkForceQA = g.check(QStringLiteral("chkForceQA"), QStringLiteral("Operator Must QA Before Profiling"));
    chkCombineDocuments = g.check(QStringLiteral("chkCombineDocuments"), QStringLiteral("Combine Batch Into 1 Output file"));
    chkBrandAnnotationsIntoImages =
        g.check(QStringLiteral("chkBrandAnnotationsIntoImages"), QStringLiteral("Brand Annotations Into Images"));
    const QStringList other = {QStringLiteral("Allow Branding In Colour"), QStringLiteral("Deleting"),
                               QStringLiteral("Printing"), QStringLiteral("Saving")};
    // Entry 0 is made here, away from the other three, because it stands among the annotation
    // boxes. It must be appended before the loop below, which adds entries 1 to 3 under the
    // "Disable:" label; the bindings pick the boxes by index.
    OtherSetting_CheckBox << g.check(QStringLiteral("OtherSetting_CheckBox_0"), other[0]);
    chkEnableMarkupToolsDuringProfiling = g.check(QStringLiteral("chkEnableMarkupToolsDuringProfiling"),
                                                  QStringLiteral("Enable Annotation Tools During Profiling"));
    chkShowJobTypeInZDXRouteList =
        g.check(QStringLiteral("chkShowJobTypeInZDXRouteList"), QStringLiteral("Show Job Type In ZDX Route List"));
    chkUpdateAuditDatabase = g.check(QStringLiteral("chkUpdateAuditDatabase"), QStringLiteral("Update Audit Database"));
    g.newRow();
    g.text(QStringLiteral("lblDisable"), QStringLiteral("Disable:"));
    for (int i = 1; i < 4; ++i)
        OtherSetting_CheckBox << g.check(QStringLiteral("OtherSetting_CheckBox_") + QString::number(i), other[i]);
    g.finish();
    linkPercent(SeperatorWhitePercent_TextBox, SeperatorWhitePercent_UpDown);

    // Most boxes are bound to a key. The three "Disable" boxes go through a getter and a setter of
    // the job instead, with 1 for deleting, 2 for printing and 3 for saving.
    m_bindings << BindCheck(chkAutoProfiling, J::Key_UseAutoProfiling)
               << BindCheck(chkSuppressProfileMessages, J::Key_SuppressProfileMessages)
               << BindCheck(chkForceQA, J::Key_ForceQA) << BindCheck(chkCombineDocuments, J::Key_CombineDocuments)
               << BindCheck(chkBrandAnnotationsIntoImages, J::Key_BrandAnnotationsIntoImages)
               << BindCheck(OtherSetting_CheckBox[0], J::Key_BrandAnnotationsAllowColour)
               << BindCheck(chkEnableMarkupToolsDuringProfiling, J::Key_EnableMarkupToolsDuringProfiling)
               << BindCheck(chkShowJobTypeInZDXRouteList, J::Key_ShowJobTypeInZDXRouteList)
               << BindCheck(chkUpdateAuditDatabase, J::Key_UpdateAuditDatabase)
               << BindCheckCall(OtherSetting_CheckBox[1], QStringLiteral("DisableDelete"),
                                [](J& job) { return job.DisableDelete(); }, [](J& job, bool on) { job.setDisableDelete(on); })
               << BindCheckCall(OtherSetting_CheckBox[2], QStringLiteral("DisablePrint"),
                                [](J& job) { return job.DisablePrint(); }, [](J& job, bool on) { job.setDisablePrint(on); })
               << BindCheckCall(OtherSetting_CheckBox[3], QStringLiteral("DisableSave"),
                                [](J& job) { return job.DisableSave(); }, [](J& job, bool on) { job.setDisableSave(on); });

    connect(ChkUseBatchScanning, &QCheckBox::toggled, this, [this] { useBatchScanningClicked(); });
    // The dialog is given the edited job itself, so a new barcode type can be read from m_edit
    // when it returns. The buttons are painted again afterwards whatever the dialog did.
    connect(cmdBarcode1Settings, &QPushButton::clicked, this, [this] {
        if (m_edit) BarcodeSettings_Form::ShowForScan(*m_edit, 1, this);
        ColourBarcodeButtons();
    });
    connect(cmdBarcode2Settings, &QPushButton::clicked, this, [this] {
        if (m_edit) BarcodeSettings_Form::ShowForScan(*m_edit, 2, this);
        ColourBarcodeButtons();
    });
    connect(cmdBarcodeSettingsBatch, &QPushButton::clicked, this, [this] {
        if (m_edit) BarcodeSettings_Form::ShowForScanBH(*m_edit, this);
        ColourBarcodeButtons();
    });
    // clicked keeps this rule to the operator's own choice. useBatchScanningClicked selects an
    // option with setChecked, and a toggled handler would then replace the page count text in the
    // middle of that method. The index is captured by value because the loop variable does not
    // outlive the loop.
    for (int i = 0; i < optSeparator.size(); ++i)
        connect(optSeparator[i], &QRadioButton::clicked, this, [this, i] { separatorOptionClicked(i); });
}

// Shows the separation stored in m_edit. It reads m_edit and not the job passed to
// loadCaptureTabs, so m_edit must already be the job being loaded for the tab to agree with it.
void Job_Form::useBatchScanningClicked()
{
    const bool on = ChkUseBatchScanning->isChecked();
    fraSeparation->setEnabled(on);
    for (QRadioButton* option : optSeparator) option->setEnabled(on);
    // The detail boxes are shut first and opened again below for the method that needs them.
    // Without batch scanning or without an edited job the method stops after shutting the barcode
    // buttons too, which still have to be repainted because their colour depends on being enabled.
    txtFixedPageCount->setEnabled(false);
    SeperatorWhitePercent_TextBox->setEnabled(false);
    SeperatorWhitePercent_UpDown->setEnabled(false);
    if (!on || !m_edit) {
        cmdBarcode1Settings->setEnabled(false);
        cmdBarcode2Settings->setEnabled(false);
        cmdBarcodeSettingsBatch->setEnabled(false);
        ColourBarcodeButtons();
        return;
    }
    const int32_t count = m_edit->FixedPageCount();
    // The method is derived from the stored page count, not from the option now selected. For None
    // no option is selected by this code and the detail boxes and barcode buttons stay disabled;
    // for the others the enum value is the position of the option.
    const JobEditorRules::SeparationMethod method = JobEditorRules::MethodOfCount(count);
    if (method != JobEditorRules::SeparationMethod::None) optSeparator[static_cast<int>(method)]->setChecked(true);
    txtFixedPageCount->setEnabled(method == JobEditorRules::SeparationMethod::FixedPageCount);
    const bool separator = method == JobEditorRules::SeparationMethod::SeparatorPages;
    SeperatorWhitePercent_TextBox->setEnabled(separator);
    SeperatorWhitePercent_UpDown->setEnabled(separator);
    txtFixedPageCount->setText(QString::number(count));
    const bool barcode = method == JobEditorRules::SeparationMethod::Barcode;
    cmdBarcode1Settings->setEnabled(barcode);
    cmdBarcode2Settings->setEnabled(barcode);
    cmdBarcodeSettingsBatch->setEnabled(barcode);
    ColourBarcodeButtons();
}

// Paints a button green when it is enabled and its barcode type is something other than "NONE" in
// any case of letters. The enabled state is part of the test, so callers must set it before
// calling. An empty style sheet removes the green again.
void Job_Form::ColourBarcodeButtons()
{
    const auto paint = [](QPushButton* button, const QString& type) {
        const bool set = button->isEnabled() && type.compare(QLatin1String("NONE"), Qt::CaseInsensitive) != 0;
        button->setStyleSheet(set ? QStringLiteral("background-color: rgb(192, 255, 192);") : QString());
    };
    paint(cmdBarcode1Settings, m_edit ? m_edit->BarcodeType() : QStringLiteral("NONE"));
    paint(cmdBarcode2Settings, m_edit ? m_edit->Barcode2Type() : QStringLiteral("NONE"));
    paint(cmdBarcodeSettingsBatch, m_edit ? m_edit->BatchHeaderBarcodeType() : QStringLiteral("NONE"));
}

// Runs when the operator picks a method. The text in the count box comes from the method and the
// job's count, or 0 without a job. The job itself is not changed here: saveCaptureTabs reads the
// option and the text later, so the choice is dropped if no save follows.
void Job_Form::separatorOptionClicked(int index)
{
    const auto method = static_cast<JobEditorRules::SeparationMethod>(index);
    txtFixedPageCount->setText(JobEditorRules::CountTextForMethod(method, m_edit ? m_edit->FixedPageCount() : 0));
    txtFixedPageCount->setEnabled(method == JobEditorRules::SeparationMethod::FixedPageCount);
    const bool separator = method == JobEditorRules::SeparationMethod::SeparatorPages;
    SeperatorWhitePercent_TextBox->setEnabled(separator);
    SeperatorWhitePercent_UpDown->setEnabled(separator);
    const bool barcode = method == JobEditorRules::SeparationMethod::Barcode;
    cmdBarcode1Settings->setEnabled(barcode);
    cmdBarcode2Settings->setEnabled(barcode);
    cmdBarcodeSettingsBatch->setEnabled(barcode);
    ColourBarcodeButtons();
}

// Fills the tabs in order, and within each tab applies the bindings before the values moved by
// hand. The later steps correct or complete what the bindings have shown, and the handlers set off
// along the way may clear boxes, so moving a step up can undo its effect.
void Job_Form::loadCaptureTabs(JobSettings_Class& job)
{
    for (const JobControlBinding& b : m_bindings)
        if (b.control && FraJobSettings[0]->isAncestorOf(b.control)) b.load(job);
    // Scan (the scanner box was filled by prepareScanner).
    Scan_Delay_Seconds_TextBox->setText(QString::number(job.ScanDelaySeconds()));
    // The enabled state is set directly because the handler of chkCloseTwain does not run when the
    // loaded tick equals the one already shown.
    Scan_Delay_Seconds_TextBox->setEnabled(!job.CloseTwainAfterScan());
    const QString density = QString::number(job.Density());
    if (Density_ComboBox->findText(density) >= 0) Density_ComboBox->setCurrentText(density);
    const bool custom = job.PaperSize().compare(QLatin1String("Custom"), Qt::CaseInsensitive) == 0;
    txtCustomHeight->setText(custom ? QString::number(job.CustomHeight()) : QString());
    txtCustomWidth->setText(custom ? QString::number(job.CustomWidth()) : QString());
    // MatchFixedString compares the whole text but ignores case, so "red" finds "Red". A name not
    // in the list gives -1, which max turns into entry 0, "(None)".
    Dropout_ComboBox->setCurrentIndex(std::max(0, Dropout_ComboBox->findText(job.Dropout(), Qt::MatchFixedString)));
    HalfTones_ComboBox->setCurrentIndex(std::max(0, HalfTones_ComboBox->findText(job.HalfTones(), Qt::MatchFixedString)));
    if (!job.ScannerHasBrightness()) txtBrightness->setText(QStringLiteral("128"));
    // A level the scanner does not have is shown as "128" in place of the stored number. For Kodak
    // sources the stored threshold and contrast stay visible even without the capability flag;
    // brightness has no such exception. These corrections must come after the bindings, which
    // would overwrite them.
    const bool kodak = JobEditorRules::IsKodakSource(job.Scanner());
    if (!job.ScannerHasThreshold() && !kodak) txtThreshold->setText(QStringLiteral("128"));
    if (!job.ScannerHasContrast() && !kodak) txtContrast->setText(QStringLiteral("128"));
    // Feeder and duplex.
    chkUseADF->setChecked(job.ScannerHasADF() && job.UseADF());
    // With neither MFD nor the feeder in use, the page count now in the box is kept, so that
    // ticking the feeder later brings it back through the click handler of chkUseADF.
    if (!job.UseNMFD() && !chkUseADF->isChecked()) {
        m_savedPagesToScan = PagesToScan_TextBox->text();
    }
    // One box stands for two job flags. Duplex by the scanner needs the duplex capability, and
    // manual duplex needs a feeder. With a feeder, no duplex unit and UseManualDuplex set, the box
    // is ticked and reads "Use Duplex (Manual)"; saveCaptureTabs repeats the same capability test
    // to put the tick back into the right flag.
    chkUseDuplex->setChecked((job.ScannerHasDuplex() && job.UseDuplex()) || (job.UseManualDuplex() && job.ScannerHasADF()));
    chkUseDuplex->setText(job.ScannerHasADF() && !job.ScannerHasDuplex() ? QStringLiteral("Use Duplex (Manual)")
                                                                          : QStringLiteral("Use Duplex"));
    job.setScannerHasManualDuplex(job.ScannerHasADF() && !job.ScannerHasDuplex());
    chkUseNMFD->setChecked(job.UseNMFD());

    // Import.
    for (const JobControlBinding& b : m_bindings)
        if (b.control && FraJobSettings[1]->isAncestorOf(b.control)) b.load(job);
    // Both prompts are shown as ticked only when folder processing is on in the job. They are set
    // after the bindings because unticking the sub folder box clears the prompt for the next
    // folder.
    const bool polling = job.EnableInputQueuePolling();
    chkEnableInputQueuePolling->setChecked(polling);
    chkPromptForNextSubFolder->setChecked(polling && job.PromptForNextSubFolder());
    chkPromptForNextFile->setChecked(polling && job.PromptForNextFile());
    // The options exclude one another, so the last one ticked wins. Folder is the starting choice,
    // mail replaces it and FTP replaces mail, which also settles a job that has both flags set.
    ImportSource_OptionButton[0]->setChecked(true);
    if (job.DownloadEmails()) ImportSource_OptionButton[1]->setChecked(true);
    if (job.ImportFTPFiles()) ImportSource_OptionButton[2]->setChecked(true);
    chkDeleteImportFileAfterProfiling->setEnabled(job.EnableImportFileProcessing());
    // This must come before the entry is selected, since it resets the list to 0 when both kinds
    // of processing are off. The stored number is then clamped: with five entries a stored 9
    // selects 4 and a stored -1 selects 0.
    enableIndexFileOptions();
    InputSource_ComboBox->setCurrentIndex(polling || job.EnableImportFileProcessing()
                                              ? std::clamp<int>(job.InputSource(), 0, InputSource_ComboBox->count() - 1)
                                              : 0);
    importSourceClicked();

    // Enhancement.
    for (const JobControlBinding& b : m_bindings)
        if (b.control && FraJobSettings[2]->isAncestorOf(b.control)) b.load(job);
    QString rotation = QStringLiteral("(None)");
    // The job holds five separate rotation flags but the list shows one entry, so the first flag
    // found set decides. A job with both left and right set shows "Left 90", and the next save
    // writes the flags back with just that one set.
    if (job.IERotateLeft90())
        rotation = QStringLiteral("Left 90");
    else if (job.IERotateRight90())
        rotation = QStringLiteral("Right 90");
    else if (job.IERotate180())
        rotation = QStringLiteral("180");
    else if (job.IERotateAuto())
        rotation = QStringLiteral("Using OCR");
    else if (job.IERotateAutoBCR())
        rotation = QStringLiteral("Using BCR");
    Rotate_ComboBox->setCurrentText(rotation);
    Q_EMIT Rotate_ComboBox->currentTextChanged(rotation); // the rotation rule, also for an unchanged entry
    // The deskew flag comes first: when it is off the list shows "(None)" whatever type is stored.
    // When it is on, a type not in the list also ends at entry 0.
    cmbIEDeskewType->setCurrentIndex(
        job.IEDeskew() ? std::max(0, cmbIEDeskewType->findText(job.IEDeskewType(), Qt::MatchFixedString)) : 0);
    BlankPagePercentWhite_UpDown->setValue(job.BlankPageWhitePercent());
    // The text is written as well because setValue sends no signal when the new job has the same
    // value as the last, and the box could then keep an unfinished entry. A stored 9950 is shown
    // as "99.50".
    BlankPagePercentWhite_TextBox->setText(QString::number(job.BlankPageWhitePercent() / 100.0, 'f', 2));
    txtIECropBorderPixels->setEnabled(job.IECropBorder());
    txtIEEraseBorderPixels->setEnabled(job.IEEraseBorder());

    // Profiling.
    for (const JobControlBinding& b : m_bindings)
        if (b.control && FraJobSettings[3]->isAncestorOf(b.control)) b.load(job);
    if (VelmoraSettings_Class* root = SettingsIfLoaded()) {
        // A lock in the root settings outranks the job: the box shows the root value and cannot be
        // changed. This has to follow the bindings, which would otherwise put the job's own value
        // back. Without loaded root settings the box keeps what the binding showed.
        if (root->LockForceQA) chkForceQA->setChecked(root->ForceQA());
        chkForceQA->setEnabled(!root->LockForceQA);
    }
    SeperatorWhitePercent_UpDown->setValue(job.SeperatorPageWhitePercent());
    SeperatorWhitePercent_TextBox->setText(QString::number(job.SeperatorPageWhitePercent() / 100.0, 'f', 2));
    // Set to the opposite first, so that the click rule always runs.
    tickQuietly(ChkUseBatchScanning, !job.UseBatchScanning());
    tickQuietly(ChkUseBatchScanning, job.UseBatchScanning());
    useBatchScanningClicked();
}

// Writes the tabs into the job in a fixed order: separation, then corrections to box texts, then
// the bindings, then the values moved by hand. The corrections must come before the bindings
// because those read the boxes, and the scan delay must come after them because it reads a flag
// they store.
void Job_Form::saveCaptureTabs(JobSettings_Class& job)
{
    // Profiling's separation first.
    job.setUseBatchScanning(ChkUseBatchScanning->isChecked());
    JobEditorRules::SeparationMethod method = JobEditorRules::SeparationMethod::None;
    // The cast relies on the options being in the order of the enum. With none selected the method
    // stays None.
    for (int i = 0; i < optSeparator.size(); ++i)
        if (optSeparator[i]->isChecked()) method = static_cast<JobEditorRules::SeparationMethod>(i);
    if (!ChkUseBatchScanning->isChecked()) txtFixedPageCount->setText(QStringLiteral("0"));
    // The rule returns an optional result from the tick, the method and the typed count. When it
    // returns nothing, the job keeps both its page count and its flag. With batch scanning off,
    // the count text passed in has just been set to "0".
    if (const auto stored = JobEditorRules::SeparationToStore(ChkUseBatchScanning->isChecked(), method,
                                                              txtFixedPageCount->text())) {
        job.setFixedPageCount(stored->fixedPageCount);
        job.setUseFixedPageCount(stored->useFixedPageCount);
    }
    // The stored number is the up-down's value in hundredths of a percent, not the text beside it.
    // linkPercent carries typed text over when editing of the box is finished.
    job.setSeperatorPageWhitePercent(SeperatorWhitePercent_UpDown->value());

    // Boxes whose texts a save settles first.
    if (txtIECropBorderPixels->text().trimmed() == QLatin1String("-")) txtIECropBorderPixels->setText(QStringLiteral("-1"));
    if (txtPollingInterval->text().trimmed() == QLatin1String("0")) txtPollingInterval->setText(QStringLiteral("1"));
    bool whole = false;
    const int split = SplitPercent_Textbox->text().trimmed().toInt(&whole);
    // A split has to stay below 100 percent, so "150" becomes "99" in the box and the binding then
    // saves that. Text that is no whole number is left alone here.
    if (whole && split >= 100) SplitPercent_Textbox->setText(QStringLiteral("99"));
    // A blank would fail the conversion below and leave the old delay in the job. Turning it into
    // "0" makes an emptied box mean no delay.
    if (Scan_Delay_Seconds_TextBox->text().trimmed().isEmpty()) Scan_Delay_Seconds_TextBox->setText(QStringLiteral("0"));

    // The bindings are saved tab by tab, from 0 to 3, whatever order they were added in. Bindings
    // whose control lies outside these four frames are passed over here, so their owners must save
    // them.
    for (int frame = 0; frame < 4; ++frame)
        for (const JobControlBinding& b : m_bindings)
            if (b.control && FraJobSettings[frame]->isAncestorOf(b.control)) b.save(job);

    // Scan.
    job.setScanner(txtScanner->text());
    // From here one flag, whole, is used again for each number. Where a text does not convert, the
    // job keeps the value it had, so the flag has to be tested before the next conversion
    // overwrites it.
    const int delay = Scan_Delay_Seconds_TextBox->text().trimmed().toInt(&whole);
    if (whole) job.setScanDelaySeconds(job.CloseTwainAfterScan() ? 0 : delay);
    const int density = Density_ComboBox->currentText().trimmed().toInt(&whole);
    if (whole) {
        job.setDensity(density);
        job.setLastDensity(density);
    }
    // The size boxes are blank for other papers than "Custom", and a blank does not convert. That
    // is how the job keeps its custom size while another paper is selected.
    const double height = txtCustomHeight->text().trimmed().toDouble(&whole);
    if (whole) job.setCustomHeight(height);
    const double width = txtCustomWidth->text().trimmed().toDouble(&whole);
    if (whole) job.setCustomWidth(width);
    // A list that cannot be used must not leave its old choice in the job, so a disabled one saves
    // entry 0, "(None)". isEnabled() is also false when a parent is disabled, so the same happens
    // to both lists while fraTwain is shut.
    job.setDropout(Dropout_ComboBox->isEnabled() ? Dropout_ComboBox->currentText() : Dropout_ComboBox->itemText(0));
    job.setHalfTones(HalfTones_ComboBox->isEnabled() ? HalfTones_ComboBox->currentText() : HalfTones_ComboBox->itemText(0));
    job.setUseADF(chkUseADF->isChecked());
    // The single duplex box is split into its two flags. With a feeder and no duplex unit the tick
    // means manual duplex, in the other cases scanner duplex, so the two are not stored as true
    // together.
    const bool manualDuplex = job.ScannerHasADF() && !job.ScannerHasDuplex();
    job.setUseManualDuplex(manualDuplex && chkUseDuplex->isChecked());
    job.setUseDuplex(!manualDuplex && chkUseDuplex->isChecked());
    job.setUseNMFD(chkUseNMFD->isChecked());
    // A count of one leaves the job's count.
    const int pages = PagesToScan_TextBox->text().trimmed().toInt(&whole);
    // Unticking the feeder puts "1" in the box, so saving that number would lose the real count. A
    // job with 20 pages therefore keeps 20 when the feeder is off, and a typed 35 is stored when
    // the feeder or MFD is ticked.
    if (whole && pages > 1 && (chkUseADF->isChecked() || chkUseNMFD->isChecked())) job.setPagesToScan(pages);

    // Import.
    job.setEnableInputQueuePolling(chkEnableInputQueuePolling->isChecked());
    job.setPromptForNextFile(chkPromptForNextFile->isChecked());
    job.setPromptForNextSubFolder(chkPromptForNextSubFolder->isChecked());
    // Folder import has no flag of its own: it is the case where both mail and FTP are stored as
    // false.
    job.setDownloadEmails(ImportSource_OptionButton[1]->isChecked());
    job.setImportFTPFiles(ImportSource_OptionButton[2]->isChecked());
    job.setInputSource(std::max(0, InputSource_ComboBox->currentIndex()));

    // Enhancement.
    const QString rotation = Rotate_ComboBox->currentText();
    // Each flag is compared with the same text, so at most one becomes true and flags left from an
    // earlier rotation are cleared. "(None)" clears all five.
    job.setIERotateLeft90(rotation == QLatin1String("Left 90"));
    job.setIERotateRight90(rotation == QLatin1String("Right 90"));
    job.setIERotate180(rotation == QLatin1String("180"));
    job.setIERotateAuto(rotation == QLatin1String("Using OCR"));
    job.setIERotateAutoBCR(rotation == QLatin1String("Using BCR"));
    job.setIEDeskew(cmbIEDeskewType->currentText() != QLatin1String("(None)"));
    job.setIEDeskewType(cmbIEDeskewType->currentText());
    job.setBlankPageWhitePercent(BlankPagePercentWhite_UpDown->value());
}

// Gathers the boxes and the job's capability flags, lets JobEditorRules::EnableScannerControls
// decide, and applies the answer to the controls. Keep decisions in that rule and not here.
// setEnabled changes no tick, so the toggled handlers that call this method are not set off again
// by it.
void Job_Form::EnableScannerControls()
{
    TrapAndGoOn(QStringLiteral("Job_Form"), QStringLiteral("EnableScannerControls"), [&] {
        JobEditorRules::ScannerBoxes boxes;
        boxes.scannerProcessing = chkEnableScannerProcessing->isChecked();
        boxes.twainSettings = ChkShowTWAIN->isChecked();
        boxes.mfd = chkUseNMFD->isChecked();
        // An empty name is passed on as "NONE", so the rules get one spelling for no scanner
        // chosen by a blank box.
        boxes.scannerName = txtScanner->text().isEmpty() ? QStringLiteral("NONE") : txtScanner->text();
        boxes.blackAndWhite = Colour_ComboBox->currentIndex() == 0;
        boxes.paper = PaperSize_ComboBox->currentText();
        boxes.halfTones = HalfTones_ComboBox->currentText();
        boxes.duplexTicked = chkUseDuplex->isChecked();
        if (m_edit) {
            boxes.hasADF = m_edit->ScannerHasADF();
            boxes.hasDuplex = m_edit->ScannerHasDuplex();
            boxes.hasBrightness = m_edit->ScannerHasBrightness();
            boxes.hasThreshold = m_edit->ScannerHasThreshold();
            boxes.hasContrast = m_edit->ScannerHasContrast();
        }
        const JobEditorRules::ScannerControlStates s = JobEditorRules::EnableScannerControls(boxes);
        for (QWidget* w : std::initializer_list<QWidget*>{ChkShowTWAIN, chkCloseTwain, DisplayScanCount_CheckBox,
                                                          DisplayImagesForHighSpeedQA_CheckBox, txtScanner, fraTwain,
                                                          cmdSelectScanner, CmdResetScanner})
            w->setEnabled(s.processingControls);
        // The scan button stays usable when there is no edited job, because then no job setting
        // can forbid scanning. With a job it follows scanner processing like the controls above.
        Scan_Button->setEnabled(s.processingControls || !m_edit);
        chkUseNMFD->setEnabled(s.mfd);
        for (QWidget* w : std::initializer_list<QWidget*>{chkUseTWAINMemoryTransferMode, chkUseScannerScanAhead,
                                                          chkUseScannerNegateImage, chkUseScannerDeskew, Density_ComboBox,
                                                          PaperSize_ComboBox, Colour_ComboBox, Dropout_ComboBox, chkUseLandscape})
            w->setEnabled(s.twainControls);
        chkUseADF->setEnabled(s.adf);
        chkUseDuplex->setEnabled(s.duplex);
        chkDuplexFlipRearPage->setEnabled(s.flipRear);
        txtCustomHeight->setEnabled(s.customSize);
        txtCustomWidth->setEnabled(s.customSize);
        HalfTones_ComboBox->setEnabled(s.halfTones);
        txtBrightness->setEnabled(s.brightness);
        txtThreshold->setEnabled(s.threshold);
        txtContrast->setEnabled(s.contrast);
        // The capability flags go into the edited job at once.
        if (m_edit) {
            // These flags are both input and output: the values written here are read back from
            // m_edit on the next call and by loadCaptureTabs. A change in the rule must therefore
            // give a stable result when fed its own answer.
            m_edit->setScannerHasBrightness(s.hasBrightness);
            m_edit->setScannerHasThreshold(s.hasThreshold);
            m_edit->setScannerHasContrast(s.hasContrast);
        }
    });
}

namespace {
// What a capability detection writes into the current job.
const int kCapabilityKeys[] = {JobSettings_Class::Key_ScannerHasADF, JobSettings_Class::Key_ScannerHasColour,
                               JobSettings_Class::Key_ScannerHasDuplex, JobSettings_Class::Key_ScannerHasBrightness,
                               JobSettings_Class::Key_ScannerHasThreshold, JobSettings_Class::Key_ScannerHasContrast};
} // namespace

// Returns true only when the scanner was read. If the control, the current job or the edited job
// is absent, it returns false without a message and leaves ScannerChanged as it was, so a later
// call can still make the attempt.
bool Job_Form::detectCapabilities(const QString& failureMessage)
{
    VelmoraSettings_Class* root = SettingsIfLoaded();
    JobSettings_Class* stored = root ? root->CurrentJob() : nullptr;
    if (!m_twain || !stored || !m_edit) return false;
    // The capture side writes the current job: take what it found into the edited job and
    // give the stored job its own flags back.
    QList<QVariant> before;
    // Keeps the stored job's values in the order of kCapabilityKeys, because the loop below
    // matches them by position. A key added to that table is kept, copied and restored without
    // further changes.
    for (int key : kCapabilityKeys) before << stored->value(key);
    const bool read = ScanImport_Code::DetectScannerCapabilities(*m_twain);
    for (size_t i = 0; i < std::size(kCapabilityKeys); ++i) {
        // Copy first, then restore. If the stored job has no feeder and detection finds one, the
        // edited job gets true and the stored job goes back to false until a save. m_edit must be
        // a different object from the stored job, or the restore would wipe out what was just
        // copied.
        m_edit->setValue(kCapabilityKeys[i], stored->value(kCapabilityKeys[i]));
        stored->setValue(kCapabilityKeys[i], before[static_cast<qsizetype>(i)]);
    }
    // One attempt: a failed detection is reported once and the flags stay as they are.
    Startup().ScannerChanged = false;
    if (!read) MsgBox(failureMessage, MsgBoxStyle::Critical);
    return read;
}

// Lets the operator choose a source, reads its capabilities and then brings the boxes into line
// with it. The name and the flags go into the edited job at once. The order matters: pages, duplex
// text and enabling are worked out from flags that detectCapabilities has just written.
void Job_Form::cmdSelectScanner_Click()
{
    if (!m_twain || !m_edit) return;
    const bool ran = Trap(QStringLiteral("Job_Form"), QStringLiteral("cmdSelectScanner_Click"), [&] {
        m_twain->CloseSession();
        // The return leaves the lambda and not the method, so a cancelled choice is no error and
        // the message at the end is not shown for it.
        if (!m_twain->SelectSource()) return; // cancelled: nothing changes
        m_twain->CloseSession();
        const QString name = m_twain->CurrentSourceName();
        DropResult(ScanImport_Code::SelectTwainSource(*m_twain, name),
                   "the source the chooser made current is the one named; the box shows what is current");
        txtScanner->setText(ScanImport_Code::GetCurrentScannerName());
        m_edit->setScanner(txtScanner->text());
        Startup().ScannerChanged = true;
        // The enabled state of this box stands for scanner processing, since EnableScannerControls
        // sets it from that. When it is shut the capabilities are not read now, ScannerChanged
        // stays set, and prepareScanner can read them later. The page count then falls back to
        // "1".
        if (ChkShowTWAIN->isEnabled()) {
            DropResult(detectCapabilities(QStringLiteral("Error detecting scanner, aborting operation!")),
                       "a failed detection is told with its message; the job keeps its flags");
            ChkShowTWAIN->setChecked(m_edit->UseTwainSettings());
        } else {
            ChkShowTWAIN->setChecked(m_edit->UseTwainSettings());
            PagesToScan_TextBox->setText(QStringLiteral("1"));
        }
        // setChecked does not emit clicked, so the handler that swaps the page count does not run.
        // The count is worked out just below instead.
        chkUseADF->setChecked(m_edit->ScannerHasADF() && m_edit->UseADF());
        if (ChkShowTWAIN->isEnabled()) {
            // The pages of the newly chosen scanner: the job's count for a feeder or several
            // pages, the caller's count where it asked for at least as many or for an insert
            // or a replace, else one page.
            const int32_t requested = m_pagesRequested, job = m_edit->PagesToScan();
            // With no action or with APPEND the job's count may be used; for other actions the
            // caller's count has priority. Take a feeder, a job count of 20 and 1 page requested:
            // appending gives 20 if the feeder is in use and 1 if not, while another action gives
            // 1. A request for 30 gives 30. Without a feeder the 20 is used only when free is
            // true.
            const bool free =
                m_action.isEmpty() || m_action.compare(QLatin1String("APPEND"), Qt::CaseInsensitive) == 0;
            int32_t pages = 1;
            if (m_edit->UseNMFD())
                pages = job;
            else if (job > 0 && m_edit->ScannerHasADF())
                pages = requested >= job || !free ? requested : m_edit->UseADF() ? job : 1;
            else if (job > 1 && free)
                pages = job;
            PagesToScan_TextBox->setText(QString::number(pages));
            // The new count is also kept as the one to bring back, so that unticking and ticking
            // the feeder does not return the count of the previous scanner.
            m_savedPagesToScan = PagesToScan_TextBox->text();
        }
        chkUseDuplex->setText(m_edit->ScannerHasADF() && !m_edit->ScannerHasDuplex() ? QStringLiteral("Use Duplex (Manual)")
                                                                                       : QStringLiteral("Use Duplex"));
        // Comes last because it reads the scanner name, the ticks and the capability flags set in
        // the steps above.
        EnableScannerControls();
    });
    if (!ran)
        MsgBox(QStringLiteral("The scanner was not chosen: ") + Err::current().description, MsgBoxStyle::Critical);
}

// Clears the current scanner name and shows what is current afterwards. Unlike choosing a scanner,
// this method does not itself write the name to the edited job; saveCaptureTabs does so from the
// box.
void Job_Form::CmdResetScanner_Click()
{
    ScanImport_Code::ResetCurrentScannerName();
    txtScanner->setText(ScanImport_Code::GetCurrentScannerName());
    EnableScannerControls();
}

// Makes the job's scanner the current source and fills the scanner box. It must run before
// loadCaptureTabs, which does not fill that box and whose handlers read the name from it, and
// which uses the capability flags that may be read here.
void Job_Form::prepareScanner(JobSettings_Class& job)
{
    TrapAndGoOn(QStringLiteral("Job_Form"), QStringLiteral("PrepareScanner"), [&] {
        const QString scanner = job.Scanner();
        // No name, the name "NONE" or scanner processing switched off all count as having no
        // scanner. The current name is reset and the method stops, so neither a source is selected
        // nor a scanner asked for its capabilities.
        if (scanner.isEmpty() || scanner.compare(QLatin1String("NONE"), Qt::CaseInsensitive) == 0 ||
            !job.EnableScannerProcessing()) {
            ScanImport_Code::ResetCurrentScannerName();
            txtScanner->setText(ScanImport_Code::GetCurrentScannerName());
            return;
        }
        // When the box already shows this scanner, the source is not selected again. The check of
        // ScannerChanged still follows, so a change marked earlier is picked up even though the
        // name is the same.
        const bool shown = txtScanner->text() == scanner;
        if (!shown) {
            txtScanner->setText(scanner);
            // Making it the current source marks it changed when it was found.
            if (m_twain)
                DropResult(ScanImport_Code::SelectTwainSource(*m_twain, scanner),
                           "a source not found is not marked changed, so no capabilities are read for it");
        }
        // The capabilities of a newly chosen source are read once; a failure is told once
        // and the job keeps the flags it has.
        if (m_twain && Startup().ScannerChanged)
            DropResult(detectCapabilities(
                           QStringLiteral("Error detecting scanner, scanner did not initialise properly!")),
                       "a failed detection is told once; the job keeps its flags");
    });
}
