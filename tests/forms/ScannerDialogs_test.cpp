// The scanner's settings dialog and the source-selection dialog, over the scripted
// scanner: the editors follow the driver's option descriptions, OK sets exactly what was
// changed, Cancel ends the acquisition as cancelled.

#include "FormsTestSupport.h"
#include "forms/ScannerOptions_Form.h"
#include "forms/SelectSource_Form.h"
#include "platform/scan/ScriptedScanner.h"
#include "platform/scan/TwainControl.h"
#include "support/MsgBoxRecorder.h"
#include "support/TempFolder.h"
#include "support/TiffTestFiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

using namespace Twain;

namespace {
// Runs the scanner settings form and the source list against a scripted scanner, with no device
// needed. The fixture builds a script of options, values and one page, and hands the resulting
// scanner to a TwainControl that the dialogs work through. Each test registers a ModalAnswer,
// which acts as the operator while the dialog is open; the test then checks the scanner's log of
// set options, the page count and the reported failures. Tests that go through Acquire or
// SelectSource must call Install on the form first, while the others open the form directly. This
// helper builds one option description, which callers then refine.
ScanOption scannerDialogsOption(const char* name, const char* title, ScanOption::Type type,
                                ScanOption::Constraint constraint = ScanOption::Constraint::None)
{
    ScanOption o;
    o.name = QString::fromLatin1(name);
    o.title = QString::fromLatin1(title);
    o.type = type;
    o.constraint = constraint;
    return o;
}

// Holds the scanner, the control and the counters that the control's signals fill. The scanner is
// shared between test and control, so a test can read what the dialog set after the control has
// used it.
class ScannerDialogsTest : public ::testing::Test
{
protected:
    // The script has to be complete before the scanner is built from it, and sources are loaded
    // before the session is opened. The ASSERTs at the end keep a test body from running without
    // an open session.
    void SetUp() override
    {
        using T = ScanOption::Type;
        ScriptedScanner::Script script = ScriptedScanner::documentScanner();
        // Two sources, so that the selection dialog has something to choose between and a changed
        // choice can be told from the default.
        script.sourceNames = {QStringLiteral("scripted:0"), QStringLiteral("scripted:1")};
        const QString page = folder.file(QStringLiteral("page.tif"));
        EXPECT_TRUE(TiffTestFiles::writeBilevel(page, {1}));
        // One page per batch, so the page counter rises by exactly one for each successful
        // Acquire.
        script.pages = {page};
        // Options of every kind after the document scanner's own (which come before any
        // group): a group with a switch, a text, an action, an option switched off, a
        // read-only one and a fixed-point list; then a group whose only option is off.
        script.options << scannerDialogsOption("", "Advanced", T::Group)
                       << scannerDialogsOption("lamp-off", "Lamp off", T::Bool)
                       << scannerDialogsOption("note", "Note", T::String)
                       << scannerDialogsOption("calibrate", "Calibrate", T::Button);
        ScanOption speed = scannerDialogsOption("speed", "Speed", T::Int, ScanOption::Constraint::Range);
        speed.min = 1;
        speed.max = 5;
        // An inactive option still has a type, a range and a value; only its editor is expected to
        // be hidden.
        speed.active = false;
        ScanOption hours = scannerDialogsOption("lamp-hours", "Lamp hours", T::Int);
        hours.settable = false;
        ScanOption gamma = scannerDialogsOption("gamma", "Gamma", T::Fixed, ScanOption::Constraint::WordList);
        gamma.words = {1.0, 1.8, 2.2};
        ScanOption service = scannerDialogsOption("service-mode", "Service mode", T::Bool);
        service.active = false;
        script.options << speed << hours << gamma << scannerDialogsOption("", "Service", T::Group) << service;
        script.values.insert(QStringLiteral("lamp-off"), false);
        script.values.insert(QStringLiteral("note"), QStringLiteral("plain"));
        // Numbers are stored as doubles even for Int options; the form has to turn 1200.0 into the
        // whole number 1200.
        script.values.insert(QStringLiteral("speed"), 3.0);
        script.values.insert(QStringLiteral("lamp-hours"), 1200.0);
        script.values.insert(QStringLiteral("gamma"), 1.8);
        // Any attempt to set contrast is answered with Inval, which gives the refusal test its
        // failing option. Tests that leave contrast alone are not affected.
        script.setFailures.insert(QStringLiteral("contrast"), ScanStatus::Inval);
        scanner = std::make_shared<ScriptedScanner>(script);
        // The factory returns the same scanner on every call, so the control's work and the test's
        // checks meet in one log.
        control = std::make_unique<TwainControl>([s = scanner] { return s; });
        ASSERT_TRUE(control->LoadSources());
        ASSERT_TRUE(control->OpenSession());
        QObject::connect(control.get(), &TwainControl::PostScan, [this](const PixImage&) { ++pages; });
        // Each failure adds two entries, the error number and then the condition code, so a single
        // failure makes a list of two.
        QObject::connect(control.get(), &TwainControl::AcquireFailed,
                         [this](int number, int code, const QString&) { failures << number << code; });
    }
    // The control goes first, while the counters its signal handlers write to still exist. The
    // default dialogs are static settings of TwainControl and would outlive this fixture, so they
    // are emptied for the tests that follow.
    void TearDown() override
    {
        control.reset();
        TwainControl::setDefaultSettingsDialog({});
        TwainControl::setDefaultSourceChooser({});
    }

    // Finds an option's editor by the option name and checks its widget class too: asking for a
    // QSpinBox fails if the form built a QDoubleSpinBox. A missing editor or a wrong class records
    // a failure with the option's name and returns null.
    template <typename W> static W* editor(QWidget& window, const char* name)
    {
        auto* form = qobject_cast<ScannerOptions_Form*>(&window);
        W* w = form ? qobject_cast<W*>(form->Editor(QString::fromLatin1(name))) : nullptr;
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // A null combo box gives an empty list, because the loop tests the pointer before it asks for
    // the count.
    static QStringList itemTexts(const QComboBox* combo)
    {
        QStringList texts;
        for (int i = 0; combo && i < combo->count(); ++i)
            texts << combo->itemText(i);
        return texts;
    }

    // Declared first and therefore destroyed last, so the page file outlasts the scanner and the
    // control that read it.
    TempFolder folder;
    std::shared_ptr<ScriptedScanner> scanner;
    std::unique_ptr<TwainControl> control;
    int pages = 0;
    QList<int> failures;
};

TEST_F(ScannerDialogsTest, TheEditorsFollowTheOptionDescriptions)
{
    ScannerOptions_Form form(*control);
    // Counts the runs of the answer. Without it, a dialog that never opened would skip all the
    // checks inside and still pass.
    int shown = 0;
    ModalAnswer answer([&](QWidget& w) {
        ++shown;
        const auto* mode = editor<QComboBox>(w, "mode");
        EXPECT_EQ(itemTexts(mode), (QStringList{"Lineart", "Gray", "Color"}));
        EXPECT_EQ(mode->currentText(), QStringLiteral("Lineart"));
        // A word list of numbers with the unit.
        const auto* resolution = editor<QComboBox>(w, "resolution");
        EXPECT_EQ(itemTexts(resolution),
                  (QStringList{"100 dpi", "150 dpi", "200 dpi", "300 dpi", "400 dpi", "600 dpi"}));
        EXPECT_EQ(resolution->currentText(), QStringLiteral("200 dpi"));
        const auto* gamma = editor<QComboBox>(w, "gamma");
        // Whole values are shown without decimals: 1.0 becomes "1", while 1.8 keeps its fraction.
        EXPECT_EQ(itemTexts(gamma), (QStringList{"1", "1.8", "2.2"}));
        EXPECT_EQ(gamma->currentText(), QStringLiteral("1.8"));
        // Ranges: whole numbers with their step, fixed-point numbers with decimals.
        const auto* brightness = editor<QSpinBox>(w, "brightness");
        EXPECT_EQ(brightness->minimum(), -100);
        EXPECT_EQ(brightness->maximum(), 100);
        EXPECT_EQ(brightness->singleStep(), 1);
        EXPECT_EQ(brightness->suffix(), QStringLiteral(" %"));
        EXPECT_EQ(brightness->value(), 0);
        const auto* threshold = editor<QSpinBox>(w, "threshold");
        EXPECT_EQ(threshold->maximum(), 255);
        // An option without a unit gets no suffix, not even a blank.
        EXPECT_EQ(threshold->suffix(), QString());
        EXPECT_EQ(threshold->value(), 128);
        const auto* width = editor<QDoubleSpinBox>(w, "br-x");
        EXPECT_DOUBLE_EQ(width->maximum(), 215.9);
        EXPECT_DOUBLE_EQ(width->value(), 215.9);
        EXPECT_EQ(width->suffix(), QStringLiteral(" mm"));
        // Switch, text, action.
        EXPECT_FALSE(editor<QCheckBox>(w, "lamp-off")->isChecked());
        EXPECT_EQ(editor<QLineEdit>(w, "note")->text(), QStringLiteral("plain"));
        EXPECT_EQ(editor<QPushButton>(w, "calibrate")->text(), QStringLiteral("Calibrate"));
        // Off: hidden; read-only: shown but disabled.
        EXPECT_TRUE(editor<QSpinBox>(w, "speed")->isHidden());
        const auto* hours = editor<QSpinBox>(w, "lamp-hours");
        EXPECT_FALSE(hours->isHidden());
        EXPECT_FALSE(hours->isEnabled());
        EXPECT_EQ(hours->value(), 1200);
        EXPECT_TRUE(editor<QSpinBox>(w, "brightness")->isEnabled());
        // The driver's groups: options before the first group in a box of their own; a
        // group with nothing active is hidden.
        QGroupBox* first = form.GroupBox(QString());
        QGroupBox* advanced = form.GroupBox(QStringLiteral("Advanced"));
        QGroupBox* service = form.GroupBox(QStringLiteral("Service"));
        EXPECT_TRUE(first && first->isAncestorOf(form.Editor(QStringLiteral("mode"))));
        EXPECT_TRUE(advanced && advanced->isAncestorOf(form.Editor(QStringLiteral("lamp-off"))));
        EXPECT_TRUE(advanced && !advanced->isAncestorOf(form.Editor(QStringLiteral("mode"))));
        EXPECT_TRUE(service && service->isHidden());
        EXPECT_TRUE(advanced && !advanced->isHidden());
        return QDialog::Rejected;
    });
    EXPECT_FALSE(form.ShowDialog());
    EXPECT_EQ(shown, 1);
    // Filling the editors with the current values must not count as a change, so nothing may reach
    // the scanner.
    EXPECT_TRUE(scanner->setLog().isEmpty());
}

TEST_F(ScannerDialogsTest, OkSetsExactlyTheChangedOptionsAndTheBatchScans)
{
    ScannerOptions_Form::Install();
    // With ShowUI on, Acquire opens the installed form before it scans; Install alone would not
    // bring it up.
    control->setShowUI(true);
    ModalAnswer answer([&](QWidget& w) {
        editor<QComboBox>(w, "resolution")->setCurrentIndex(3); // 300 dpi
        editor<QSpinBox>(w, "brightness")->setValue(25);
        editor<QCheckBox>(w, "lamp-off")->setChecked(true);
        editor<QLineEdit>(w, "note")->setText(QStringLiteral("hello"));
        // Changed and changed back: not set.
        editor<QSpinBox>(w, "threshold")->setValue(10);
        editor<QSpinBox>(w, "threshold")->setValue(128);
        auto& dialog = static_cast<QDialog&>(w);
        qobject_cast<ScannerOptions_Form*>(&w)->OK_Button->click();
        return dialog.result();
    });
    EXPECT_TRUE(control->Acquire()) << control->ErrorText().toStdString();
    EXPECT_EQ(answer.count(), 1);
    EXPECT_EQ(scanner->setLog(),
              (QStringList{"resolution=300", "brightness=25", "lamp-off=true", "note=hello"}));
    EXPECT_EQ(pages, 1);
    // The new resolution is also visible through the control's capability, so the form and the
    // control agree on the scanner's state.
    EXPECT_EQ(control->Capability(ICAP_XRESOLUTION).current, 300);

    // Without ShowUI the next batch scans without the dialog.
    control->setShowUI(false);
    EXPECT_TRUE(control->Acquire());
    // Still 1 from the first batch, while the page count goes on to 2.
    EXPECT_EQ(answer.count(), 1);
    EXPECT_EQ(pages, 2);
}

TEST_F(ScannerDialogsTest, CancelSetsNothingAndEndsTheBatchAsCancelled)
{
    ScannerOptions_Form::Install();
    control->setShowUI(true);
    // Lets one answer serve both batches: it cancels the first and accepts the second.
    bool accept = false;
    ModalAnswer answer([&](QWidget& w) {
        editor<QComboBox>(w, "mode")->setCurrentIndex(2);
        editor<QSpinBox>(w, "brightness")->setValue(-40);
        auto* form = qobject_cast<ScannerOptions_Form*>(&w);
        (accept ? form->OK_Button : form->Cancel_Button)->click();
        return form->result();
    });
    EXPECT_FALSE(control->Acquire());
    // A cancelled dialog is reported as a failure, but with the condition code for success.
    EXPECT_EQ(failures, (QList<int>{ErrorTwain, TWCC_SUCCESS}));
    EXPECT_EQ(control->ErrorNumber(), ErrorTwain);
    EXPECT_EQ(control->ConditionCode(), TWCC_SUCCESS);
    EXPECT_FALSE(control->IsAcquiring());
    EXPECT_EQ(pages, 0);
    EXPECT_TRUE(scanner->setLog().isEmpty());

    // The control is ready for the next batch, which the operator lets scan.
    accept = true;
    // Drops the pair left by the cancelled batch, so the check below covers only the second one.
    failures.clear();
    EXPECT_TRUE(control->Acquire());
    EXPECT_TRUE(failures.isEmpty());
    EXPECT_EQ(pages, 1);
    // The log holds one entry per option although the editors were changed in both batches, which
    // shows that the cancelled one sent nothing. Index 2 of the mode list is Color.
    EXPECT_EQ(scanner->setLog(), (QStringList{"mode=Color", "brightness=-40"}));
}

TEST_F(ScannerDialogsTest, ARefusedValueIsNamedAndWhatWasSetIsPutBack)
{
    MsgBoxRecorder messages;
    ScannerOptions_Form form(*control);
    int tries = 0;
    ModalAnswer answer([&](QWidget&) {
        ++tries;
        editor<QComboBox>(form, "resolution")->setCurrentIndex(4); // 400 dpi
        editor<QSpinBox>(form, "contrast")->setValue(10);          // refused by the scanner
        form.OK_Button->click();
        // A refusal must leave the dialog open for another try, so OK may not have accepted it.
        EXPECT_NE(form.result(), QDialog::Accepted);
        EXPECT_EQ(messages.requests().size(), 1);
        // The operator gives up.
        form.Cancel_Button->click();
        return form.result();
    });
    EXPECT_FALSE(form.ShowDialog());
    EXPECT_EQ(tries, 1);
    ASSERT_EQ(messages.requests().size(), 1);
    EXPECT_TRUE(messages.requests()[0].prompt.contains(QLatin1String("\"contrast\"")))
        << messages.requests()[0].prompt.toStdString();
    // The whole sequence is logged, the refused attempt included: resolution goes from 200 to 400,
    // contrast is refused, and resolution returns to 200. The original values must be known before
    // the first set for this to work.
    EXPECT_EQ(scanner->setLog(), (QStringList{"resolution=400", "contrast=10", "resolution=200"}));
    EXPECT_EQ(control->Capability(ICAP_XRESOLUTION).current, 200);
}

TEST_F(ScannerDialogsTest, ButtonsActAtOnce)
{
    ScannerOptions_Form form(*control);
    ModalAnswer answer([&](QWidget&) {
        // The action runs on the click itself, without OK, and the Cancel that follows does not
        // take it back.
        editor<QPushButton>(form, "calibrate")->click();
        form.Cancel_Button->click();
        return form.result();
    });
    EXPECT_FALSE(form.ShowDialog());
    ASSERT_EQ(scanner->setLog().size(), 1);
    EXPECT_TRUE(scanner->setLog()[0].startsWith(QLatin1String("calibrate=")));
}

TEST_F(ScannerDialogsTest, TheSourceDialogListsTheSourcesAndItsCancelIsReported)
{
    SelectSource_Form::Install();
    QStringList listed;
    // currentRow gives -1 when no row is selected, so -2 can only mean that the answer never ran.
    int preselected = -2;
    // A row number accepts that row, and a negative value presses Cancel.
    int pick = 1;
    ModalAnswer answer([&](QWidget& w) {
        auto* form = qobject_cast<SelectSource_Form*>(&w);
        EXPECT_NE(form, nullptr);
        // The answer runs twice, and without this the second run would append to the names of the
        // first.
        listed.clear();
        for (int i = 0; i < form->Sources_List->count(); ++i)
            listed << form->Sources_List->item(i)->text();
        preselected = form->Sources_List->currentRow();
        if (pick < 0) {
            form->Cancel_Button->click();
        } else {
            form->Sources_List->setCurrentRow(pick);
            form->OK_Button->click();
        }
        return form->result();
    });
    EXPECT_TRUE(control->SelectSource());
    EXPECT_EQ(listed, (QStringList{"scripted:0", "scripted:1"}));
    EXPECT_EQ(preselected, 0);
    EXPECT_EQ(control->CurrentSourceName(), QStringLiteral("scripted:1"));

    pick = -1;
    EXPECT_FALSE(control->SelectSource());
    // The list opens on the current source, now row 1 after the first choice; the cancel that
    // follows leaves that choice in place.
    EXPECT_EQ(preselected, 1);
    EXPECT_EQ(control->ErrorNumber(), ErrorSelectCancelled);
    EXPECT_EQ(control->CurrentSourceName(), QStringLiteral("scripted:1"));
    EXPECT_EQ(answer.count(), 2);
}
} // namespace
