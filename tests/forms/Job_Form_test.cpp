// The job window of an operator's scan action: its boxes as numbers, and Scan starting the
// session with them and closing only when the session ran.

#include "FormsTestSupport.h"
#include "forms/Job_Form.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

// Drives the dialog through its modal call: a ModalAnswer callback is set up first, then acts on
// the boxes and buttons while ShowActionsForm or ShowRestricted is running. The values passed to
// the call must appear in the boxes, and what the boxes hold at the click must reach the scan
// call. Its return value decides whether the dialog is accepted.
TEST(JobFormActions, ScanStartsTheSessionWithTheBoxesAndClosesWhenItRan)
{
    const struct
    {
        const char* start;
        const char* pages;
        bool sessionRuns;
        int32_t expectedStart, expectedPages;
    } cases[] = {
        {"3", "2", true, 3, 2},
        {" 4 ", "x", true, 4, 0}, // not a number: 0
        {"", "5", true, 0, 5},
        {"2", "1", false, 2, 1}, // refused: the window stays
    };
    for (const auto& c : cases) {
        Job_Form window;
        QList<std::pair<int32_t, int32_t>> calls;
        window.setScanCall([&](int32_t first, int32_t pages) {
            calls.append({first, pages});
            return c.sessionRuns;
        });
        // Set inside the callback and read after the call returns, as by then the dialog is closed
        // in both outcomes.
        bool stillOpen = false;
        ModalAnswer answer([&](QWidget&) {
            EXPECT_EQ(window.StartingPage_TextBox->text(), QStringLiteral("7"));
            EXPECT_EQ(window.PagesToScan_TextBox->text(), QStringLiteral("1"));
            window.StartingPage_TextBox->setText(QString::fromUtf8(c.start));
            window.PagesToScan_TextBox->setText(QString::fromUtf8(c.pages));
            window.Scan_Button->click();
            stillOpen = window.result() != QDialog::Accepted;
            // A refused scan leaves the dialog running, so the exit button has to end it or
            // ShowActionsForm would not return.
            if (stillOpen) window.cmdExit->click();
            return window.result();
        });
        EXPECT_EQ(window.ShowActionsForm(QStringLiteral("INSERT"), 7, 1), c.sessionRuns) << c.start;
        EXPECT_EQ(window.ActionName(), QStringLiteral("INSERT"));
        ASSERT_EQ(calls.size(), 1) << c.start;
        EXPECT_EQ(calls[0], std::make_pair(c.expectedStart, c.expectedPages)) << c.start;
        EXPECT_EQ(stillOpen, !c.sessionRuns) << c.start;
    }
}

TEST(JobFormActions, CancelStartsNothingAndANewDocumentStartsAtPageZero)
{
    Job_Form window;
    int calls = 0;
    // Would report success if it ran, so the false result below comes from the cancel alone.
    window.setScanCall([&](int32_t, int32_t) {
        ++calls;
        return true;
    });
    {
        ModalAnswer cancel([&](QWidget&) {
            EXPECT_EQ(window.StartingPage_TextBox->text(), QStringLiteral("0"));
            EXPECT_EQ(window.PagesToScan_TextBox->text(), QStringLiteral("25"));
            window.cmdExit->click();
            return window.result();
        });
        EXPECT_FALSE(window.ShowRestricted(2, 25));
    }
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(window.ActionName().isEmpty());
}
