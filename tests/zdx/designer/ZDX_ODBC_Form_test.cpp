// The field's ODBC settings and discovery settings dialogs, written into a field of the
// current ZDX and read back after the ZDX is stored and loaded again.

#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "support/CaptureSettingsTest.h"
#include "support/MsgBoxRecorder.h"
#include "support/Text.h"
#include "zdx/designer/DB_SearchConfig_Form.h"
#include "zdx/designer/Discover_Form.h"
#include "zdx/designer/ZDX_ODBC_Form.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <functional>

namespace {

// Fixture for driving modal dialogs without a user. SetUp installs a hook that gets each modal
// window; a test assigns onWindow, then opens the form, and its clicks and checks run inside that
// call. Each stage of a test replaces onWindow, while the field values, the recorded prompts and
// the counts in shown carry over from stage to stage.
class ZdxFieldDialogsTest : public CaptureSettingsTest
{
protected:
    void SetUp() override
    {
        CaptureSettingsTest::SetUp();
        zdx = root->CurrentZDX();
        // A fatal failure here ends SetUp, and googletest then skips the test body, so the tests
        // use zdx without checking it again.
        ASSERT_NE(zdx, nullptr);
        // Two fields, so that a test can write one and check that the other, or its other
        // settings, stayed as they were.
        zdx->Fields().Resize(2);
        zdx->Fields().item_index(0)->setName(q("Client"));
        zdx->Fields().item_index(1)->setName(q("Amount"));
        // The result is read after onWindow has run, so an OK or a reject() made there is what the
        // caller receives. A window that is not a QDialog yields 0.
        previous = MsgBoxTesting::setModalHook([this](QWidget& window) {
            ++shown[window.metaObject()->className()];
            if (onWindow) onWindow(window);
            return qobject_cast<QDialog*>(&window) ? qobject_cast<QDialog*>(&window)->result() : 0;
        });
    }
    void TearDown() override
    {
        // The hook captures this fixture, so it must be gone before the fixture is destroyed.
        MsgBoxTesting::setModalHook(previous);
        CaptureSettingsTest::TearDown();
    }
    // Looks the field up on each call, so a read after storeAndReload() goes through the
    // collection as it stands then.
    ZDX_Field_Class& field(int i) { return *zdx->Fields().item_index(i); }
    // The ZDX stored and loaded again.
    void storeAndReload()
    {
        // ASSERT leaves only this helper, not the test that called it; the tests therefore check
        // HasFatalFailure() right after calling it.
        ASSERT_TRUE(zdx->Save());
        ASSERT_TRUE(zdx->Load());
    }

    MsgBoxRecorder boxes{MsgBoxResult::OK};
    ModalHook previous;
    // May be empty: windows are then only counted. The tests' lambdas capture by reference, so
    // they are valid only while the test body runs.
    std::function<void(QWidget&)> onWindow;
    // Keyed by the window's class name; value() gives 0 for a class that never appeared.
    QMap<QString, int> shown;
    ZDX_Class* zdx = nullptr;
};

TEST_F(ZdxFieldDialogsTest, OdbcSettingsOfTheLookupAndTheValidation)
{
    onWindow = [&](QWidget& window) {
        auto* d = qobject_cast<ZDX_ODBC_Form*>(&window);
        // The hook sees every modal window, so others are passed over. If the form never appeared,
        // these checks would not run at all; the field values checked after the call are what
        // would show it.
        if (!d) return;
        EXPECT_EQ(d->windowTitle(), q("ZDX ODBC Settings"));
        for (int i = 0; i < 6; ++i)
            EXPECT_TRUE(d->Connection_OptionButton[i]->isEnabled()) << i;
        EXPECT_TRUE(d->Connection_OptionButton[0]->isChecked());
        // With both boxes still blank the DSN is asked for first. Each refused OK leaves the
        // dialog open, so the same window can be filled in and clicked again.
        d->Connection_OptionButton[3]->click();
        d->OK_Button->click();
        EXPECT_EQ(boxes.prompts().last(), q("ODBC DSN must not be blank!"));
        d->DSN_Textbox->setText(q("Driver=x;Database=y"));
        d->OK_Button->click();
        EXPECT_EQ(boxes.prompts().last(), q("ODBC SQL Statement must not be blank!"));
        d->UserID_TextBox->setText(q("me"));
        d->Password_TextBox->setText(q("secret"));
        d->SQL_Statement_TextBox->setPlainText(q("select Name\nfrom Clients"));
        d->OK_Button->click();
        EXPECT_EQ(d->result(), int(QDialog::Accepted));
    };
    // false selects the lookup settings and 0 is the field's index; true, used further down,
    // selects the validation settings.
    ZDX_ODBC_Form().ConfigureODBC(false, 0);
    storeAndReload();
    ASSERT_FALSE(HasFatalFailure());
    // The line break is held as the four characters \013, which keeps the statement on one line.
    // The next stage checks that the dialog turns them back into a line break.
    EXPECT_EQ(field(0).ZDXODBCSQLStatement(), q("select Name\\013from Clients"));
    EXPECT_EQ(field(0).ZDXODBCPassword(), q("secret"));
    // The stored number is the index of the chosen option button: button 3 was clicked, so 3 is
    // stored.
    EXPECT_EQ(field(0).ZDXRebuildODBCLookupList(), 3);
    EXPECT_EQ(field(0).ZDXValidateODBCDSN(), QString()) << "the validation settings stay";

    // Shown again on two lines; the user search without configured columns is switched off.
    onWindow = [&](QWidget& window) {
        auto* d = qobject_cast<ZDX_ODBC_Form*>(&window);
        if (!d) return;
        EXPECT_EQ(d->SQL_Statement_TextBox->toPlainText(), q("select Name\nfrom Clients"));
        EXPECT_TRUE(d->Connection_OptionButton[3]->isChecked());
        EXPECT_FALSE(d->ConfigureSearch_Button->isEnabled());
        // Button 5 makes the statement box take a table or view name and enables the search
        // button, which was disabled under button 3.
        d->Connection_OptionButton[5]->click();
        EXPECT_EQ(d->SQL_Statement_Frame->title(), q("Table or View Name"));
        EXPECT_TRUE(d->ConfigureSearch_Button->isEnabled());
        d->SQL_Statement_TextBox->setPlainText(q("Clients"));
        d->OK_Button->click();
        EXPECT_EQ(boxes.requests().last().title, q("Lookup Disabled"));
        EXPECT_TRUE(d->Connection_OptionButton[0]->isChecked());
        EXPECT_NE(d->result(), int(QDialog::Accepted)) << "stays open";
        d->reject();
    };
    ZDX_ODBC_Form().ConfigureODBC(false, 0);
    // Before this stage the field held 3 and the select statement. Both have changed although the
    // dialog ended with reject(), so leaving that way does not bring the earlier values back.
    EXPECT_EQ(field(0).ZDXRebuildODBCLookupList(), 0);
    EXPECT_EQ(field(0).ZDXODBCSQLStatement(), q("Clients"));

    // Validation mode offers "Disabled" and the placeholder value only.
    onWindow = [&](QWidget& window) {
        auto* d = qobject_cast<ZDX_ODBC_Form*>(&window);
        if (!d) return;
        const bool enabled[] = {true, false, false, false, true, false};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(d->Connection_OptionButton[i]->isEnabled(), enabled[i]) << i;
        d->Connection_OptionButton[4]->click();
        d->DSN_Textbox->setText(q("Checks"));
        d->SQL_Statement_TextBox->setPlainText(q("select count(*) from T where N = '<<F1>>'"));
        d->OK_Button->click();
    };
    // Field 1 has no ODBC settings yet, so its empty lookup DSN afterwards shows that validation
    // mode wrote only to the validation side.
    ZDX_ODBC_Form().ConfigureODBC(true, 1);
    EXPECT_EQ(field(1).ZDXRebuildValidateODBCLookupList(), 4);
    EXPECT_EQ(field(1).ZDXValidateODBCDSN(), q("Checks"));
    EXPECT_EQ(field(1).ZDXODBCDSN(), QString());

    // Configure Search asks for the data source and the table first.
    onWindow = [&](QWidget& window) {
        auto* d = qobject_cast<ZDX_ODBC_Form*>(&window);
        if (!d) return;
        d->Connection_OptionButton[5]->click();
        // A single blank counts as missing, for the DSN here and for the table name below. The DSN
        // is checked first.
        d->DSN_Textbox->setText(q(" "));
        d->ConfigureSearch_Button->click();
        EXPECT_EQ(boxes.prompts().last(), q("DSN is a mandatory field!"));
        d->DSN_Textbox->setText(q("Somewhere"));
        d->SQL_Statement_TextBox->setPlainText(q(" "));
        d->ConfigureSearch_Button->click();
        EXPECT_EQ(boxes.prompts().last(), q("Table/View name is a mandatory field!"));
        d->reject();
    };
    ZDX_ODBC_Form().ConfigureODBC(false, 1);
    // Counts are kept for the whole test, so 0 means that neither refused click opened the search
    // window.
    EXPECT_EQ(shown.value(q("DB_SearchConfig_Form")), 0);
}

TEST_F(ZdxFieldDialogsTest, DiscoverySettingsRoundTrip)
{
    onWindow = [&](QWidget& window) {
        auto* d = qobject_cast<Discover_Form*>(&window);
        if (!d) return;
        EXPECT_EQ(d->windowTitle(), q("DISCOVER Options"));
        // A field not yet configured starts with the border on, so switching it off below is a
        // real change for the round trip to carry.
        EXPECT_TRUE(d->ShowSearchBorder_Checkbox->isChecked());
        d->SearchZoneSize_Option[2]->click();
        d->SearchTerms_Textbox->setText(q("Invoice No,Inv #"));
        d->PartialSearchMatch_Checkbox->setChecked(true);
        d->ShowSearchBorder_Checkbox->setChecked(false);
        d->TargetWordLocation_Option[4]->click();
        d->TargetReturnType_Option[1]->click();
        EXPECT_FALSE(d->TargetWordContains_Textbox->isEnabled());
        // The order 1, 0, 2 matters: button 1 has just disabled the box, and the check is on its
        // state when 2 follows 0. Going straight from 1 to 2 is not covered.
        d->TargetReturnType_Option[0]->click();
        d->TargetReturnType_Option[2]->click();
        EXPECT_TRUE(d->TargetWordContains_Textbox->isEnabled()) << "Zone after Words leaves the box enabled";
        d->TargetReturnWordCount_textbox->clear();
        d->TargetReturnLineCount_textbox->setText(q("3"));
        d->TargetWordContains_Textbox->setText(q("INV"));
        d->DisplayOCRWordList_Checkbox->setChecked(true);
        d->OK_Button->click();
    };
    Discover_Form().ShowSettings(1);
    storeAndReload();
    ASSERT_FALSE(HasFatalFailure());
    // Taken only after the reload, so the reference is to the field as loaded.
    ZDX_Field_Class& f = field(1);
    EXPECT_EQ(f.SearchZoneSize(), 2);
    EXPECT_EQ(f.SearchTerms(), q("Invoice No,Inv #"));
    EXPECT_TRUE(f.PartialSearchMatch());
    EXPECT_FALSE(f.ShowSearchBorder());
    EXPECT_EQ(f.TargetWordLocation(), 4);
    EXPECT_EQ(f.TargetReturnType(), 2);
    EXPECT_EQ(f.TargetReturnWordCount(), 1) << "an emptied word count stores 1";
    EXPECT_EQ(f.TargetReturnLineCount(), 3);
    EXPECT_EQ(f.TargetWordContains(), q("INV"));
    EXPECT_TRUE(f.DisplayOCRWordList());

    // Shown again as stored; a line count that is not a number keeps the stored one.
    onWindow = [&](QWidget& window) {
        auto* d = qobject_cast<Discover_Form*>(&window);
        if (!d) return;
        EXPECT_TRUE(d->SearchZoneSize_Option[2]->isChecked());
        EXPECT_TRUE(d->TargetReturnType_Option[2]->isChecked());
        EXPECT_EQ(d->TargetReturnLineCount_textbox->text(), q("3"));
        // Unlike the emptied word count, which became 1, text that is no number leaves the earlier
        // 3 in place. This is read from memory, without another store and load.
        d->TargetReturnLineCount_textbox->setText(q("many"));
        d->OK_Button->click();
    };
    Discover_Form().ShowSettings(1);
    EXPECT_EQ(field(1).TargetReturnLineCount(), 3);
    EXPECT_EQ(field(0).SearchTerms(), QString()) << "only the field asked for";
}

} // namespace
