#pragma once
// "Profile into TRIM Context": files one output document of a profiling run into a TRIM
// Context records system. The frame "Profile New Record" makes a new record from the job's
// profile settings and catalogues the document into it; the frame "Attach to an existing
// record" finds a record (by its number or through the SDK's search) and adds the document
// to it as a new revision or a new rendition. Both carry the document's OCR text into the
// record when the job asks for it.
//
// The caller makes the window, calls ShowForm with the document's path (the window connects
// to the job's database, is shown modally and answers 0 filing failed, 1 filed, 2 not
// filed), then Unload. The OCR text file and the OCR flags of the document are cleared only
// once a record was really saved.

#include "platform/dms/trim_context/TrimContextSdk.h"
#include "foundation/AppError.h"
#include "foundation/MsgBox.h"
#include "foundation/Trap.h"
#include "foundation/Debug_Code.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <memory>

class JobSettings_Class;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

class TRIM50_Form : public QDialog
{
    Q_OBJECT
public:
    // Outcomes of ShowForm.
    enum Outcome : int32_t { Failed = 0, Filed = 1, NotFiled = 2 };

    explicit TRIM50_Form(QWidget* parent = nullptr);
    ~TRIM50_Form() override;

    // Loads the window (connects to the job's database), puts the path into txtFilePath and
    // shows the window modally; the outcome. A failed connect answers 2 without showing it.
    int32_t ShowForm(const QString& trim_file_path);
    // Stores the confirm box and the title into the job (not saved) and the position.
    void Unload();
    int32_t outcome() const { return m_outcome; }

    // Files a new record for the document; currentFile is the name in the status list.
    void CatalogOneFile(const QString& fullFileName, const QString& currentFile);
    // Switches every control; while disabled btnClose reads "Cancel" and stays enabled.
    void EnableControls(bool enabled);
    // Sets New Revision and New Rendition for the selected record of the attach list.
    void EnableButtonsForSelectedRecord();

    // The buttons' handlers.
    void btnOK_Click();
    void cmdCancel_Click();
    void btnClose_Click();
    void cmdSearch_Click();
    void cmdAttachVersion_Click();
    void cmdAttachRendition_Click();

    QLineEdit* txtFilePath = nullptr;
    QGroupBox* fraNewRecord = nullptr;
    QLineEdit* Default_Title_TextBox = nullptr;
    QLineEdit* Default_Container_TextBox = nullptr;
    QLineEdit* UseValue_Textbox = nullptr;
    QLineEdit* InField_Textbox = nullptr;
    QCheckBox* MakeRecord_Checkbox = nullptr;
    QCheckBox* confirmCheck = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QTreeWidget* lstLog = nullptr;
    QGroupBox* fraAttach = nullptr;
    QLineEdit* Record_textbox = nullptr;
    QPushButton* cmdSearch = nullptr;
    QTreeWidget* TrimRecord_ListView = nullptr;
    QPushButton* cmdAttachVersion = nullptr;
    QPushButton* cmdAttachRendition = nullptr;
    QPushButton* cmdCancel1 = nullptr;
    QPushButton* btnClose = nullptr;
    QTimer* Timer1 = nullptr;

protected:
    [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What carrying the OCR text into a record amounts to (by the job's settings).
    enum class OcrAction { None, Notes, Rendition };

    void Form_Load();
    void Timer1_Timer();
    // Stores the profile boxes into the job and saves it (New Record, Cancel).
    // The profile boxes into the job, saved; false when the job could not be saved.
    [[nodiscard]] bool storeProfileSettings();
    // Ends ShowForm with the outcome set so far.
    void finish();
    // Lists a record in the attach list: key "uri" + URI, its number and title.
    void listRecord(int32_t uri, const QString& number, const QString& title);
    // The URI of the selected attach row; 0 when none is selected.
    int32_t selectedUri() const;
    // Places the OCR text into the record's notes or into the user-defined field the job
    // names; failures are passed over.
    void placeOcrText(TrimContext::Record& record, const QString& text);
    OcrAction attachOcrAction() const;
    // The OCR rendition of the attach commands (asks before replacing one of its kind).
    void addAttachOcrRendition(TrimContext::Record& record, const QString& document, const QString& text);
    void carryAttachOcrText(TrimContext::Record& record, const QString& document, JobSettings_Class& job);
    // The common start of New Revision and New Rendition: the chosen record (checked: not
    // out), the saved-record result set to it; null when the command ends here.
    std::unique_ptr<TrimContext::Record> attachTarget();
    // Clears the OCR flags of the document after an attach saved its record.
    void attachSaved();

    int32_t m_outcome = NotFiled;
    bool m_loaded = false;
    bool m_closeAtOnce = false;
    bool stopIt = false;
    bool isRunning = false;
    int32_t uri = 0;
    std::unique_ptr<TrimContext::RecordSearch> TRIMRecordResults;
};
