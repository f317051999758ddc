#pragma once
// "<title> - OCR Document": OCR of the working document on demand with the internal engine.
// The operator chooses the pages and the clean-up, reads them into the results text (with
// questionable words offered in the corrections dialog when "Verify" is ticked), tidies the
// text and accepts it as the document's OCR text ("ocroutput.txt" in the cache folder) or
// rejects it.

#include "forms/SettingsControlBinding.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <cstdint>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSlider;

class InternalOCR_Form : public QDialog
{
    Q_OBJECT
public:
    explicit InternalOCR_Form(const QString& fileToOcr, QWidget* parent = nullptr);
    ~InternalOCR_Form() override;

    // Loads the window and shows it modally until Accept, Reject or its close box.
    void Show();

    // True while the window is loaded.
    [[nodiscard]] static bool OCRFormOpen();
    // The accepted text's file: "ocroutput.txt" in the cache folder.
    static QString AdHocOCRTextPath();

    int32_t PageCount() const { return m_pageCount; }
    [[nodiscard]] bool Running() const { return m_running; }

    QLineEdit* FilePath_TextBox = nullptr;
    QLineEdit* StartPage_TextBox = nullptr;
    QLineEdit* EndPage_TextBox = nullptr;
    QPlainTextEdit* OCRResults_TextBox = nullptr;
    QCheckBox* Deskew_CheckBox = nullptr;
    QCheckBox* DespeckleFine_CheckBox = nullptr;
    QCheckBox* DespeckleRough_CheckBox = nullptr;
    QCheckBox* Negate_CheckBox = nullptr;
    QCheckBox* RemoveBlackBorder_CheckBox = nullptr;
    QCheckBox* AutoZone_CheckBox = nullptr;
    QCheckBox* Verify_CheckBox = nullptr;
    QSlider* OCRConfidence_HScrollBar = nullptr;
    QLineEdit* OCRConfidence_TextBox = nullptr;
    QLabel* ProgressUpdate_Label = nullptr;
    QPushButton* OCR_Button = nullptr;
    QPushButton* CleanText_Button = nullptr;
    QPushButton* EraseText_Button = nullptr;
    QPushButton* CopyToClipboard_Button = nullptr;
    QPushButton* Accept_Button = nullptr;
    QPushButton* Reject_Button = nullptr;

    static constexpr const char* PositionKey = "OCR1";

    // Escape and the close box: during a run they stop it; otherwise as "&Reject".
    void reject() override;

private:
    // The run's options bound to the user's OCR settings: shown on opening, kept on closing.
    void bindSettings();
    void Form_Load();
    // Stores the options; false (told, the window stays) when they could not be stored.
    [[nodiscard]] bool Form_QueryUnload();
    void OCR_Button_Click();
    void RunOCR(const QString& file);
    void Accept_Button_Click();
    void Reject_Button_Click();
    void CopyToClipboard_Button_Click();
    void unload(int result);
    // A failed check: the warning, and the focus on the box.

    QString m_file;
    int32_t m_pageCount = 0;
    bool m_running = false;
    bool m_unloaded = false;
    QList<SettingsControlBinding> m_bindings;
};
