// The ZDX Admin window: opened from the Admin menu, New, Copy and Delete, every control
// stored and read back by a fresh start, the save question when leaving a changed ZDX, and
// the restricted modes.

#include "forms/InputBox_Dialog.h"
#include "mainwindow/Main_FormMenus.h"
#include "settings/Uploads_Collection.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Collection.h"
#include "support/MainFormTestBase.h"
#include "support/Text.h"
#include "zdx/designer/ZDXDesignerGlobals.h"
#include "zdx/designer/ZDX_Form.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <deque>
#include <functional>

namespace {

// Works the ZDX Admin window as an operator would, either from the Admin menu, where answerModal
// runs a test's onAdmin steps inside the modal window, or by building a ZDX_Form directly. Results
// are read from the controls, from the ZDX object and, after restart(), from the settings file.
// Input boxes take their text from names, and message boxes get No unless an answer was queued, so
// both queues are filled before the click that needs them. restart() replaces root, which makes
// ZDX pointers and references taken earlier unusable.
class ZdxAdminTest : public MainFormTestBase
{
protected:
    // No is the answer when nothing is queued, so a save or delete has to be allowed by queuing
    // Yes.
    ZdxAdminTest() : MainFormTestBase(MsgBoxResult::No) {}

    void TearDown() override
    {
        // The flag for a changed ZDX and the other designer globals outlive the window; a fresh
        // object keeps them out of the next test.
        ZDXDesigner() = ZDXDesignerGlobals{};
        MainFormTestBase::TearDown();
    }

    // Modal windows: the input box takes the next queued name (cancelled when none), the
    // ZDX Admin window runs the test's steps.
    int answerModal(QWidget& window) override
    {
        if (auto* input = qobject_cast<InputBox_Dialog*>(&window)) {
            // Noted before the text is replaced, because this is the name the window proposed.
            // Cancelled boxes are noted as well.
            inputsShown << input->txtInput->text();
            if (names.empty()) return int(QDialog::Rejected);
            input->txtInput->setText(names.front());
            names.pop_front();
            return int(QDialog::Accepted);
        }
        if (auto* admin = qobject_cast<ZDX_Form*>(&window)) {
            ++adminShown;
            // Runs while the window is modal. The steps may close it, for example with
            // Save_Button, and the result they leave is passed back as the answer.
            if (onAdmin) onAdmin(*admin);
            return admin->result();
        }
        // An unforeseen window is cancelled instead of blocking the test.
        return int(QDialog::Rejected);
    }

    // The settings read again from the files, as a fresh start does.
    void restart()
    {
        // Read before root goes, as the new settings object must be pointed at the same file.
        const QString file = root->MainStore().FileName();
        // The installed pointer is withdrawn before its object is freed, so it does not dangle in
        // between.
        InstallSettings(nullptr);
        root.reset();
        // The cached file content goes too; otherwise the new object could be fed from memory and
        // a value that was not written would go unnoticed.
        ProfileFile::DropCache();
        root = std::make_unique<VelmoraSettings_Class>();
        root->MainStore().setFileName(file);
        // A failed ASSERT leaves only this function, not the test that called it. Callers
        // therefore check HasFatalFailure() before they go on.
        ASSERT_TRUE(root->Load());
        InstallSettings(root.get());
    }

    void openFromMenu()
    {
        // The item is enabled and shown first because a disabled action ignores trigger(). The
        // call returns after the modal window has been answered, so the steps in onAdmin are done
        // by then.
        QAction* item = form->menus->Admin_MenuItem[2];
        item->setEnabled(true);
        item->setVisible(true);
        item->trigger();
    }

    static void click(ZDX_Form& w, const char* button)
    {
        // Buttons are found by object name. A missing one is reported by its name and ends this
        // helper instead of crashing on null.
        auto* b = w.findChild<QPushButton*>(QLatin1String(button));
        ASSERT_NE(b, nullptr) << button;
        b->click();
    }
    static void choose(ZDX_Form& w, const QString& name)
    {
        const int index = w.ZDX_ComboBox->findText(name);
        ASSERT_GE(index, 0) << name.toStdString();
        w.ZDX_ComboBox->setCurrentIndex(index);
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so it is
        // emitted by hand to set off the switch of ZDX.
        Q_EMIT w.ZDX_ComboBox->activated(index);
    }
    // The entries in list order, so that order counts in comparisons.
    static QStringList entries(const QComboBox& list)
    {
        QStringList out;
        for (int i = 0; i < list.count(); ++i)
            out << list.itemText(i);
        return out;
    }
    ZDX_Class& stored(const QString& name)
    {
        auto item = root->UserSettings().ZDXS().Item(name);
        // EXPECT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_NE(item, nullptr) << name.toStdString();
        // The collection may hold a ZDX that has not been read yet, as after a restart; its values
        // are loaded on first use here.
        if (!item->isLoaded()) EXPECT_TRUE(item->Load());
        return *item;
    }

    // Used up from the front, one for each input box.
    std::deque<QString> names;
    // What the input boxes proposed, in the order they opened.
    QStringList inputsShown;
    int adminShown = 0;
    // Left empty, the window is answered at once without any steps.
    std::function<void(ZDX_Form&)> onAdmin;
};

// The steps run inside the window opened from the menu: make Invoices, edit it, cancel one copy,
// make another, delete that, and save. What counts is then read from the file after a restart.
TEST_F(ZdxAdminTest, AdminMenuCreatesEditsCopiesAndDeletesAndAFreshStartReadsThemBack)
{
    names = {q("Invoices"), q("")};
    onAdmin = [&](ZDX_Form& w) {
        EXPECT_TRUE(w.windowTitle().endsWith(q(" - ZDX Admin")));
        EXPECT_EQ(w.ZDX_ComboBox->currentText(), q("_Default"));
        click(w, "New_Button");
        EXPECT_EQ(inputsShown, QStringList{QString()}) << "New proposes no name";
        EXPECT_EQ(w.ZDX_ComboBox->currentText(), q("Invoices"));
        EXPECT_TRUE(entries(*w.ZDX_ComboBox).contains(q("Invoices")));

        w.DisableZDXEmail_Checkbox->setChecked(true);
        w.OutputFileNameFieldDelimiter_TextBox->setText(q("-"));
        // Chosen by its text, so the test does not depend on the order of the list.
        w.EDRMS_ComboBox->setCurrentIndex(w.EDRMS_ComboBox->findText(q("Meridio")));
        w.MeridioServer_TextBox->setText(q("http://records.example/"));
        EXPECT_FALSE(w.MeridioAllowPlainHttp_CheckBox->isChecked()) << "plain HTTP is off unless ticked";
        w.MeridioAllowPlainHttp_CheckBox->setChecked(true);
        w.DefaultViewerImagePosition_ComboBox->setCurrentIndex(2);
        // The chosen system brings up its own frame and hides those of the others, here
        // DocuShare's.
        EXPECT_FALSE(w.findChild<QGroupBox*>(q("Meridio_Frame"))->isHidden());
        EXPECT_TRUE(w.findChild<QGroupBox*>(q("DocuShare_Frame"))->isHidden());

        // Copy asks to save the edits first (Yes), then proposes "Invoices 2"; the input
        // box is cancelled, so nothing is copied.
        boxes.queueAnswer(MsgBoxResult::Yes);
        click(w, "Copy_Button");
        // The whole list is compared, which also shows that New and the edits asked nothing.
        ASSERT_EQ(boxes.prompts(), QStringList{q("Invoices has changed. Save Changes?")});
        EXPECT_EQ(boxes.requests()[0].title, q("Save ZDX Changes?"));
        // Entry 0 is the empty proposal of New, so the proposal of Copy is entry 1. With
        // "Invoices" taken, the first free name is "Invoices 2".
        EXPECT_EQ(inputsShown.value(1), q("Invoices 2"));
        EXPECT_EQ(entries(*w.ZDX_ComboBox).count(q("Invoices 2")), 0);

        // The edits were saved by the first attempt, so this copy needs a name but no queued
        // answer.
        names = {q("Invoices 2")};
        click(w, "Copy_Button");
        EXPECT_EQ(w.ZDX_ComboBox->currentText(), q("Invoices 2"));
        EXPECT_TRUE(w.DisableZDXEmail_Checkbox->isChecked()) << "the copy has the copied settings";
        EXPECT_EQ(w.MeridioServer_TextBox->text(), q("http://records.example/"));

        // Without the queued Yes the default No would keep the copy.
        boxes.queueAnswer(MsgBoxResult::Yes);
        click(w, "Delete_Button");
        EXPECT_EQ(boxes.prompts().last(), q("Are you sure you want to delete ZDX Invoices 2?"));
        EXPECT_FALSE(entries(*w.ZDX_ComboBox).contains(q("Invoices 2")));
        EXPECT_EQ(w.ZDX_ComboBox->currentText(), q("Invoices")) << "the entry before the deleted one";

        // The deletion went back to Invoices, so this edit belongs to it and must be found there
        // after the restart.
        w.UseLargerFont_CheckBox->setChecked(true);
        click(w, "Save_Button");
    };
    openFromMenu();
    // If the menu had opened nothing, none of the checks in the steps would have run and the test
    // would look fine.
    ASSERT_EQ(adminShown, 1);
    EXPECT_TRUE(ZDXDesigner().ZDXChangedForUpload);

    restart();
    ASSERT_FALSE(HasFatalFailure());
    UserSettings_Class& user = root->UserSettings();
    EXPECT_TRUE(user.ZDXS().Contains(q("Invoices")));
    EXPECT_FALSE(user.ZDXS().Contains(q("Invoices 2")));
    // The ZDX last selected is kept with the user settings, so the next start opens on it.
    EXPECT_EQ(user.LastZDXName(), q("Invoices"));
    // Fetched after the restart, from the new settings object.
    ZDX_Class& z = stored(q("Invoices"));
    EXPECT_TRUE(z.DisableZDXEmail());
    EXPECT_TRUE(z.UseZDXEditLineLargeFont());
    EXPECT_EQ(z.OutputFileNameFieldDelimiter(), q("-"));
    EXPECT_EQ(z.EDRMSIntegrationType(), q("Meridio"));
    EXPECT_EQ(z.MeridioServer(), q("http://records.example/"));
    EXPECT_TRUE(z.MeridioAllowPlainHttp());
    EXPECT_EQ(z.DefaultViewerImagePosition(), 2);
}

// Each check box flipped from what the ZDX holds, and each text box given a text of its
// own, is stored by Apply and shown again by a fresh start: every control's pair.
TEST_F(ZdxAdminTest, EveryControlRoundTripsItsSetting)
{
    // Builds a window, runs the steps and closes it. Each call starts with a new window that fills
    // its controls from the ZDX, so nothing carries over in the widgets.
    const auto open = [](auto&& steps) {
        ZDX_Form w;
        steps(w);
        w.done(QDialog::Accepted);
    };
    // Names are collected, not pointers, because the check boxes are destroyed with their window.
    QStringList checkNames;
    open([&](ZDX_Form& w) {
        for (int tab : {3, 4})
            for (QCheckBox* c : w.Tab_Frame[tab]->findChildren<QCheckBox*>())
                checkNames << c->objectName();
    });
    // Guards the loop against covering less than it seems to: a check box that is not found, or a
    // new one, changes the count.
    ASSERT_EQ(checkNames.size(), 24) << "every check box of the Output and Viewer tabs";
    // The flips add up, since each round starts from what the rounds before it stored. A box is
    // thus tested against varying states of the others.
    for (const QString& name : checkNames) {
        SCOPED_TRACE(name.toStdString());
        QMap<QString, bool> expected;
        open([&](ZDX_Form& w) {
            auto* c = w.findChild<QCheckBox*>(name);
            c->setEnabled(true);
            c->setChecked(!c->isChecked());
            // Recorded for the whole window after the flip, because ticking one box can untick or
            // disable another.
            for (QCheckBox* each : w.findChildren<QCheckBox*>())
                expected[each->objectName()] = each->isChecked();
            // The flip alone must count as unsaved, and Apply must bring window and stored values
            // together again.
            EXPECT_TRUE(w.ZDX_NeedsSaving());
            click(w, "Apply_Button");
            EXPECT_FALSE(w.ZDX_NeedsSaving());
        });
        restart();
        ASSERT_FALSE(HasFatalFailure());
        open([&](ZDX_Form& w) {
            for (QCheckBox* each : w.findChildren<QCheckBox*>())
                EXPECT_EQ(each->isChecked(), expected[each->objectName()])
                    << each->objectName().toStdString();
        });
    }

    // Text boxes, the Objective version and the lists.
    QMap<QString, QString> texts;
    open([&](ZDX_Form& w) {
        for (QLineEdit* box : w.Tab_Frame[5]->findChildren<QLineEdit*>()) {
            // A box gets the first 12 letters of its own name, so text that lands in the wrong
            // setting shows where it came from: the DocuShare server URL box holds "DocuShareSer".
            texts[box->objectName()] = box->objectName().left(12);
            box->setText(texts[box->objectName()]);
        }
        w.OutputFileNameFieldDelimiter_TextBox->setText(q("#"));
        w.ObjectiveVersion_ComboBox->setCurrentIndex(0);
        w.EDRMS_ComboBox->setCurrentIndex(w.EDRMS_ComboBox->findText(q("WorkSite")));
        w.DefaultViewerImagePosition_ComboBox->setCurrentIndex(6);
        click(w, "Apply_Button");
    });
    restart();
    ASSERT_FALSE(HasFatalFailure());
    open([&](ZDX_Form& w) {
        for (QLineEdit* box : w.Tab_Frame[5]->findChildren<QLineEdit*>())
            EXPECT_EQ(box->text(), texts[box->objectName()]) << box->objectName().toStdString();
        EXPECT_EQ(w.OutputFileNameFieldDelimiter_TextBox->text(), q("#"));
        EXPECT_EQ(w.ObjectiveVersion_ComboBox->currentText(), q("6.3"));
        EXPECT_EQ(w.EDRMS_ComboBox->currentText(), q("WorkSite"));
        EXPECT_EQ(w.DefaultViewerImagePosition_ComboBox->currentIndex(), 6);
        EXPECT_FALSE(w.ZDX_NeedsSaving());
    });
    ZDX_Class& z = stored(q("_Default"));
    // Checked on the object as well: if the window mixed up two settings both in writing and in
    // reading, its own boxes would still agree.
    EXPECT_EQ(z.DocuShareServerURL(), q("DocuShareSer"));
    EXPECT_EQ(z.WorkSite8XPassword(), q("WorkSite8XPa")) << "passwords read back in clear";
    EXPECT_EQ(z.ObjectiveVersion(), q("6.3"));
}

// Leaving a changed ZDX through the list asks to save it, whatever control changed;
// No drops the edit, Cancel keeps the ZDX selected.
TEST_F(ZdxAdminTest, SwitchingWithAnUnsavedEditOfAnyControlAsks)
{
    // Both are added before a window is built, so that its lists contain them.
    EXPECT_TRUE(root->UserSettings().ZDXS().AddNew(q("Other"), QString()));
    EXPECT_TRUE(root->UserSettings().Uploads().AddNew(q("Upload A"), QString()));
    // Most edits touch a different control and move it away from its stored value; retain deleted
    // images is on to begin with, so it is cleared. The login with blanks must count as changed
    // though it has spaces at both ends, and the last entry marks a change no control shows.
    const struct
    {
        const char* what;
        std::function<void(ZDX_Form&)> edit;
    } edits[] = {
        {"upload type",
         [](ZDX_Form& w) { w.Upload_ComboBox->setCurrentIndex(w.Upload_ComboBox->findText(q("Upload A"))); }},
        {"replace consecutive delimiters",
         [](ZDX_Form& w) { w.OutputFilenameReplaceConsecutiveDelimiters_Checkbox->setChecked(true); }},
        {"clear reuse fields",
         [](ZDX_Form& w) { w.ClearReuseFieldsAtBatchStart_CheckBox->setChecked(true); }},
        {"retain deleted images", [](ZDX_Form& w) { w.RetainDeletedImages_CheckBox->setChecked(false); }},
        {"delimiter", [](ZDX_Form& w) { w.OutputFileNameFieldDelimiter_TextBox->setText(q("+")); }},
        {"EDRMS", [](ZDX_Form& w) { w.EDRMS_ComboBox->setCurrentIndex(4); }},
        {"docushare login with blanks", [](ZDX_Form& w) { w.DocuShareLogin_TextBox->setText(q(" me ")); }},
        {"viewer position", [](ZDX_Form& w) { w.DefaultViewerImagePosition_ComboBox->setCurrentIndex(3); }},
        {"a change made elsewhere", [](ZDX_Form& w) { w.SetZDX_SettingsChanged(); }},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.what);
        const qsizetype before = boxes.requests().size();
        const auto asked = [&] { return boxes.prompts().mid(before); };
        // A new window each time, so a round does not inherit controls edited in the one before.
        ZDX_Form w;
        ASSERT_EQ(w.ZDX_ComboBox->currentText(), q("_Default"));
        // Going away and back without an edit shows that merely loading a ZDX does not make it
        // look changed.
        choose(w, q("Other"));
        choose(w, q("_Default"));
        EXPECT_TRUE(asked().isEmpty()) << "nothing changed, nothing asked";

        e.edit(w);
        boxes.queueAnswer(MsgBoxResult::Cancel);
        // choose() has already moved the list to Other when the question comes, so on Cancel the
        // window must set it back itself.
        choose(w, q("Other"));
        ASSERT_EQ(asked(), QStringList{q("_Default has changed. Save Changes?")});
        EXPECT_EQ(w.ZDX_ComboBox->currentText(), q("_Default")) << "Cancel stays";
        EXPECT_TRUE(w.ZDX_NeedsSaving()) << "and keeps the edit";

        // The edit kept by Cancel brings the question up a second time, and now it is dropped.
        boxes.queueAnswer(MsgBoxResult::No);
        choose(w, q("Other"));
        EXPECT_EQ(asked().size(), 2);
        EXPECT_EQ(w.ZDX_ComboBox->currentText(), q("Other"));
        // Coming back raises no third question, and _Default shows its stored values again.
        choose(w, q("_Default"));
        EXPECT_EQ(asked().size(), 2);
        EXPECT_FALSE(w.ZDX_NeedsSaving()) << "No dropped the edit";
        w.done(QDialog::Rejected);
    }
    // After nine rounds answered Cancel and No, the upload chosen and the box cleared in them must
    // not have reached the stored ZDX.
    EXPECT_EQ(stored(q("_Default")).UploadName(), QString());
    EXPECT_TRUE(stored(q("_Default")).RetainDeletedImages());
}

// One window goes through copying, a name already taken, the protected default entry and deletion.
// The steps build on one another through the ZDX selected at the time.
TEST_F(ZdxAdminTest, NamesOfNewAndCopiedZdxsAndDeletion)
{
    ZDX_Collection& zdxs = root->UserSettings().ZDXS();
    EXPECT_TRUE(zdxs.AddNew(q("Invoices"), QString()));
    EXPECT_TRUE(zdxs.AddNew(q("Invoices 2"), QString()));
    // The window opens on this ZDX, so it has to be set before the window is built.
    root->UserSettings().setLastZDXName(q("Invoices"));
    ZDX_Form w;
    ASSERT_EQ(w.ZDX_ComboBox->currentText(), q("Invoices"));

    // The colon and question mark are dropped from the typed name, which leaves "ab". The proposal
    // seen before that is "Invoices 3", because "Invoices 2" exists.
    names = {q("a:b?")};
    click(w, "Copy_Button");
    EXPECT_EQ(inputsShown.last(), q("Invoices 3"));
    EXPECT_EQ(w.ZDX_ComboBox->currentText(), q("ab"));
    EXPECT_TRUE(zdxs.Contains(q("ab")));

    // Differs from Invoices in case alone and is still taken: names are compared without regard to
    // case. The selection stays where it was.
    names = {q("INVOICES")};
    click(w, "New_Button");
    ASSERT_EQ(boxes.prompts(), QStringList{q("ZDX name INVOICES is already in use, try another name")});
    EXPECT_EQ(boxes.requests()[0].style & 0x70, int(MsgBoxStyle::Exclamation));
    EXPECT_EQ(w.ZDX_ComboBox->currentText(), q("ab"));

    choose(w, q("_Default"));
    // Refused outright, so no answer is queued.
    click(w, "Delete_Button");
    EXPECT_EQ(boxes.prompts().last(), q("You are not allowed to delete the default entry from the list"));
    EXPECT_TRUE(zdxs.Contains(q("_Default")));

    // Deleting answered No (the default button) keeps the ZDX.
    choose(w, q("Invoices"));
    boxes.queueAnswer(MsgBoxResult::No);
    click(w, "Delete_Button");
    // This mask keeps the default button bits. The second button is No, so pressing Enter does not
    // delete.
    EXPECT_EQ(boxes.requests().last().style & 0x300, int(MsgBoxStyle::DefaultButton2));
    EXPECT_TRUE(zdxs.Contains(q("Invoices")));

    // Deleting the first entry selects the new first entry.
    w.ZDX_ComboBox->setCurrentIndex(0);
    const QString first = w.ZDX_ComboBox->currentText();
    // The default entry cannot be deleted; when it heads the list this step is left out.
    if (first != q("_Default")) {
        choose(w, first);
        boxes.queueAnswer(MsgBoxResult::Yes);
        click(w, "Delete_Button");
        EXPECT_EQ(w.ZDX_ComboBox->currentIndex(), 0);
    }
    choose(w, q("Invoices 2"));
    // Taken before the deletion. The entry before the deleted one is selected next: from index 2
    // to 1, and from 0 it stays 0.
    const int index = w.ZDX_ComboBox->currentIndex();
    boxes.queueAnswer(MsgBoxResult::Yes);
    click(w, "Delete_Button");
    EXPECT_FALSE(zdxs.Contains(q("Invoices 2")));
    EXPECT_EQ(w.ZDX_ComboBox->currentIndex(), std::max(index - 1, 0));
    // The remembered name has to follow the selection, or the next start would look for a deleted
    // ZDX.
    EXPECT_EQ(root->UserSettings().LastZDXName(), w.ZDX_ComboBox->currentText());
}

// A name the settings file cannot hold back is refused with a message, and the list of
// ZDXs a fresh start reads is the one the operator saw.
TEST_F(ZdxAdminTest, NamesTheSettingsFileCannotHoldAreRefused)
{
    ZDX_Collection& zdxs = root->UserSettings().ZDXS();
    // Compared later with both the collection and the list on screen, and again after the restart.
    const QStringList before = zdxs.names();
    ZDX_Form w;
    // Brackets and the equals sign belong to the file's own form, [section] and key=value, so a
    // name with them could not be read back as typed. The two dots hold no forbidden character and
    // get a message of their own.
    for (const char* typed : {"North;South", "Box]1", "[Box", "a=b", "O'Brien", "..", "tab\there"}) {
        SCOPED_TRACE(typed);
        const int shown = int(boxes.prompts().size());
        names = {QString::fromUtf8(typed)};
        click(w, "New_Button");
        // Exactly one more message per name, which also shows that the name was not let through in
        // silence.
        ASSERT_EQ(int(boxes.prompts().size()), shown + 1);
        EXPECT_TRUE(boxes.prompts().last().startsWith(q("ZDX name ") + QString::fromUtf8(typed) +
                                                      q(" contains a character")) ||
                    boxes.prompts().last() == q("ZDX name .. is not a valid name, try another name"))
            << boxes.prompts().last().toStdString();
        EXPECT_EQ(boxes.requests().last().style & 0x70, int(MsgBoxStyle::Exclamation));
    }
    EXPECT_EQ(zdxs.names(), before);
    EXPECT_EQ(entries(*w.ZDX_ComboBox), before);

    // Blanks around a typed name are dropped; the name itself is kept.
    names = {q(" Leading ")};
    click(w, "New_Button");
    EXPECT_EQ(w.ZDX_ComboBox->currentText(), q("Leading"));
    restart();
    // The collection is fetched anew, since zdxs refers to the one destroyed by the restart. The
    // new name comes after those already there.
    EXPECT_EQ(root->UserSettings().ZDXS().names(), before + QStringList{q("Leading")});
}

// Apply draws the line: what was stored by it survives Cancel, and what came later is dropped,
// whether typed in the window or set on the object.
TEST_F(ZdxAdminTest, CancelReloadsTheStoredZdxAndTheOpenTabIsKept)
{
    ZDX_Class* z = root->CurrentZDX();
    {
        ZDX_Form w;
        w.ZDX_SSTab->setCurrentIndex(5);
        w.DisableZDXPrint_Checkbox->setChecked(true);
        w.Apply_Button->click();
        // Unticked again after Apply, so Cancel has to bring the stored true back.
        w.DisableZDXPrint_Checkbox->setChecked(false);
        w.UseLargerFont_CheckBox->setChecked(true);
        w.SaveAlignment_Button->click(); // nothing to do without a template
        // Edits written into the ZDX object by another window are dropped by Cancel too.
        z->setHideZDXZonesDuringProcessing(true);
        // Reads the stored ZDX back into the object that z points to, which the checks below look
        // at without a restart.
        w.Cancel_Button->click();
        EXPECT_EQ(w.result(), int(QDialog::Rejected));
    }
    EXPECT_TRUE(z->DisableZDXPrint());
    EXPECT_FALSE(z->UseZDXEditLineLargeFont());
    EXPECT_FALSE(z->HideZDXZonesDuringProcessing());

    restart();
    ASSERT_FALSE(HasFatalFailure());
    // The open tab is kept even though the window was cancelled; it belongs to the user settings
    // and not to the ZDX.
    EXPECT_EQ(root->UserSettings().LastZDXTab(), 5);
    ZDX_Form again;
    EXPECT_EQ(again.ZDX_SSTab->currentIndex(), 5);
    EXPECT_TRUE(again.DisableZDXPrint_Checkbox->isChecked());
}

// ShowRestricted is given a mode, and the checks run while its window is modal. The expected
// controls depend on the mode and, for mode 0, on the ZDX selected.
TEST_F(ZdxAdminTest, RestrictedModes)
{
    EXPECT_TRUE(root->UserSettings().ZDXS().AddNew(q("Invoices"), QString()));
    // Mode 0 leaves the list, New and Copy usable on _Default but takes them away on another ZDX,
    // and hides Delete in both. Mode 1 hides the buttons and disables the frames, and -1 restricts
    // nothing.
    const struct
    {
        int mode;
        const char* current;
        bool listEnabled, newShown, deleteShown, applyShown, framesEnabled;
    } cases[] = {
        {0, "_Default", true, true, false, true, true},
        {0, "Invoices", false, false, false, true, true},
        {1, "_Default", false, false, false, false, false},
        {-1, "Invoices", true, true, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // Has to come before the window, which selects this ZDX as it is built.
        root->UserSettings().setLastZDXName(q(c.current));
        ZDX_Form w;
        bool shown = false;
        // Called by answerModal during ShowRestricted. It refers to c and shown, so it is set anew
        // for each case.
        onAdmin = [&](ZDX_Form& shownWindow) {
            shown = true;
            EXPECT_EQ(shownWindow.ZDX_ComboBox->isEnabled(), c.listEnabled);
            EXPECT_EQ(!shownWindow.New_Button->isHidden(), c.newShown);
            EXPECT_EQ(!shownWindow.Copy_Button->isHidden(), c.newShown);
            EXPECT_EQ(!shownWindow.Delete_Button->isHidden(), c.deleteShown);
            EXPECT_EQ(!shownWindow.Apply_Button->isHidden(), c.applyShown);
            EXPECT_EQ(!shownWindow.Save_Button->isHidden(), c.applyShown);
            EXPECT_EQ(shownWindow.Tab_Frame[4]->isEnabled(), c.framesEnabled);
        };
        w.ShowRestricted(c.mode);
        // Without this, a call that opened no window would skip the checks and still pass.
        EXPECT_TRUE(shown);
    }
}

TEST_F(ZdxAdminTest, OutputCheckBoxInterlocksAndTheFormatName)
{
    ZDX_Class* z = root->CurrentZDX();
    ASSERT_NE(z, nullptr);
    // Set before the window is built, since the format name is worked out from the ZDX on opening.
    z->setOutputZDXAsCustomFormat(true);
    ZDX_Form w;
    EXPECT_EQ(w.Output_Label_0->text(), q("Custom CSV Format"));
    // The two exclude each other and the later tick wins: discarding the image unticks discarding
    // the file. The pair for rerouting exceptions below behaves alike.
    w.DiscardOutputFile_CheckBox->setChecked(true);
    w.DiscardOutputImage_CheckBox->setChecked(true);
    EXPECT_FALSE(w.DiscardOutputFile_CheckBox->isChecked());
    w.AutoRerouteExceptions_CheckBox->setChecked(true);
    w.AutoRerouteExceptionsOnSubmit_CheckBox->setChecked(true);
    EXPECT_FALSE(w.AutoRerouteExceptions_CheckBox->isChecked());

    // Prompting for a file name depends on combined output, so it is locked until that is ticked.
    EXPECT_FALSE(w.PromptForOutputFileName_CheckBox->isEnabled());
    w.CombineZDXOutput_CheckBox->setChecked(true);
    EXPECT_TRUE(w.PromptForOutputFileName_CheckBox->isEnabled());
    w.UseImportFileNameAsOutputFileName_CheckBox->setChecked(true);
    // Prompting and using the import file name exclude each other as well.
    w.PromptForOutputFileName_CheckBox->setChecked(true);
    EXPECT_FALSE(w.UseImportFileNameAsOutputFileName_CheckBox->isChecked());
    w.UseImportFileNameAsOutputFileName_CheckBox->setChecked(true);
    // Taking combined output away must clear what depends on it too, not just disable it, or a
    // hidden tick would be stored.
    w.CombineZDXOutput_CheckBox->setChecked(false);
    EXPECT_FALSE(w.UseImportFileNameAsOutputFileName_CheckBox->isChecked());
    EXPECT_FALSE(w.UseImportFileNameAsOutputFileName_CheckBox->isEnabled());

    // A stored type in other letters selects its entry; a stored job type not in the list
    // shows "(None)".
    z->setEDRMSIntegrationType(q("MERIDIO"));
    // The custom format set above is still on, so the label shows that having no output file takes
    // precedence.
    z->setNoOutputFile(true);
    z->setDefaultRerouteDataExceptionJobType(q("No Such Job"));
    // A second window, because the first one filled its controls before these values were set.
    ZDX_Form again;
    EXPECT_EQ(again.EDRMS_ComboBox->currentText(), q("Meridio"));
    EXPECT_EQ(again.Output_Label_0->text(), q("No Index File"));
    EXPECT_EQ(again.DefaultRerouteDataExceptionJobType_ComboBox->currentText(), q("(None)"));
    // Neither the other spelling nor the "(None)" in place of an unknown job may count as an edit;
    // otherwise merely opening such a ZDX would bring up the save question.
    EXPECT_FALSE(again.ZDX_NeedsSaving());
}

} // namespace
