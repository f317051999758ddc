#pragma once
// "<title> - OCR Corrections": the operator checks a word the OCR engine read with low
// confidence or a rejected character, shown framed on the image being read
// ("VelmoraOCRZone.tif" in the cache folder), and may step back through the words already
// stored in the OCR word table and correct them. The OCR handlers open it modally from
// inside a run; its ending buttons leave their answer in the run's state.

#include "recognition/OCRGlobals.h"

#include <QDialog>
#include <QRect>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

class OCRCorrections_Form : public QDialog
{
    Q_OBJECT
public:
    OCRCorrections_Form(RecognitionGlobals& state, OCRWordTableRecord& table, QWidget* parent = nullptr);
    ~OCRCorrections_Form() override;

    // Makes the OCR handlers show this dialog for every questionable word.
    static void Install();
    // Shows the live word and waits for an ending button.
    void Show();

    // The word shown: -1 the live word, else the index of a stored entry.
    int32_t CorrectionsWordPosition() const { return m_position; }
    // The frame around the word shown, in pixels of the page image.
    QRect WordFrame() const { return m_frame; }

    QScrollArea* picOCRZones = nullptr;
    QLabel* picOCRZonesImage = nullptr;
    QLineEdit* txtOCRText = nullptr;
    QPushButton* cmdFirstWord = nullptr;
    QPushButton* cmdPrevQuestWord = nullptr;
    QPushButton* cmdPrevWord = nullptr;
    QPushButton* cmdNextWord = nullptr;
    QPushButton* cmdNextQuestWord = nullptr;
    QPushButton* cmdLastWord = nullptr;
    QPushButton* Accept_Button = nullptr;
    QPushButton* AcceptAll_Button = nullptr;
    QPushButton* Erase_Button = nullptr;
    QPushButton* Discard_Button = nullptr;
    QPushButton* SkipPage_Button = nullptr;
    QPushButton* SkipAll_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;

    static constexpr const char* PositionKey = "OCRCorrections";

    // The window's close box and Escape leave the word as it was read.
    void reject() override;

private:
    void InitControls();
    void RefreshControls(int32_t entry);
    void showImage(const QRect& frame, int32_t scrollX, int32_t scrollY);
    void setBackButtons(bool enabled);
    void setForwardButtons(bool enabled);
    int32_t storedCount() const;
    [[nodiscard]] bool questionable(int32_t entry) const;

    void Accept_Button_Click(bool acceptAll);
    void Erase_Button_Click();
    void Discard_Button_Click();
    void SkipPage_Button_Click();
    void SkipAll_Button_Click();
    void Cancel_Button_Click();
    void cmdFirstWord_Click();
    void cmdPrevWord_Click();
    void cmdNextWord_Click();
    void cmdLastWord_Click();
    void cmdPrevQuestWord_Click();
    void cmdNextQuestWord_Click();
    void finish(int result);

    RecognitionGlobals& m_state;
    OCRWordTableRecord& m_table;
    int32_t m_position = -1;
    QRect m_frame;
};
