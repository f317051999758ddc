#pragma once
// "Spelling": deals with one word the dictionary does not know. The operator ignores it
// once or for the rest of the run, adds it to the dictionary, or changes it, once or for
// all later occurrences. The caller shows it with ShowDialog and then reads
// UserCancelled(), IgnoringWord() and the Change To text (the replacement). The dialog is
// hidden between uses and keeps its results; closing it with the window's close box reads
// as a cancel.

#include <QDialog>
#include <QString>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class SpellingDict_Class;

class Spelling_Dialog : public QDialog
{
    Q_OBJECT
public:
    explicit Spelling_Dialog(QWidget* parent = nullptr);
    ~Spelling_Dialog() override;

    // Puts the word in both text boxes, fills the suggestions and shows the dialog modally.
    void ShowDialog(SpellingDict_Class* dictionary, const QString& misspeltWord);

    [[nodiscard]] bool UserCancelled() const { return m_userCancelled; }
    [[nodiscard]] bool IgnoringWord() const { return m_ignoringWord; }
    // The replacement: the Change To text.
    QString ChangeTo() const;

    // The window's close box and Escape: the dialog is unloaded, its results a cancel.
    void reject() override;

    QGroupBox* NotInDictionary_Frame = nullptr;
    QLineEdit* NotFoundWord_TextBox = nullptr;
    QPushButton* Ignore_Button = nullptr;
    QPushButton* IgnoreAll_Button = nullptr;
    QPushButton* Add_Button = nullptr;
    QGroupBox* ChangeTo_Frame = nullptr;
    QLineEdit* ChangeTo_TextBox = nullptr;
    QLabel* Suggestions_Label = nullptr;
    QListWidget* Suggestions_ListBox = nullptr;
    QPushButton* Change_Button = nullptr;
    QPushButton* Suggest_Button = nullptr;
    QPushButton* ChangeAll_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;

protected:
    [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillSuggestions(const QString& text);
    void finish(bool cancelled, bool ignoring);
    [[nodiscard]] bool dictionaryContains(const QString& text) const;
    void NotFoundWord_TextBox_Change();
    void ChangeTo_TextBox_Change();
    void IgnoreAll_Button_Click();
    void Add_Button_Click();
    void ChangeAll_Button_Click();
    void Suggestions_ListBox_Click();
    void Suggestions_ListBox_DblClick();

    SpellingDict_Class* m_dictionary = nullptr;
    bool m_userCancelled = true;
    bool m_ignoringWord = false;
};
