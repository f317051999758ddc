#pragma once
// "<title> - OCR Document" for jobs set to the second OCR engine: the operator chooses the
// pages and the clean-up, reads them with the second engine into the results text, tidies
// the text and accepts it as the document's OCR text ("ocroutput.txt" in the cache folder)
// or rejects it. Only the chosen pages, cleaned as the boxes ask, are handed to the engine,
// as a working copy in the cache folder: the document itself is never given to it.

#include "platform/imaging/ImageControl.h"

#include "forms/SettingsControlBinding.h"

#include <QDialog>
#include <QString>

#include <cstdint>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class OmniPageOCR_Form : public QDialog
{
    Q_OBJECT
public:
    explicit OmniPageOCR_Form(const QString& fileToOcr, QWidget* parent = nullptr);
    ~OmniPageOCR_Form() override;

    // Loads the window and shows it modally until Accept, Reject or its close box.
    void Show();
    // True while the window is loaded.
    [[nodiscard]] static bool OCRFormOpen();
    // The working copy the engine reads: "omnipageocr.tif" in the cache folder.
    static QString WorkCopyPath();

    int32_t PageCount() const { return m_pageCount; }

    QLineEdit* txtFile = nullptr;
    QLineEdit* txtStartPage = nullptr;
    QLineEdit* txtEndPage = nullptr;
    QPlainTextEdit* txtResult = nullptr;
    QCheckBox* chkDeskew = nullptr;
    QCheckBox* chkDespeckleFine = nullptr;
    QCheckBox* chkDespeckleRough = nullptr;
    QCheckBox* chkNegate = nullptr;
    QCheckBox* chkAutoZone = nullptr;
    QCheckBox* chkVerify = nullptr;
    QPushButton* cmdOCR = nullptr;
    QPushButton* cmdCleanText = nullptr;
    QPushButton* cmdEraseText = nullptr;
    QPushButton* cmdClipboard = nullptr;
    QPushButton* cmdAccept = nullptr;
    QPushButton* cmdReject = nullptr;
    // The image control of the window: its page count and clean-up.
    ImageControl picOCRImage;

    static constexpr const char* PositionKey = "OCR2";

    void reject() override;

private:
    void Form_Load();
    // Stores the options; false (told, the window stays) when they could not be stored.
    [[nodiscard]] bool Form_QueryUnload();
    void cmdOCR_Click();
    void cmdAccept_Click();
    void cmdReject_Click();
    void cmdClipboard_Click();
    void unload(int result);

    QString m_file;
    int32_t m_pageCount = 0;
    bool m_running = false;
    bool m_unloaded = false;
    QList<SettingsControlBinding> m_bindings;
};
