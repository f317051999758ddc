// The settings import and export window from the main window's "&Export..." and
// "&Import..." items: choosing the folder or file, marking items, exporting and importing
// them, refusing a damaged file, and replacing the whole configuration after the two
// questions, with its backups.
#include "forms/ChooseFromList_Form.h"
#include "forms/ImportExport_Form.h"
#include "jobconfig/SettingsTransfer.h"
#include "mainwindow/Main_FormMenus.h"
#include "platform/ini/ProfileFile.h"
#include "settings/JobsSettings_Collection.h"
#include "support/MainFormTestBase.h"
#include "support/Text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFocusEvent>
#include <QGroupBox>
#include <QMimeData>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>

namespace {

// Drives the settings import and export window as an operator would, against a settings file and
// an export folder in temporary folders. A test queues paths in fileAnswers and hands openFromMenu
// a lambda; triggering the menu item brings the modal window to answerModal, which runs that
// lambda on it. Clicks inside the lambda open further modal windows, so answerModal is entered
// again for the file dialog and the progress window before the click returns. Afterwards the tests
// look at the recorded prompts, the jobs in memory and the files written, with the lines for saved
// window places left out of comparisons.
class ImportExportFormTest : public MainFormTestBase
{
protected:
    // Yes is the answer for a message box without a queued one; the restore test depends on it for
    // both of its questions.
    ImportExportFormTest() : MainFormTestBase(MsgBoxResult::Yes) {}

    void SetUp() override
    {
        // A fatal assertion in the base's SetUp leaves only that function, so the check after it
        // keeps the rest from working on a half-made fixture.
        MainFormTestBase::SetUp();
        if (HasFatalFailure()) return;
        // The progress window then waits for its Close, which the modal answer gives.
        RequireUserSettings().setAutoCloseImportExportProgress(false);
        // Invoices is the job the tests export, remove and look for. Scan, the other job they
        // pick, is not added here and has to come from the base's settings.
        ASSERT_TRUE(RequireUserSettings().Jobs().AddNew(q("Invoices"), QString()));
    }

    // Stands in for the operator at a modal window; the returned number is the dialog's result. A
    // window without a branch of its own is rejected, and that is how the progress window gets
    // closed.
    int answerModal(QWidget& window) override
    {
        // Recorded before the branches, so that windows which are merely rejected are listed too;
        // the export test finds Progress_Dialog this way.
        shown << QString::fromLatin1(window.metaObject()->className());
        if (auto* files = qobject_cast<QFileDialog*>(&window)) {
            // With no path queued the file dialog counts as cancelled, so a test must queue one
            // path for each file dialog it means to confirm.
            if (fileAnswers.empty()) return int(QDialog::Rejected);
            const QString path = fileAnswers.front();
            fileAnswers.pop_front();
            // An export asks for a folder and an import for a file, and both come through this one
            // queue; what the path is on disk decides how it is entered.
            if (QFileInfo(path).isDir())
                files->setDirectory(path);
            else
                files->selectFile(path);
            // QFileDialog declares accept as protected, while in QDialog it is public. The call
            // through the base compiles and, being virtual, still runs the file dialog's own
            // version. The result is read back because that version may decline the choice and
            // leave the dialog unaccepted.
            static_cast<QDialog*>(files)->accept();
            return files->result();
        }
        if (auto* chooser = qobject_cast<ChooseFromList_Form*>(&window)) {
            chooser->SelectIndexes(chosenPages);
            chooser->OK_Button->click();
            return int(QDialog::Accepted);
        }
        // The lambda runs here, while the window is open. What it clicks decides the result, which
        // is passed on unchanged.
        if (auto* importExport = qobject_cast<ImportExport_Form*>(&window)) {
            if (act) act(*importExport);
            return importExport->result();
        }
        return int(QDialog::Rejected);
    }

    // Opens the window from the menu item (0 export, 1 import); act works on it.
    void openFromMenu(int item, std::function<void(ImportExport_Form&)> work)
    {
        // Must be set before the trigger, which runs the whole life of the window before it
        // returns. It is cleared afterwards because the lambda usually holds references to the
        // test's local variables.
        act = std::move(work);
        form->menus->ExportImport_MenuItem[item]->trigger();
        act = nullptr;
    }

    // A combo box sends activated only for a choice by the user, not for setCurrentIndex, so the
    // signal is sent by hand after the index is set.
    static void choose(ImportExport_Form& w, int entry)
    {
        w.ImportExport_ComboBox->setCurrentIndex(entry);
        Q_EMIT w.ImportExport_ComboBox->activated(entry);
    }
    // Keys are the group's name, an underscore and the item's name, as in Jobs_Invoices; the
    // group's own node is plain Jobs. A missing node ends only this helper, and the calling test
    // runs on with the previous selection.
    static void pick(QTreeWidget* tree, const QString& key)
    {
        QTreeWidgetItem* node = ImportExport_Form::FindNode(tree, key);
        ASSERT_NE(node, nullptr) << key.toStdString();
        tree->setCurrentItem(node);
    }
    // Drags the selected node of one tree onto the other, as the mouse does: the tree's own
    // drag data, then the enter and drop events on the other tree. Whether the drop was taken.
    static bool drag(QTreeWidget* from, QTreeWidget* to)
    {
        // The current node is what gets dragged, so pick has to come first. The model hands the
        // data over to the caller, and both events below only point to it, so it must outlive
        // them.
        std::unique_ptr<QMimeData> data(from->model()->mimeData({from->currentIndex()}));
        if (!data) return false;
        const QPoint at = to->viewport()->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                              Qt::NoModifier);
        // Item views receive drag events at their viewport, not at the tree widget itself. A
        // refused enter ends the attempt, as Qt sends no drop to a widget that did not accept the
        // drag.
        QCoreApplication::sendEvent(to->viewport(), &enter);
        if (!enter.isAccepted()) return false;
        QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                        Qt::NoModifier);
        QCoreApplication::sendEvent(to->viewport(), &drop);
        // Only a copy counts as taken: after a move, Qt's item views remove the dragged node from
        // the tree it came from, and the left tree must keep its items.
        return drop.isAccepted() && drop.dropAction() == Qt::CopyAction;
    }
    // Looks in the right-hand tree only. The answer -1 means that the key has no node there, which
    // differs from Present, an unmarked node.
    static int stateOf(ImportExport_Form& w, const QString& key)
    {
        QTreeWidgetItem* node = ImportExport_Form::FindNode(w.Target_TreeView, key);
        return node ? ImportExport_Form::NodeStateOf(node) : -1;
    }

    // The settings file in use. The export file has the same name and differs only by its folder,
    // tmp here and out there.
    QString settingsPath() const { return tmp.file(q("Velmora.cfg")); }
    QByteArray settingsBytes() const { return TempFolder::read(settingsPath()); }
    // The settings file without the lines of the saved places of this window and of the
    // progress window, which closing them writes whatever else was done.
    QList<QByteArray> settingsWithoutPlace() const
    {
        QList<QByteArray> kept;
        for (const QByteArray& line : settingsBytes().split('\n'))
            if (!line.startsWith("ImportExport_Form_") && !line.startsWith("Progress_Dialog_") &&
                !line.startsWith("Progress Dialog_"))
                kept << line;
        return kept;
    }
    QString exportFile() const { return out.file(q("Velmora.cfg")); }
    // An export file of this workstation's named jobs, made without the window.
    void exportJobs(const QStringList& jobs)
    {
        SettingsTransfer transfer(RequireSettings());
        // The transfer is told its direction before it opens the file, which in most tests does
        // not exist yet.
        transfer.setExportMode(true);
        ASSERT_TRUE(transfer.OpenFile(exportFile(), false));
        SettingsTransfer::Choice choice;
        // Names are given for the Jobs group alone, which is why the import test finds neither
        // [Annotations] nor [Job Buttons] in such a file.
        choice.entry = SettingsTransfer::SelectedItems;
        choice.names[SettingsTransfer::Jobs] = jobs;
        ASSERT_TRUE(transfer.ExportToFolder(choice, false));
    }

    // The lines of the settings file that are not as they were (at most five shown).
    void expectUnchanged(const QList<QByteArray>& before) const
    {
        const QList<QByteArray> now = settingsWithoutPlace();
        // Both directions are collected so that a failure names the lines concerned; a changed
        // line appears once as gone and once as added.
        QStringList gone, added;
        for (const QByteArray& line : before)
            if (!now.contains(line)) gone << QString::fromUtf8(line);
        for (const QByteArray& line : now)
            if (!before.contains(line)) added << QString::fromUtf8(line);
        EXPECT_TRUE(gone.isEmpty() && added.isEmpty())
            << "gone: " << gone.mid(0, 5).join(u'|').toStdString()
            << "\nadded: " << added.mid(0, 5).join(u'|').toStdString();
        // The search above overlooks order and repeats. Lines a, b, a against a, a, b give nothing
        // gone and nothing added, yet fail here.
        EXPECT_EQ(now, before);
    }

    // Filled only while openFromMenu runs; when it is empty, answerModal leaves the window
    // untouched and returns its result.
    std::function<void(ImportExport_Form&)> act;
    // Taken from the front, one path for each file dialog, in the order in which the dialogs open.
    std::deque<QString> fileAnswers;
    QList<int32_t> chosenPages;
    QStringList shown;
    // Kept apart from tmp because the default export name is also the name of the settings file in
    // use; one folder for both would bring the refusal tested further down.
    TempFolder out;
};

// Follows an export through its stages: nothing can be started before a folder is chosen, the
// first entry then applies with the trees disabled, and Selected Items enables them for marking.
TEST_F(ImportExportFormTest, ExportFromTheMenuWritesTheMarkedItemsIntoTheChosenFolder)
{
    fileAnswers.push_back(out.path());
    // Noted inside the lambda, the one place in the test that has the window at hand.
    bool closed = false;
    openFromMenu(0, [&](ImportExport_Form& w) {
        EXPECT_TRUE(w.windowTitle().startsWith(q("Export Settings - ")));
        EXPECT_EQ(w.File_Label->text(), q("Select Export Folder:"));
        EXPECT_EQ(w.ImportExport_Button->text(), q("Export"));
        EXPECT_EQ(w.ExportFileName_TextBox->text(), q("Velmora.cfg"));
        EXPECT_FALSE(w.ExportFileName_TextBox->isHidden());
        EXPECT_FALSE(w.ImportExport_Button->isEnabled()) << "nothing to export into yet";
        EXPECT_FALSE(w.Selection_Frame->isEnabled());

        // The click returns only after the file dialog has been answered with the queued folder,
        // so the checks can follow directly.
        w.ChooseFile_Button->click();
        EXPECT_EQ(w.FilePath_Label->text(), out.path());
        EXPECT_TRUE(w.ImportExport_Button->isEnabled());
        // A failed ASSERT inside the lambda leaves the lambda only; the checks after openFromMenu
        // still run.
        ASSERT_EQ(w.ImportExport_ComboBox->count(), 3);
        EXPECT_EQ(w.ImportExport_ComboBox->itemText(2), q("Backup Entire Velmora Configuration"));
        EXPECT_EQ(w.ImportExport_ComboBox->currentIndex(), 0);
        EXPECT_FALSE(w.Source_TreeView->isEnabled()) << "the trees serve Selected Items only";
        // The folder is remembered as soon as it is chosen, before anything is exported.
        EXPECT_EQ(RequireUserSettings().LastImportExportDirectory(), out.path());

        choose(w, SettingsTransfer::SelectedItems);
        EXPECT_TRUE(w.Source_TreeView->isEnabled());
        pick(w.Source_TreeView, q("Jobs_Invoices"));
        w.SelectOne_Button->click();
        EXPECT_EQ(stateOf(w, q("Jobs_Invoices")), ImportExport_Form::ChosenNew);
        // Runs the export together with its progress window before returning, so the result on the
        // next line is already final.
        w.ImportExport_Button->click();
        closed = w.result() == QDialog::Accepted;
    });
    EXPECT_TRUE(closed) << "the action closes the window";
    EXPECT_TRUE(shown.contains(q("Progress_Dialog")));
    // Makes the reads below come from the file on disk and not from content remembered before the
    // export.
    ProfileFile::DropCache();
    EXPECT_EQ(ProfileFile::ReadString(exportFile(), q("Settings"), q("SettingNames"), QString()),
              q("Invoices"));
    EXPECT_TRUE(ProfileFile::HasSection(exportFile(), q("Settings_Invoices")));
    // Scan exists in the settings but was not marked, so it must stay out of the file.
    EXPECT_FALSE(ProfileFile::HasSection(exportFile(), q("Settings_Scan")));
    EXPECT_EQ(ProfileFile::ReadString(exportFile(), q("INFO"), q("Name"), QString()), q("Velmora"));
}

// Follows the states of a node on the right: Present becomes ChosenReplacing and goes back, while
// a job that the file lacks appears as ChosenNew and vanishes when unmarked.
TEST_F(ImportExportFormTest, MarksShowWhatIsNewWhatReplacesAndComeOffAgain)
{
    // The file has to exist before the folder is chosen, or the question about clearing it would
    // not be asked.
    exportJobs({q("Invoices")});
    fileAnswers.push_back(out.path());
    boxes.queueAnswer(MsgBoxResult::No); // keep what the existing file holds
    openFromMenu(0, [&](ImportExport_Form& w) {
        w.ChooseFile_Button->click();
        // The value call yields an empty text when no box was shown, so the test fails with a
        // message where an index would be out of range.
        ASSERT_EQ(
            boxes.prompts().value(0),
            q("An exported config file already exists with this name. Do you want to clear the existing "
              "contents?"));
        EXPECT_FALSE(w.ClearExistingFile());
        choose(w, SettingsTransfer::SelectedItems);
        EXPECT_EQ(stateOf(w, q("Jobs_Invoices")), ImportExport_Form::Present) << "in the file already";

        pick(w.Source_TreeView, q("Jobs_Invoices"));
        w.SelectOne_Button->click();
        EXPECT_EQ(stateOf(w, q("Jobs_Invoices")), ImportExport_Form::ChosenReplacing);
        QTreeWidgetItem* invoices = ImportExport_Form::FindNode(w.Target_TreeView, q("Jobs_Invoices"));
        EXPECT_TRUE(invoices->font(0).bold());
        EXPECT_EQ(invoices->foreground(0).color(), QColor(Qt::blue));
        pick(w.Source_TreeView, q("Jobs_Scan"));
        w.SelectOne_Button->click();
        EXPECT_EQ(stateOf(w, q("Jobs_Scan")), ImportExport_Form::ChosenNew);
        // The group is marked along with its jobs: one replacing and one new job together give a
        // replacing group.
        EXPECT_EQ(stateOf(w, q("Jobs")), ImportExport_Form::ChosenReplacing);

        pick(w.Target_TreeView, q("Jobs_Invoices"));
        w.UnselectOne_Button->click();
        EXPECT_EQ(stateOf(w, q("Jobs_Invoices")), ImportExport_Form::Present)
            << "plain again, still in the file";
        pick(w.Target_TreeView, q("Jobs_Scan"));
        w.UnselectOne_Button->click();
        EXPECT_EQ(stateOf(w, q("Jobs_Scan")), -1) << "a new mark comes off the tree";
        // With both jobs unmarked the group loses its mark as well, but its node stays because the
        // file holds Invoices.
        EXPECT_EQ(stateOf(w, q("Jobs")), ImportExport_Form::Present);

        // The same by dragging: left to right marks, right to left takes the mark off; an
        // unmarked node of the right tree has nothing to take off.
        pick(w.Source_TreeView, q("Jobs_Scan"));
        EXPECT_TRUE(drag(w.Source_TreeView, w.Target_TreeView));
        EXPECT_EQ(stateOf(w, q("Jobs_Scan")), ImportExport_Form::ChosenNew);
        EXPECT_NE(ImportExport_Form::FindNode(w.Source_TreeView, q("Jobs_Scan")), nullptr)
            << "copied, not moved";
        pick(w.Target_TreeView, q("Jobs_Scan"));
        EXPECT_TRUE(drag(w.Target_TreeView, w.Source_TreeView));
        EXPECT_EQ(stateOf(w, q("Jobs_Scan")), -1);
        // Invoices was unmarked above and is Present again, so the drag to the left has no mark to
        // remove and is refused.
        pick(w.Target_TreeView, q("Jobs_Invoices"));
        EXPECT_FALSE(drag(w.Target_TreeView, w.Source_TreeView));
        pick(w.Source_TreeView, q("Jobs_Scan"));
        EXPECT_FALSE(drag(w.Source_TreeView, w.Source_TreeView)) << "a tree takes no drop of its own";

        w.SelectAll_Button->click();
        for (int g = 0; g < SettingsTransfer::GroupCount; ++g)
            EXPECT_NE(stateOf(w, SettingsTransfer::GroupName(g)), ImportExport_Form::Present);
        w.UnselectAll_Button->click();
        // Groups behave differently from new jobs here: their nodes stay in the tree and read
        // Present, where a new job's node would be gone and give -1.
        for (int g = 0; g < SettingsTransfer::GroupCount; ++g)
            EXPECT_EQ(stateOf(w, SettingsTransfer::GroupName(g)), ImportExport_Form::Present);
        // Select All had brought Scan in beside Invoices; one child left shows that its node was
        // removed and not merely unmarked.
        EXPECT_EQ(w.Target_TreeView->topLevelItem(0)->childCount(), 1) << "only the file's own job is left";

        // A name typed as settings.txt is applied as settings.cfg, and that file is read.
        w.ExportFileName_TextBox->setText(q(" settings.txt "));
        // Called directly, so the test need not wait for the timer that typing starts. The blanks
        // around the name are dropped along with the wrong extension.
        w.ApplyExportFileName();
        EXPECT_EQ(w.ExportFileName_TextBox->text(), q("settings.cfg"));
        EXPECT_EQ(w.AppliedExportFileName(), q("settings.cfg"));
        EXPECT_EQ(w.Target_TreeView->topLevelItem(0)->childCount(), 0) << "settings.cfg holds nothing yet";
        w.Cancel_Button->click();
    });
    EXPECT_FALSE(QFileInfo::exists(out.file(q("settings.cfg")))) << "Close exports nothing";
}

// Answering the question about an existing export file: Yes starts the file afresh, No
// adds to what it holds.
TEST_F(ImportExportFormTest, AnExistingExportFileIsClearedOrKeptAsTheOperatorAnswers)
{
    // The names are the expected job list. The file starts with Invoices and only Scan is marked:
    // Yes leaves Scan alone, No gives Invoices;Scan.
    const struct
    {
        int answer;
        const char* names;
    } cases[] = {{MsgBoxResult::Yes, "Scan"}, {MsgBoxResult::No, "Invoices;Scan"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.names);
        // Both rounds use the same folder, so the second call meets the file that the first round
        // exported.
        exportJobs({q("Invoices")});
        fileAnswers.push_back(out.path());
        boxes.queueAnswer(c.answer);
        openFromMenu(0, [&](ImportExport_Form& w) {
            w.ChooseFile_Button->click();
            EXPECT_EQ(w.ClearExistingFile(), c.answer == MsgBoxResult::Yes);
            choose(w, SettingsTransfer::SelectedItems);
            pick(w.Source_TreeView, q("Jobs_Scan"));
            w.SelectOne_Button->click();
            w.ImportExport_Button->click();
        });
        ProfileFile::DropCache();
        EXPECT_EQ(ProfileFile::ReadString(exportFile(), q("Settings"), q("SettingNames"), QString()),
                  q(c.names));
        EXPECT_EQ(ProfileFile::HasSection(exportFile(), q("Settings_Invoices")),
                  c.answer == MsgBoxResult::No);
    }
}

// The export file name is the settings file's own by default: exporting into the folder
// that holds the settings file would clear the settings themselves, so that file is
// refused until another name is given.
TEST_F(ImportExportFormTest, TheSettingsFileInUseIsNeverTheExportFile)
{
    const QList<QByteArray> before = settingsWithoutPlace();
    // The folder of the settings file itself; together with the default name Velmora.cfg it gives
    // exactly the file in use.
    fileAnswers.push_back(tmp.path());
    openFromMenu(0, [&](ImportExport_Form& w) {
        w.ChooseFile_Button->click();
        ASSERT_EQ(boxes.prompts().size(), 1) << "no question about clearing it";
        EXPECT_EQ(boxes.prompts().front(), q("Settings cannot be exported to ") + settingsPath() +
                                               q(": the file is the settings file in use."));
        EXPECT_FALSE(w.ImportExport_Button->isEnabled());

        // Typed without an extension; applying it adds .cfg, so the export goes to Moved.cfg
        // beside the settings file.
        w.ExportFileName_TextBox->setText(q("Moved"));
        w.ApplyExportFileName();
        EXPECT_TRUE(w.ImportExport_Button->isEnabled()) << "another name in the same folder will do";
        w.ImportExport_Button->click();
    });
    expectUnchanged(before);
    ProfileFile::DropCache();
    EXPECT_TRUE(ProfileFile::HasSection(tmp.file(q("Moved.cfg")), q("Settings_Invoices")));
}

// A typed name is applied two timer ticks after the last keystroke (the ticks are given
// here, not waited for), or at once when the box loses the focus.
TEST_F(ImportExportFormTest, ATypedExportFileNameIsAppliedAfterTwoTicksOrOnLeavingTheBox)
{
    fileAnswers.push_back(out.path());
    openFromMenu(0, [&](ImportExport_Form& w) {
        w.ChooseFile_Button->click();
        // The timeout signal of QTimer is private and cannot be emitted from here, so it is
        // invoked by name. The direct connection runs the connected slots before the call returns.
        const auto tick = [&] {
            QMetaObject::invokeMethod(w.ExportFile_Timer, "timeout", Qt::DirectConnection);
        };
        w.ExportFileName_TextBox->setText(q("first"));
        EXPECT_TRUE(w.ExportFile_Timer->isActive());
        tick();
        EXPECT_EQ(w.ExportFileName_TextBox->text(), q("first")) << "one tick: still waiting";
        EXPECT_TRUE(w.ExportFile_Timer->isActive());
        tick();
        EXPECT_EQ(w.ExportFileName_TextBox->text(), q("first.cfg"));
        EXPECT_EQ(w.AppliedExportFileName(), q("first.cfg"));
        // Applying the name writes first.cfg into the box, which is itself a change of text; if
        // that counted as typing, the timer would start again.
        EXPECT_FALSE(w.ExportFile_Timer->isActive()) << "applying the name does not start it again";

        w.ExportFileName_TextBox->setText(q("second.txt"));
        QFocusEvent leave(QEvent::FocusOut);
        // The event is sent straight to the box, so the test does not depend on the window really
        // having the keyboard focus. No tick follows: leaving the box alone must apply the name.
        QCoreApplication::sendEvent(w.ExportFileName_TextBox, &leave);
        EXPECT_EQ(w.AppliedExportFileName(), q("second.cfg"));
        w.Cancel_Button->click();
    });
}

TEST_F(ImportExportFormTest, ImportFromTheMenuBringsBackTheFilesItems)
{
    // Exported while the job still exists and removed only afterwards, so its return can come from
    // nowhere but the file.
    exportJobs({q("Invoices")});
    ASSERT_TRUE(RequireUserSettings().Jobs().Remove(q("Invoices"), true));
    ASSERT_FALSE(RequireUserSettings().Jobs().Contains(q("Invoices")));
    fileAnswers.push_back(exportFile());
    openFromMenu(1, [&](ImportExport_Form& w) {
        EXPECT_TRUE(w.windowTitle().startsWith(q("Import Settings - ")));
        EXPECT_TRUE(w.ExportFileName_TextBox->isHidden());
        w.ChooseFile_Button->click();
        EXPECT_EQ(w.FilePath_Label->text(), exportFile());
        // The two entries are all items and selected items; the third is offered only for a whole
        // settings file, as the restore test shows.
        EXPECT_EQ(w.ImportExport_ComboBox->count(), 2) << "an export file offers no restore";
        EXPECT_NE(ImportExport_Form::FindNode(w.Source_TreeView, q("Jobs_Invoices")), nullptr);
        EXPECT_EQ(w.ImportExport_ComboBox->itemText(0), q("Import All Items (below)"));
        EXPECT_FALSE(w.AlsoImportExport_CheckBox[0]->isEnabled()) << "the file has no [Annotations]";
        EXPECT_FALSE(w.AlsoImportExport_CheckBox[1]->isEnabled()) << "the file has no [Job Buttons]";
        EXPECT_TRUE(w.AlsoImportExport_CheckBox[2]->isEnabled());
        // The first entry, all items, is still current, so nothing has to be marked before
        // importing.
        w.ImportExport_Button->click();
    });
    EXPECT_TRUE(RequireUserSettings().Jobs().Contains(q("Invoices")));
    // The job is back in memory already; reading the file anew shows that the import was saved
    // too. The list may hold other jobs, hence contains.
    ProfileFile::DropCache();
    EXPECT_TRUE(ProfileFile::ReadString(settingsPath(), q("Settings"), q("SettingNames"), QString())
                    .contains(q("Invoices")));
}

TEST_F(ImportExportFormTest, ADamagedFileIsRefusedWithItsReasonAndNothingChanges)
{
    // The heading and the first setting also occur in the whole file that the restore test
    // accepts; the control bytes after A= are what sets this one apart.
    const QString damaged =
        out.write(q("Damaged.cfg"), "[Settings]\r\nUseWorkstationSettings=True\r\nA=\x01\x02\r\n");
    const QList<QByteArray> before = settingsWithoutPlace();
    fileAnswers.push_back(damaged);
    openFromMenu(1, [&](ImportExport_Form& w) {
        w.ChooseFile_Button->click();
        EXPECT_FALSE(w.ImportExport_Button->isEnabled());
        EXPECT_EQ(w.FilePath_Label->text(), QString());
        w.Cancel_Button->click();
    });
    ASSERT_EQ(boxes.prompts().size(), 1);
    EXPECT_TRUE(boxes.prompts().front().startsWith(q("Settings cannot be imported from ") + damaged));
    // The comparison respects case, so the capital D of Damaged.cfg in the path does not satisfy
    // it; the word has to come from the reason.
    EXPECT_TRUE(boxes.prompts().front().contains(q("damaged")));
    expectUnchanged(before);
}

TEST_F(ImportExportFormTest, RestoringTheWholeConfigurationAsksTwiceAndKeepsBackups)
{
    // Puts the settings in memory, the job Invoices among them, on disk first, so that later
    // comparisons start from a complete file.
    ASSERT_TRUE(RequireSettings().Save(true));
    // A whole settings file of another workstation, with a job of its own.
    const QString whole =
        out.write(q("Whole.cfg"), "[Settings]\r\nAppDataPath=\"" + data.path().toUtf8() +
                                      "\"\r\nUseWorkstationSettings=True\r\nSettingNames=\"Elsewhere\"\r\n"
                                      "LastSettingName=\"Elsewhere\"\r\n\r\n[Settings_Elsewhere]\r\n");
    const QList<QByteArray> before = settingsWithoutPlace();

    // Answering No to the first question changes nothing.
    fileAnswers.push_back(whole);
    // Used up by the first question; the second attempt below has no queued answer and gets the
    // default Yes twice.
    boxes.queueAnswer(MsgBoxResult::No);
    openFromMenu(1, [&](ImportExport_Form& w) {
        w.ChooseFile_Button->click();
        ASSERT_EQ(w.ImportExport_ComboBox->count(), 3);
        EXPECT_EQ(w.ImportExport_ComboBox->itemText(2), q("Restore Entire Velmora Configuration"));
        choose(w, SettingsTransfer::WholeConfiguration);
        EXPECT_FALSE(w.Source_TreeView->isEnabled());
        w.ImportExport_Button->click();
    });
    expectUnchanged(before);
    // A declined restore must not leave a backup behind either.
    EXPECT_FALSE(QFileInfo::exists(tmp.file(q("Velmora_Backup.cfg"))));
    EXPECT_TRUE(RequireUserSettings().Jobs().Contains(q("Invoices")));

    // Yes and Yes: replaced, with the three copies of the old file.
    const qsizetype asked = boxes.prompts().size();
    // Read only now because closing the first window has written its place to the file, and the
    // backups are compared byte for byte.
    const QByteArray old = settingsBytes();
    fileAnswers.push_back(whole);
    openFromMenu(1, [&](ImportExport_Form& w) {
        w.ChooseFile_Button->click();
        choose(w, SettingsTransfer::WholeConfiguration);
        w.ImportExport_Button->click();
    });
    const QStringList prompts = boxes.prompts().mid(asked);
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_TRUE(prompts.at(0).startsWith(q("Warning: Restoring all settings")));
    EXPECT_EQ(prompts.at(1), q("Are you really sure you want to do this?"));
    EXPECT_EQ(TempFolder::read(tmp.file(q("Velmora_Backup.cfg"))), old);
    // The second copy lies beside the settings file with its stamp in front of the name. The
    // pattern does not match Velmora_Backup.cfg, so exactly one hit is expected.
    const QStringList stamped = QDir(tmp.path()).entryList({q("*_Velmora.cfg")}, QDir::Files);
    ASSERT_EQ(stamped.size(), 1);
    EXPECT_EQ(TempFolder::read(tmp.file(stamped.front())), old);
    // The third copy has its stamp after the name and lies in the backup folder, which is asked of
    // the settings as they stand after the restore.
    const QStringList inBackups =
        QDir(RequireUserSettings().BackupPath()).entryList({q("Velmora_*.cfg")}, QDir::Files);
    ASSERT_EQ(inBackups.size(), 1);
    // The new jobs are there without a restart, and Invoices is gone: the restore replaces the
    // configuration and does not merge it.
    EXPECT_TRUE(RequireUserSettings().Jobs().Contains(q("Elsewhere")));
    EXPECT_FALSE(RequireUserSettings().Jobs().Contains(q("Invoices")));
}

} // namespace
