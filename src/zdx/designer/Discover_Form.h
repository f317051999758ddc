#pragma once
// The discovery settings of one field of the current ZDX: search terms looked for among
// the OCR words of the field's zone, where the target words lie relative to a term, and
// how much is returned. The dialog writes into the field; the ZDX Admin window stores it.

#include <QDialog>
#include <QList>

#include <cstdint>

class QCheckBox;
class QLabel;
class QPushButton;
class QLineEdit;
class QRadioButton;

class Discover_Form : public QDialog
{
    Q_OBJECT
public:
    explicit Discover_Form(QWidget* parent = nullptr);
    ~Discover_Form() override;

    // Loads field fieldIndex (the ZDX Admin window's CurrentIndex; -1 shows the design
    // values and stores nothing) and shows the dialog modally.
    void ShowSettings(int32_t fieldIndex);
    // Writes the dialog into the field; always true.
    [[nodiscard]] bool SaveSettings();

    QList<QRadioButton*> SearchZoneSize_Option; // Fixed, Fixed Relative To Corner, Expand to Whole Page
    QLineEdit* SearchTerms_Textbox = nullptr;
    QCheckBox* PartialSearchMatch_Checkbox = nullptr;
    QCheckBox* ShowSearchBorder_Checkbox = nullptr;
    QList<QRadioButton*> TargetWordLocation_Option; // Right, Left, Bottom, Top, Anywhere
    QList<QRadioButton*> TargetReturnType_Option;   // Words, Lines, Zone
    QLineEdit* TargetReturnWordCount_textbox = nullptr;
    QLineEdit* TargetReturnLineCount_textbox = nullptr;
    QLabel* TargetWordContains_Label = nullptr;
    QLineEdit* TargetWordContains_Textbox = nullptr;
    QCheckBox* DisplayOCRWordList_Checkbox = nullptr;
    QPushButton* OK_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;

private:
    void LoadSettings();
    void TargetReturnType_Click(int type);

    int32_t m_fieldIndex = -1;
};
