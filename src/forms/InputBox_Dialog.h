#pragma once
// A one-line question: a prompt, a text box holding a default answer, "OK" and "Cancel".
// Shown through ShowModal, so tests answer it by filling txtInput and accepting.

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;

class InputBox_Dialog : public QDialog
{
    Q_OBJECT
public:
    explicit InputBox_Dialog(QWidget* parent = nullptr);

    // Asks modally; the text typed, or an empty text when the operator cancelled.
    QString Ask(const QString& prompt, const QString& title, const QString& defaultAnswer);

    QLabel* lblPrompt = nullptr;
    QLineEdit* txtInput = nullptr;
};

// Asks with a new dialog over parent (see InputBox_Dialog::Ask).
QString InputBox(QWidget* parent, const QString& prompt, const QString& title, const QString& defaultAnswer);
