#pragma once
// The index-format editor behind "Define Format": the index-file format of the current ZDX
// and, for the custom format, the settings of its two index files with their header, data
// and trailer records. Records are shown with names ("<<Amount>>") and stored with the
// numbered tokens ("<<F2>>"). Nothing reaches the ZDX before Save; the ZDX Admin window's
// Apply or OK stores it.

#include "zdx/designer/CustomOutput_Rules.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class ZDX_Class;

class ZDX_CustomisedOutput_Form : public QDialog
{
    Q_OBJECT
public:
    explicit ZDX_CustomisedOutput_Form(QWidget* parent = nullptr);
    ~ZDX_CustomisedOutput_Form() override;

    void done(int result) override;

    // The box insertions go into: 1 data, 2 header, 3 trailer.
    int32_t ActiveBox() const { return m_activeBox; }
    void SetActiveFormatBox(int32_t box);
    // Inserts the list entry (or the entries it stands for) into the box at its caret.
    void InsertFieldIntoTextBox(int32_t box, const QString& item, bool focus);

    QList<QRadioButton*> IndexFormatType_OptionButton; // 0 default CSV, 1 custom CSV, 2 XML, 3 none
    QGroupBox* OutputFile_Frame = nullptr;
    QComboBox* OutputFile_ComboBox = nullptr;
    QLineEdit* OptionalOutputFolder_Textbox = nullptr;
    QPushButton* cmdBrowseOutput = nullptr;
    QLineEdit* FileExtension_TextBox = nullptr;
    QLineEdit* FieldSeparator_TextBox = nullptr;
    QCheckBox* UseFixedWidthFields_CheckBox = nullptr;
    QCheckBox* UseQuotedFields_CheckBox = nullptr;
    QCheckBox* InsertCustomHeader_CheckBox = nullptr;
    QLineEdit* CustomHeader_TextBox = nullptr;
    QCheckBox* UseCustomDataFormat_CheckBox = nullptr;
    QPlainTextEdit* CustomDataFormat_TextBox = nullptr;
    QCheckBox* AppendCustomFooter_CheckBox = nullptr;
    QLineEdit* CustomFooter_TextBox = nullptr;
    QPushButton* Use_Data_Headings_Button = nullptr;
    QList<QFrame*> Highlight_Shape; // round the data, header and trailer boxes
    QGroupBox* AvailableFields_Frame = nullptr;
    QList<QRadioButton*> ListType_OptionButton; // system, fields, groups, zone images, group hits
    QListWidget* Field_ListBox = nullptr;
    QPushButton* InsertField_Button = nullptr;
    QLabel* Hint_Label = nullptr;
    QPushButton* Save_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;

protected:
    [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct FileEntries
    {
        QString folder;
        bool useHeader = false, useData = false, useTrailer = false;
        bool fixedWidth = false, quoted = true;
        QString extension, separator;
        QString header, data, trailer; // shown form
        // The formats as the ZDX held them when they were shown: what is not edited is
        // stored back as it was.
        QString storedHeader, storedData, storedTrailer;
    };

    void buildWindow();
    void BuildFieldLists();
    void LoadFileSettings();
    void IndexFormatType_Click(int option);
    void ShowFormatType(int32_t mode);
    void FillField_ListBox(int32_t box);
    [[nodiscard]] bool EntriesAreValid(int32_t file);
    [[nodiscard]] bool StoreFileEntries(int32_t file);
    void ShowFileEntries(int32_t file);
    void OutputFile_Click();
    // Takes the output format into the ZDX (stored by ZDX Admin's OK); false (logged) when
    // it could not be taken.
    [[nodiscard]] bool SaveOutputSettings(bool custom);
    void Save_Button_Click();
    void InsertField_Button_Click();
    int selectedOption() const;
    QString boxText(int32_t box) const;
    ZDX_Tokens::Names names() const;

    ZDX_Class* m_zdx = nullptr;
    CustomOutput_Rules::FieldLists m_lists;
    std::array<FileEntries, 2> m_files;
    int32_t m_shownFile = -1;
    int32_t m_activeBox = 0;
    bool m_positionSaved = false;
};
