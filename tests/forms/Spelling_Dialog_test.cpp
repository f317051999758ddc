// "Spelling": each button's results and what it does to the dictionary, the suggestions
// and their clicks, the enabled buttons and tool tips as the Change To text changes, and
// "Change All" with a replacement the dictionary lacks.

#include "FormsTestSupport.h"
#include "forms/Spelling_Dialog.h"
#include "recognition/SpellingDict_Class.h"
#include "support/MsgBoxRecorder.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Runs the Spelling dialog over a small dictionary and checks what it shows, what its result
// methods report and what it leaves in the dictionary. show() sets up a handler, calls ShowDialog,
// saves the suggestions and lets the test's lambda act on the open dialog; results are read after
// it returns. The tests share the fixture's dictionary and dialog across several showings, so what
// one showing leaves behind is still there for the next. Message boxes go to a recorder that
// answers No unless a test queues another answer.
class SpellingDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // EachButtonEndsWithItsResults calls SetUp again for each button, so the list must be
        // emptied first. Otherwise the "helo" added by the Add_Button row would still be found in
        // the rows after it.
        dictionary.StartNew();
        for (const char* w : {"hello", "help", "cat", "cart", "receive"})
            ASSERT_TRUE(dictionary.AddWord(QString::fromLatin1(w)));
    }
    // Shows the dialog for the word; the answer acts on it while it is open.
    void show(const QString& word, const std::function<void(Spelling_Dialog&)>& answer)
    {
        // The handler must exist before ShowDialog is called, and it holds the answer by
        // reference. That works because the dialog has ended by the time show() returns.
        ModalAnswer modal([&](QWidget& w) {
            // The cast is unchecked, so the handler relies on the widget it gets being the
            // Spelling_Dialog.
            auto& d = static_cast<Spelling_Dialog&>(w);
            // The texts are copied before the answer acts, because the answer may click Suggest
            // and refill the list. Clearing first keeps the rows of an earlier showing out.
            shownSuggestions.clear();
            for (int i = 0; i < d.Suggestions_ListBox->count(); ++i)
                shownSuggestions << d.Suggestions_ListBox->item(i)->text();
            answer(d);
            // Passes on the result the dialog already has, so the outcome comes from the button or
            // click and not from the handler.
            return d.result();
        });
        dialog.ShowDialog(&dictionary, word);
    }
    static void selectSuggestion(Spelling_Dialog& d, const QString& text)
    {
        // Exactly one row must match. A failed ASSERT returns from this helper only, so the
        // calling test would go on without a click.
        const QList<QListWidgetItem*> items = d.Suggestions_ListBox->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << text.toStdString();
        d.Suggestions_ListBox->setCurrentItem(items.front());
        // visualItemRect gives viewport coordinates, so the click must go to the viewport and not
        // to the list widget itself.
        const QRect place = d.Suggestions_ListBox->visualItemRect(items.front());
        QTest::mouseClick(d.Suggestions_ListBox->viewport(), Qt::LeftButton, {}, place.center());
    }

    SpellingDict_Class dictionary;
    Spelling_Dialog dialog;
    // No is the default answer, so a question that a test did not expect adds nothing to the
    // dictionary and still shows up in requests().
    MsgBoxRecorder boxes{MsgBoxResult::No};
    // The rows as they stood when the dialog opened, kept for checks after it has closed.
    QStringList shownSuggestions;
};

} // namespace

TEST_F(SpellingDialogTest, ShowsTheWordItsSuggestionsAndTheCaptions)
{
    // The Change To box starts with the unknown word itself, which is why Change is enabled at
    // once while Change All, which looks the text up, is not.
    show(QStringLiteral("helo"), [](Spelling_Dialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Spelling"));
        EXPECT_EQ(d.NotInDictionary_Frame->title(), QStringLiteral("Not in Dictionary"));
        EXPECT_EQ(d.ChangeTo_Frame->title(), QStringLiteral("Change To"));
        EXPECT_EQ(d.Suggestions_Label->text(), QStringLiteral("Suggestions:"));
        EXPECT_EQ(d.NotFoundWord_TextBox->text(), QStringLiteral("helo"));
        EXPECT_EQ(d.ChangeTo_TextBox->text(), QStringLiteral("helo"));
        EXPECT_EQ(d.Ignore_Button->toolTip(), QStringLiteral("Ignore 'helo'"));
        EXPECT_EQ(d.IgnoreAll_Button->toolTip(),
                  QStringLiteral("Ignore all occurrences of 'helo' (current dictionary and session only)"));
        EXPECT_EQ(d.Add_Button->toolTip(), QStringLiteral("Add 'helo' to the current dictionary"));
        EXPECT_FALSE(d.ChangeAll_Button->isEnabled()) << "the dictionary lacks 'helo'";
        EXPECT_TRUE(d.Change_Button->isEnabled());

        // The dictionary holds "hello" in lower case. The tool tips must follow the text as typed,
        // capital included, while the lookup behind Change All ignores the case.
        d.ChangeTo_TextBox->setText(QStringLiteral("Hello"));
        EXPECT_TRUE(d.ChangeAll_Button->isEnabled()) << "case ignored";
        EXPECT_EQ(d.Change_Button->toolTip(), QStringLiteral("Change 'helo' to 'Hello'"));
        EXPECT_EQ(d.Suggest_Button->toolTip(), QStringLiteral("Suggest words similar to 'Hello'"));
        EXPECT_EQ(d.ChangeAll_Button->toolTip(),
                  QStringLiteral(
                      "Change all occurrences of 'helo' to 'Hello' (current dictionary and session only)"));
        d.ChangeTo_TextBox->setText(QStringLiteral("42"));
        EXPECT_TRUE(d.ChangeAll_Button->isEnabled()) << "numbers count as known";
        // With no text there is nothing to change to or to look up, so all three buttons that use
        // the text go off together.
        d.ChangeTo_TextBox->clear();
        EXPECT_FALSE(d.Change_Button->isEnabled());
        EXPECT_FALSE(d.Suggest_Button->isEnabled());
        EXPECT_FALSE(d.ChangeAll_Button->isEnabled());

        // Suggest works on the Change To text and not on the word that was not found. Of the five
        // words, "cat" is one replaced letter away from "crt" and "cart" one inserted letter,
        // which fits the count of two.
        d.ChangeTo_TextBox->setText(QStringLiteral("crt"));
        d.Suggest_Button->click();
        EXPECT_EQ(d.Suggestions_ListBox->count(), 2);
        d.Cancel_Button->click();
    });
    // This is the list for "helo" from the opening. The later Suggest for "crt" does not show here
    // because the rows were copied before the lambda ran. The order counts too: "hello" comes
    // before "help".
    EXPECT_EQ(shownSuggestions, (QStringList{QStringLiteral("hello"), QStringLiteral("help")}));
}

// Each button's results and its effect on the dictionary.
TEST_F(SpellingDialogTest, EachButtonEndsWithItsResults)
{
    // One row per button: what to click, the text to put into Change To first, and what the dialog
    // must report afterwards.
    struct Case
    {
        // The object name, looked up with findChild. A misspelled name yields a null pointer that
        // the test would then click on.
        const char* button;
        bool cancelled, ignoring;
        // Both the text typed before the click and the text ChangeTo() must return, also for the
        // ignoring buttons and for Cancel.
        const char* changeTo;
    };
    const Case cases[] = {
        {"Ignore_Button", false, true, "helo"},
        {"IgnoreAll_Button", false, true, "helo"},
        {"Add_Button", false, false, "helo"},
        {"Change_Button", false, false, "hello"},
        {"Cancel_Button", true, false, "hello"},
        {"ChangeAll_Button", false, false, "hello"}, // last: the change list stays
    };
    for (const Case& c : cases) {
        SetUp(); // a fresh dictionary
        // The entry made by the IgnoreAll_Button row has to go before the next row, which expects
        // "HELO" not to be ignored.
        dictionary.ClearIgnoreWords();
        show(QStringLiteral("helo"), [&](Spelling_Dialog& d) {
            d.ChangeTo_TextBox->setText(QString::fromLatin1(c.changeTo));
            d.findChild<QPushButton*>(QString::fromLatin1(c.button))->click();
        });
        EXPECT_EQ(dialog.UserCancelled(), c.cancelled) << c.button;
        EXPECT_EQ(dialog.IgnoringWord(), c.ignoring) << c.button;
        EXPECT_EQ(dialog.ChangeTo(), QString::fromLatin1(c.changeTo)) << c.button;
        const QString button = QString::fromLatin1(c.button);
        // Asked in capitals although the dialog was shown "helo", so the ignore entry must match
        // without regard to case. The plain Ignore button must leave no entry.
        EXPECT_EQ(dictionary.Ignore(QStringLiteral("HELO"), true),
                  button == QStringLiteral("IgnoreAll_Button"));
        EXPECT_EQ(dictionary.Contains(QStringLiteral("helo"), false, false, false),
                  button == QStringLiteral("Add_Button"));
        // ChangeWord gives the recorded replacement, or an empty text if there is none. Only the
        // last row records one, so the rows before it must all see the empty text; the entry would
        // spoil them if that row came earlier.
        EXPECT_EQ(dictionary.ChangeWord(QStringLiteral("Helo"), true),
                  button == QStringLiteral("ChangeAll_Button") ? QStringLiteral("hello") : QString());
    }
    // Change All did not ask anything here because its replacement "hello" is in the dictionary.
    EXPECT_TRUE(boxes.requests().isEmpty());
}

// "Change All" to a word the dictionary lacks asks to add it: No keeps the dialog open with
// nothing recorded; Yes adds it and records the change.
TEST_F(SpellingDialogTest, ChangeAllToAnUnknownWordAsksToAddIt)
{
    show(QStringLiteral("helo"), [&](Spelling_Dialog& d) {
        d.ChangeTo_TextBox->setText(QStringLiteral("hullo"));
        // The button stays enabled from before when the word was in the ignore list then.
        dictionary.AddIgnoreWord(QStringLiteral("hullo"));
        // setText signals a change only if the text differs. Going to "hullo " and back makes the
        // dialog look the word up again, now that it is in the ignore list.
        d.ChangeTo_TextBox->setText(QStringLiteral("hullo "));
        d.ChangeTo_TextBox->setText(QStringLiteral("hullo"));
        ASSERT_TRUE(d.ChangeAll_Button->isEnabled());
        // Emptying the ignore list does not touch the text, so the button keeps its enabled state
        // and the click meets a word that is no longer known.
        dictionary.ClearIgnoreWords();
        d.ChangeAll_Button->click();
        // The first question gets the recorder's default No. A result of 0 means that the click
        // has not ended the dialog.
        EXPECT_EQ(d.result(), 0) << "still open";
        EXPECT_EQ(dictionary.ChangeWord(QStringLiteral("helo"), true), QString());
        EXPECT_FALSE(dictionary.Contains(QStringLiteral("hullo"), true, true, true));
        // Queued only now, so that the first click gets No and the second gets Yes within the same
        // showing.
        boxes.queueAnswer(MsgBoxResult::Yes);
        d.ChangeAll_Button->click();
    });
    // One question for each click: the No must not be remembered as an answer for the second try.
    ASSERT_EQ(boxes.requests().size(), 2);
    EXPECT_EQ(boxes.requests().front().prompt,
              QStringLiteral("'hullo' does not exist in the dictionary.  Would you like to add it?"));
    EXPECT_EQ(boxes.requests().front().title, QStringLiteral("Add changed word to dictionary?"));
    EXPECT_EQ(boxes.requests().front().style, MsgBoxStyle::Question | MsgBoxStyle::YesNo);
    EXPECT_FALSE(dialog.UserCancelled());
    EXPECT_TRUE(dictionary.Contains(QStringLiteral("hullo"), false, false, false));
    EXPECT_EQ(dictionary.ChangeWord(QStringLiteral("helo"), true), QStringLiteral("hullo"));
}

// A click on a suggestion copies it; a double-click copies it and ends with a change, also
// after an earlier use ended with "Ignore". Closing with the close box reads as a cancel.
TEST_F(SpellingDialogTest, SuggestionClicksAndTheCloseBox)
{
    // Leaves the ignoring flag set in the shared dialog object, so that the next showing has to
    // clear it.
    show(QStringLiteral("helo"), [](Spelling_Dialog& d) { d.Ignore_Button->click(); });
    EXPECT_TRUE(dialog.IgnoringWord());

    show(QStringLiteral("helo"), [&](Spelling_Dialog& d) {
        selectSuggestion(d, QStringLiteral("help"));
        EXPECT_EQ(d.ChangeTo_TextBox->text(), QStringLiteral("help"));
        // Row 0 is "hello", while the single click before it chose "help". The final "hello"
        // therefore comes from the double-click and not from the text left by the first click.
        const QRect place = d.Suggestions_ListBox->visualItemRect(d.Suggestions_ListBox->item(0));
        // A press and a release go first, as they do when a user double-clicks, so the row also
        // sees the single click that precedes the double one.
        QTest::mousePress(d.Suggestions_ListBox->viewport(), Qt::LeftButton, {}, place.center());
        QTest::mouseRelease(d.Suggestions_ListBox->viewport(), Qt::LeftButton, {}, place.center());
        QTest::mouseDClick(d.Suggestions_ListBox->viewport(), Qt::LeftButton, {}, place.center());
    });
    EXPECT_FALSE(dialog.UserCancelled());
    EXPECT_FALSE(dialog.IgnoringWord());
    EXPECT_EQ(dialog.ChangeTo(), QStringLiteral("hello"));

    // No button is involved, so the cancelled state must not depend on Cancel_Button having been
    // clicked.
    show(QStringLiteral("helo"), [](Spelling_Dialog& d) { d.close(); });
    EXPECT_TRUE(dialog.UserCancelled());
    EXPECT_FALSE(dialog.IgnoringWord());
}

// The Change To box and the suggestion list make "Change" the default button while they
// have the focus.
TEST_F(SpellingDialogTest, ChangeIsTheDefaultButtonWhileChangeToHasTheFocus)
{
    // Shown without ShowDialog, since the test itself moves the focus and needs no handler or
    // dictionary.
    dialog.show();
    dialog.activateWindow();
    dialog.ChangeTo_TextBox->setFocus();
    // Activation and focus changes arrive as events, so they must be processed before the state is
    // read.
    QApplication::processEvents();
    // Some platforms give a test window no activation. The test is then skipped, because the
    // default button could not follow a focus that never arrives.
    if (!dialog.ChangeTo_TextBox->hasFocus()) GTEST_SKIP() << "no focus without an active window";
    EXPECT_TRUE(dialog.Change_Button->isDefault());
    // Moving to a box outside the Change To box and the list must take the default away again.
    dialog.NotFoundWord_TextBox->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(dialog.Change_Button->isDefault());
    dialog.hide();
}
