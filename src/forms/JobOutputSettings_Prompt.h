#pragma once
// The output prompt before a capture: the operator confirms or changes the job's output
// folder, the base file name and the next number of its output files.
//
// One window serves one prompt: the caller makes it, calls Prompt and reads the three
// values afterwards.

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
    // what the operator confirmed), false when cancelled.
    bool Prompt(const QString& outputFolder, const QString& baseFileName, const QString& nextNumber);

    QString DefaultOutputFolder() const;
    QString ImageBaseFilename() const;
    QString ImageNextNumber() const;

    // OK is refused with a message while the next number is not a whole number of 0 or
    // more, or the output folder is empty.
    void done(int result) override;

    QLabel* lblOutputFolder = nullptr;
    QLineEdit* DefaultOutputFolder_TextBox = nullptr;
    QLabel* lblBaseFileName = nullptr;
    QLineEdit* ImageBaseFilename_TextBox = nullptr;
    QLabel* lblNextNumber = nullptr;
    QLineEdit* ImageNextNumber_TextBox = nullptr;
    QPushButton* Browse_Button = nullptr;
    QPushButton* OK_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;
};
