/*
 * Tests message boxes and modal windows in two ways: with real windows that a timer operates, and
 * with a hook that answers in their place. A real box blocks its caller, so whatever presses its
 * button must be queued before the call. The hook tests check which requests arrive, which answers
 * go back and which boxes are held back during unattended work.
 */
#include "foundation/MsgBox.h"
#include "support/MsgBoxRecorder.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
// Presses a button of the message box that is about to open, as an operator would.
void pressLater(QMessageBox::StandardButton which)
{
    // A zero timer fires only once an event loop runs, here the box's own, and by then the box is
    // the active modal widget.
    QTimer::singleShot(0, [which] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        box->button(which)->click();
    });
}
} // namespace

TEST(MsgBox, RealBoxReturnsThePressedButton)
{
    // A style adds a set of buttons and an optional icon in one integer, and the icon must not
    // affect the result.
    const struct
    {
        int style;
        QMessageBox::StandardButton press;
        int result;
    } cases[] = {
        {MsgBoxStyle::YesNo + MsgBoxStyle::Question, QMessageBox::No, MsgBoxResult::No},
        {MsgBoxStyle::YesNoCancel, QMessageBox::Cancel, MsgBoxResult::Cancel},
        {MsgBoxStyle::OKCancel, QMessageBox::Ok, MsgBoxResult::OK},
        {MsgBoxStyle::AbortRetryIgnore + MsgBoxStyle::Critical, QMessageBox::Ignore, MsgBoxResult::Ignore},
        {MsgBoxStyle::RetryCancel, QMessageBox::Retry, MsgBoxResult::Retry},
    };
    for (const auto& c : cases) {
        pressLater(c.press);
        EXPECT_EQ(MsgBox(QStringLiteral("Question?"), c.style, QStringLiteral("Title")), c.result) << c.style;
    }
}

TEST(MsgBox, HookRecordsAndAnswersWithoutBlocking)
{
    // The constructor's answer is the fallback: the queued Yes serves the first box, and the
    // second one gets No.
    MsgBoxRecorder boxes(MsgBoxResult::No);
    boxes.queueAnswer(MsgBoxResult::Yes);
    EXPECT_EQ(MsgBox(QStringLiteral("first"), MsgBoxStyle::YesNo), MsgBoxResult::Yes);
    EXPECT_EQ(MsgBox(QStringLiteral("second"), MsgBoxStyle::YesNo, QStringLiteral("T")), MsgBoxResult::No);
    ASSERT_EQ(boxes.requests().size(), 2);
    EXPECT_EQ(boxes.requests()[0].title, QApplication::applicationName())
        << "empty title shows the application title";
    EXPECT_EQ(boxes.requests()[1].title, QStringLiteral("T"));
}

// Unattended work is never held by a box that only informs (its text goes to the work's
// report); a question is still asked, and the boxes come back when the scope ends.
TEST(MsgBox, UnattendedWorkShowsNoInformingBox)
{
    MsgBoxRecorder boxes(MsgBoxResult::No);
    QStringList reported;
    {
        const UnattendedMessagesScope outer([&](const QString& text) { reported << text; });
        {
            // The inner scope has no reporter of its own, yet its text must reach the outer one,
            // as the list checked below shows.
            const UnattendedMessagesScope inner;
            EXPECT_EQ(MsgBox(QStringLiteral("informs"), MsgBoxStyle::Critical), MsgBoxResult::OK);
        }
        EXPECT_TRUE(UnattendedMessagesScope::active());
        EXPECT_EQ(MsgBox(QStringLiteral("still informs"), MsgBoxStyle::OKOnly), MsgBoxResult::OK);
        // A box with a choice still goes to the recorder, whose No comes back; an informing box is
        // answered with OK.
        EXPECT_EQ(MsgBox(QStringLiteral("asks"), MsgBoxStyle::YesNo), MsgBoxResult::No);
    }
    EXPECT_FALSE(UnattendedMessagesScope::active());
    EXPECT_EQ(reported, (QStringList{QStringLiteral("informs"), QStringLiteral("still informs")}))
        << "the texts go to the work's own log";
    MsgBox(QStringLiteral("attended"), MsgBoxStyle::OKOnly);
    // The two informing texts are missing here, so they never reached the recorder.
    EXPECT_EQ(boxes.prompts(), (QStringList{QStringLiteral("asks"), QStringLiteral("attended")}));
}

TEST(ShowModal, HookGetsTheWindowAndItsAnswerIsReturned)
{
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("Sample_Dialog"));
    QString seen;
    auto previous = MsgBoxTesting::setModalHook([&](QWidget& w) {
        seen = w.objectName();
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(ShowModal(dialog), QDialog::Accepted);
    // The hook refers to local variables of this test, so it has to be taken out before they go.
    MsgBoxTesting::setModalHook(previous);
    EXPECT_EQ(seen, QStringLiteral("Sample_Dialog"));
}

TEST(ShowModal, PlainWindowRunsUntilItIsClosed)
{
    QWidget window;
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(window.isVisible());
        // A plain QWidget has no result code, so ShowModal takes it from this property, which must
        // be set before the window closes.
        window.setProperty("modalResult", 5);
        window.close();
    });
    EXPECT_EQ(ShowModal(window), 5);
}
