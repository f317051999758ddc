#pragma once
// "Profile Into DocuShare": files one output document of a profiling run into DocuShare as a
// new document. The operator picks the target collection and fills in the title, summary,
// description, keywords and author, and up to three custom properties that the job defines;
// each can be marked for reuse so that the next document starts with the same values. With
// the job's DocuShareAutoSave on, the window uploads by itself once the logon succeeded.
//
// The caller makes the window, calls ShowForm with the document's path (the window logs on
// with the job's settings, is shown modally and answers 1 uploaded, 0 failed, 2 cancelled),
// then Unload, which stores what the operator typed into the job when the window was logged
// on. A close by the title-bar button answers 0.

#include "platform/dms/docushare/DocuShareClient.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTimer;

// What the window needs of the main window to page its document: the text of the status
// panel "Count", the page in view, and Main_Form.JumpToPage (page, as the last of the five
// thumbnails). Without it the paging keys pass on.
struct DocuShareViewerLink
{
    std::function<QString()> countText;
    std::function<int32_t()> viewedPage;
    std::function<void(int32_t page, bool useOffset)> jumpToPage;
};

class Docushare30_Form : public QDialog
{
    Q_OBJECT
public:
    enum Outcome : int32_t { Failed = 0, Uploaded = 1, Cancelled = 2 };
    static constexpr int kSlots = 3;

    explicit Docushare30_Form(QWidget* parent = nullptr, DocuShareViewerLink viewer = {});
    ~Docushare30_Form() override;

    // Loads the window, puts the path into txtFilePath and its base name into txtTitle, and
    // shows the window modally; the outcome.
    int32_t ShowForm(const QString& path);
    // The window's close: its position, and (when logged on) what was typed into the job.
    void Unload();
    int32_t outcome() const { return m_outcome; }

    // The buttons' handlers.
    void CmdBrowseCollection_Click();
    void cmdProfile_Click();
    void cmdCancel_Click();
    // The type box of slot i was chosen.
    void cmbCustomType_Click(int slot);
    // Pages the main window's document for Page Up, Page Down, End and Home; the key is set
    // to 0 when it was used.
    void MoveViewer(int& keyCode);

    QLineEdit* txtFilePath = nullptr;
    QGroupBox* fraNewRecord = nullptr;
    QLineEdit* txtCollection = nullptr;
    QPushButton* CmdBrowseCollection = nullptr;
    QCheckBox* chkReuseCollection = nullptr;
    QLineEdit* txtTitle = nullptr;
    QLineEdit* txtSummary = nullptr;
    QLineEdit* txtDescription = nullptr;
    QLineEdit* txtKeywords = nullptr;
    QLineEdit* txtAuthor = nullptr;
    QCheckBox* chkReuseTitle = nullptr;
    QCheckBox* chkReuseSummary = nullptr;
    QCheckBox* chkReuseDescription = nullptr;
    QCheckBox* chkReuseKeywords = nullptr;
    QCheckBox* chkReuseAuthor = nullptr;
    QList<QLabel*> lblCustomName;
    QList<QComboBox*> cmbCustomValue;
    QList<QCheckBox*> chkReUseCustomField;
    QList<QComboBox*> cmbCustomType;
    QList<QLineEdit*> txtCustomLength;
    QList<QCheckBox*> chkMandatoryCustomField;
    QList<QFrame*> FraCover;
    // The True (0) and False (1) options of each slot, in Frame1, Frame2 and Frame3.
    QList<QRadioButton*> optCustomBoolean0;
    QList<QRadioButton*> optCustomBoolean1;
    QList<QRadioButton*> optCustomBoolean2;
    QList<QGroupBox*> Frame; // Frame1, Frame2, Frame3
    QPushButton* cmdProfile = nullptr;
    QPushButton* cmdCancel = nullptr;
    QTimer* Timer1 = nullptr;
    QListWidget* lstDisplay = nullptr;
    QPushButton* btnClose = nullptr;

    // The heights (twips) the layout gave the frame and the window, and the buttons' top.
    int32_t frameHeightTwips() const { return m_frameHeight; }
    int32_t windowHeightTwips() const { return m_windowHeight; }
    int32_t buttonTopTwips() const { return m_buttonTop; }

protected:
    [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The title-bar button and Escape: the dialog ends without filing (outcome 0).
    void reject() override;

private:
    void Form_Load();
    void Timer1_Timer();
    void settleCollection();
    void layoutCustomSlots();
    void fillCustomSlot(int slot);
    // The Boolean options of a slot: True is index 0, False index 1.
    QRadioButton* booleanOption(int slot, int option) const;
    // Sets the custom properties of the slots on the new document; false when a check
    // failed (the operator was told, the window stays open).
    [[nodiscard]] bool setCustomProperties(DocuShare::Item& item);
    // Ends ShowForm with the outcome.
    void finish(int32_t outcome);
    // The value of a slot as the job keeps it ("True"/"False" for a Boolean slot).
    QString slotValue(int slot) const;

    DocuShareViewerLink m_viewer;
    int32_t m_outcome = Failed;
    int32_t m_frameHeight = 0;
    int32_t m_windowHeight = 0;
    int32_t m_buttonTop = 0;
    bool m_finished = false;
    bool m_uploading = false;
};
