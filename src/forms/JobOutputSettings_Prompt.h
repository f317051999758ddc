#pragma once
// The output prompt before a capture ("<title> - Prompt For Job Output Settings"): the
// operator confirms or changes the job's output folder, the base file name and the next
// number of its output files.
//
// One window serves one prompt: the caller makes it, calls Prompt and reads the three
// values afterwards. Its place is kept under "Job_Output_Settings_Prompt_Form".

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

class JobOutputSettings_Prompt : public QDialog
{
    Q_OBJECT
public:
    explicit JobOutputSettings_Prompt(QWidget* parent = nullptr);

    // Shows the values modally; true when OK was pressed (the values below then hold
    // what the operator confirmed), false when cancelled. The values stay as given
    // until OK takes the boxes.
    [[nodiscard]] bool Prompt(const QString& outputFolder, const QString& baseFileName,
                              const QString& nextNumber);

    QString DefaultOutputFolder() const;
    QString ImageBaseFilename() const;
    QString ImageNextNumber() const;

    // OK trims the boxes (a blank next number becomes "0") and offers to create a
    // missing folder; a folder that is refused or cannot be made (the reason is shown)
    // keeps the window open.
    void done(int result) override;

    static constexpr const char* PositionKey = "Job_Output_Settings_Prompt_Form";

    QLabel* lblOutputFolder = nullptr;
    QLineEdit* DefaultOutputFolder_TextBox = nullptr;
    QLabel* lblBaseFileName = nullptr;
    QLineEdit* ImageBaseFilename_TextBox = nullptr;
    QLabel* lblNextNumber = nullptr;
    QLineEdit* ImageNextNumber_TextBox = nullptr;
    QPushButton* Browse_Button = nullptr;
    QPushButton* Defaults_Button = nullptr;
    QPushButton* OK_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;

protected:
    [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showDefaults();
    QString m_folder, m_baseName, m_nextNumber;
};
