#pragma once
// "New Rubber Stamp": the text of a new rubber stamp, with buttons that put the date and
// the time-and-date placeholders in at the caret. The text shows the stored tokens as
// their placeholders and gives them back as tokens.

#include <QDialog>
#include <QString>

#include <functional>

class QPlainTextEdit;
class QPushButton;

class InputRubberStampText_Form : public QDialog
{
    Q_OBJECT
public:
    explicit InputRubberStampText_Form(QWidget* parent = nullptr);
    ~InputRubberStampText_Form() override;

    // Shows the dialog modally with the most recent stamp text; on OK the trimmed text,
    // its placeholders turned back into tokens, goes to takeIntoUse.
    static void GetNewStampText(QWidget* owner, const std::function<void(const QString&)>& takeIntoUse);

    // The text as it will be stored (placeholders as tokens, trimmed); set on OK.
    QString StampText() const { return m_stampText; }

    QPlainTextEdit* txtStampText = nullptr;
    QPushButton* Date_Button = nullptr;
    QPushButton* TimeDate_Button = nullptr;
    QPushButton* OK_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;

private:
    void insertAtCaret(const QString& text);
    void OK_Button_Click();

    QString m_stampText;
};
