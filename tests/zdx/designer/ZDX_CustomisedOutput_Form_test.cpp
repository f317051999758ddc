// The index-format editor, opened by "Define Format" on the ZDX Admin window's Output tab:
// record formats shown by name and stored as tokens, insertion with separators, the
// extension and separator checks, the format types, and what a fresh start reads back.

#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "support/CaptureSettingsTest.h"
#include "support/MsgBoxRecorder.h"
#include "support/Text.h"
#include "zdx/designer/ZDX_CustomisedOutput_Form.h"
#include "zdx/designer/ZDX_Form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>

namespace {

// Fixture that drives the editor without a user. The Admin window's button opens it modally, the
// modal hook catches it and runs the test's steps on the live widgets, and those steps close it
// with Save or Cancel. Checks on stored values go through zdx, either directly or after restart()
// has read the settings file again.
class ZdxCustomOutputTest : public CaptureSettingsTest
{
protected:
    void SetUp() override
    {
        CaptureSettingsTest::SetUp();
        // The hook stands in for the modal loop, so the steps run inside the click that opens the
        // editor. Its return value becomes the dialog's answer: the editor's own result, or
        // Rejected for a modal window of another type. Steps that press neither Save nor Cancel
        // leave the result at its initial Rejected.
        previous = MsgBoxTesting::setModalHook([this](QWidget& window) {
            auto* editor = qobject_cast<ZDX_CustomisedOutput_Form*>(&window);
            if (!editor) return int(QDialog::Rejected);
            ++editorsShown;
            if (onEditor) onEditor(*editor);
            return editor->result();
        });
        zdx = root->CurrentZDX();
        ASSERT_NE(zdx, nullptr);
        // Tokens count fields from 1 while item_index counts from 0, so "Invoice" is stored as F1
        // and "Amount" as F2. The token texts in the tests below rest on these two names and their
        // order.
        zdx->Fields().Resize(2);
        zdx->Fields().item_index(0)->setName(q("Invoice"));
        zdx->Fields().item_index(1)->setName(q("Amount"));
        EXPECT_TRUE(zdx->Save());
    }
    void TearDown() override
    {
        // The hook's lambda captures this fixture, so the earlier hook goes back in before the
        // fixture is destroyed.
        MsgBoxTesting::setModalHook(previous);
        CaptureSettingsTest::TearDown();
    }
    // Opens the editor from the ZDX Admin window, runs the steps in it, then applies the
    // ZDX; the Output tab's format name afterwards.
    QString defineFormat(const std::function<void(ZDX_CustomisedOutput_Form&)>& steps)
    {
        // The steps stay in onEditor after this call returns. Most capture locals of the test by
        // reference, so the editor should be opened only through here, where fresh steps replace
        // the old ones first.
        onEditor = steps;
        ZDX_Form admin;
        admin.UseCustom_Button->click();
        admin.Apply_Button->click();
        return admin.Output_Label_0->text();
    }
    // Imitates a new program start: the settings object is destroyed and the file cache dropped,
    // so Load has to read what was really written. The file name is copied first because root owns
    // the store it comes from, and zdx is fetched again because the old pointer dies with root. A
    // failed ASSERT leaves only this helper, which is why callers check HasFatalFailure
    // afterwards.
    void restart()
    {
        const QString file = root->MainStore().FileName();
        InstallSettings(nullptr);
        root.reset();
        ProfileFile::DropCache();
        root = std::make_unique<VelmoraSettings_Class>();
        root->MainStore().setFileName(file);
        ASSERT_TRUE(root->Load());
        InstallSettings(root.get());
        zdx = root->CurrentZDX();
    }
    static void chooseFormat(ZDX_CustomisedOutput_Form& e, int option)
    {
        // A real click is used so that the button's click handling runs as it does for a user.
        // Option 1 is the custom CSV format, 2 the default XML format and 3 no index file.
        e.IndexFormatType_OptionButton[option]->click();
    }
    static void selectEntry(ZDX_CustomisedOutput_Form& e, const QString& entry)
    {
        const auto found = e.Field_ListBox->findItems(entry, Qt::MatchExactly);
        // Exactly one match is needed before found[0] is touched. On failure only this helper
        // returns, and the steps go on with whatever entry was current before.
        ASSERT_EQ(found.size(), 1) << entry.toStdString();
        e.Field_ListBox->setCurrentItem(found[0]);
    }
    static QStringList listed(const QListWidget& list)
    {
        QStringList out;
        for (int i = 0; i < list.count(); ++i)
            out << list.item(i)->text();
        return out;
    }

    // Message boxes are answered OK unless a test queues another answer, which must be done before
    // the action that raises the box.
    MsgBoxRecorder boxes{MsgBoxResult::OK};
    ModalHook previous;
    std::function<void(ZDX_CustomisedOutput_Form&)> onEditor;
    int editorsShown = 0;
    // Not owned: it points into root and is valid only until restart() replaces root.
    ZDX_Class* zdx = nullptr;
};

// Follows one format from store to screen and back. F2 turns into the name of the second field and
// S3 into a system field's name, while the date pattern in brackets after S3 is carried along
// untouched.
TEST_F(ZdxCustomOutputTest, StoredTokensAreShownByNameAndStoredBackUnchanged)
{
    zdx->setOutputZDXAsCustomFormat(true);
    zdx->setUseZDXOutputIndexDataRecordFormat(true);
    zdx->setZDXOutputIndexDataRecordFormat(q("<<F2>>,<<S3(yyyyMMdd)>>"));
    EXPECT_TRUE(zdx->Save());
    const QString label = defineFormat([&](ZDX_CustomisedOutput_Form& e) {
        EXPECT_TRUE(e.windowTitle().endsWith(q(" - ZDX Customised Output")));
        EXPECT_TRUE(e.IndexFormatType_OptionButton[1]->isChecked());
        EXPECT_EQ(e.CustomDataFormat_TextBox->toPlainText(), q("<<Amount>>,<<(Date Processed)(yyyyMMdd)>>"));
        // The test never sets a trailer, so this is the text the ZDX starts with, its COUNT token
        // shown by name.
        EXPECT_EQ(e.CustomFooter_TextBox->text(), q("Total Records = <<(Record Count)>>"));
        e.Save_Button->click();
    });
    // Proves that the steps ran. Had the editor not opened, the expectations inside the lambda
    // would have been skipped without a failure.
    EXPECT_EQ(editorsShown, 1);
    EXPECT_EQ(label, q("Custom CSV Format"));
    restart();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(zdx->ZDXOutputIndexDataRecordFormat(0), q("<<F2>>,<<S3(yyyyMMdd)>>"));
    EXPECT_EQ(zdx->ZDXOutputIndexTrailerRecordFormat(0), q("Total Records = <<COUNT>>"));
    EXPECT_TRUE(zdx->OutputZDXAsCustomFormat());
}

// Fields 2 and 3 are both named "Amount": the editor shows both by that name, and OK keeps
// each token's own field number, in an unchanged format and beside an edit.
TEST_F(ZdxCustomOutputTest, TwoFieldsOfOneNameKeepTheirTokensOnOK)
{
    zdx->Fields().Resize(3);
    zdx->Fields().item_index(2)->setName(q("Amount"));
    zdx->setOutputZDXAsCustomFormat(true);
    zdx->setUseZDXOutputIndexHeaderRecordFormat(true);
    zdx->setZDXOutputIndexHeaderRecordFormat(q("Total <<F3>>"));
    zdx->setUseZDXOutputIndexDataRecordFormat(true);
    // The C++ literal \\013 is four stored characters, a backslash and 013, and stands for one
    // line break in the editor. Names alone cannot tell F2 from F3 here, so a plain name lookup on
    // Save would turn some tokens into the wrong field.
    zdx->setZDXOutputIndexDataRecordFormat(q("<<F3>>,<<F1>>\\013<<F2>>;<<F3>>"));
    zdx->setZDXOutputIndexTrailerRecordFormat(q("<<F3>> = <<COUNT>>"));
    EXPECT_TRUE(zdx->Save());
    defineFormat([&](ZDX_CustomisedOutput_Form& e) {
        EXPECT_EQ(e.CustomDataFormat_TextBox->toPlainText(),
                  q("<<Amount>>,<<Invoice>>\n<<Amount>>;<<Amount>>"));
        e.Save_Button->click();
    });
    EXPECT_EQ(zdx->ZDXOutputIndexHeaderRecordFormat(0), q("Total <<F3>>"));
    EXPECT_EQ(zdx->ZDXOutputIndexDataRecordFormat(0), q("<<F3>>,<<F1>>\\013<<F2>>;<<F3>>"));
    EXPECT_EQ(zdx->ZDXOutputIndexTrailerRecordFormat(0), q("<<F3>> = <<COUNT>>"));

    // An edit elsewhere in the texts: the tokens around it stay as they were.
    defineFormat([&](ZDX_CustomisedOutput_Form& e) {
        // The header is replaced as a whole by setText, while the data box gets keystrokes in
        // front of its first token. Field numbers have to survive both ways of editing.
        e.CustomHeader_TextBox->setText(e.CustomHeader_TextBox->text() + q(" of <<(Job Name)>>"));
        QPlainTextEdit& data = *e.CustomDataFormat_TextBox;
        data.setFocus();
        data.moveCursor(QTextCursor::Start);
        QTest::keyClicks(&data, q("X:"));
        e.Save_Button->click();
    });
    EXPECT_EQ(zdx->ZDXOutputIndexHeaderRecordFormat(0), q("Total <<F3>> of <<JOB>>"));
    EXPECT_EQ(zdx->ZDXOutputIndexDataRecordFormat(0), q("X:<<F3>>,<<F1>>\\013<<F2>>;<<F3>>"));
    restart();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(zdx->ZDXOutputIndexDataRecordFormat(0), q("X:<<F3>>,<<F1>>\\013<<F2>>;<<F3>>"));
}

TEST_F(ZdxCustomOutputTest, InsertedFieldsAndMultiLineFormatsOfBothFilesSurviveAFreshStart)
{
    defineFormat([&](ZDX_CustomisedOutput_Form& e) {
        chooseFormat(e, 1);
        e.UseCustomDataFormat_CheckBox->setChecked(true);
        e.CustomDataFormat_TextBox->clear();
        e.SetActiveFormatBox(1); // the data box taking the focus
        // The field list has to be usable once a format box is active. The ASSERT leaves the
        // lambda on failure, so the insertion steps below don't run against a disabled list.
        ASSERT_TRUE(e.Field_ListBox->isEnabled());
        selectEntry(e, q("(All System Fields)"));
        // The one entry expands to the eight system fields. Separators stand only between them,
        // with none in front, because the box was empty.
        e.InsertField_Button->click();
        EXPECT_EQ(
            e.CustomDataFormat_TextBox->toPlainText(),
            q("<<(Output File Name)>>,<<(Operator Name)>>,<<(Date Processed)>>,<<(Time Processed)>>,"
              "<<(Pages Processed)>>,<<(Import File Name)>>,<<(Import Path Name)>>,<<(Computer Name)>>"));
        // A second line with a field after text that lacks the separator.
        e.CustomDataFormat_TextBox->setPlainText(e.CustomDataFormat_TextBox->toPlainText() + q("\nD"));
        // setPlainText puts the cursor back at the start, so it is moved to the end to make the
        // field land after the "D".
        e.CustomDataFormat_TextBox->moveCursor(QTextCursor::End);
        // The second list type offers the ZDX's own fields, where "Amount" is found.
        e.ListType_OptionButton[1]->click();
        selectEntry(e, q("Amount"));
        e.InsertField_Button->click();
        EXPECT_TRUE(
            e.CustomDataFormat_TextBox->toPlainText().endsWith(q("<<(Computer Name)>>\nD,<<Amount>>")));

        // File 2 with a header of its own.
        e.OutputFile_ComboBox->setCurrentIndex(1);
        e.InsertCustomHeader_CheckBox->setChecked(true);
        e.CustomHeader_TextBox->setText(q("H:"));
        // Position 2 is just behind "H:". As that text does not end in the separator, the
        // insertion adds a comma first and gives "H:,<<(Operator Name)>>".
        e.CustomHeader_TextBox->setCursorPosition(2);
        e.SetActiveFormatBox(2);
        EXPECT_FALSE(e.ListType_OptionButton[1]->isEnabled()) << "the header offers system entries only";
        EXPECT_EQ(listed(*e.Field_ListBox).first(), q("(All System Fields)"));
        selectEntry(e, q("(Operator Name)"));
        e.InsertField_Button->click();
        EXPECT_EQ(e.CustomHeader_TextBox->text(), q("H:,<<(Operator Name)>>"));
        e.FileExtension_TextBox->setText(q(".csv"));
        e.Save_Button->click();
    });
    restart();
    ASSERT_FALSE(HasFatalFailure());
    // Shows the stored form: the eighth system field, (Computer Name), is S8, the line break is
    // \013 and "Amount" is F2. Likewise (Operator Name), second in the list, is S2 in the header
    // of file 2.
    EXPECT_TRUE(zdx->ZDXOutputIndexDataRecordFormat(0).endsWith(q("<<S8>>\\013D,<<F2>>")));
    EXPECT_EQ(zdx->ZDXOutputIndexHeaderRecordFormat(1), q("H:,<<S2>>"));
    EXPECT_TRUE(zdx->UseZDXOutputIndexHeaderRecordFormat(1));
    // The extension was typed as ".csv" and is stored without its dot.
    EXPECT_EQ(zdx->ZDXOutputFileExtension(1), q("csv"));

    // Read back into the editor, the line break shows again.
    defineFormat([&](ZDX_CustomisedOutput_Form& e) {
        EXPECT_TRUE(
            e.CustomDataFormat_TextBox->toPlainText().endsWith(q("<<(Computer Name)>>\nD,<<Amount>>")));
        e.SetActiveFormatBox(3);
        EXPECT_EQ(listed(*e.Field_ListBox).last(), q("(Record Count)"));
        e.Cancel_Button->click();
    });
}

TEST_F(ZdxCustomOutputTest, ChangedSeparatorIsOfferedForReplacementOnlyWhereItOccurs)
{
    // File 1 separates its tokens with its delimiter ";". File 2 has the delimiter "|" but only a
    // blank between its tokens, so a change of delimiter has something to replace in the first
    // file alone.
    zdx->setOutputZDXAsCustomFormat(true);
    zdx->setZDXOutputFieldDelimiter(q(";"));
    zdx->setUseZDXOutputIndexDataRecordFormat(true);
    zdx->setZDXOutputIndexDataRecordFormat(q("<<F1>>;<<F2>>"));
    zdx->setZDXOutputFieldDelimiter(q("|"), 1);
    zdx->setUseZDXOutputIndexDataRecordFormat(true, 1);
    zdx->setZDXOutputIndexDataRecordFormat(q("<<F1>> <<F2>>"), 1);
    EXPECT_TRUE(zdx->Save());
    defineFormat([&](ZDX_CustomisedOutput_Form& e) {
        e.FieldSeparator_TextBox->setText(q("\t"));
        // Queued ahead because the question comes up inside setCurrentIndex: leaving file 1 is
        // what triggers the check on its changed separator.
        boxes.queueAnswer(MsgBoxResult::Yes);
        e.OutputFile_ComboBox->setCurrentIndex(1);
        ASSERT_EQ(
            boxes.prompts(),
            QStringList{q(
                "The field delimiter has changed from ';' to '\t'.  Replace the previous field delimiter?")});
        EXPECT_EQ(boxes.requests()[0].title, q("Replace previous field delimiter?"));
        // File 2's "|" is not in its texts: no question.
        e.FieldSeparator_TextBox->setText(q(","));
        e.Save_Button->click();
        // The count is still the one request from the file change, so Save raised no second
        // question for file 2.
        EXPECT_EQ(boxes.requests().size(), 1);
    });
    EXPECT_EQ(zdx->ZDXOutputIndexDataRecordFormat(0), q("<<F1>>\t<<F2>>"));
    EXPECT_EQ(zdx->ZDXOutputFieldDelimiter(0), q("\t"));
    EXPECT_EQ(zdx->ZDXOutputFieldDelimiter(1), q(","));

    // Cancel keeps the file shown.
    defineFormat([&](ZDX_CustomisedOutput_Form& e) {
        e.FieldSeparator_TextBox->setText(q("#"));
        boxes.queueAnswer(MsgBoxResult::Cancel);
        e.OutputFile_ComboBox->setCurrentIndex(1);
        // The combo box was already set to file 2 when the question came, so a Cancel has to move
        // it back to file 1.
        EXPECT_EQ(e.OutputFile_ComboBox->currentIndex(), 0);
        e.Cancel_Button->click();
    });
    EXPECT_EQ(zdx->ZDXOutputFieldDelimiter(0), q("\t")) << "Cancel stores nothing";
}

TEST_F(ZdxCustomOutputTest, RequiredEntriesAndTheOtherFormatTypes)
{
    // Each row makes one edit that Save must refuse, with the exact message expected. Blanks count
    // as empty: " " fails as an extension and "  " as a header.
    const struct
    {
        const char* what;
        std::function<void(ZDX_CustomisedOutput_Form&)> edit;
        const char* message;
    } refusals[] = {
        {"empty extension", [](ZDX_CustomisedOutput_Form& e) { e.FileExtension_TextBox->setText(q(" ")); },
         "Customised file extension must be like \"txt\"!"},
        {"blank header",
         [](ZDX_CustomisedOutput_Form& e) {
             e.InsertCustomHeader_CheckBox->setChecked(true);
             e.CustomHeader_TextBox->setText(q("  "));
         },
         "Customised header format is required!"},
        {"blank data",
         [](ZDX_CustomisedOutput_Form& e) {
             e.UseCustomDataFormat_CheckBox->setChecked(true);
             e.CustomDataFormat_TextBox->clear();
         },
         "Customised data format is required!"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.what);
        // boxes records over the whole test, so the count taken here lets mid(before) return only
        // the prompts of this row.
        const qsizetype before = boxes.requests().size();
        defineFormat([&](ZDX_CustomisedOutput_Form& e) {
            chooseFormat(e, 1);
            r.edit(e);
            e.Save_Button->click();
            EXPECT_NE(e.result(), int(QDialog::Accepted)) << "stays open";
            EXPECT_EQ(boxes.prompts().mid(before), QStringList{q(r.message)});
            e.Cancel_Button->click();
        });
        // Option 1 was chosen in the editor, yet the ZDX is not switched to a custom format,
        // because Save was refused and Cancel followed.
        EXPECT_FALSE(zdx->OutputZDXAsCustomFormat());
    }

    zdx->setZDXOutputFieldDelimiter(q("~"));
    EXPECT_EQ(defineFormat([&](ZDX_CustomisedOutput_Form& e) {
                  chooseFormat(e, 3);
                  EXPECT_TRUE(e.OutputFile_Frame->isHidden());
                  e.Save_Button->click();
              }),
              q("No Index File"));
    EXPECT_TRUE(zdx->NoOutputFile());
    EXPECT_EQ(zdx->ZDXOutputFieldDelimiter(0), q("~")) << "per-file settings stay";

    EXPECT_EQ(defineFormat([&](ZDX_CustomisedOutput_Form& e) {
                  chooseFormat(e, 2);
                  // The default XML format is shown for reading only: its text still names the
                  // ZDX's fields, but the box takes no typing and the field list is disabled.
                  EXPECT_TRUE(e.CustomDataFormat_TextBox->isReadOnly());
                  EXPECT_TRUE(
                      e.CustomDataFormat_TextBox->toPlainText().endsWith(q("<<Invoice>>,<<Amount>>")));
                  EXPECT_FALSE(e.AvailableFields_Frame->isEnabled());
                  e.Save_Button->click();
              }),
              q("Default XML Format"));
    EXPECT_TRUE(zdx->OutputZDXAsXML());
    // The previous step stored "No Index File", so choosing XML also has to clear that flag.
    EXPECT_FALSE(zdx->NoOutputFile());
}

} // namespace
