#pragma once
// The output options of the current job that do not fit on the job editor's Output tab
// ("Velmora - Output Image Options"): page style, TIFF and PDF options, OCR text
// options, messages after output, copies of the document, the commit step and the job
// that runs next. It reads the current job when it opens and writes into it on OK;
// Cancel leaves the job as it was. Its place is kept under its own name.

#include "forms/SettingsControlBinding.h"

#include <QDialog>

class JobSettings_Class;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class OutputImageOptions_Form : public QDialog
{
    Q_OBJECT
public:
    explicit OutputImageOptions_Form(QWidget* parent = nullptr);
    void done(int result) override;

    // The job editor's entry: fills the window from the current job for the file type
    // (the editor's file-format text), shows it modally and closes it. integrationType is
    // the editor's integration type (it decides whether the secure TIFF format is offered).
    static void ShowSettings(const QString& fileType, const QString& integrationType = QString(),
                             QWidget* parent = nullptr);

    // Fills the window from the job (ShowSettings' first steps).
    void LoadSettings(JobSettings_Class& job, const QString& fileType, const QString& integrationType);
    // Checks the two folder groups and writes every control to the job; false (nothing
    // written, the window stays open) when a checked folder is blank, a folder question was
    // cancelled or a folder could not be made.
    [[nodiscard]] bool SaveSettings();

    // Pages
    QRadioButton* optMultiPage = nullptr;
    QRadioButton* optSinglePage = nullptr;
    QLabel* lblPageNumberFormat = nullptr;
    QLineEdit* txtPageNumberFormat = nullptr;
    // TIFF
    QGroupBox* fraTIFF = nullptr;
    QCheckBox* chkUncompressedColour = nullptr;
    QCheckBox* chkMaintainCreatedDate = nullptr;
    QCheckBox* chkSecureTIFF = nullptr;
    // PDF
    QGroupBox* fraPDF = nullptr;
    QCheckBox* chkTextSearchable = nullptr;
    QCheckBox* chkPDFA = nullptr;
    QCheckBox* chkJBIG2 = nullptr;
    QCheckBox* chkPDFKeywords = nullptr;
    QCheckBox* chkProtected = nullptr;
    QLabel* lblOwnerPassword = nullptr;
    QLineEdit* txtOwnerPassword = nullptr;
    QLabel* lblUserPassword = nullptr;
    QLineEdit* txtUserPassword = nullptr;
    QPushButton* Show_Button = nullptr;
    // OCR Output
    QGroupBox* fraOCROutput = nullptr;
    QCheckBox* chkCorrectOCRText = nullptr;
    QCheckBox* chkAutoZone = nullptr;
    QCheckBox* chkOCRFirstPageOnly = nullptr;
    // Messages
    QCheckBox* chkDisplayDocumentCount = nullptr;
    QCheckBox* chkPrintRecordNumbers = nullptr;
    QComboBox* Barcodes_ComboBox = nullptr;
    QCheckBox* chkFileProperties = nullptr;
    QCheckBox* chkSaveDuplicatePrompt = nullptr;
    // Copy Of Document
    QCheckBox* chkOutputOriginal = nullptr;
    QCheckBox* chkOutputCopy = nullptr;
    QLineEdit* txtCopyFolder = nullptr;
    QPushButton* BrowseCopy_Button = nullptr;
    // Commit Document
    QCheckBox* chkCommit = nullptr;
    QLineEdit* txtCommitFolder = nullptr;
    QPushButton* BrowseCommit_Button = nullptr;
    QCheckBox* chkVersionIndexes = nullptr;
    QCheckBox* chkDontCreateImages = nullptr;
    QCheckBox* chkPromptForFilename = nullptr;
    QLineEdit* txtCommitCommandLine = nullptr;
    // Cascade Jobs
    QComboBox* CascadedJobs_ComboBox = nullptr;
    QCheckBox* chkUseCurrentJobAsParent = nullptr;

    QPushButton* OK_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;

private:
    void applyTextSearchableRule();
    void copyBoxClicked(QCheckBox* clicked, QCheckBox* other);
    // The checks of one folder group; false refuses the save.
    [[nodiscard]] bool checkFolder(QLineEdit* box, const QString& name);

    // Every control and the job property it shows, loaded and saved in this order; the
    // rules between them run when the controls before them are loaded.
    void bindSettings();

    JobSettings_Class* m_job = nullptr;
    bool m_ocrTextType = false; // the file type is a text output (RTF, TXT, XLS)
    QList<SettingsControlBinding> m_bindings;
};
