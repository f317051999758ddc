/*
 * Runs one round of a spelling query: ShowDialog() loads a dictionary and a word, the text boxes'
 * change signals keep the buttons and tooltips in step, and a button press ends the round. The
 * buttons that end it go through finish(), which stores two result flags and closes the dialog,
 * while the close box and Escape go through reject(). The flags, the dictionary pointer and the
 * text boxes are the shared state. The dictionary pointer is borrowed and may be null, so each use
 * of it is guarded.
 */
#include "forms/Spelling_Dialog.h"

#include "foundation/MsgBox.h"
#include "recognition/SpellingDict_Class.h"
#include "foundation/Trap.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Auto-default is switched off because a push button in a QDialog has it on by default, and Enter
// could then press whichever button Qt picked. With it off, Enter presses a button only while
// eventFilter() has made Change the default. The owner deletes the button.
QPushButton* makeButton(QWidget* owner, const QString& caption, const QString& name)
{
    auto* button = new QPushButton(caption, owner);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}
} // namespace

Spelling_Dialog::Spelling_Dialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Spelling_Dialog"));
    setWindowTitle(QStringLiteral("Spelling"));

    // Qt's Tab order follows the order in which the widgets are created, so moving a creation line
    // also changes keyboard navigation.
    NotInDictionary_Frame = new QGroupBox(QStringLiteral("Not in Dictionary"), this);
    NotInDictionary_Frame->setObjectName(QStringLiteral("NotInDictionary_Frame"));
    NotFoundWord_TextBox = new QLineEdit(NotInDictionary_Frame);
    NotFoundWord_TextBox->setObjectName(QStringLiteral("NotFoundWord_TextBox"));
    Ignore_Button =
        makeButton(NotInDictionary_Frame, QStringLiteral("&Ignore"), QStringLiteral("Ignore_Button"));
    // The mnemonic is G because Ignore already takes Alt+I; likewise Change All uses H because
    // Change takes C.
    IgnoreAll_Button =
        makeButton(NotInDictionary_Frame, QStringLiteral("I&gnore All"), QStringLiteral("IgnoreAll_Button"));
    Add_Button = makeButton(NotInDictionary_Frame, QStringLiteral("&Add"), QStringLiteral("Add_Button"));
    auto* notFound = new QGridLayout(NotInDictionary_Frame);
    notFound->addWidget(NotFoundWord_TextBox, 0, 0, 1, 3);
    notFound->addWidget(Ignore_Button, 1, 0);
    notFound->addWidget(IgnoreAll_Button, 1, 1);
    notFound->addWidget(Add_Button, 1, 2);

    ChangeTo_Frame = new QGroupBox(QStringLiteral("Change To"), this);
    ChangeTo_Frame->setObjectName(QStringLiteral("ChangeTo_Frame"));
    ChangeTo_TextBox = new QLineEdit(ChangeTo_Frame);
    ChangeTo_TextBox->setObjectName(QStringLiteral("ChangeTo_TextBox"));
    Suggestions_Label = new QLabel(QStringLiteral("Suggestions:"), ChangeTo_Frame);
    Suggestions_Label->setObjectName(QStringLiteral("Suggestions_Label"));
    Suggestions_ListBox = new QListWidget(ChangeTo_Frame);
    Suggestions_ListBox->setObjectName(QStringLiteral("Suggestions_ListBox"));
    Suggestions_Label->setBuddy(Suggestions_ListBox);
    Change_Button = makeButton(ChangeTo_Frame, QStringLiteral("&Change"), QStringLiteral("Change_Button"));
    Suggest_Button = makeButton(ChangeTo_Frame, QStringLiteral("&Suggest"), QStringLiteral("Suggest_Button"));
    ChangeAll_Button =
        makeButton(ChangeTo_Frame, QStringLiteral("C&hange All"), QStringLiteral("ChangeAll_Button"));
    auto* changeButtons = new QVBoxLayout;
    changeButtons->addWidget(Change_Button);
    changeButtons->addWidget(Suggest_Button);
    changeButtons->addWidget(ChangeAll_Button);
    changeButtons->addStretch(1);
    auto* changeTo = new QGridLayout(ChangeTo_Frame);
    changeTo->addWidget(ChangeTo_TextBox, 0, 0);
    changeTo->addWidget(Suggestions_Label, 1, 0);
    changeTo->addWidget(Suggestions_ListBox, 2, 0);
    // The button column spans all three rows beside the text box, label and list. Adding it here
    // also gives the layout, created without a parent, its owner.
    changeTo->addLayout(changeButtons, 0, 1, 3, 1);

    Cancel_Button = makeButton(this, QStringLiteral("Cancel"), QStringLiteral("Cancel_Button"));
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(Cancel_Button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NotInDictionary_Frame);
    // The stretch factor gives this frame, and so the suggestion list, the extra height when the
    // window grows.
    layout->addWidget(ChangeTo_Frame, 1);
    layout->addLayout(bottom);

    ChangeTo_TextBox->installEventFilter(this);
    Suggestions_ListBox->installEventFilter(this);
    // textChanged fires for setText() as well as for typing, so ShowDialog() and clicks on a
    // suggestion refresh the buttons through the same handlers.
    connect(NotFoundWord_TextBox, &QLineEdit::textChanged, this, [this] { NotFoundWord_TextBox_Change(); });
    connect(ChangeTo_TextBox, &QLineEdit::textChanged, this, [this] { ChangeTo_TextBox_Change(); });
    connect(Ignore_Button, &QPushButton::clicked, this, [this] { finish(false, true); });
    connect(IgnoreAll_Button, &QPushButton::clicked, this, [this] { IgnoreAll_Button_Click(); });
    connect(Add_Button, &QPushButton::clicked, this, [this] { Add_Button_Click(); });
    connect(Change_Button, &QPushButton::clicked, this, [this] { finish(false, false); });
    connect(Suggest_Button, &QPushButton::clicked, this,
            [this] { FillSuggestions(ChangeTo_TextBox->text()); });
    connect(ChangeAll_Button, &QPushButton::clicked, this, [this] { ChangeAll_Button_Click(); });
    connect(Cancel_Button, &QPushButton::clicked, this, [this] { finish(true, false); });
    connect(Suggestions_ListBox, &QListWidget::itemClicked, this, [this] { Suggestions_ListBox_Click(); });
    connect(Suggestions_ListBox, &QListWidget::itemDoubleClicked, this,
            [this] { Suggestions_ListBox_DblClick(); });
    // No text has changed yet, so no signal has set the buttons. With both boxes empty this
    // disables Change, Suggest and Change All.
    ChangeTo_TextBox_Change();
    resize(420, 360);
}

Spelling_Dialog::~Spelling_Dialog() = default;

void Spelling_Dialog::ShowDialog(SpellingDict_Class* dictionary, const QString& misspeltWord)
{
    // Set before the texts, because their change handlers look words up in this dictionary.
    m_dictionary = dictionary;
    // The results start as a cancel and stay so until finish() records a choice.
    m_userCancelled = true;
    m_ignoringWord = false;
    NotFoundWord_TextBox->setText(misspeltWord);
    ChangeTo_TextBox->setText(misspeltWord);
    ChangeTo_TextBox_Change(); // the dictionary may have changed with the same text
    FillSuggestions(misspeltWord);
    ShowModal(*this);
}

QString Spelling_Dialog::ChangeTo() const
{
    return ChangeTo_TextBox->text();
}

// The Cancel button does not come this way: finish() calls done() directly, so the dictionary
// pointer is dropped only here. ShowDialog() sets it again for the next word.
void Spelling_Dialog::reject()
{
    // Unloaded: the dictionary is released and the results read as a cancel.
    m_dictionary = nullptr;
    m_userCancelled = true;
    m_ignoringWord = false;
    QDialog::reject();
}

// Makes Change the default button while the Change To box or the list has focus, so Enter accepts
// the replacement there. Moving between the two sends FocusOut and then FocusIn, which leaves it
// the default. The event is passed on, so the widgets still handle their focus normally.
bool Spelling_Dialog::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == ChangeTo_TextBox || watched == Suggestions_ListBox) &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        Change_Button->setDefault(event->type() == QEvent::FocusIn);
    return QDialog::eventFilter(watched, event);
}

void Spelling_Dialog::FillSuggestions(const QString& text)
{
    // Cleared before the dictionary check, so suggestions for an earlier word never remain.
    Suggestions_ListBox->clear();
    if (!m_dictionary) return;
    const QStringList suggestions = m_dictionary->SuggestSimilarWords(text, true);
    for (const QString& suggestion : suggestions)
        if (!suggestion.isEmpty()) Suggestions_ListBox->addItem(suggestion);
}

// The pairs are: cancel (true, false), ignore (false, true), change or add (false, false). The
// flags are stored before done(), which emits the dialog's signals, so a slot reading the results
// sees the final ones.
void Spelling_Dialog::finish(bool cancelled, bool ignoring)
{
    m_userCancelled = cancelled;
    m_ignoringWord = ignoring;
    done(cancelled ? QDialog::Rejected : QDialog::Accepted);
}

bool Spelling_Dialog::dictionaryContains(const QString& text) const
{
    return m_dictionary && m_dictionary->Contains(text, true, true, true);
}

void Spelling_Dialog::NotFoundWord_TextBox_Change()
{
    const QString word = NotFoundWord_TextBox->text();
    Ignore_Button->setToolTip(QStringLiteral("Ignore '") + word + QStringLiteral("'"));
    IgnoreAll_Button->setToolTip(QStringLiteral("Ignore all occurrences of '") + word +
                                 QStringLiteral("' (current dictionary and session only)"));
    Add_Button->setToolTip(QStringLiteral("Add '") + word + QStringLiteral("' to the current dictionary"));
    // The Change tooltips quote this word too, so they are rebuilt with it.
    ChangeTo_TextBox_Change();
}

void Spelling_Dialog::ChangeTo_TextBox_Change()
{
    const QString word = NotFoundWord_TextBox->text();
    const QString text = ChangeTo_TextBox->text();
    const bool any = !text.isEmpty();
    Change_Button->setEnabled(any);
    Suggest_Button->setEnabled(any);
    // Change accepts any non-empty text, but Change All needs a word the dictionary holds. For
    // "teh" with "the" in the box both are enabled if the dictionary has "the"; with "thw",
    // unknown to it, only Change is. Without a dictionary Change All stays disabled.
    ChangeAll_Button->setEnabled(any && dictionaryContains(text));
    Change_Button->setToolTip(QStringLiteral("Change '") + word + QStringLiteral("' to '") + text +
                              QStringLiteral("'"));
    Suggest_Button->setToolTip(QStringLiteral("Suggest words similar to '") + text + QStringLiteral("'"));
    ChangeAll_Button->setToolTip(QStringLiteral("Change all occurrences of '") + word +
                                 QStringLiteral("' to '") + text +
                                 QStringLiteral("' (current dictionary and session only)"));
}

void Spelling_Dialog::IgnoreAll_Button_Click()
{
    // The word is read from the box, so an edit made there counts. Without a dictionary this acts
    // like Ignore.
    if (m_dictionary) m_dictionary->AddIgnoreWord(NotFoundWord_TextBox->text());
    finish(false, true);
}

void Spelling_Dialog::Add_Button_Click()
{
    // A word the dictionary cannot hold (logged) is said, not passed for added.
    if (m_dictionary && !m_dictionary->AddWord(NotFoundWord_TextBox->text(), false))
        MsgBox(QStringLiteral("'") + NotFoundWord_TextBox->text() +
                   QStringLiteral("' could not be added to the dictionary."),
               MsgBoxStyle::Exclamation);
    finish(false, false);
}

void Spelling_Dialog::ChangeAll_Button_Click()
{
    const QString word = NotFoundWord_TextBox->text();
    const QString text = ChangeTo_TextBox->text();
    // Changing a word to itself records nothing and leaves the dialog open.
    if (text == word || !m_dictionary) return;
    if (!dictionaryContains(text)) {
        const int answer = MsgBox(
            QStringLiteral("'") + text +
                QStringLiteral("' does not exist in the dictionary.  Would you like to add it?"),
            MsgBoxStyle::Question | MsgBoxStyle::YesNo, QStringLiteral("Add changed word to dictionary?"));
        if (answer == MsgBoxResult::Yes && !m_dictionary->AddWord(text, false))
            MsgBox(QStringLiteral("'") + text + QStringLiteral("' could not be added to the dictionary."),
                   MsgBoxStyle::Exclamation);
        if (!dictionaryContains(text)) return;
    }
    m_dictionary->AddChangeWord(word, text, true);
    finish(false, false);
}

void Spelling_Dialog::Suggestions_ListBox_Click()
{
    // The current item can be unselected, for instance after Ctrl+click; the Change To text is
    // then kept.
    if (QListWidgetItem* item = Suggestions_ListBox->currentItem(); item && item->isSelected())
        ChangeTo_TextBox->setText(item->text());
}

// Takes the suggestion and finishes as the Change button does, so a double click is enough to
// replace the word.
void Spelling_Dialog::Suggestions_ListBox_DblClick()
{
    QListWidgetItem* item = Suggestions_ListBox->currentItem();
    if (!item || !item->isSelected()) return;
    ChangeTo_TextBox->setText(item->text());
    finish(false, false);
}
