#pragma once
// The barcode cover sheets ("Velmora - Print Barcode"): previews and prints a barcode sheet
// from the saved definitions (the current one is the user's LastBarcodeName), with an
// optional caption band above the barcode and a numeric suffix that can count up from sheet
// to sheet, and edits the definitions (Save, New, Copy, Delete).
//
// Opened modally from the main window's "Print &Barcode", or through DisplayBarcode with a
// record number. Its place is kept under "PrintBarcode". Sheets go to the shared printer
// (PagePrinter). Sizes and offsets are in the barcode generator's pixels, printed at
// Barcode::kNaturalDpi.

#include <QDialog>
#include <QImage>
#include <QList>

class Barcode_Class;
class PagePrinter;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class PrintBarcode_Form : public QDialog
{
    Q_OBJECT
public:
    // The symbology styles, in the order of the style list.
    static constexpr int StyleCount = 19;
    static constexpr int PatchCodeStyle = 18;
    static QString StyleCaption(int style);
    static QString StyleDescription(int style);

    explicit PrintBarcode_Form(QWidget* parent = nullptr);
    void done(int result) override;

    // Selects the definition, puts the value and the caption into the first and second
    // boxes, builds the preview and shows the window modally.
    static void DisplayBarcode(const QString& definitionName, const QString& barcodeValue,
                               const QString& captionText, QWidget* parent = nullptr);

    // Builds the preview; false (with the message shown) when the value is blank or the
    // generator refused it.
    [[nodiscard]] bool PreviewBarcode();
    // Prints the sheets (the "&Print Barcode" button).
    void PrintBarcode();
    // Stores the window into the current definition (the "&Save Barcode" button).
    // Stores the boxes into the current definition; a failure is told (the boxes stay).
    void SaveBarcode();

    // The suffix plus 1, with at least as many digits as it had (009 gives 010).
    static QString IncreasedSuffix(const QString& suffix);
    // Height of the caption band of a font size: 100 times it divided by 72, rounded.
    static int CaptionBandHeight(int fontSize);

    const QImage& PreviewImage() const { return m_preview; }

    QComboBox* Barcodes_ComboBox = nullptr;
    QLineEdit* BarcodeValue_TextBox = nullptr;
    QLineEdit* Caption_TextBox = nullptr;
    QLineEdit* BarcodeSuffix_TextBox = nullptr;
    QComboBox* BarcodeStyle_ComboBox = nullptr;
    QLabel* StyleDescription_Label = nullptr;
    QLineEdit* BarcodeHeight_TextBox = nullptr;
    QLineEdit* BarcodeBarsize_TextBox = nullptr;
    QLineEdit* BarcodeValueGap_TextBox = nullptr;
    QLineEdit* BarcodeFontSize_TextBox = nullptr;
    QLabel* PrinterName_Label = nullptr;
    QLineEdit* BarcodeCopies_TextBox = nullptr;
    QLineEdit* XOffset_TextBox = nullptr;
    QLineEdit* YOffset_TextBox = nullptr;
    QCheckBox* PrintVertically_CheckBox = nullptr;
    QCheckBox* Increment_CheckBox = nullptr;
    QLabel* Preview_Image = nullptr;
    QLabel* Status_Label = nullptr;
    QPushButton* New_Button = nullptr;
    QPushButton* Copy_Button = nullptr;
    QPushButton* Delete_Button = nullptr;
    QPushButton* Preview_Button = nullptr;
    QPushButton* Print_Button = nullptr;
    QPushButton* Save_Button = nullptr;
    QPushButton* SelectPrinter_Button = nullptr;
    QPushButton* Close_Button = nullptr;

    static constexpr const char* PositionKey = "PrintBarcode";

protected:
    [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Saves the settings, makes the selection the current definition and loads it.
    void SelectDefinition(int index);
    void Load_Report(Barcode_Class& barcode);
    void ApplyStyle(int style);
    void FillBlankBoxes();
    void AddBarcode(bool copy);
    void Delete_Button_Click();
    void SelectPrinter_Button_Click();
    void ShowPrinterName();
    // Writes the window into the definition (with its automatic saving on for the writes).
    // False when a value could not be stored (logged).
    [[nodiscard]] bool storeInto(Barcode_Class& barcode);
    // True when a setting the print run compares differs from the definition.
    [[nodiscard]] bool printSettingsDiffer(Barcode_Class& barcode);
    void printSheets();
    // Disables the buttons and shows the hourglass while a command runs.
    template <typename Fn> void runCommand(Fn&& fn);
    void setCommandButtonsEnabled(bool on);
    QString valueText() const;

    QImage m_preview;
    bool m_previewFailed = false;
    bool m_loading = false;
    QString m_selectedName;
};
