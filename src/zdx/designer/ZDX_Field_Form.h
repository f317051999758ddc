#pragma once
// "ZDX Field Settings": the rules of one field of the current ZDX (ZDX_Form::CurrentIndex),
// or of its field defaults (index below 0). This window holds the Format, Zone and
// OCR/ICR/OMR rules a designed form needs; the other rule tabs of the field are not edited
// here and keep their stored values. Every check runs before anything is written, and the
// data type too is written only by a save, so a refused save and Cancel leave the field as
// it was.

#include <QDialog>
#include <QList>

#include <cstdint>
#include <memory>

class PageView;
class PixImage;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;
class ZDX_Field_Class;
class ZDX_Form;

class ZDX_Field_Form : public QDialog
{
    Q_OBJECT
public:
    explicit ZDX_Field_Form(ZDX_Form* admin, QWidget* parent = nullptr);

    // Loads the field at the Admin window's CurrentIndex and shows the window modally.
    void ShowDialog();

    void LoadIndex();
    // Checks every rule, then writes them; false (with its message, nothing written) when
    // a check fails.
    bool SaveIndex();
    // Saves, then reads the field's zone of the template page (the debug image when one is
    // loaded) with the field's barcode or OCR reader and shows the value, the value after
    // the field's rules and the confidence.
    void Test_Button_Click();

    QTabWidget* Rule_SSTab = nullptr;
    // Format
    QLineEdit* Field_Name_Textbox = nullptr;
    QCheckBox* Mandatory_Checkbox = nullptr;
    QCheckBox* DisableDataEntry_Checkbox = nullptr;
    QList<QRadioButton*> optZoneType; // alpha-numeric, numeric, date
    QList<QRadioButton*> optCase;     // none, upper, lower, title, sentence
    QLineEdit* ZDXMinLength_TextBox = nullptr;
    QLineEdit* ZDXMaxLength_TextBox = nullptr;
    QLineEdit* ZDXRangeFrom_TextBox = nullptr;
    QLineEdit* ZDXRangeTo_TextBox = nullptr;
    QLineEdit* ZDXFillZeros_TextBox = nullptr;
    QComboBox* ZDXFormat_ComboBox = nullptr; // the formats of the chosen data type
    // Zone
    QLineEdit* ZDXFieldLeft_TextBox = nullptr;
    QLineEdit* ZDXFieldTop_TextBox = nullptr;
    QLineEdit* ZDXFieldRight_TextBox = nullptr;
    QLineEdit* ZDXFieldBottom_TextBox = nullptr;
    QLineEdit* ZDXFieldPageNumber_TextBox = nullptr;
    // BCR
    QCheckBox* UseFieldAsBCRZone_CheckBox = nullptr;
    QComboBox* Barcodes_ComboBox = nullptr;
    QLineEdit* ReadBarcodeNumber_TextBox = nullptr;
    QLineEdit* BarcodeStartsWith_TextBox = nullptr;
    QLineEdit* BarcodeMinimumLength_Textbox = nullptr;
    QLineEdit* BarcodeMaximumLength_Textbox = nullptr;
    // OCR/ICR/OMR
    QCheckBox* UseFieldAsOCRZone_CheckBox = nullptr;
    QLineEdit* OCRConfidenceThreshold_TextBox = nullptr;
    QCheckBox* UseFieldAsOMRZone_CheckBox = nullptr;
    QLineEdit* HitValue_TextBox = nullptr;
    QLineEdit* MissValue_TextBox = nullptr;
    QLineEdit* HitFillMinimumPercentage_TextBox = nullptr;
    QLineEdit* HitFillMaximumPercentage_TextBox = nullptr;
    QLineEdit* HitFillQuestionablePercentage_TextBox = nullptr;
    QLineEdit* FieldOMRBorderPercentage_TextBox = nullptr;
    QLineEdit* FieldOMRAdjustedHeight_TextBox = nullptr;
    QLineEdit* FieldOMRAdjustedWidth_TextBox = nullptr;

    // Processing and Output
    QLineEdit* ZDXRemoveFieldInputCharacters_TextBox = nullptr;
    QLineEdit* ZDXRemoveFieldCharacters_TextBox = nullptr;

    // Test: the field's zone of the template (or debug) page read with its reader
    QLineEdit* Field_Value_TextBox = nullptr;
    QComboBox* Validated_Field_Value_ComboBox = nullptr;
    QLineEdit* Confidence_TextBox = nullptr;
    QPushButton* Test_Button = nullptr;
    QLabel* TestCaption_Label = nullptr; // "Recognition Result for Field n (name)"
    QLineEdit* Fill_TextBox = nullptr;
    QLabel* ImageCaption_Label = nullptr; // "Template Image" or "Debug Image"
    QLabel* ImagePath_Label = nullptr;
    QLabel* Dimensions_Label = nullptr;
    QLabel* BCType_Label = nullptr;
    PageView* picImage = nullptr;         // the template (or debug) page the zone is read from
    PageView* picTMP_Original = nullptr;  // "Zone Before Enhancement"; the ruler works on it
    PageView* picTMP = nullptr;           // the zone as the reader worked on it (hidden)
    PageView* picTmp_Enhanced = nullptr;  // "Zone After Enhancement"
    std::shared_ptr<PixImage> picTMP1;    // the ruler's last selection
    QPushButton* Load_Debug_Button = nullptr;
    QList<QPushButton*> DefineFieldArea_Button; // 0 on the Location frame, 1 beside the tabs
    QPushButton* ResetFieldArea_Button = nullptr;
    QMenu* mnuPopUp = nullptr;
    QAction* mnuPopUpRuler = nullptr;
    // Chooses a sample document that stands in for the template in tests and zone drawing.
    void Load_Debug_Button_Click();
    // Draws the field's area in the zone designer (one-field mode).
    void DefineFieldArea_Button_Click();
    void ResetFieldArea_Button_Click();
    // The Test tab came into view: its page image shown.
    void ShowTestImage();
    bool RulerMode() const { return m_rulerMode; }

    QPushButton* OK_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;
    QPushButton* Next_Button = nullptr;
    QPushButton* Previous_Button = nullptr;

private:
    ZDX_Field_Class* CurrentField() const;
    void navigate(int32_t index);
    void enableNavigation();
    // The Test tab, its reading and the field-area buttons (ZDX_Field_Form_Test.cpp).
    void buildTestTab();
    void enableTest();
    // The Test tab's page: page pageNumber of file into picImage ("" empties it).
    void showTestPage(const QString& file, int32_t pageNumber);
    // The results of a test emptied and the zone images hidden.
    void clearTestResults();
    bool testReaderChecked();
    QWidget* m_testTab = nullptr;
    QString m_testImageFile; // the file and page picImage shows
    int32_t m_testImagePage = 1;
    int32_t m_testFieldIndex = -2; // the field the Test tab last showed
    bool m_rulerMode = false;
    bool warn(const QString& text, int tab, QWidget* focus, int icon);
    // Fills the format list for the data type option and shows the format given.
    void fillFormats(int type, const QString& format);

    ZDX_Form* m_admin;
};
