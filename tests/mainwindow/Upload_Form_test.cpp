// The Upload Admin window from the main window's Admin "&Upload" and Run "Run &Upload"
// items, on a fresh settings file holding a few upload types: New and Copy with the name
// rules, Apply and OK writing every destination's rows, the restriction of each road, the
// preview of an index file and its checks, the ODBC field tokens, the field-name source,
// the passwords, and the Run button and the hidden run of the profiling.
#include "foundation/Trap.h"
#include "connectors/common/UploadGlobals.h"
#include "forms/InputBox_Dialog.h"
#include "mainwindow/Main_FormMenus.h"
#include "platform/ini/ProfileFile.h"
#include "settings/Upload_Class.h"
#include "settings/Uploads_Collection.h"
#include "support/FileDialogAnswers.h"
#include "support/MainFormTestBase.h"
#include "upload/admin/Upload_Form.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QUrl>

#include <deque>
#include <functional>
#include <map>

namespace {

// Three upload types beside "_Default": Invoices, a DocuShare type with row 3 mapped to
// column 2 as "Author" of length 10; Invoices 2, naming an index file that is gone and
// mapping row 4 to input field 120; and Old, whose field-name source is a ZDX
// that no longer exists. Two ZDXs besides "_Default": Forms (default delimited output,
// fields Surname and Amount) and XmlOut (XML output).
const QByteArray kUploadSettings =
    "\r\n[Upload]\r\nUploadNames=\"_Default;Invoices;Invoices 2;Old\"\r\nLastUploadName=\"Invoices\"\r\n"
    "\r\n[Upload_Invoices]\r\nEDRMSTab=\"DocuShare\"\r\nInputFieldNumber0=1\r\nInputFieldNumber1=3\r\n"
    "InputFieldNumber3=2\r\nDSFieldName3=\"Author\"\r\nDSFieldType3=\"String\"\r\nDSFieldLength3=\"10\"\r\n"
    "DSFieldMandatory3=True\r\n"
    "\r\n[Upload_Invoices 2]\r\nInputTextFile=\"/no/such/folder/index.txt\"\r\nInputFieldNumber4=120\r\n"
    "\r\n[Upload_Old]\r\nMapInputFieldNamesTo=\"Gone\"\r\n"
    "\r\n[ZDX]\r\nZDXNames=\"Forms;XmlOut\"\r\n"
    "\r\n[ZDX_Forms]\r\nZDX_IndexCount=2\r\n\r\n[ZDX_Forms_Zones]\r\nIndexName0=\"Surname\"\r\nIndexName1="
    "\"Amount\"\r\n"
    "\r\n[ZDX_XmlOut]\r\nOutputZDXAsXML=True\r\n";

// Tests of the Upload Admin window act on it from inside its modal call. openFromAdmin() stores
// the test's callback and triggers the menu item, the form opens the window, and answerModal()
// runs the callback on it. Nested input boxes and file dialogs come back through answerModal()
// while the callback is still running. Widget state therefore has to be checked inside the
// callback, while the settings file, the message boxes and the recorded lists can be checked once
// openFromAdmin() has returned.
class UploadFormTest : public MainFormTestBase
{
protected:
    // Yes is the answer a message box gets when a test has queued none.
    // ClearingARowAsksFirstAndAppliesAtOnce relies on this: it queues two answers for three
    // questions, and the last clear still goes through.
    UploadFormTest() : MainFormTestBase(MsgBoxResult::Yes)
    {
        // Both are set in the constructor because gtest runs it before SetUp(), so they are in
        // place by the time MainFormTestBase::SetUp() runs.
        settingsBeforeForm = kUploadSettings;
        recordShell = true;
    }

    void SetUp() override
    {
        MainFormTestBase::SetUp();
        // UploadState() lives outside the fixture, so what one test's run leaves in it would still
        // be there for the next test in the same process. The run tests expect UploadInputFile to
        // be empty until a run has been started.
        UploadState() = UploadGlobals{};
    }

    // Modal windows: the Upload Admin window is handed to the test's act, an input box
    // takes the next queued answer (cancelled when none is left); the rest are cancelled.
    int answerModal(QWidget& window) override
    {
        // Recorded before the kind of window is looked at, so windows that end up cancelled are
        // listed too, and a window opened twice is listed twice.
        shown << window.objectName();
        if (auto* upload = qobject_cast<Upload_Form*>(&window)) {
            // The callback runs to its end before the result is read, so a click on OK inside it
            // decides what the caller of the modal window gets back. With no callback set the
            // window is left untouched and its present result is returned.
            if (act) act(*upload);
            return upload->result();
        }
        if (auto* input = qobject_cast<InputBox_Dialog*>(&window)) {
            // Noted as title|prompt|proposed text before the answer is typed in, so the third part
            // is what the program proposed and not what the test answers.
            asked << input->windowTitle() + u'|' + input->lblPrompt->text() + u'|' + input->txtInput->text();
            if (answers.empty()) return int(QDialog::Rejected);
            input->txtInput->setText(answers.front());
            answers.pop_front();
            return int(QDialog::Accepted);
        }
        // Without a chosen file the dialog falls through to the cancel at the end, so a test that
        // sets no chosenFile sees the program's cancelled path.
        if (auto* files = qobject_cast<QFileDialog*>(&window); files && !chosenFile.isEmpty()) {
            FileDialogAnswers::selectFiles(*files, {chosenFile});
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    }

    // Admin "&Upload" (no module password is set: nothing is asked).
    void openFromAdmin(std::function<void(Upload_Form&)> onWindow)
    {
        // Kept in a member because answerModal() is called by the program with the window alone
        // and has no other way to reach the test's code.
        act = std::move(onWindow);
        QAction* item = form->menus->Admin_MenuItem[3];
        ASSERT_TRUE(item->isEnabled());
        item->trigger();
        // The callbacks mostly capture locals of the test by reference. Clearing the member keeps
        // a window opened later from running a callback whose locals may be gone.
        act = nullptr;
        // An ASSERT in this helper leaves the helper alone, and the calling test goes on. Because
        // shown keeps growing, a test that opens the window a second time has to clear it first,
        // or this check is already met by the first opening.
        ASSERT_TRUE(shown.contains(QStringLiteral("Upload_Form")));
    }

    QByteArray settingsFile() const
    {
        // Read from the disk at each call, so a test sees what has really been written and not
        // what the settings objects hold. A file that cannot be opened gives the same empty result
        // as an empty one.
        QFile file(tmp.file(QStringLiteral("Velmora.cfg")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The lines of the upload type's section in the settings file.
    QList<QByteArray> sectionLines(const QByteArray& section) const
    {
        // Returns the trimmed lines in file order, without the header. A section that is missing
        // and one that has no lines both give an empty list.
        QList<QByteArray> lines;
        bool inSection = false;
        for (const QByteArray& raw : settingsFile().split('\n')) {
            const QByteArray line = raw.trimmed();
            if (line.startsWith('[')) {
                // The whole header is compared, so "Upload_Invoices" does not also pick up the
                // lines of [Upload_Invoices 2]. The next header of another section switches the
                // collecting off again.
                inSection = line == '[' + section + ']';
                continue;
            }
            if (inSection && !line.isEmpty()) lines << line;
        }
        return lines;
    }
    // Picks an entry the way a user does. QComboBox emits activated only for a user's choice and
    // not for setCurrentIndex(), so a handler connected to that signal would not run without the
    // explicit emit. An entry that is not in the list fails the test before the selection is
    // touched.
    static void choose(QComboBox* list, const QString& text)
    {
        const int index = list->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        list->setCurrentIndex(index);
        Q_EMIT list->activated(index);
    }
    // An index file in the temporary folder.
    QString indexFile(const QString& name, const QByteArray& text) { return tmp.write(name, text); }

    std::function<void(Upload_Form&)> act;
    // Stays set for the rest of the test, so each file dialog opened after that gets the same
    // file.
    QString chosenFile; // the file a file dialog chooses (none: it is cancelled)
    QStringList shown;
    // Taken from the front, one for each input box. A name that is refused uses up its answer, so
    // a test must queue one more for the box that follows.
    std::deque<QString> answers;
    QStringList asked;
};

// ---- New and Copy -----------------------------------------------------------------------

TEST_F(UploadFormTest, NewAsksAgainForARefusedNameAndCreatesTheCleanedOne)
{
    // One answer for each way a name can go: in use, in use but for its letter case ("_default"
    // against "_Default"), reserved, and accepted after cleaning, where "A/B:C" loses the slash
    // and the colon and becomes "ABC".
    answers = {QStringLiteral("Invoices"), QStringLiteral("_default"), QStringLiteral("_Email"),
               QStringLiteral("A/B:C")};
    openFromAdmin([](Upload_Form& w) { w.New_Button->click(); });
    const QString question =
        QStringLiteral("Save Upload Type As|Enter a Upload Type name for these settings|");
    EXPECT_EQ(asked,
              (QStringList{question, question + QStringLiteral("Invoices"),
                           question + QStringLiteral("_default"), question + QStringLiteral("_Email")}))
        << "New proposes nothing; each refused name is offered again";
    // Three boxes for four answers, as the last name is accepted silently. This has to be an
    // ASSERT because the lines below index the list.
    ASSERT_EQ(boxes.requests().size(), 3);
    EXPECT_EQ(boxes.requests()[0].prompt,
              QStringLiteral("Upload name Invoices is already in use, try another name"));
    // The mask 0x70 keeps the part of the style that tells Exclamation from Critical, so the
    // comparison does not depend on the other style bits.
    EXPECT_EQ(boxes.requests()[0].style & 0x70, MsgBoxStyle::Exclamation);
    EXPECT_EQ(boxes.requests()[1].prompt,
              QStringLiteral("Upload name _default is already in use, try another name"));
    EXPECT_EQ(boxes.requests()[2].prompt,
              QStringLiteral("_Email is a reserved name. It may not be used.\r\n"
                             "Please enter a different name for the Upload Type"));
    EXPECT_EQ(boxes.requests()[2].style & 0x70, MsgBoxStyle::Critical);
    EXPECT_TRUE(root->UserSettings().Uploads().Contains(QStringLiteral("ABC")));
    EXPECT_EQ(root->UserSettings().LastUploadName(), QStringLiteral("ABC")) << "the new type is chosen";
    // The callback clicks nothing but New, so the list of names reaches the file without Apply or
    // OK, with the new name at its end.
    EXPECT_TRUE(settingsFile().contains("UploadNames=\"_Default;Invoices;Invoices 2;Old;ABC\""));
}

TEST_F(UploadFormTest, CopyProposesTheNextFreeNumberAndCancelCreatesNothing)
{
    openFromAdmin([](Upload_Form& w) {
        EXPECT_EQ(w.cmbUploadTypes->currentText(), QStringLiteral("Invoices"));
        w.Copy_Button->click();
    });
    // "Invoices 2" is already in the settings, so the first free number for a copy of "Invoices"
    // is 3. No answer is queued, which cancels the input box after its proposal has been noted.
    EXPECT_EQ(asked, QStringList{QStringLiteral(
                         "Save Upload Type As|Enter a Upload Type name for these settings|Invoices 3")});
    // The four are the names the settings file starts with, "_Default" included.
    EXPECT_EQ(root->UserSettings().Uploads().Count(), 4);
    EXPECT_TRUE(boxes.requests().isEmpty());
}

TEST_F(UploadFormTest, DeleteAsksThenRemovesTheTypeWithItsSectionAndKeepsTheDefault)
{
    // The queued answers serve the two clicks on Invoices in this order. The third click, on
    // "_Default", shows a refusal and not a question, so the standing Yes given to it must not
    // delete anything.
    boxes.queueAnswer(MsgBoxResult::No);
    boxes.queueAnswer(MsgBoxResult::Yes);
    openFromAdmin([](Upload_Form& w) {
        EXPECT_EQ(w.cmbUploadTypes->currentText(), QStringLiteral("Invoices"));
        w.Delete_Button->click(); // No
        EXPECT_EQ(w.cmbUploadTypes->currentText(), QStringLiteral("Invoices"));
        w.Delete_Button->click(); // Yes
        EXPECT_EQ(w.cmbUploadTypes->findText(QStringLiteral("Invoices")), -1);
        w.cmbUploadTypes->setCurrentIndex(w.cmbUploadTypes->findText(QStringLiteral("_Default")));
        w.Delete_Button->click();
    });
    ASSERT_EQ(boxes.prompts(),
              (QStringList{QStringLiteral("Are you sure you want to delete upload type Invoices?"),
                           QStringLiteral("Are you sure you want to delete upload type Invoices?"),
                           QStringLiteral("You are not allowed to delete the default entry from the list")}));
    EXPECT_FALSE(root->UserSettings().Uploads().Contains(QStringLiteral("Invoices")));
    EXPECT_TRUE(root->UserSettings().Uploads().Contains(QStringLiteral("_Default")));
    EXPECT_TRUE(sectionLines("Upload_Invoices").isEmpty()) << "its section is gone";
    EXPECT_TRUE(settingsFile().contains("UploadNames=\"_Default;Invoices 2;Old\""));
}

// ---- Apply and OK -----------------------------------------------------------------------

TEST_F(UploadFormTest, OkWritesEveryDestinationsRowsSoAnotherDestinationKeepsTheOld)
{
    openFromAdmin([](Upload_Form& w) {
        EXPECT_EQ(w.cmbEDRMSType->currentText(), QStringLiteral("DocuShare"));
        EXPECT_EQ(w.cmbDSFieldName[3]->currentText(), QStringLiteral("Author"));
        EXPECT_EQ(w.txtDSFieldLength[3]->text(), QStringLiteral("10"));
        choose(w.cmbEDRMSType, QStringLiteral("TRIM Context"));
        // isHidden() tells what was set on the frame itself. isVisible() would also depend on the
        // window being on screen, which these checks do not need. Frame 0 is the DocuShare panel,
        // 1 is ODBC and 3 is TRIM.
        EXPECT_FALSE(w.fraEDRMSType[3]->isHidden()) << "the TRIM panel shows";
        EXPECT_TRUE(w.fraEDRMSType[0]->isHidden());
        w.cmbTRIMFieldName[2]->setEditText(QStringLiteral("Record Type"));
        choose(w.cmbTRIMFieldType[2], QStringLiteral("String"));
        w.txtTRIMFieldLength[2]->setText(QStringLiteral("30"));
        // Entry 0 of a selector is the blank one, so the index equals the input field number and
        // index 2 is stored as InputFieldNumber2=2.
        w.cmbInputFieldList[2]->setCurrentIndex(2);
        w.cmdOK->click();
        EXPECT_EQ(w.result(), int(QDialog::Accepted));
    });
    // The DS lines come from the starting settings and the TRIM lines from the edits above.
    // Finding both after OK shows that saving under TRIM Context has not dropped the rows mapped
    // for DocuShare.
    const QList<QByteArray> lines = sectionLines("Upload_Invoices");
    for (const char* line :
         {"EDRMSTab=\"TRIM Context\"", "DSFieldName3=\"Author\"", "DSFieldType3=\"String\"",
          "DSFieldLength3=\"10\"", "DSFieldMandatory3=True", "TRIMFieldName2=\"Record Type\"",
          "TRIMFieldType2=\"String\"", "TRIMFieldLength2=\"30\"", "InputFieldNumber2=2"})
        EXPECT_TRUE(lines.contains(QByteArray(line))) << line;
    // The leading line break makes the match begin at the start of a line, so a longer key that
    // ends in the same words cannot satisfy it.
    EXPECT_TRUE(settingsFile().contains("\nUpload_Left=")) << "the window's place is kept under Upload";
}

TEST_F(UploadFormTest, ApplyRefusesAnUnmappedFilePathAndWritesNothing)
{
    QByteArray before;
    openFromAdmin([&](Upload_Form& w) {
        // Index 0 is the blank entry, and row 0 is the file path row, so this alone is enough for
        // Apply to refuse.
        w.cmbInputFieldList[0]->setCurrentIndex(0);
        w.txtDSFieldLength[3]->setText(QStringLiteral("99"));
        // Taken after the edits and before the first click, so the comparison at the end covers
        // just what Apply and OK do. The length 99 typed above is a valid change that would show
        // up in the file if anything were written.
        before = settingsFile();
        w.cmdApply->click();
        w.cmdOK->click();
        EXPECT_NE(w.result(), int(QDialog::Accepted)) << "OK stays open";
    });
    // One refusal from Apply and one from OK, since both go through the same check.
    ASSERT_EQ(boxes.requests().size(), 2);
    EXPECT_EQ(
        boxes.requests()[0].prompt,
        QStringLiteral("The FilePath mapping cannot be left blank!\r\nIt would normally be set to Field 1 or "
                       "[File Path]"));
    EXPECT_EQ(boxes.requests()[0].style & 0x70, MsgBoxStyle::Critical);
    EXPECT_EQ(settingsFile(), before);
}

TEST_F(UploadFormTest, TheSqlStatementIsStoredOnOneLineAndShownAgainAsTwo)
{
    openFromAdmin([](Upload_Form& w) {
        choose(w.cmbEDRMSType, QStringLiteral("ODBC"));
        EXPECT_FALSE(w.fraEDRMSType[1]->isHidden());
        EXPECT_TRUE(w.fraInputFields->isHidden()) << "ODBC names its columns in the statement";
        w.txtODBCSQLStatement->setPlainText(QStringLiteral("INSERT INTO t VALUES (1);\nUPDATE t SET a = 2"));
        w.cmdApply->click();
    });
    // The line break is stored as the four characters \013, a backslash and three digits, because
    // a real break would end the value in a file that is read line by line. The doubled backslash
    // here is just C++ escaping.
    EXPECT_TRUE(
        sectionLines("Upload_Invoices")
            .contains(QByteArray("ODBCSQLStatement=\"INSERT INTO t VALUES (1);\\013UPDATE t SET a = 2\"")));
    // Cleared so that the check at the end of openFromAdmin() tests this second opening and not
    // the first.
    shown.clear();
    openFromAdmin([](Upload_Form& w) {
        EXPECT_EQ(w.cmbEDRMSType->currentText(), QStringLiteral("ODBC"));
        // QPlainTextEdit holds one block for each line, so two blocks show that the stored \013
        // came back as a real line break and not as text.
        EXPECT_EQ(w.txtODBCSQLStatement->document()->blockCount(), 2);
        EXPECT_EQ(w.txtODBCSQLStatement->toPlainText(),
                  QStringLiteral("INSERT INTO t VALUES (1);\nUPDATE t SET a = 2"));
    });
}

TEST_F(UploadFormTest, ATypeIsShownAsItCanStillBeRun)
{
    openFromAdmin([](Upload_Form& w) {
        choose(w.cmbUploadTypes, QStringLiteral("Invoices 2"));
        EXPECT_TRUE(w.txtInputFile->text().isEmpty()) << "an index file that is gone is forgotten";
        // The path is dropped from the upload type's settings too and not just from the box, so a
        // run cannot pick it up from there.
        EXPECT_EQ(RequireSettings().CurrentUpload()->InputTextFile(), QString());
        // Row 4 of this type maps input field 120, beyond what a selector otherwise offers. The
        // count is the blank entry plus fields 1 to 120, and it holds for the other rows as well,
        // not just for the one that needs it.
        for (QComboBox* selector : w.cmbInputFieldList)
            EXPECT_EQ(selector->count(), 121) << "every selector reaches field 120";
        EXPECT_EQ(w.cmbInputFieldList[4]->currentIndex(), 120);
        EXPECT_EQ(w.cmbInputFieldList[4]->currentText(), QStringLiteral("(Field 120)"));
    });
}

TEST_F(UploadFormTest, TheSecondPassTakesOdbcOutOfTheDestinationsAndSwitchShowsItsPanel)
{
    openFromAdmin([](Upload_Form& w) {
        // Reads the list afresh at each call, because ticking the second pass adds and removes
        // entries while the window is open.
        const auto destinations = [&w] {
            QStringList list;
            for (int i = 0; i < w.cmbEDRMSType->count(); ++i)
                list << w.cmbEDRMSType->itemText(i);
            return list;
        };
        EXPECT_FALSE(w.Switch_button->isEnabled());
        w.SecondaryODBCUpload_CheckBox->click();
        EXPECT_FALSE(destinations().contains(QStringLiteral("ODBC")));
        EXPECT_TRUE(w.Switch_button->isEnabled());
        w.Switch_button->click();
        EXPECT_FALSE(w.fraEDRMSType[1]->isHidden()) << "the second pass's settings";
        EXPECT_TRUE(w.FieldNameSource_ComboBox->isHidden());
        w.Switch_button->click();
        EXPECT_FALSE(w.fraEDRMSType[0]->isHidden()) << "back to DocuShare";
        // Brings the ODBC panel up again first, so that the unticking below has to leave a panel
        // that no longer applies.
        w.Switch_button->click();
        // Unticking puts ODBC back into the list. The list is not sorted as a whole: the search
        // passes DocuShare and Domino and stops at Velmora Archiver, the first entry that sorts
        // after ODBC, so ODBC comes third even though HummingbirdDM stands below it.
        w.SecondaryODBCUpload_CheckBox->click();
        EXPECT_FALSE(w.fraEDRMSType[0]->isHidden()) << "unticking leaves the ODBC panel";
        // Back before the first entry that sorts after it.
        EXPECT_EQ(destinations(),
                  (QStringList{QStringLiteral("DocuShare"), QStringLiteral("Domino"), QStringLiteral("ODBC"),
                               QStringLiteral("Velmora Archiver"), QStringLiteral("HummingbirdDM"),
                               QStringLiteral("Meridio44"), QStringLiteral("Objective63"),
                               QStringLiteral("Objective70"), QStringLiteral("TRIM Context"),
                               QStringLiteral("WorkSite8X")}));
        // The second pass is itself an ODBC upload, so it cannot be ticked once ODBC is the main
        // destination.
        choose(w.cmbEDRMSType, QStringLiteral("ODBC"));
        EXPECT_FALSE(w.SecondaryODBCUpload_CheckBox->isEnabled());
    });
}

// Each destination's panel has connection boxes of its own height above its rows; the input
// field a row reads must still sit level with the row's name, first row and last alike.
TEST_F(UploadFormTest, EachInputFieldSitsLevelWithTheRowItFeedsOnEveryPanel)
{
    openFromAdmin([](Upload_Form& w) {
        // The window has to be shown for its layouts to give the controls their real positions;
        // the comparisons below would otherwise read geometry that was not laid out yet.
        w.show();
        // The selectors and the row names have different parents, so their own y() values cannot
        // be compared. Both are mapped to the window first.
        const auto top = [&w](QWidget* control) { return control->mapTo(&w, QPoint()).y(); };
        for (int i = 0; i < w.cmbEDRMSType->count(); ++i) {
            const QString destination = w.cmbEDRMSType->itemText(i);
            if (destination == QLatin1String("ODBC")) continue; // its statement takes no rows
            choose(w.cmbEDRMSType, destination);
            // Layout changes are carried out through posted events. Without this the positions
            // would still be those from before the panel was switched.
            QCoreApplication::processEvents();
            const Upload_Form::MappingFamily* shown = nullptr;
            // Finds the mapping family by its visible frame and not by the destination's name, so
            // the test needs no table of its own that pairs the two.
            for (const Upload_Form::MappingFamily& f : w.Families())
                if (!w.fraEDRMSType[f.frame]->isHidden()) shown = &f;
            ASSERT_NE(shown, nullptr) << destination.toStdString();
            for (const int row : {0, 10}) {
                // A family holds its row names either in names or, when that is null, in
                // nameBoxes. The casts give both branches of the conditional the one type
                // QWidget*.
                QWidget* name = shown->names ? static_cast<QWidget*>(shown->names->at(row))
                                             : static_cast<QWidget*>(shown->nameBoxes->at(row));
                // A difference of up to three pixels still counts as level, which leaves room for
                // controls whose heights or frames differ slightly.
                EXPECT_NEAR(top(w.cmbInputFieldList[row]), top(name), 3)
                    << destination.toStdString() << ", row " << row;
            }
        }
        w.hide();
    });
}

TEST_F(UploadFormTest, RowNamesAndTypesSetWhatGoesWithThem)
{
    openFromAdmin([](Upload_Form& w) {
        // DocuShare: a type gives its length; a title row is a String of 80.
        choose(w.cmbDSFieldType[5], QStringLiteral("Float"));
        EXPECT_EQ(w.txtDSFieldLength[5]->text(), QStringLiteral("20"));
        // The blanks around the name are deliberate: the row must still be taken as a title row.
        // setEditText() changes the text without an activated signal, so the rule has to follow
        // the text as it is typed.
        w.cmbDSFieldName[6]->setEditText(QStringLiteral(" title "));
        EXPECT_EQ(w.cmbDSFieldType[6]->currentText(), QStringLiteral("String"));
        EXPECT_FALSE(w.cmbDSFieldType[6]->isEnabled());
        EXPECT_EQ(w.txtDSFieldLength[6]->text(), QStringLiteral("80"));
        // Another name must unlock the type again, or a row that was once a title would stay
        // fixed.
        w.cmbDSFieldName[6]->setEditText(QStringLiteral("Reference"));
        EXPECT_TRUE(w.cmbDSFieldType[6]->isEnabled());
        // Meridio: a row takes a type once named; some names fix it.
        choose(w.cmbEDRMSType, QStringLiteral("Meridio44"));
        w.MeridioFieldName_ComboBox[2]->setEditText(QStringLiteral("Project"));
        // Filled in first so that the emptied name has something to clear; an already empty length
        // box would pass the check without proving anything.
        w.MeridioFieldLength_TextBox[2]->setText(QStringLiteral("12"));
        w.MeridioFieldName_ComboBox[2]->setEditText(QString());
        EXPECT_FALSE(w.MeridioFieldType_ComboBox[2]->isEnabled());
        EXPECT_TRUE(w.MeridioFieldLength_TextBox[2]->text().isEmpty());
        // This name fixes the type to Integer but leaves the length open, unlike the emptied row
        // above, which loses both.
        choose(w.MeridioFieldName_ComboBox[2], QStringLiteral("Folder ID"));
        EXPECT_EQ(w.MeridioFieldType_ComboBox[2]->currentText(), QStringLiteral("Integer"));
        EXPECT_FALSE(w.MeridioFieldType_ComboBox[2]->isEnabled());
        EXPECT_TRUE(w.MeridioFieldLength_TextBox[2]->isEnabled());
        w.MeridioFieldName_ComboBox[2]->setEditText(QStringLiteral("Project"));
        EXPECT_TRUE(w.MeridioFieldType_ComboBox[2]->isEnabled());
    });
}

TEST_F(UploadFormTest, ApplyMakesTheArchiveFolderAndKeepsItsDocumentRow)
{
    // Two levels that do not exist yet, so Apply has to make the parent folder as well.
    const QString disc = tmp.file(QStringLiteral("archive/volumes"));
    openFromAdmin([&](Upload_Form& w) {
        choose(w.cmbEDRMSType, QStringLiteral("Velmora Archiver"));
        EXPECT_EQ(w.VelmArchiveField_TextBox[0]->text(), QStringLiteral("File Path"));
        EXPECT_FALSE(w.VelmArchiveField_TextBox[0]->isEnabled());
        EXPECT_EQ(w.VelmArchiveFieldLength_TextBox[0]->text(), QStringLiteral("250"));
        // The blanks around the path and around " Customer " below must be gone in the stored
        // values, and the folder must be made under the trimmed name.
        w.DiscPath_TextBox->setText(u' ' + disc + u' ');
        w.VelmArchiveField_TextBox[1]->setText(QStringLiteral(" Customer "));
        w.cmbInputFieldList[1]->setCurrentIndex(2);
        // Apply goes through without a message because the starting settings map row 0 to input
        // field 1; a blank file path row would be refused.
        w.cmdApply->click();
    });
    EXPECT_TRUE(QFileInfo(disc).isDir());
    const QList<QByteArray> lines = sectionLines("Upload_Invoices");
    for (const char* line : {"EDRMSTab=\"Velmora Archiver\"", "VelmArchiveFieldName0=\"File Path\"",
                             "VelmArchiveFieldName1=\"Customer\"", "InputFieldNumber1=2"})
        EXPECT_TRUE(lines.contains(QByteArray(line))) << line;
    EXPECT_TRUE(lines.contains("VelmArchiveDiscPath=\"" + disc.toUtf8() + '"'));
    EXPECT_TRUE(boxes.requests().isEmpty());
}

TEST_F(UploadFormTest, ClearingARowAsksFirstAndAppliesAtOnce)
{
    openFromAdmin([this](Upload_Form& w) {
        // A change in another row that has not been applied yet. It reaches the file only if
        // clearing row 3 applies the whole window, which the last check looks for.
        w.cmbInputFieldList[5]->setCurrentIndex(4);
        boxes.queueAnswer(MsgBoxResult::No);
        w.cmdClearFields[3]->click();
        EXPECT_EQ(w.cmbInputFieldList[3]->currentIndex(), 2) << "No keeps the row";
        boxes.queueAnswer(MsgBoxResult::Yes);
        w.cmdClearFields[3]->click();
        EXPECT_EQ(w.cmbInputFieldList[3]->currentIndex(), 0);
        EXPECT_EQ(w.cmbDSFieldName[3]->currentText(), QString());
        EXPECT_TRUE(w.txtDSFieldLength[3]->text().isEmpty());
        EXPECT_FALSE(w.chkDSFieldMandatory[3]->isChecked());

        // No answer is queued for this question, so it gets the standing Yes.
        w.cmdClear->click();
        // Clearing everything shortens the selectors to the blank entry and Field1 to Field35,
        // which makes 36 entries with Field35 at index 35. Index -1 below means that nothing is
        // selected, not even the blank entry.
        EXPECT_EQ(w.cmbInputFieldList[5]->count(), 36);
        EXPECT_EQ(w.cmbInputFieldList[5]->itemText(35), QStringLiteral("Field35"));
        EXPECT_EQ(w.cmbInputFieldList[5]->currentIndex(), -1);
        EXPECT_EQ(w.cmbInputFieldList[0]->currentIndex(), 1) << "the file path row keeps its choice";
    });
    EXPECT_EQ(boxes.prompts(),
              (QStringList{QStringLiteral("Are you sure you want to clear this index field settings?"),
                           QStringLiteral("Are you sure you want to clear this index field settings?"),
                           QStringLiteral("Are you sure you want to clear all these settings?")}));
    const QList<QByteArray> lines = sectionLines("Upload_Invoices");
    EXPECT_FALSE(lines.contains("DSFieldName3=\"Author\"")) << "the cleared row was applied";
    EXPECT_FALSE(lines.contains("InputFieldNumber3=2"));
    // Row 5 was emptied in the window by the clear of all rows after this value was written. That
    // it is still in the file shows that clearing everything, unlike clearing one row, is not
    // applied by itself.
    EXPECT_TRUE(lines.contains("InputFieldNumber5=4")) << "Apply wrote the other rows too";
}

TEST_F(UploadFormTest, ViewAndExplorerOpenTheIndexFileAndTheArchive)
{
    const QString file = indexFile(QStringLiteral("view.txt"), "doc.tif\r\n");
    const QString disc = tmp.file(QStringLiteral("disc"));
    ASSERT_TRUE(QDir().mkpath(disc));
    openFromAdmin([&](Upload_Form& w) {
        w.txtInputFile->setText(file);
        w.CmdViewFile->click();
        choose(w.cmbEDRMSType, QStringLiteral("Velmora Archiver"));
        // Set on the upload type directly and not typed into the window, and after the destination
        // has been chosen. Explorer opens this stored folder without an Apply in between.
        RequireSettings().CurrentUpload()->setVelmArchiveDiscPath(disc);
        w.cmdExplorer->click();
    });
    // Paths are handed over as file URLs, and each entry is the verb and the target with a blank
    // between them, in the order of the clicks.
    EXPECT_EQ(shellRequests, (QStringList{QStringLiteral("open ") + QUrl::fromLocalFile(file).toString(),
                                          QStringLiteral("open ") + QUrl::fromLocalFile(disc).toString()}));
}

// A desktop that opens nothing: View Log (the chosen log), View (the index file) and Explorer
// (the archive folder) each say what could not be opened and why.
TEST_F(UploadFormTest, ViewLogViewAndExplorerSayWhenTheDesktopCannotOpen)
{
    const QString file = indexFile(QStringLiteral("view.txt"), "doc.tif\r\n");
    const QString logFile = indexFile(QStringLiteral("view.log"), "doc.tif - upload completed\r\n");
    const QString disc = tmp.file(QStringLiteral("disc"));
    ASSERT_TRUE(QDir().mkpath(disc));
    // The hook notes the request as before but returns false, which tells the program that nothing
    // was opened. setHook() returns the hook it replaces, and that one is kept so it can be put
    // back.
    const Shell::Hook recording = Shell::Testing::setHook([this](const Shell::Request& request) {
        shellRequests << request.verb + u' ' + request.target;
        return false;
    });
    chosenFile = logFile;
    openFromAdmin([&](Upload_Form& w) {
        w.cmdViewLog->click();
        w.txtInputFile->setText(file);
        w.CmdViewFile->click();
        choose(w.cmbEDRMSType, QStringLiteral("Velmora Archiver"));
        RequireSettings().CurrentUpload()->setVelmArchiveDiscPath(disc);
        w.cmdExplorer->click();
    });
    // Put back before the test ends, because the hook above captures the fixture and must not be
    // called once the fixture is gone.
    Shell::Testing::setHook(recording);
    EXPECT_EQ(shellRequests.size(), 3) << shellRequests.join(u'|').toStdString();
    // Filtered by the common wording, so another message box shown on the way does not shift the
    // indexes used below.
    const QStringList said = boxes.prompts().filter(QStringLiteral("could not be opened"));
    ASSERT_EQ(said.size(), 3) << boxes.prompts().join(u'|').toStdString();
    // The comparison stops at the colon, as the reason that follows it is not fixed by this test.
    EXPECT_TRUE(
        said[0].startsWith(QStringLiteral("The file ") + logFile + QStringLiteral(" could not be opened: ")))
        << said[0].toStdString();
    EXPECT_TRUE(
        said[1].startsWith(QStringLiteral("The file ") + file + QStringLiteral(" could not be opened: ")))
        << said[1].toStdString();
    EXPECT_TRUE(
        said[2].startsWith(QStringLiteral("The folder ") + disc + QStringLiteral(" could not be opened: ")))
        << said[2].toStdString();
}

// ---- The roads and their restrictions ---------------------------------------------------

struct ShownState
{
    // The tests fill this struct by position, so the order of the fields is part of its use:
    // stateOf() and each expected list must follow it. A field inserted in the middle would
    // silently shift the values after it, since they are all bool.
    bool typesEnabled = false, newShown = false, copyShown = false, applyShown = false, okShown = false,
         optionsEnabled = false, inputFieldsEnabled = false, panelEnabled = false;
    bool deleteShown = false; // Delete goes with New
};

ShownState stateOf(const Upload_Form& w)
{
    // Frame 0 stands for the destination panels, so the result is meaningful for a type whose
    // destination is DocuShare or where the panels are enabled together.
    return {w.cmbUploadTypes->isEnabled(), !w.New_Button->isHidden(),      !w.Copy_Button->isHidden(),
            !w.cmdApply->isHidden(),       !w.cmdOK->isHidden(),           w.MoreOptions_Frame->isEnabled(),
            w.fraInputFields->isEnabled(), w.fraEDRMSType[0]->isEnabled(), !w.Delete_Button->isHidden()};
}

void expectState(const ShownState& s, const ShownState& e, const char* road)
{
    EXPECT_EQ(s.typesEnabled, e.typesEnabled) << road;
    EXPECT_EQ(s.newShown, e.newShown) << road;
    // Compared with the expected newShown on purpose. The expected lists give eight values and
    // leave deleteShown at its default of false, so comparing it with its own counterpart would
    // fail wherever Delete is shown.
    EXPECT_EQ(s.deleteShown, e.newShown) << road;
    EXPECT_EQ(s.copyShown, e.copyShown) << road;
    EXPECT_EQ(s.applyShown, e.applyShown) << road;
    EXPECT_EQ(s.okShown, e.okShown) << road;
    EXPECT_EQ(s.optionsEnabled, e.optionsEnabled) << road;
    EXPECT_EQ(s.inputFieldsEnabled, e.inputFieldsEnabled) << road;
    EXPECT_EQ(s.panelEnabled, e.panelEnabled) << road;
}

TEST_F(UploadFormTest, EachRoadRestrictsTheWindowAsItsModeSays)
{
    const ShownState everything{true, true, true, true, true, true, true, true};
    ShownState seen;
    // Set directly and not through openFromAdmin(), since the window is reached here by five
    // different roads. It stays in force for the whole test, and each opening overwrites seen.
    act = [&](Upload_Form& w) { seen = stateOf(w); };

    form->menus->Admin_MenuItem[3]->trigger();
    expectState(seen, everything, "Admin without a document");

    form->menus->mnuRun[1]->trigger();
    expectState(seen, {true, false, false, false, false, false, false, false}, "Run Upload: run only");

    // The modes themselves: 1 views only; 0 locks the type unless it is "_Default".
    {
        // A window of the test's own, opened straight in the mode. ShowRestricted() still ends up
        // in answerModal(), which is how seen gets filled.
        Upload_Form w(form.get());
        w.ShowRestricted(1);
        expectState(seen, {false, false, false, false, false, false, false, false}, "mode 1");
    }
    {
        Upload_Form w(form.get());
        w.ShowRestricted(0);
        // LastUploadName is Invoices at this point, so the type is locked and New, Delete and Copy
        // are hidden, while editing, Apply and OK stay open.
        expectState(seen, {false, false, false, true, true, true, true, true}, "mode 0, Invoices");
    }
    // Changes the type for the last case, in which the same Admin item is used with a document
    // loaded and must restrict nothing.
    root->UserSettings().setLastUploadName(QStringLiteral("_Default"));
    loadBilevel(QStringLiteral("doc.tif"), seeds(1));
    form->Admin_MenuItem_Click(3);
    expectState(seen, everything, "Admin with a document, the type _Default");
    // Two menu items, two windows in a given mode and the last Admin call. The count proves that
    // each of the five checks looked at a fresh state and not at what an earlier opening left in
    // seen.
    EXPECT_EQ(shown.count(QStringLiteral("Upload_Form")), 5);
}

// ---- Preview ----------------------------------------------------------------------------

TEST_F(UploadFormTest, PreviewShowsTheFirstRowAndWhatDoesNotFit)
{
    // The first row has three columns. Column 2 has 11 characters against the length of 10 that
    // row 3 allows, so it does not fit. The second row is there to show that it is not the one
    // previewed.
    const QString file =
        indexFile(QStringLiteral("index.txt"), "doc.tif,ABCDEFGHIJK,Folder\r\nnext.tif,x,y\r\n");
    openFromAdmin([&](Upload_Form& w) {
        // Row 4 maps column 5, which the row does not have.
        w.cmbDSFieldName[4]->setEditText(QStringLiteral("Comment"));
        choose(w.cmbDSFieldType[4], QStringLiteral("String"));
        w.txtDSFieldLength[4]->setText(QStringLiteral("80"));
        w.cmbInputFieldList[4]->setCurrentIndex(5);
        w.txtInputFile->setText(file);
        w.cmdShow->click();
        // The button is a toggle: it now reads Hide, and the second click below puts the selectors
        // back in place of the values.
        EXPECT_EQ(w.cmdShow->text(), QStringLiteral("Hide"));
        EXPECT_FALSE(w.cmdRun->isEnabled()) << "the check failed";
        EXPECT_FALSE(w.cmdStop->isEnabled());
        EXPECT_EQ(w.txtInputFieldList[0]->text(), QStringLiteral("doc.tif"));
        EXPECT_EQ(w.txtInputFieldList[3]->text(), QStringLiteral("ABCDEFGHIJK"));
        // Blue marks data that is too long and red marks a column that the row lacks. The overlong
        // value itself is shown uncut.
        EXPECT_TRUE(w.txtInputFieldList[3]->styleSheet().contains(QStringLiteral("blue")));
        EXPECT_EQ(w.txtInputFieldList[4]->text(), QStringLiteral("(no data)"));
        EXPECT_TRUE(w.txtInputFieldList[4]->styleSheet().contains(QStringLiteral("red")));
        EXPECT_TRUE(w.cmbInputFieldList[4]->isHidden());
        EXPECT_FALSE(w.txtInputFieldList[4]->isHidden());
        EXPECT_TRUE(w.txtInputFieldList[2]->isHidden()) << "an unmapped row shows its selector";
        EXPECT_EQ(w.txtStatus->text(), QStringLiteral("Getting field information..."));

        w.cmdShow->click();
        EXPECT_EQ(w.cmdShow->text(), QStringLiteral("Show"));
        EXPECT_TRUE(w.txtInputFieldList[4]->isHidden());
        EXPECT_FALSE(w.cmbInputFieldList[4]->isHidden());
    });
    // One message for two problems: the overlong value is reported in a box, while the missing
    // column is just marked in the window.
    EXPECT_EQ(boxes.prompts(), QStringList{QStringLiteral(
                                   "Input Data has exceeded the length allowed in DocuShare Field: Author")});
}

TEST_F(UploadFormTest, PreviewNamesWhatIsMissing)
{
    // The first line holds nothing but blanks and a usable row follows it. The preview must judge
    // the first line and not skip ahead to the next one.
    const QString blank = indexFile(QStringLiteral("blank.txt"), "   \r\ndoc.tif\r\n");
    openFromAdmin([&](Upload_Form& w) {
        w.txtInputFile->clear();
        w.cmdShow->click();
        w.txtInputFile->setText(tmp.file(QStringLiteral("missing.txt")));
        w.cmdShow->click();
        w.txtInputFile->setText(blank);
        w.cmdShow->click();
        EXPECT_EQ(w.cmdShow->text(), QStringLiteral("Show"));
    });
    // Four messages from three clicks: no file and a missing file give one each, and the blank
    // first line gives two.
    EXPECT_EQ(boxes.prompts(),
              (QStringList{QStringLiteral("Please select an input file first!"),
                           QStringLiteral("Unable to open file ") + tmp.file(QStringLiteral("missing.txt")),
                           QStringLiteral("The input file does not contain upload compatable index data"),
                           QStringLiteral("Invalid Input File Format!")}));
}

TEST_F(UploadFormTest, OdbcPreviewPutsTheRowIntoTheStatementUntilHide)
{
    const QString file = indexFile(QStringLiteral("odbc.txt"), "doc.tif,ABC\r\n");
    // The tokens are written in both letter cases and out of order. <<if2>> takes column 2, "ABC",
    // and <<IF1>> takes column 1, "doc.tif", so the numbers count from 1.
    const QString statement = QStringLiteral("INSERT INTO t VALUES ('<<if2>>', '<<IF1>>')");
    openFromAdmin([&](Upload_Form& w) {
        choose(w.cmbEDRMSType, QStringLiteral("ODBC"));
        w.txtODBCSQLStatement->setPlainText(statement);
        w.txtODBCCopyToPath->setText(QStringLiteral("/archive/<<IF2>>"));
        w.txtInputFile->setText(file);
        w.cmdShow->click();
        EXPECT_EQ(w.txtODBCSQLStatement->toPlainText(),
                  QStringLiteral("INSERT INTO t VALUES ('ABC', 'doc.tif')"));
        EXPECT_EQ(w.txtODBCCopyToPath->text(), QStringLiteral("/archive/ABC"));
        EXPECT_TRUE(w.cmdRun->isEnabled());
        // While the preview is on, the box holds the filled-in text and Hide puts the original
        // back, so a token inserted now would be lost.
        EXPECT_FALSE(w.cmdInsertField->isEnabled());
        w.cmdShow->click();
        // The original text returns with its own letter case, which shows that it was kept and not
        // rebuilt from the filled-in one.
        EXPECT_EQ(w.txtODBCSQLStatement->toPlainText(), statement);
        EXPECT_EQ(w.txtODBCCopyToPath->text(), QStringLiteral("/archive/<<IF2>>"));
    });
    EXPECT_TRUE(boxes.requests().isEmpty());
}

TEST_F(UploadFormTest, PlusInsertsTheFieldTokenAtTheCaret)
{
    openFromAdmin([](Upload_Form& w) {
        choose(w.cmbEDRMSType, QStringLiteral("ODBC"));
        w.txtODBCSQLStatement->setPlainText(QStringLiteral("AB"));
        w.cmdInsertField->click(); // no field number chosen
        EXPECT_EQ(w.txtODBCSQLStatement->toPlainText(), QStringLiteral("AB"));
        QTextCursor caret = w.txtODBCSQLStatement->textCursor();
        // textCursor() returns a copy, so moving it has no effect on the box until setTextCursor()
        // hands it back.
        caret.setPosition(1);
        w.txtODBCSQLStatement->setTextCursor(caret);
        choose(w.cmbZDXFieldNo, QStringLiteral("3"));
        w.cmdInsertField->click();
        EXPECT_EQ(w.txtODBCSQLStatement->toPlainText(), QStringLiteral("A<<IF3>>B"));
        // The caret stood at 1 and "<<IF3>>" is 7 characters long, so it ends at 8, before the B.
        EXPECT_EQ(w.txtODBCSQLStatement->textCursor().position(), 8) << "the caret follows the token";
    });
    EXPECT_EQ(boxes.prompts(),
              QStringList{QStringLiteral("Please select an Input Field Number from the list")});
    // value(0) gives a default entry when the list is empty, so a missing message box fails the
    // comparison and does not index out of range.
    EXPECT_EQ(boxes.requests().value(0).style & 0x70, MsgBoxStyle::Exclamation);
}

// ---- Field-name source --------------------------------------------------------------------

TEST_F(UploadFormTest, AZdxNamesTheInputFieldsAndAGoneOneIsForgotten)
{
    openFromAdmin([&](Upload_Form& w) {
        QStringList sources;
        for (int i = 0; i < w.FieldNameSource_ComboBox->count(); ++i)
            sources << w.FieldNameSource_ComboBox->itemText(i);
        // XmlOut is left out because its settings turn on XML output.
        EXPECT_EQ(sources, (QStringList{QStringLiteral("(None)"), QStringLiteral("_Default"),
                                        QStringLiteral("Forms")}))
            << "only ZDXs with the default delimited output";
        EXPECT_EQ(w.cmbInputFieldList[0]->itemText(1), QStringLiteral("(Field 1)"));
        choose(w.FieldNameSource_ComboBox, QStringLiteral("Forms"));
        QComboBox* selector = w.cmbInputFieldList[5];
        // The blank entry plus input fields 1 to 99. The first five fields have fixed names, the
        // two index fields of Forms follow as 6 and 7, and from 8 on the plain numbers are used.
        EXPECT_EQ(selector->count(), 100);
        const QStringList expected{QString(),
                                   QStringLiteral("(File Path)"),
                                   QStringLiteral("(Operator Name)"),
                                   QStringLiteral("(Date Processed)"),
                                   QStringLiteral("(Time Processed)"),
                                   QStringLiteral("(Pages Processed)"),
                                   QStringLiteral("Surname"),
                                   QStringLiteral("Amount"),
                                   QStringLiteral("(Field 8)")};
        for (int i = 0; i < expected.size(); ++i)
            EXPECT_EQ(selector->itemText(i), expected[i]) << i;
        EXPECT_EQ(w.cmbInputFieldList[3]->currentIndex(), 2) << "the stored mapping stays";
        EXPECT_EQ(RequireSettings().CurrentUpload()->MapInputFieldNamesTo(), QStringLiteral("Forms"));
        EXPECT_TRUE(boxes.requests().isEmpty());

        // The source of this type, Gone, is not among the ZDXs, so selecting the type must warn
        // once and fall back to "(None)".
        choose(w.cmbUploadTypes, QStringLiteral("Old"));
        EXPECT_EQ(w.FieldNameSource_ComboBox->currentText(), QStringLiteral("(None)"));
    });
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(
        boxes.requests()[0].prompt,
        QStringLiteral("The ZDX 'Gone' no longer exists.  Input field names will return to the default"));
    EXPECT_EQ(boxes.requests()[0].title, QStringLiteral("Velmora"));
    EXPECT_EQ(root->UserSettings().LastUploadName(), QStringLiteral("Old"));
}

// ---- Passwords ----------------------------------------------------------------------------

TEST_F(UploadFormTest, PasswordsAreNeverShownInClear)
{
    // Changed in memory before the window opens. Invoices is the last upload type used, so the
    // window fills its boxes from this object.
    Upload_Class* invoices = root->UserSettings().Uploads().Item(QStringLiteral("Invoices")).get();
    ASSERT_NE(invoices, nullptr);
    const QString secret = QStringLiteral("Secret-1");
    for (const int key : {Upload_Class::Key_DocuSharePassword, Upload_Class::Key_ODBCPassword,
                          Upload_Class::Key_Objective63Password, Upload_Class::Key_Objective70Password,
                          Upload_Class::Key_WorkSite8XPassword, Upload_Class::Key_MeridioPassword})
        invoices->setValue(key, secret);
    openFromAdmin([&](Upload_Form& w) {
        for (const char* name :
             {"txtDocuSharePassword", "txtODBCPassword", "txtObjective63Password", "txtObjective70Password",
              "txtWorkSite8XPassword", "MeridioPassword_TextBox"}) {
            auto* box = w.findChild<QLineEdit*>(QString::fromLatin1(name));
            ASSERT_NE(box, nullptr) << name;
            // The box must hold the real password, since what it contains is what a later Apply
            // has to work with. The two checks below make sure that it is masked on the screen.
            EXPECT_EQ(box->text(), secret) << name;
            EXPECT_EQ(box->echoMode(), QLineEdit::Password) << name;
            EXPECT_FALSE(box->displayText().contains(secret)) << name;
        }
    });
}

// ---- Running --------------------------------------------------------------------------------

TEST_F(UploadFormTest, RunHandsTheInputFileToTheRun)
{
    const QString file = indexFile(QStringLiteral("run.txt"), "missing.tif,a,b\r\n");
    openFromAdmin([&](Upload_Form& w) {
        // An empty box must stop the run before UploadInputFile is set, and the status line must
        // stay blank.
        w.txtInputFile->clear();
        w.cmdRun->click();
        EXPECT_EQ(w.txtStatus->text(), QString());
        EXPECT_TRUE(UploadState().UploadInputFile.isEmpty());

        w.txtInputFile->setText(file);
        w.cmdRun->click();
        EXPECT_EQ(UploadState().UploadInputFile, file);
        EXPECT_FALSE(w.txtStatus->text().isEmpty()) << "the run reports";
        // The click returns when the run is over, so a status still reading as it did at the start
        // would mean that the run had stopped without a report.
        EXPECT_NE(w.txtStatus->text(), QStringLiteral("Initialising data..."));
        // These buttons must be usable again afterwards, also when, as here, the row names a
        // document that does not exist.
        for (QPushButton* b : {w.cmdViewLog, w.cmdExplorer, w.cmdOK, w.cmdApply, w.cmdCancel})
            EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    });
    ASSERT_FALSE(boxes.requests().isEmpty());
    // The message of the first click, made with no file. The list is not checked for its size, as
    // the run over a missing document may add messages of its own.
    EXPECT_EQ(boxes.requests()[0].prompt, QStringLiteral("You must select an import file."));
    EXPECT_EQ(boxes.requests()[0].style & 0x70, MsgBoxStyle::Critical);
}

// Run reads the input-field selectors as they stand, before Apply: a column chosen again
// just now feeds its field.
TEST_F(UploadFormTest, RunTakesTheInputFieldsAsChosenBeforeApply)
{
    const QString disc = tmp.file(QStringLiteral("archive"));
    // The document lies in the same folder as the index file, and the row gives its bare name.
    tmp.write(QStringLiteral("doc.tif"), "document");
    const QString file = indexFile(QStringLiteral("run.txt"), "doc.tif,Smith,Acme\r\n");
    openFromAdmin([&](Upload_Form& w) {
        choose(w.cmbEDRMSType, QStringLiteral("Velmora Archiver"));
        w.DiscPath_TextBox->setText(disc);
        w.VelmArchiveField_TextBox[1]->setText(QStringLiteral("Customer"));
        w.cmbInputFieldList[0]->setCurrentIndex(1);
        w.cmbInputFieldList[1]->setCurrentIndex(2);
        w.cmdApply->click();
        // Moved from column 2, "Smith", to column 3, "Acme", after the Apply. The stored mapping
        // and the selector now differ, so the archive shows which of the two the run has read.
        w.cmbInputFieldList[1]->setCurrentIndex(3);
        w.txtInputFile->setText(file);
        w.cmdRun->click();
        EXPECT_EQ(w.txtStatus->text(), QStringLiteral("Upload completed."));
    });
    const QByteArray store = TempFolder::read(QDir(disc).filePath(QStringLiteral("store.xml")));
    EXPECT_TRUE(store.contains("<Customer>Acme</Customer>")) << store.constData();
    // The file still holds the mapping from the Apply, so the run has used the selector without
    // saving it.
    EXPECT_TRUE(sectionLines("Upload_Invoices").contains("InputFieldNumber1=2")) << "nothing was applied";
}

TEST_F(UploadFormTest, TheHiddenRunSelectsTheTypeAndNamesTheIndexFile)
{
    const QString file = indexFile(QStringLiteral("hidden.txt"), "missing.tif,a,b\r\n");
    // Made directly and not shown, as no modal call is part of a hidden run; answerModal() does
    // not see this window.
    Upload_Form w(form.get());
    EXPECT_FALSE(w.RunHidden(QStringLiteral("No Such Type"), file));
    EXPECT_TRUE(UploadState().UploadInputFile.isEmpty()) << "nothing runs for a type that does not exist";

    // The name is given in another letter case and must still find "Invoices 2". The result is
    // dropped openly because the document in the row is missing.
    DropResult(w.RunHidden(QStringLiteral("invoices 2"), file), "its row names a missing file; the case is the type chosen");
    EXPECT_EQ(w.cmbUploadTypes->currentText(), QStringLiteral("Invoices 2"));
    EXPECT_EQ(root->UserSettings().LastUploadName(), QStringLiteral("Invoices 2"));
    EXPECT_EQ(UploadState().UploadInputFile, file);
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(UploadState().DialogVisible) << "the writers show their failures while the window is hidden";

    // The flag follows the window as it is shown and hidden, not the run, so showing and hiding it
    // without another run must switch it on and off.
    w.show();
    EXPECT_TRUE(UploadState().DialogVisible);
    w.hide();
    EXPECT_FALSE(UploadState().DialogVisible);
}

} // namespace
