#pragma once
// The import window ("Import Image"): append the pages of an image or PDF file to the
// working document, or insert them before one of its pages. The window checks the page
// number, asks for the file (several files are combined into one first), copies the
// files that come with a single file into the job's work folder and refuses a file of
// an unknown type; what then happens to the working document is the main window's,
// handed in as the import call.
//
// The caller makes the window, hands in the import call, calls ShowDialog and reads
// UserCancelled and Imported afterwards.

#include "capture/Image_Code_ImportBatch.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

namespace Image_Code {
class WorkFile;
}

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class Import_Form : public QDialog
{
    Q_OBJECT
public:
    // What the main window imports: the file to convert (the chosen file, or the file
    // the chosen ones were combined into), the files whose pages it holds (first the one
    // whose name counts) and the page to insert before (0: append).
    struct ImportRequest
    {
        QString file;
        QStringList chosen;
        int32_t insertBefore = 0;
        bool combined = false; // file is the combined file, to be removed once imported
        // What the window tells the operator once the import is over: the chosen files
        // left out of the combination, with why, and the files cut short (the import
        // call adds a single file that was).
        QList<Image_Code::FileRefusal> refused;
        QStringList cutShort;
    };
    // True when the pages are in the working document.
    using ImportCall = std::function<bool(ImportRequest&)>;

    explicit Import_Form(QWidget* parent = nullptr);
    ~Import_Form() override;

    void setImportCall(ImportCall call) { m_import = std::move(call); }

    // With insertAllowed (a document is loaded) the window is shown modally with "Append
    // Pages" chosen and the page box holding insertBeforePage. Without, the import runs at
    // once, appending to an empty document. Returns once no import is running.
    void ShowDialog(int32_t insertBeforePage, bool insertAllowed);

    // True until a file was chosen.
    [[nodiscard]] bool UserCancelled() const { return m_userCancelled; }
    // True while an import runs.
    [[nodiscard]] bool StillProcessing() const { return m_stillProcessing; }
    // Pages were imported into the working document.
    [[nodiscard]] bool Imported() const { return m_imported; }

    void Import_Button_Click();
    void Cancel_Button_Click();
    // The method options: append disables the page box and its label, insert enables them.
    void AppendPages_OptionButton_Click();
    void InsertPages_OptionButton_Click();

    // The file dialog's filters, as description and mask, in their order.
    static QList<std::pair<QString, QString>> FileFilters();

    QGroupBox* fraImportMethod = nullptr;
    QRadioButton* AppendPages_OptionButton = nullptr;
    QRadioButton* InsertPages_OptionButton = nullptr;
    QLabel* lblInsertBeforePage = nullptr;
    QLineEdit* InsertBeforePage_TextBox = nullptr;
    QPushButton* Import_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;

protected:
    [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The page to insert before, or 0 to append; -1 when the page box was refused (the
    // message was shown).
    int32_t checkedInsertPage();
    // The files to import, from the document-management source or the file dialog; empty
    // when none was chosen.
    QStringList chooseFiles();
    // Copies the index, zone-exception and original files of a single chosen file into
    // the job's work folder.
    void copyCompanionFiles(const QString& file);
    // Combines several files into a private working file after the question: the files
    // that can be read go in, the others are left out and listed in the request with
    // their reason. False when cancelled or when nothing could be combined (the operator
    // was told).
    [[nodiscard]] bool combineFiles(const QStringList& files, ImportRequest* request);
    // Tells the operator in one message which chosen files were left out and why, and
    // which were cut short.
    void reportBatch(const ImportRequest& request, qsizetype chosen);
    void finish();

    ImportCall m_import;
    // The file the chosen files are combined into, removed when the import is over.
    std::unique_ptr<Image_Code::WorkFile> m_combined;
    bool m_userCancelled = true;
    bool m_stillProcessing = false;
    bool m_imported = false;
};
