// Page editing on the page in view: the page popup's edits with their one level of undo,
// Negative and Scale To Grey, turning the page, the area edits a band completes, Remove
// Border, and Undo All from the undo file.

#include "capture/CleanUp_Code.h"
#include "forms/InputBox_Dialog.h"
#include "forms/Rotate_Dialog.h"
#include "mainwindow/Main_FormMenus.h"
#include "mainwindow/StatusDisplay_Form.h"
#include "platform/annotate/Annotation.h"
#include "platform/annotate/AnnotationGeometry.h"
#include "platform/annotate/AnnotationModel.h"
#include "platform/annotate/AnnotationView.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/ImageOps.h"
#include "platform/imaging/PageView.h"
#include "settings/Globals_Code_Shared.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "support/ImmutableFile.h"
#include "support/MainFormTestBase.h"
#include "support/PageEditTestPages.h"
#include "support/TestPages.h"

#include <QAction>
#include <QGroupBox>
#include <QPainter>

#include <deque>
#include <functional>

// Drives the main form through its menu actions, handlers and key presses, and compares the
// resulting page pixel for pixel with an expected image. Pages are loaded into a working file, an
// edit changes the image in view, and SaveAnyChanges or a completed band carries it into that
// file; Undo works from the view and Undo All from the undo file. Answers to modal windows wait in
// a queue, so a test must fill it before the command that opens them. Undo states are often preset
// to the reverse of what is expected, so that a pass shows the command set them.
class PageEditPageTest : public MainFormTestBase
{
protected:
    PageEditPageTest() : MainFormTestBase(MsgBoxResult::OK) {}

    // Answers of the modal windows, in order; then they are cancelled.
    std::deque<std::function<int(QWidget&)>> modalAnswers;
    int answerModal(QWidget& window) override
    {
        // With no answer left, an unexpected dialog is rejected at once and cannot hold up the
        // test run.
        if (modalAnswers.empty()) return int(QDialog::Rejected);
        // The answer leaves the queue before it runs, so a second window opened while it is at
        // work gets the next answer and not the same one again.
        auto answer = std::move(modalAnswers.front());
        modalAnswers.pop_front();
        return answer(window);
    }
    // The next question with one line of text gets this answer (empty: Cancel).
    void answerText(const QString& text)
    {
        // The text is captured by value because the lambda runs later, when the command under test
        // opens its window.
        modalAnswers.push_back([this, text](QWidget& window) {
            auto* box = qobject_cast<InputBox_Dialog*>(&window);
            EXPECT_NE(box, nullptr) << window.objectName().toStdString();
            // A window of another type fails the test above and is then cancelled, so the command
            // still returns and the test can go on.
            if (!box) return int(QDialog::Rejected);
            // Recorded before the text is replaced, so the third part is the default the program
            // offered. A question that is then cancelled is recorded too.
            questions << box->windowTitle() + u'|' + box->lblPrompt->text() + u'|' + box->txtInput->text();
            // Null and empty strings both mean Cancel here, so this helper cannot express OK on an
            // empty box.
            if (text.isEmpty()) return int(QDialog::Rejected);
            box->txtInput->setText(text);
            return int(QDialog::Accepted);
        });
    }
    // What the questions asked: "title|prompt|default answer".
    QStringList questions;
    // The next "Rotate" dialog gets this angle typed, or is cancelled.
    void answerRotate(const QString& angle, bool cancel = false)
    {
        modalAnswers.push_back([angle, cancel](QWidget& window) {
            auto* dialog = qobject_cast<Rotate_Dialog*>(&window);
            EXPECT_NE(dialog, nullptr) << window.objectName().toStdString();
            if (!dialog) return int(QDialog::Rejected);
            // The angle is typed even when the dialog is to be cancelled, which lets a test show
            // that a typed angle is dropped.
            dialog->Rotation_TextBox->setText(angle);
            (cancel ? dialog->Cancel_Button : dialog->Rotate_Button)->click();
            // The result comes from the dialog's own reaction to the button click, so its button
            // wiring is tested along with the command.
            return dialog->result();
        });
    }

    void loadPages(const QList<PixImage>& pages)
    {
        loadPageImages(pages);
        // A fatal failure in a called helper ends just that helper, so it has to be asked for
        // here. The same holds for the callers of loadPages that ask again.
        if (HasFatalFailure()) return;
        // The first thumbnail must be the selected one, because thumbnail() reads picThumb[0] and
        // takes it for the page in view.
        ASSERT_EQ(form->doc.mnLastSelectedThumb, 0);
    }
    // This is the image the edits work on. Some tests also read picImage->image(), the one the
    // view shows, to see that the two agree.
    PixImage viewPage() const { return form->picImageControl.image(); }
    PixImage thumbnail() const { return form->picThumb[0]->image(); }
    // Pages count from 1. A failed read marks the test as failed but still returns the image, so
    // the comparison in the caller runs as well.
    PixImage filePage(const QString& file, int page) const
    {
        PixImage image;
        EXPECT_TRUE(ImageFiles::readPage(file, page, &image, nullptr));
        return image;
    }
    QString undoFile() const { return RequireUserSettings().UndoFilePath(); }
    QByteArray fileBytes(const QString& path) const
    {
        QFile f(path);
        // A file that cannot be opened gives empty bytes and no failure here; it shows up as a
        // mismatch against the bytes the caller kept.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Both the menu item and the toolbar button.
    bool undoEnabled() const
    {
        const bool item = Main_FormMenus::itemEnabled(form->menus->mnuUndo);
        // The two controls must agree. If they differ the test fails, and the menu item's state is
        // what the caller gets.
        EXPECT_EQ(Main_FormMenus::itemEnabled(form->menus->button(QStringLiteral("Undo"))), item);
        return item;
    }
    bool undoAllEnabled() const
    {
        const bool item = Main_FormMenus::itemEnabled(form->menus->mnuUndoAll);
        EXPECT_EQ(Main_FormMenus::itemEnabled(form->menus->button(QStringLiteral("UndoAll"))), item);
        return item;
    }
    // Sets the menu item and the toolbar button together, since undoEnabled and undoAllEnabled
    // fail when the two differ.
    void setUndoStates(bool undo, bool undoAll)
    {
        form->menus->mnuUndo->setEnabled(undo);
        form->menus->button(QStringLiteral("Undo"))->setEnabled(undo);
        form->menus->mnuUndoAll->setEnabled(undoAll);
        form->menus->button(QStringLiteral("UndoAll"))->setEnabled(undoAll);
    }
    // A band dragged on the page view from one page pixel to another.
    void dragBand(QPoint from, QPoint to)
    {
        // The end point lies just outside the band: from (100,150) to (300,450) selects 200 x 300
        // pixels. The move comes before the release, as in a real drag.
        form->picImage_MouseDown(Qt::LeftButton, {}, QPointF(from));
        form->picImage_MouseMove(Qt::LeftButton, {}, QPointF(to));
        form->picImage_MouseUp(Qt::LeftButton, {}, QPointF(to));
    }
    QStringList prompts() const { return boxes.prompts(); }
};

// Each popup edit changes the page in view and its thumbnail, turns Undo on and Undo All
// off, marks the page changed; Undo then gives back exactly the page before.
TEST_F(PageEditPageTest, EachEditChangesThePageAndUndoGivesItBack)
{
    PixImage skewed = pageEditTextPage(800, 1000);
    // Three degrees of skew give Deskew something to straighten; an upright page would fail the
    // check below that the operation changes the fixture.
    ASSERT_TRUE(ImageOps::rotate(skewed, 3));
    const struct
    {
        const char* name;
        // A pointer to member names the action without needing the form, and is resolved against
        // form->menus when the case runs.
        QAction* Main_FormMenus::*item;
        PixImage page;
        // The same image operation, applied directly, gives the expected page. The two Despeckle
        // rows differ in the argument alone, 1 for Fine and 3 for Rough, so swapped menu items
        // would be noticed.
        std::function<bool(PixImage&)> op;
    } cases[] = {
        {"Mirror", &Main_FormMenus::mnuMirror, pageEditTextPage(600, 800), ImageOps::mirror},
        {"Negative", &Main_FormMenus::mnuInvert, pageEditTextPage(600, 800), ImageOps::negate},
        {"Despeckle Fine", &Main_FormMenus::mnuDespeckle, pageEditTextPage(600, 800),
         [](PixImage& p) { return ImageOps::despeckle(p, 1); }},
        {"Despeckle Rough", &Main_FormMenus::mnuDespeckleRough, pageEditTextPage(600, 800),
         [](PixImage& p) { return ImageOps::despeckle(p, 3); }},
        {"Deskew", &Main_FormMenus::mnuDeskew, skewed,
         [](PixImage& p) { return CleanUp_Code::DeskewPage(p, 0, false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Loading again for each case keeps one edit's result, flags and undo step out of the
        // next.
        loadPages({c.page, pageEditTextPage(500, 700)});
        const PixImage before = viewPage();
        const PixImage thumbBefore = thumbnail();
        const QByteArray workingBefore = fileBytes(form->doc.mcFileName);
        // The operation works in place on this copy, while before keeps the loaded pixels for the
        // comparison after Undo.
        PixImage expected = before;
        ASSERT_TRUE(c.op(expected));
        ASSERT_FALSE(pageEditSame(expected, before)) << "the fixture shows no change";
        // The reverse of what the edit should leave behind: Undo on and Undo All off.
        setUndoStates(false, true);
        // Both flags are cleared by hand, so finding them set afterwards is the work of the edit
        // and not of loading.
        form->doc.mbChanged = false;
        form->doc.mbDocumentModified = false;

        (form->menus->*c.item)->trigger();
        EXPECT_TRUE(pageEditSame(viewPage(), expected));
        EXPECT_TRUE(pageEditSame(form->picImage->image(), expected)) << "the view shows the page";
        EXPECT_FALSE(pageEditSame(thumbnail(), thumbBefore)) << "the selected thumbnail follows";
        EXPECT_TRUE(undoEnabled());
        EXPECT_FALSE(undoAllEnabled());
        EXPECT_TRUE(form->doc.mbChanged);
        EXPECT_TRUE(form->doc.mbDocumentModified);
        EXPECT_EQ(fileBytes(form->doc.mcFileName), workingBefore) << "only the view changes";
        // No status window may be left loaded once the edit has returned.
        EXPECT_EQ(StatusDisplay_Form::loaded(), nullptr);

        form->menus->mnuUndo->trigger();
        EXPECT_TRUE(pageEditSame(viewPage(), before));
        EXPECT_TRUE(pageEditSame(thumbnail(), thumbBefore));
        EXPECT_FALSE(undoEnabled()) << "one level of undo";
        // Matters for the Negative case, where the edit had checked the item.
        EXPECT_FALSE(form->menus->mnuInvert->isChecked());
        EXPECT_TRUE(boxes.requests().isEmpty());
    }
}

TEST_F(PageEditPageTest, DeskewOnAColourPageChangesNothingButStillMarksIt)
{
    // The depth of 24 makes this a colour page; the page in the black-out deskew test further down
    // is built with a depth of 1.
    PixImage colour = TestPages::page(TestPages::canvas(300, 400), 24);
    loadPages({colour});
    const PixImage before = viewPage();
    form->mnuDeskew_Click();
    EXPECT_TRUE(pageEditSame(viewPage(), before));
    // The command does its bookkeeping whether or not any pixel moved, so an Undo is offered here
    // that gives back an identical page.
    EXPECT_TRUE(undoEnabled());
    EXPECT_TRUE(form->doc.mbChanged);
}

TEST_F(PageEditPageTest, UndoAfterNegativeTakesBackOnlyTheNegation)
{
    loadPages({pageEditTextPage(600, 800), pageEditTextPage(500, 700)});
    const PixImage original = viewPage();
    // The undo file now holds the document as loaded. If Undo read that file, the mirror would be
    // lost as well, which the comparison with the original below would show.
    Globals_Code::CreateUndoFile();
    form->mnuMirror_Click();
    const PixImage mirrored = viewPage();
    form->mnuInvert_Click();
    EXPECT_TRUE(form->menus->mnuInvert->isChecked());
    // Set by the negation and cleared again by Undo, together with the check mark.
    EXPECT_TRUE(form->mbLastEditWasNegative);
    // The running flag has to be down again once a handler returns.
    EXPECT_FALSE(form->mbPageEditRunning);

    form->mnuUndo_Click();
    EXPECT_TRUE(pageEditSame(viewPage(), mirrored)) << "the mirror made before stays";
    EXPECT_FALSE(pageEditSame(viewPage(), original));
    EXPECT_FALSE(form->menus->mnuInvert->isChecked()) << "the check mark follows the page";
    EXPECT_FALSE(form->mbLastEditWasNegative);
    EXPECT_FALSE(undoEnabled());
    // Undo stays on the page it changed, the first one, counted from 1.
    EXPECT_EQ(form->doc.mnViewedPage, 1);

    // A second Negative checks the item again and negates again; two in a row uncheck it.
    form->mnuInvert_Click();
    form->mnuInvert_Click();
    EXPECT_FALSE(form->menus->mnuInvert->isChecked());
    EXPECT_TRUE(pageEditSame(viewPage(), mirrored));
}

TEST_F(PageEditPageTest, ScaleToGreyChangesTheDisplayOnlyAndUndoTogglesItBack)
{
    loadPages({pageEditTextPage(600, 800)});
    const PixImage before = viewPage();
    const QByteArray working = fileBytes(form->doc.mcFileName);
    // The test needs the display to start with scaling on, in the menu and in the view, because
    // the command is a toggle.
    ASSERT_TRUE(form->menus->mnuScaleToGrey->isChecked());
    ASSERT_TRUE(form->picImage->scaleToGrey());
    // With Undo off and Undo All on, both effects can be seen: Undo is switched on, while Undo All
    // is left alone, unlike after Mirror or Negative, which switch it off.
    setUndoStates(false, true);

    form->menus->mnuScaleToGrey->trigger();
    EXPECT_FALSE(form->menus->mnuScaleToGrey->isChecked());
    EXPECT_FALSE(form->picImage->scaleToGrey());
    EXPECT_TRUE(form->mbLastEditWasScaleToGrey);
    EXPECT_TRUE(undoEnabled());
    EXPECT_TRUE(undoAllEnabled()) << "Undo All stays as it was";
    // The pixels are compared before and after Undo, because this edit may change just the way the
    // page is drawn.
    EXPECT_TRUE(pageEditSame(viewPage(), before));

    // Undo has no page to restore in this case: it puts the toggle back.
    form->mnuUndo_Click();
    EXPECT_TRUE(form->menus->mnuScaleToGrey->isChecked());
    EXPECT_TRUE(form->picImage->scaleToGrey());
    EXPECT_FALSE(undoEnabled()) << "no second Undo";
    EXPECT_TRUE(pageEditSame(viewPage(), before));
    EXPECT_EQ(fileBytes(form->doc.mcFileName), working);

    // Twice in a row returns the view to its former display.
    form->mnuScaleToGrey_Click();
    form->mnuScaleToGrey_Click();
    EXPECT_TRUE(form->picImage->scaleToGrey());
}

TEST_F(PageEditPageTest, UndoAllReloadsTheUndoFileAndKeepsIt)
{
    const PixImage first = pageEditTextPage(600, 800);
    const PixImage second = pageEditTextPage(500, 700);
    loadPages({first, second});
    // Turning the page writes the undo file from the working file first.
    form->mnuRotate_Click(0);
    ASSERT_TRUE(QFileInfo::exists(undoFile()));
    const QByteArray undoBytes = fileBytes(undoFile());
    // Saving puts the turned page into the working file. Without it the file would still equal the
    // loaded document and Undo All would have nothing to show.
    ASSERT_TRUE(form->SaveAnyChanges());
    ASSERT_FALSE(pageEditSame(filePage(form->doc.mcFileName, 1), first));

    // The second round proves that the undo file can be used again: it must restore the same
    // document after the mirror has been saved over it.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        form->mnuUndoAll_Click();
        EXPECT_TRUE(pageEditSame(filePage(form->doc.mcFileName, 1), first));
        // The whole document is replaced, so the page that was not edited is checked too.
        EXPECT_TRUE(pageEditSame(filePage(form->doc.mcFileName, 2), second));
        EXPECT_TRUE(pageEditSame(viewPage(), first));
        EXPECT_EQ(fileBytes(undoFile()), undoBytes) << "the undo file stays for the next Undo All";
        // The form must accept input again after the reload, and the running flag must be down.
        EXPECT_TRUE(form->isEnabled());
        EXPECT_FALSE(form->mbPageEditRunning);
        EXPECT_TRUE(form->mbZoomMode);
        // Change the page again and write it into the working file.
        form->mnuMirror_Click();
        ASSERT_TRUE(form->SaveAnyChanges());
        ASSERT_FALSE(pageEditSame(filePage(form->doc.mcFileName, 1), first));
    }
}

TEST_F(PageEditPageTest, UndoAllWithoutAnUndoFileDisablesItselfAndChangesNothing)
{
    loadPages({pageEditTextPage(600, 800)});
    // Removed after loading so that none exists when Undo All runs. The test relies on the mirror
    // and the save below not making a new one.
    QFile::remove(undoFile());
    form->mnuMirror_Click();
    // The saved mirror makes the working file differ from the page as loaded, so an unwanted
    // reload would be visible.
    ASSERT_TRUE(form->SaveAnyChanges());
    const QByteArray working = fileBytes(form->doc.mcFileName);
    const PixImage view = viewPage();
    QAction* tools = form->menus->button(QStringLiteral("Tools"));
    // The state is recorded and not assumed, since what counts is that the command leaves it
    // alone.
    const bool toolsEnabled = tools->isEnabled();
    // Undo All is switched on by hand, so finding it off below is the work of the command.
    setUndoStates(false, true);

    form->menus->button(QStringLiteral("UndoAll"))->trigger();
    EXPECT_FALSE(undoAllEnabled());
    EXPECT_EQ(fileBytes(form->doc.mcFileName), working);
    EXPECT_TRUE(pageEditSame(viewPage(), view));
    EXPECT_EQ(tools->isEnabled(), toolsEnabled) << "nothing was reloaded: the Tools button is as it was";
    EXPECT_TRUE(form->isEnabled());
    EXPECT_FALSE(form->mbPageEditRunning);
}

// Undo All whose copy cannot replace the working file (a file the system holds): the
// operator is told that the document was not taken back, and it stays as it is.
TEST_F(PageEditPageTest, UndoAllThatCannotReplaceTheWorkingFileSaysSo)
{
    loadPages({pageEditTextPage(600, 800), pageEditTextPage(500, 700)});
    // Turning the page writes the undo file from the working file first.
    form->mnuRotate_Click(0);
    ASSERT_TRUE(QFileInfo::exists(undoFile()));
    // The turn is saved so that the working file differs from the undo file; otherwise a
    // replacement that did succeed would go unnoticed.
    ASSERT_TRUE(form->SaveAnyChanges());
    const QByteArray working = fileBytes(form->doc.mcFileName);
    const PixImage view = viewPage();
    // Taken after the save, which still has to write the file, and kept until the test ends so
    // that Undo All meets a file it cannot replace.
    const ImmutableFile held(form->doc.mcFileName);
    // Where the file cannot be held there is no failure to provoke, so the test is skipped and
    // gives the reason.
    if (!held.active()) GTEST_SKIP() << held.reason().toStdString();
    // Counting from here leaves out boxes shown earlier; exactly one more may appear.
    const qsizetype before = boxes.requests().size();

    form->menus->button(QStringLiteral("UndoAll"))->trigger();
    ASSERT_EQ(boxes.requests().size(), before + 1);
    EXPECT_TRUE(boxes.requests().back().prompt.contains(QStringLiteral("could not be taken back")))
        << boxes.requests().back().prompt.toStdString();
    EXPECT_EQ(fileBytes(form->doc.mcFileName), working);
    EXPECT_TRUE(pageEditSame(viewPage(), view));
    EXPECT_TRUE(form->isEnabled());
    EXPECT_FALSE(form->mbPageEditRunning);
}

// "-90" turns the page by +90 as the image control counts turns, "+90" by -90.
TEST_F(PageEditPageTest, RotationItemsTurnThePageAndALandscapeResultFitsTheWidth)
{
    const struct
    {
        int item;
        double angle;
        // A quarter turn makes the 600 x 800 page 800 x 600, which is landscape; the half turn
        // leaves it portrait.
        bool landscape;
    } cases[] = {{0, 90, true}, {1, -90, true}, {2, 180, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        loadPages({pageEditTextPage(600, 800), pageEditTextPage(500, 700)});
        // A fixed zoom takes the view out of fit-to-width first, so finding that mode afterwards
        // is due to the turn, and its absence after the half turn means something too.
        form->mnuZoomPercentage_Click(3); // 100 %
        const QByteArray working = fileBytes(form->doc.mcFileName);
        PixImage expected = viewPage();
        // The expected page is turned from the image in view by the angle the image operation
        // uses, which has the opposite sign to the menu caption.
        ASSERT_TRUE(ImageOps::rotate(expected, c.angle));
        // Both start off because a turn switches both on, unlike the edits that switch Undo All
        // off.
        setUndoStates(false, false);

        form->menus->mnuRotate[c.item]->trigger();
        EXPECT_TRUE(pageEditSame(viewPage(), expected));
        EXPECT_EQ(form->picImage->fitMode() == PageView::FitMode::Width, c.landscape);
        EXPECT_EQ(thumbnail().width() > thumbnail().height(), c.landscape);
        EXPECT_TRUE(undoEnabled());
        EXPECT_TRUE(undoAllEnabled());
        EXPECT_TRUE(form->doc.mbChanged);
        EXPECT_EQ(fileBytes(undoFile()), working) << "the undo file holds the document before the turn";

        form->mnuUndo_Click();
        // The turn has not been saved, so page 1 of the working file is still the page as loaded
        // and serves as the reference.
        EXPECT_TRUE(pageEditSame(viewPage(), filePage(form->doc.mcFileName, 1)));
    }
}

TEST_F(PageEditPageTest, OtherAsksTheAngleAndTurnsByItsReverse)
{
    loadPages({pageEditTextPage(600, 800)});
    const PixImage before = viewPage();
    PixImage expected = before;
    ASSERT_TRUE(ImageOps::rotate(expected, -2.5));
    // Turned the other way for comparison: if both directions gave the same pixels, the test could
    // not tell a wrong sign.
    PixImage wrongWay = before;
    ASSERT_TRUE(ImageOps::rotate(wrongWay, 2.5));
    ASSERT_FALSE(pageEditSame(expected, wrongWay));

    answerRotate(QStringLiteral("2.5"));
    // Item 3 is the one that asks; items 0 to 2 turn by fixed angles.
    form->menus->mnuRotate[3]->trigger();
    // An empty queue shows that the dialog did open and took the answer.
    EXPECT_TRUE(modalAnswers.empty());
    EXPECT_TRUE(pageEditSame(viewPage(), expected));
    EXPECT_TRUE(undoEnabled());

    // Cancelled: the page stays as it is.
    form->mnuUndo_Click();
    // Undo is switched off again, so a cancelled dialog that still enabled it would be caught.
    setUndoStates(false, false);
    answerRotate(QStringLiteral("1"), true);
    form->mnuRotate_Click(3);
    EXPECT_TRUE(pageEditSame(viewPage(), before));
    EXPECT_FALSE(undoEnabled());
}

TEST_F(PageEditPageTest, AreaEditsAreRefusedWhileAnnotatingOrIndexing)
{
    const QString cropAnnotating =
        QStringLiteral("Unable to crop this image, as annotations are active.\r\n"
                       "Please crop images first before applying annotations to them!");
    const QString eraseAnnotating =
        QStringLiteral("Unable to erase border on this image, as annotations are active.\r\n"
                       "Please erase border first before applying annotations to them!");
    const QString cropIndexing = QStringLiteral("Unable to crop this image, as indexing is active.\r\n"
                                                "Please crop images first before starting indexing!");
    const QString eraseIndexing =
        QStringLiteral("Unable to erase border on this image, as indexing is active.\r\n"
                       "Please erase border first before starting indexing!");
    loadPages({pageEditTextPage(600, 800)});
    const struct
    {
        QAction* Main_FormMenus::*item;
        bool annotating;
        QString message;
    } cases[] = {
        {&Main_FormMenus::mnuCrop, true, cropAnnotating},
        {&Main_FormMenus::mnuEraseBorder, true, eraseAnnotating},
        {&Main_FormMenus::mnuEraseArea, true, eraseAnnotating},
        {&Main_FormMenus::mnuCrop, false, cropIndexing},
        {&Main_FormMenus::mnuEraseBorder, false, eraseIndexing},
        {&Main_FormMenus::mnuEraseArea, false, eraseIndexing},
    };
    // Once is enough, because a refused command must not write the file. An accepted area edit
    // writes it as soon as it is armed.
    QFile::remove(undoFile());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // Tools checked stands for annotating and a visible fraZDX for indexing. One of the two
        // holds in each case, so the message tells which condition stopped the command.
        form->menus->button(QStringLiteral("Tools"))->setChecked(c.annotating);
        form->fraZDX->setVisible(!c.annotating);
        const qsizetype asked = boxes.requests().size();
        (form->menus->*c.item)->trigger();
        ASSERT_EQ(boxes.requests().size(), asked + 1);
        EXPECT_EQ(boxes.requests().last().prompt, c.message);
        EXPECT_EQ(boxes.requests().last().style, MsgBoxStyle::Critical);
        // A refusal must leave nothing armed, or the next band drawn for another purpose would
        // edit the page.
        EXPECT_FALSE(form->mbAwaitingArea || form->mbCropPending || form->mbEraseBorderPending ||
                     form->mbEraseAreaPending);
        EXPECT_FALSE(QFileInfo::exists(undoFile()));
    }
}

// Armed, the next band crops to it, whitens all outside it, or whitens it; the page keeps
// its resolution and is written back into the working file.
TEST_F(PageEditPageTest, AnArmedAreaEditIsCompletedByTheNextBand)
{
    // Covers columns 100 to 299 and rows 150 to 449, well inside the 600 x 800 page, so there is
    // page left on all four sides.
    const QRect band(100, 150, 200, 300);
    const struct
    {
        const char* name;
        QAction* Main_FormMenus::*item;
        bool Main_Form::*pending;
    } cases[] = {
        {"Crop Border", &Main_FormMenus::mnuCrop, &Main_Form::mbCropPending},
        {"Erase Border", &Main_FormMenus::mnuEraseBorder, &Main_Form::mbEraseBorderPending},
        {"Erase Area", &Main_FormMenus::mnuEraseArea, &Main_Form::mbEraseAreaPending},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The resolution of 300 is given outright so that its loss in an edit would show.
        loadPages({pageEditTextPage(600, 800, 300), pageEditTextPage(500, 700)});
        const PixImage before = viewPage();
        const QByteArray working = fileBytes(form->doc.mcFileName);
        // Arming reverses both: Undo goes off and Undo All comes on.
        setUndoStates(true, false);

        (form->menus->*c.item)->trigger();
        EXPECT_TRUE(form->mbAwaitingArea);
        // mbAwaitingArea says that a band is expected, and the flag of the case says what to do
        // with it; both must fall once the band is done.
        EXPECT_TRUE((*form).*c.pending);
        EXPECT_FALSE(undoEnabled());
        EXPECT_TRUE(undoAllEnabled());
        EXPECT_TRUE(form->doc.mbChanged);
        // The undo file has to be made while arming, because completing the band overwrites the
        // page in the working file.
        EXPECT_EQ(fileBytes(undoFile()), working);
        EXPECT_TRUE(pageEditSame(viewPage(), before)) << "nothing changes before the band";

        // QRect::bottomRight is the last pixel inside, here (299,449); one more each way gives the
        // end point that dragBand needs.
        dragBand(band.topLeft(), band.bottomRight() + QPoint(1, 1));
        EXPECT_FALSE(form->mbAwaitingArea);
        EXPECT_FALSE((*form).*c.pending);
        const PixImage after = viewPage();
        EXPECT_DOUBLE_EQ(after.xResolution(), 300);
        EXPECT_DOUBLE_EQ(after.yResolution(), 300);
        if (c.pending == &Main_Form::mbCropPending) {
            EXPECT_EQ(QSize(after.width(), after.height()), band.size());
            // The cropped page must hold the band's own pixels, so a crop of the right size at the
            // wrong place fails.
            EXPECT_EQ(pageEditArea(after, QRect(QPoint(0, 0), band.size())), pageEditArea(before, band));
        } else {
            ASSERT_EQ(QSize(after.width(), after.height()), QSize(600, 800));
            QImage inside = pageEditArea(after, band);
            // Both images are brought to one pixel format, since QImage comparison also looks at
            // the format.
            QImage outside = TestPages::pixels(after).convertToFormat(QImage::Format_RGB32);
            // Painting the band white in both copies leaves just the pixels outside it to compare.
            // The temporary painter ends with the statement, before the image is used again.
            QPainter(&outside).fillRect(band, Qt::white);
            QImage outsideBefore = TestPages::pixels(before).convertToFormat(QImage::Format_RGB32);
            QPainter(&outsideBefore).fillRect(band, Qt::white);
            if (c.pending == &Main_Form::mbEraseBorderPending) {
                EXPECT_EQ(inside, pageEditArea(before, band));
                EXPECT_TRUE(pageEditAllWhite(outside));
            } else {
                EXPECT_TRUE(pageEditAllWhite(inside));
                EXPECT_EQ(outside, outsideBefore);
            }
        }
        // Read from the file without a call to SaveAnyChanges, so the band itself must have
        // written the page.
        EXPECT_TRUE(pageEditSame(filePage(form->doc.mcFileName, 1), after)) << "written back";
        // Writing back page 1 must neither drop nor add a page.
        EXPECT_EQ(ImageFiles::pageCount(form->doc.mcFileName), 2);
        EXPECT_TRUE(pageEditSame(form->picImage->image(), after));
    }
}

TEST_F(PageEditPageTest, RemoveBorderAsksAndCropsThePageAndItsThumbnail)
{
    loadPages({pageEditTextPage(1000, 1400), pageEditTextPage(500, 700)});
    const PixImage before = viewPage();
    setUndoStates(false, false);

    // Wrong answers are asked again; an empty answer changes nothing.
    answerText(QStringLiteral("abc"));
    answerText(QStringLiteral("1001"));
    answerText(QStringLiteral("-7"));
    answerText(QString());
    form->menus->mnuCropBorder->trigger();
    EXPECT_TRUE(modalAnswers.empty());
    ASSERT_EQ(questions.size(), 4);
    EXPECT_EQ(questions[0],
              QStringLiteral("Remove Border - How many pixels?|Use -1 for half page cropping, 0 "
                             "for auto cropping, otherwise > 0 for manual cropping|10"));
    // Two messages for three refused answers: -7 is asked again without one.
    EXPECT_EQ(prompts(), (QStringList{QStringLiteral("Please enter a whole numeric value only"),
                                      QStringLiteral("Error: Value is too large, try a smaller numnber!")}));
    EXPECT_TRUE(pageEditSame(viewPage(), before));
    EXPECT_FALSE(undoEnabled());
    EXPECT_FALSE(form->doc.mbChanged);

    // A margin the page cannot give (half its width) is logged and changes nothing.
    clearLog();
    // 500 pixels from both sides of a page 1000 wide would leave nothing. Unlike 1001 it gets past
    // the question and fails in the edit itself.
    answerText(QStringLiteral("500"));
    form->mnuCropBorder_Click();
    EXPECT_TRUE(pageEditSame(viewPage(), before));
    EXPECT_FALSE(undoEnabled());
    EXPECT_FALSE(form->doc.mbChanged);
    EXPECT_TRUE(texts().join(u'\n').contains(QStringLiteral("could not be changed")))
        << texts().join(u'\n').toStdString();

    answerText(QStringLiteral("10"));
    form->mnuCropBorder_Click();
    // A margin of 10 takes 21 pixels off each dimension: 1000 becomes 979 and 1400 becomes 1379.
    EXPECT_EQ(QSize(viewPage().width(), viewPage().height()), QSize(979, 1379));
    // The accepted margin is kept in the user settings.
    EXPECT_EQ(RequireUserSettings().BorderPixelCrop(), 10);
    EXPECT_TRUE(undoEnabled());
    EXPECT_TRUE(undoAllEnabled()) << "Remove Border enables both";
    EXPECT_NEAR(double(thumbnail().width()) / thumbnail().height(), 979.0 / 1379.0, 0.01);
    EXPECT_EQ(StatusDisplay_Form::loaded(), nullptr);
    form->mnuUndo_Click();
    EXPECT_TRUE(pageEditSame(viewPage(), before));
}

// -2 takes away the blank half only: a page with its text in the bottom half keeps it.
TEST_F(PageEditPageTest, RemoveBorderHalfPageWhiteKeepsTheTextHalf)
{
    const struct
    {
        const char* name;
        // The two flags say which halves of the page carry text; kept is the part expected to
        // remain.
        bool topText, bottomText;
        QRect kept;
    } cases[] = {
        {"text above", true, false, QRect(0, 0, 600, 400)},
        {"text below", false, true, QRect(0, 400, 600, 400)},
        {"text in both halves", true, true, QRect(0, 0, 600, 800)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        loadPages({pageEditHalfPage(c.topText, c.bottomText)});
        const PixImage before = viewPage();
        // Unlike -7 in the test above, -2 is accepted as an answer. On the 600 x 800 page a blank
        // half is 400 rows; with text in both halves the page keeps its full size.
        answerText(QStringLiteral("-2"));
        form->mnuCropBorder_Click();
        const PixImage after = viewPage();
        EXPECT_EQ(QSize(after.width(), after.height()), c.kept.size());
        // The pixels are compared as well, because the upper and the lower half have the same size
        // and size alone would not tell which was kept.
        EXPECT_EQ(TestPages::pixels(after).convertToFormat(QImage::Format_RGB32),
                  pageEditArea(before, c.kept));
    }
}

TEST_F(PageEditPageTest, ResizeAsksAndResizesThePageInView)
{
    loadPages({pageEditTextPage(600, 800), pageEditTextPage(500, 700)});
    const PixImage before = viewPage();
    const PixImage thumbBefore = thumbnail();
    // Undo off and Undo All on: a cancelled question must leave Undo off, and the real resize must
    // then reverse both.
    setUndoStates(false, true);

    // An empty answer changes nothing.
    answerText(QString());
    form->menus->mnuResize->trigger();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].startsWith(QStringLiteral("Resize Factor?|Enter the resize %")));
    EXPECT_TRUE(pageEditSame(viewPage(), before));
    EXPECT_FALSE(undoEnabled());
    EXPECT_FALSE(form->doc.mbChanged);

    answerText(QStringLiteral("150"));
    form->mnuResize_Click();
    // 150 percent of 600 x 800 gives 900 x 1200.
    EXPECT_EQ(QSize(viewPage().width(), viewPage().height()), QSize(900, 1200));
    // Resizing changes the number of pixels but not the resolution, so the page grows in physical
    // size.
    EXPECT_DOUBLE_EQ(viewPage().xResolution(), before.xResolution());
    EXPECT_FALSE(pageEditSame(thumbnail(), thumbBefore));
    EXPECT_TRUE(undoEnabled());
    EXPECT_FALSE(undoAllEnabled());
    EXPECT_TRUE(form->doc.mbChanged);
    form->mnuUndo_Click();
    EXPECT_TRUE(pageEditSame(viewPage(), before));

    // An answer that gives no size leaves the page; Undo then takes back nothing earlier.
    form->mnuMirror_Click();
    const PixImage mirrored = viewPage();
    answerText(QStringLiteral("x"));
    form->mnuResize_Click();
    EXPECT_TRUE(pageEditSame(viewPage(), mirrored));
    form->mnuUndo_Click();
    // Had the step from before the mirror still been in place, this Undo would have brought back
    // the unmirrored page.
    EXPECT_TRUE(pageEditSame(viewPage(), mirrored));
}

// The page's annotations go with its pixels through every geometry edit of the page in view:
// a black-out at (20,20) 40 x 30 on a 200 x 150 page, a highlight stroke and a note, their
// places and sizes after each command.
TEST_F(PageEditPageTest, AnnotationsMoveWithThePageThroughEveryGeometryEdit)
{
    // Rectangles map by their edges: in the half turn of the 200 x 150 page x becomes 200 - 20 -
    // 40 = 140 and y becomes 150 - 20 - 30 = 100.
    const QRect blackOut(20, 20, 40, 30);
    const QRect note(120, 90, 60, 40);
    // Stroke points map as pixels, so the last index counts and not the width: in the half turn
    // (30,70) becomes (199 - 30, 149 - 70) = (169,79).
    const QList<QPoint> stroke{{30, 70}, {89, 70}};
    const struct
    {
        const char* name;
        // Held as a function because it runs after the annotations have been added. Some commands
        // also need an answer queued or a band dragged.
        std::function<void()> command;
        // In the anticlockwise quarter turn the page becomes 150 x 200 and the sides swap: the
        // black-out's x is its old y, 20, and its y is 200 - 20 - 40 = 140.
        QRect blackOut, note;
        QList<QPoint> stroke;
    } cases[] = {
        {"half turn",
         [this] { form->menus->mnuRotate[2]->trigger(); },
         QRect(140, 100, 40, 30),
         QRect(20, 20, 60, 40),
         {{169, 79}, {110, 79}}},
        {"quarter turn anticlockwise",
         [this] { form->menus->mnuRotate[0]->trigger(); },
         QRect(20, 140, 30, 40),
         QRect(90, 20, 40, 60),
         {{70, 169}, {70, 110}}},
        {"quarter turn clockwise",
         [this] { form->menus->mnuRotate[1]->trigger(); },
         QRect(100, 20, 30, 40),
         QRect(20, 120, 40, 60),
         {{79, 30}, {79, 89}}},
        {"mirror",
         [this] { form->mnuMirror_Click(); },
         QRect(140, 20, 40, 30),
         QRect(20, 90, 60, 40),
         {{169, 70}, {110, 70}}},
        {"resize to half",
         [this] {
             // Queued first, because the click opens the question and waits for its answer. At 50
             // percent all places and sizes halve, and the stroke's end at 89 lands on pixel 44.
             answerText(QStringLiteral("50"));
             form->mnuResize_Click();
         },
         QRect(10, 10, 20, 15),
         QRect(60, 45, 30, 20),
         {{15, 35}, {44, 35}}},
        {"border of 10 pixels removed",
         [this] {
             // Removing 10 pixels at the left and top moves the items by 10 both ways; their sizes
             // stay.
             answerText(QStringLiteral("10"));
             form->mnuCropBorder_Click();
         },
         QRect(10, 10, 40, 30),
         QRect(110, 80, 60, 40),
         {{20, 60}, {79, 60}}},
        {"cropped to a band",
         [this] {
             // Arming comes first, as a band alone would not crop. It starts at (10,5), so the
             // black-out moves from (20,20) to (10,15), and it ends at the page corner, which cuts
             // nothing off at the right or bottom.
             form->menus->mnuCrop->trigger();
             dragBand(QPoint(10, 5), QPoint(200, 150));
         },
         QRect(10, 15, 40, 30),
         QRect(110, 85, 60, 40),
         {{20, 65}, {79, 65}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        loadPages({pageEditTextPage(200, 150)});
        if (HasFatalFailure()) return;
        AnnotationModel& model = form->notNotate->model();
        // Emptied for each case, so the three items below are the ones the command has to move.
        model.reset();
        model.createLayer(QStringLiteral("Review"));
        // The ids are kept so that the items can be found again afterwards without relying on
        // their order in the model.
        const int32_t blackOutId = model.append(Annotation::withBounds(AnnotationKind::Rectangle, blackOut));
        const int32_t noteId = model.append(Annotation::withBounds(AnnotationKind::StickyNote, note));
        const int32_t strokeId = model.append(Annotation::withPoints(AnnotationKind::Highlight, stroke));

        c.command();

        // Asked from the form again after the command, so the checks read the model the form holds
        // now.
        const AnnotationModel& after = form->notNotate->model();
        // Has to be fatal, since the next line uses the pointer.
        ASSERT_NE(after.item(blackOutId), nullptr);
        EXPECT_EQ(after.item(blackOutId)->bounds(), c.blackOut);
        ASSERT_NE(after.item(noteId), nullptr);
        EXPECT_EQ(after.item(noteId)->bounds(), c.note);
        ASSERT_NE(after.item(strokeId), nullptr);
        EXPECT_EQ(after.item(strokeId)->points(), c.stroke);
    }
}

// Deskew turns the annotations with the ink: a black-out over a mark on a skewed page still
// covers every pixel of the mark once the page is straight.
TEST_F(PageEditPageTest, DeskewKeepsABlackOutOverWhatItCovered)
{
    // Text in the lower part of the page, a solid mark alone above it.
    QImage canvas = TestPages::canvas(800, 1000);
    // The text begins at row 300 while the mark ends at row 119, which leaves clear space around
    // the mark for the ink search below.
    TestPages::paintText(canvas, QRect(40, 300, 720, 660));
    const QRect mark(600, 80, 60, 40);
    QPainter(&canvas).fillRect(mark, Qt::black);
    PixImage page = TestPages::page(canvas, 1);
    ASSERT_TRUE(ImageOps::rotate(page, 3));
    // Where the mark lies on the skewed page, and a black-out just over it.
    const QRect skewedMark = AnnotationGeometry::Rotation(QSize(800, 1000), QSize(page.width(), page.height()), 3)
                                 .mapRect(QRectF(mark))
                                 .toAlignedRect();
    // Two pixels of margin on each side: enough to cover the mark, but tight enough that a
    // black-out left behind by the deskew would show.
    const QRect blackOut = skewedMark.adjusted(-2, -2, 2, 2);
    loadPages({page});
    if (HasFatalFailure()) return;
    AnnotationModel& model = form->notNotate->model();
    model.reset();
    model.createLayer(QStringLiteral("Review"));
    const int32_t id = model.append(Annotation::withBounds(AnnotationKind::Rectangle, blackOut));

    form->menus->mnuDeskew->trigger();

    const PixImage straight = viewPage();
    // On a page that stayed skewed the untouched black-out would still cover the mark and the test
    // would prove nothing.
    ASSERT_FALSE(pageEditSame(straight, page)) << "the page was not turned";
    ASSERT_NE(form->notNotate->model().item(id), nullptr);
    const QRect covered = form->notNotate->model().item(id)->bounds();
    // The mark's ink: the black pixels near where it was, away from the text.
    const QImage pixels = TestPages::pixels(straight).convertToFormat(QImage::Format_RGB32);
    // 40 pixels of room on each side allow for the shift caused by straightening. Clipping to the
    // image keeps the pixel reads in range.
    const QRect near = skewedMark.adjusted(-40, -40, 40, 40).intersected(pixels.rect());
    // ink counts the dark pixels, those with a grey value below 128, and outside counts the ones
    // among them that the black-out misses. The increment sits inside the condition and never
    // yields zero there, so it does not affect the test.
    int ink = 0, outside = 0;
    QRect inkBox;
    for (int y = near.top(); y <= near.bottom(); ++y)
        for (int x = near.left(); x <= near.right(); ++x)
            if (qGray(pixels.pixel(x, y)) < 128 && ++ink) {
                // Gathers the extent of the ink for the failure message; the checks do not use it.
                inkBox |= QRect(x, y, 1, 1);
                if (!covered.contains(x, y)) ++outside;
            }
    // At least half of the mark's 60 x 40 = 2400 pixels must have been found, or zero pixels
    // outside could simply mean that none were seen.
    EXPECT_GT(ink, mark.width() * mark.height() / 2);
    EXPECT_EQ(outside, 0) << "black-out " << covered.x() << "," << covered.y() << " " << covered.width() << "x"
                          << covered.height() << ", mark " << inkBox.x() << "," << inkBox.y() << " "
                          << inkBox.width() << "x" << inkBox.height() << ", skewed " << skewedMark.x() << ","
                          << skewedMark.y() << " " << page.width() << "x" << page.height() << " -> "
                          << straight.width() << "x" << straight.height();
}

// F11 and F12 turn the page in view once per press (a held key does not repeat), and
// Ctrl+Z runs Undo All while its button is enabled, else Undo.
TEST_F(PageEditPageTest, KeysTurnThePageOncePerPressAndCtrlZUndoes)
{
    loadPages({pageEditTextPage(600, 800)});
    const PixImage original = viewPage();
    PixImage turned = original;
    ASSERT_TRUE(ImageOps::rotate(turned, 90));
    const struct
    {
        Qt::Key key;
        // A reference to one of the two images above, which outlive the loop. F12 turns back what
        // F11 did, so the second expected page is the original.
        const PixImage& after;
    } presses[] = {{Qt::Key_F11, turned}, {Qt::Key_F12, original}};
    for (const auto& press : presses) {
        SCOPED_TRACE(int(press.key));
        EXPECT_TRUE(form->Form_KeyDown(press.key, {}));
        EXPECT_TRUE(pageEditSame(viewPage(), press.after));
        // The next key-down before a key-up only clears the flag.
        EXPECT_TRUE(form->Form_KeyDown(press.key, {}));
        EXPECT_TRUE(pageEditSame(viewPage(), press.after));
        // The flags are cleared before the next key, so that its first key-down counts as a new
        // press.
        form->ClearOneShotKeyFlags();
    }
    // Undo All enabled: the undo file, made before the F12 turn, comes back.
    setUndoStates(true, true);
    EXPECT_TRUE(form->Form_KeyDown(Qt::Key_Z, Qt::ControlModifier));
    EXPECT_TRUE(pageEditSame(viewPage(), turned));

    // Only Undo enabled: the last turn is taken back.
    EXPECT_TRUE(form->Form_KeyDown(Qt::Key_F12, {}));
    // The page was in its F11 state, so this turn by -90 gives the original again and leaves a
    // fresh step for Undo.
    EXPECT_TRUE(pageEditSame(viewPage(), original));
    // The turn has just switched Undo All on, so it is switched off by hand to send Ctrl+Z to
    // Undo.
    setUndoStates(true, false);
    EXPECT_TRUE(form->Form_KeyDown(Qt::Key_Z, Qt::ControlModifier));
    EXPECT_TRUE(pageEditSame(viewPage(), turned));
    EXPECT_FALSE(undoEnabled());
}
