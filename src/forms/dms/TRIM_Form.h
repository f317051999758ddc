#pragma once
// "Profile Into TRIM Captura 4.3": files one output document into a TRIM 4.3 records system
// through the API server. The frame "Profile New Record" makes a new record of a chosen
// record type in a chosen container and catalogues the file into it (TRIM_Form.cpp); the
// frame "Attach to an existing record" searches the records and puts the file into one of
// them (TRIM_Form_Attach.cpp). The page OCR text goes along into the notes, an attribute or
// an OCR rendition record related to the main one.
//
// ShowForm loads the dialog (connecting to the server), shows it modally and returns the
// outcome: 0 filing failed, 1 filed, 2 not filed.

#include "platform/dms/trim43/Trim43Api.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TRIM_Form : public QDialog
{
    Q_OBJECT
public:
    explicit TRIM_Form(QWidget* parent = nullptr);
    ~TRIM_Form() override;

    // Puts the path into txtFilePath, loads the dialog, shows it modally and returns the
    // outcome (0, 1 or 2).
    int32_t ShowForm(const QString& trim_file_path);
    // Catalogues one file into a new record of the record type in the container of that uri
    // (0 or less: none); itmX receives the status row. The outcome and the row tell the result.
    void CatalogOneFile(const QString& fullFileName, const QString& CurrentFile,
                        const Trim43::RecordType& RecordType, int32_t locContainerUri, QTreeWidgetItem*& itmX,
                        bool confirmEach);
    int32_t outcome() const { return m_outcome; }
    int32_t selectedRecordTypeUri() const { return m_selectedRecordTypeUri; }
    int32_t selectedContainerUri() const { return m_selectedContainerUri; }

    QLineEdit* txtFilePath = nullptr;
    QGroupBox* fraNewRecord = nullptr;
    QLineEdit* RecordTypeTB = nullptr;
    QLineEdit* Container_Textbox = nullptr;
    QLineEdit* Default_Title_TextBox = nullptr;
    QLineEdit* UseValue_Textbox = nullptr;
    QLineEdit* InField_Textbox = nullptr;
    QPushButton* btnSelectRecordType = nullptr;
    QPushButton* btnSelectContainer = nullptr;
    QCheckBox* confirmCheck = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QTreeWidget* lstLog = nullptr;
    QGroupBox* fraAttach = nullptr;
    QTreeWidget* TrimRecord_ListView = nullptr;
    QPushButton* cmdSearch = nullptr;
    QPushButton* cmdAttach = nullptr;
    QPushButton* cmdCancel1 = nullptr;
    QPushButton* btnClose = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void buildControls();
    // Loading: caption, position, columns, connection, the job's values. False when the
    // dialog closed again without filing.
    [[nodiscard]] bool load();
    void enableControls(bool enable);
    void storeTextBoxes();
    void finish(int32_t result);
    void dropConnection();

    void btnSelectRecordType_Click();
    void btnSelectContainer_Click();
    void btnOK_Click();
    void cmdCancel_Click();
    void btnClose_Click();
    // Records a status in the row's second column.
    static void setStatus(QTreeWidgetItem* row, const QString& status);
    // The OCR rendition of the record: a related record holding the OCR text file. False
    // with the reason in *error.
    [[nodiscard]] bool attachRendition(const Trim43::RecordType& type, const Trim43::Record& main,
                                       int32_t locContainerUri, const QString& documentPath, QString* error);

    // The attach frame (TRIM_Form_Attach.cpp).
    void listOpenedRecord();
    void cmdSearch_Click();
    void cmdAttach_Click();
    void attachTo(const QString& path);

    std::unique_ptr<Trim43::Application> TRIMapp;
    int32_t m_selectedRecordTypeUri = 0;
    int32_t m_selectedContainerUri = 0;
    std::unique_ptr<Trim43::Search> srch;
    std::unique_ptr<Trim43::Record> rec;
    std::unique_ptr<Trim43::SearchResults> Results;
    int32_t uri = 0;
    bool ok = false;
    int32_t m_outcome = 2;
};
