#pragma once
// The file-type window ("Select File Types") of a job or routing type: the file-name
// patterns of the files to import and of the files to delete, and the image type that
// files with an unknown extension are imported as. The caller passes the lists in, shows
// the window with ShowDialog and, when it returns true, reads ImportFiles, DeleteFiles and
// ImportUnsupportedAs.

#include <QDialog>
#include <QString>
#include <QStringList>

#include <cstdint>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class ImportFileType_Form : public QDialog
{
    Q_OBJECT
public:
    explicit ImportFileType_Form(QWidget* parent = nullptr);
    ~ImportFileType_Form() override;

    // Fills both lists and the combo (unsupportedAs: an image-type code, -1 for "(Don't
    // Import)") and shows the window modally; true unless cancelled.
    [[nodiscard]] bool ShowDialog(const QStringList& importFiles, const QStringList& deleteFiles,
                                  int32_t unsupportedAs);

    QStringList ImportFiles() const;
    QStringList DeleteFiles() const;
    // The combo's index, which is the image-type code; -1 for index 0 or none.
    int32_t ImportUnsupportedAs() const;

    // The import list of "&Defaults".
    static QStringList DefaultImportFiles();

    void AddImportFile_Button_Click();
    void RemoveImportFile_Button_Click();
    void AddDeleteFile_Button_Click();
    void RemoveDeleteFile_Button_Click();
    void Defaults_Button_Click();
    void OK_Button_Click();
    void Cancel_Button_Click();

    QGroupBox* fraImportFiles = nullptr;
    QListWidget* ImportFiles_ListBox = nullptr;
    QLineEdit* ImportFile_TextBox = nullptr;
    QPushButton* AddImportFile_Button = nullptr;
    QPushButton* RemoveImportFile_Button = nullptr;
    QLabel* lblUnsupportedFileType = nullptr;
    QComboBox* UnsupportedFileType_ComboBox = nullptr;
    QGroupBox* fraDeleteFiles = nullptr;
    QListWidget* DeleteFiles_ListBox = nullptr;
    QLineEdit* DeleteFile_TextBox = nullptr;
    QPushButton* AddDeleteFile_Button = nullptr;
    QPushButton* RemoveDeleteFile_Button = nullptr;
    QPushButton* Defaults_Button = nullptr;
    QPushButton* OK_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;

private:
    static void addFromBox(QListWidget& list, QLineEdit& box);
    static void removeSelected(QListWidget& list);
    static QStringList itemsOf(const QListWidget& list);
};
