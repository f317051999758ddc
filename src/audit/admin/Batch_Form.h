#pragma once
// The batch details window: a batch's name, expected page count, scan, QA and profile
// users and message; pages are scanned into the working file through the job window and
// Save writes the batch row and the batch image. New mode creates batch after batch;
// edit mode updates one batch and closes.

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <cstdint>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

class Batch_Form : public QWidget
{
    Q_OBJECT
public:
    explicit Batch_Form(QWidget* parent = nullptr);
    ~Batch_Form() override;

    // The loaded batch details window, null when none (BatchFormLoaded).
    static Batch_Form* instance();

    // New mode: the batch list calls it right after showing the window.
    void NewBatchMode();
    // Edit mode for the batch: shows the window and loads the batch.
    void EditBatchMode(const QString& batchName);
    // Save or Update.
    void cmdSaveUpdate_Click();
    // The session ends (SIGTERM, SIGHUP): the window unloads without its question, as
    // after No, and so releases the batch it edits.
    void EndSession();
    // The batch name, page count, three users and the "Count" panel are all set (and in
    // edit mode, unless vcCalledBy is "txtName", the name may be saved).
    [[nodiscard]] bool lbAllValid(const QString& vcCalledBy);

    // The "Count" and "Source" panels of the status bar.
    void setCountPanel(const QString& text);
    QString countPanel() const;
    void setSourcePanel(const QString& text);
    QString sourcePanel() const;
    // "View After Acquire" enabled again when the main window hides itself.
    void enableViewAfterScan();
    // The Save button's enabling after each scanned page.
    void setSaveEnabled(bool enabled);
    // The View button's enabling after pages were imported.
    void setViewEnabled(bool enabled);
    // Whether "View After Acquire" is checked.
    [[nodiscard]] bool viewAfterScan() const;
    // The batch name typed in txtName.
    QString batchName() const;

    bool mbSaved = true;
    bool mbAlreadyQAd = false;

    // The controls, named as the operator knows them (objectName as the member).
    QLineEdit* txtName = nullptr;
    QLineEdit* txtCount = nullptr;
    QComboBox* cboUserFrom = nullptr;
    QComboBox* cboQAUser = nullptr;
    QComboBox* cboUser = nullptr;
    QLineEdit* txtMessage = nullptr;
    QPushButton* cmdQuickScan = nullptr;
    QPushButton* cmdSelect = nullptr;
    QPushButton* cmdScanDelete = nullptr;
    QPushButton* cmdImport = nullptr;
    QCheckBox* chkViewAfterScan = nullptr;
    QPushButton* cmdView = nullptr;
    QPushButton* cmdSaveUpdate = nullptr;
    QPushButton* cmdExit = nullptr;
    QStatusBar* staStatus = nullptr;
    QAction* mnuSeparatorPage = nullptr;

    // The buttons' commands.
    void cmdQuickScan_Click();
    void cmdSelect_Click();
    void cmdScanDelete_Click();
    void cmdImport_Click();
    void cmdView_Click();
    void cmdExit_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static QPointer<Batch_Form> s_instance;

    void buildControls();
    void Form_Load();
    // The closing question; true keeps the window open.
    [[nodiscard]] bool Form_QueryUnload();
    void Form_Unload();
    void fillUserLists();
    // The entry of the list whose user id is userId (and, when fullName is given, whose
    // text is it); -1 when none.
    static int entryOf(const QComboBox& list, const QString& userId, const QString& fullName = QString());
    static QString chosenUserId(const QComboBox& list);
    // The page number of the "Count" panel: the text after its last blank (0 when none).
    int32_t countPanelPages() const;
    // Whether a value differs from the one loaded in edit mode.
    [[nodiscard]] bool batchChanged() const;
    // The enabling of Scan and Import Image after a change.
    void scanImportRule();
    void txtName_Change();
    void txtCount_Change();
    // A change of a user list, the message or the page count in edit mode.
    void editSaveRule();
    void txtName_LostFocus();
    [[nodiscard]] bool batchExists(const QString& name);
    QString workFile() const;
    QString batchImagePath(const QString& name) const;
    // Copies the working file over the batch image; the old image stays until the whole
    // copy is in place.
    [[nodiscard]] bool copyBatchImage(const QString& name);
    // Save found the pages of the batch gone: the operator is told and the window waits
    // for them to be imported or scanned again.
    void forgetGonePages();
    void clearForNextBatch();

    bool m_editMode = false;
    QString m_editName;
    bool m_firstScan = true;
    bool m_saveCompleted = false;
    bool m_createdOrRenamed = false;
    bool m_nameValid = false;
    bool m_twainFailed = false;
    bool m_unloaded = false;
    // EndSession: the window closes without its question.
    bool m_endingSession = false;
    // The working file holds pages whose batch image could not be written and that could
    // not be kept elsewhere: the window's close leaves it.
    bool m_keepWorkFile = false;
    // Changes made by the window itself run no rules.
    bool m_filling = false;
    // Values loaded in edit mode.
    QString m_loadedName, m_loadedCount, m_loadedScanUser, m_loadedQAUser, m_loadedProfileUser,
        m_loadedMessage;
    QLabel* m_sourcePanel = nullptr;
    QLabel* m_countPanel = nullptr;
};
