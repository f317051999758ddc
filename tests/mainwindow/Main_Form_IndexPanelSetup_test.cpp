// The index panel's set-up and display on a keyed ZDX (no zones read): value lists from
// default texts, fields without controls, hidden fields and Show, captions and their
// colours, partner values, the walk over hidden and automatic fields, the first-field
// timer's messages and the value boxes left over from a larger ZDX.

#include "forms/InputBox_Dialog.h"
#include "foundation/MsgBox.h"
#include "foundation/StartupGlobals.h"
#include "indexing/IndexingGlobals.h"
#include "mainwindow/Main_Form.h"
#include "output/ProfileGlobals.h"
#include "recognition/BarcodeGlobals.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "support/ProfileWindowTestBase.h"
#include "support/StateWait.h"
#include "zdx/entry/IndexPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

// Each test builds a ZDX in memory, lets SelectZDX turn its fields into panel controls, then
// drives the panel and checks values, visibility and messages. The order matters: fields and their
// options are set before SelectZDX, which lays out what it finds at that moment. A field's index
// is the order of its addField call, and the same index addresses its value box and FieldValue.
// Indexing(), Startup(), Profiling() and Barcodes() are shared by the whole process, so tests set
// the flags they depend on themselves.
class IndexPanelSetupTest : public ProfileWindowTestBase
{
protected:
    void SetUp() override
    {
        ProfileWindowTestBase::SetUp();
        // A fatal assertion in the base set-up only returns from the base method, so without this
        // check the lines below would go on with a half-built window.
        if (HasFatalFailure()) return;
        // Two ZDX names are listed so that a test can switch to a second, smaller one. LastZDXName
        // decides which one CurrentZDX() gives, and so where addField puts its fields.
        useSettings("\r\n[ZDX]\r\nZDXNames=\"Keyed;Small\"\r\nLastZDXName=\"Keyed\"\r\n",
                    "IntegrationType=\"ZDX\"\r\nZDXName=\"Keyed\"\r\nDefOutputDirectory=\"" + out.toUtf8() +
                        "\"\r\n");
        Indexing() = IndexingGlobals{};
        Profiling().DocumentIndexed = false;
        loadBilevel(QStringLiteral("doc.tif"), seeds(2));
        // isVisibleTo(form) is false for a widget inside a hidden parent, so the panel's frame has
        // to be shown before a test can tell shown boxes from parked ones.
        form->fraZDX->show();
    }
    void TearDown() override
    {
        Indexing() = IndexingGlobals{};
        ProfileWindowTestBase::TearDown();
    }
    // Appends the field at the end and returns it for further settings. Tests keep the reference
    // while they add more fields, so it has to stay valid as the collection grows.
    ZDX_Field_Class& addField(const char* name, const char* defaultText = "")
    {
        ZDX_Class& z = *root->CurrentZDX();
        EXPECT_TRUE(z.Fields().AddNew(z.Fields().Count(), -1));
        ZDX_Field_Class& f = *z.Fields().item_index(z.Fields().Count() - 1);
        f.setName(QString::fromLatin1(name));
        f.setDefault(QString::fromLatin1(defaultText));
        return f;
    }
    QComboBox* box(int i) const { return form->indexPanel->ZoneValue_ComboBox[i]; }
    QStringList items(int i) const
    {
        QStringList out;
        for (int k = 0; k < box(i)->count(); ++k)
            out << box(i)->itemText(k);
        return out;
    }
    IndexPanel& panel() const { return *form->indexPanel; }
};

TEST_F(IndexPanelSetupTest, DefaultTextsBecomeValuesOrLists)
{
    addField("List", "A;B;C");
    addField("Value", "A");
    // The semicolon makes the text a list, even with one entry: "A;" gives the single item A and a
    // blank value, while "A" above becomes the value itself.
    addField("Single", "A;");
    addField("Sorted", "pear;Apple;banana").setSortList(true);
    ZDX_Field_Class& none = addField("");
    // Made mandatory on purpose, so that the check after SelectZDX shows the flag being taken away
    // rather than never set.
    none.setIsMandatory(true);
    addField("NoLength").setMaxLength(0);
    form->SelectZDX(QStringLiteral("Keyed"), false);

    EXPECT_EQ(items(0), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(form->FieldValue(0), QString());
    EXPECT_EQ(form->FieldValue(1), QStringLiteral("A"));
    EXPECT_EQ(items(2), QStringList{"A"});
    EXPECT_EQ(form->FieldValue(2), QString());
    EXPECT_EQ(items(3), (QStringList{"Apple", "banana", "pear"}));
    // A field without a name or length gets no controls and is not mandatory for the run.
    EXPECT_FALSE(panel().boxVisible(4));
    EXPECT_FALSE(panel().boxVisible(5));
    EXPECT_FALSE(none.IsMandatory());
    // The first field is shown, the others parked.
    EXPECT_EQ(panel().PanelFieldIndex(), 0);
    EXPECT_TRUE(box(0)->isVisibleTo(form.get()));
    EXPECT_FALSE(box(1)->isVisibleTo(form.get()));
    EXPECT_TRUE(Startup().ZDXLoaded);
}

TEST_F(IndexPanelSetupTest, HiddenReuseFieldsStayVisibleUntilTheyHaveAValueAndShowRevealsThem)
{
    addField("Visible");
    ZDX_Field_Class& hidden = addField("Hidden", "preset;other");
    // The operator cannot choose from a hidden list, so its first entry, "preset", becomes the
    // value. A list in a visible field leaves the value blank.
    hidden.setHideFieldFromOperator(true);
    ZDX_Field_Class& reuse = addField("Reuse", "first;second");
    reuse.setHideFieldFromOperator(true);
    reuse.setZDXReusePreviousFieldValue(true);
    // On the first document of a batch hidden fields may be shown, which would mask the rule
    // tested here.
    Startup().FirstDocumentOfBatch = false;
    form->SelectZDX(QStringLiteral("Keyed"), false);
    EXPECT_FALSE(panel().boxVisible(1));
    EXPECT_EQ(form->FieldValue(1), QStringLiteral("preset"));
    // Reusing values without a retained one yet: the operator keys it once.
    EXPECT_TRUE(panel().boxVisible(2));

    reuse.setRetainedValue(QStringLiteral("second"));
    // Selecting the same ZDX twice in a row stands for the next document. The retained "second"
    // now wins over the list's first entry, and with a value in place the field can be hidden.
    form->SelectZDX(QStringLiteral("Keyed"), false);
    EXPECT_FALSE(panel().boxVisible(2));
    EXPECT_EQ(form->FieldValue(2), QStringLiteral("second")); // the retained entry selected

    panel().Show_Button->click();
    EXPECT_TRUE(panel().boxVisible(1));
    EXPECT_TRUE(panel().boxVisible(2));
    EXPECT_TRUE(Startup().FirstDocumentOfBatch);
}

TEST_F(IndexPanelSetupTest, BatchStartClearsOnlyHiddenReuseFieldsWhenBothOptionsAreSet)
{
    ZDX_Class& z = *root->CurrentZDX();
    z.setShowHiddenFieldsFirstDocumentOnly(true);
    z.setClearReuseFieldsAtBatchStart(true);
    ZDX_Field_Class& hidden = addField("Hidden");
    hidden.setHideFieldFromOperator(true);
    hidden.setZDXReusePreviousFieldValue(true);
    hidden.setRetainedValue(QStringLiteral("h"));
    ZDX_Field_Class& shown = addField("Shown");
    shown.setZDXReusePreviousFieldValue(true);
    shown.setRetainedValue(QStringLiteral("s"));
    // SelectZDX uses this flag up: it blanks the retained value of the hidden field, leaves "s" in
    // the visible one and lowers the flag, so a further call is no longer a batch start.
    Startup().FirstDocumentOfBatch = true;
    form->SelectZDX(QStringLiteral("Keyed"), false);
    EXPECT_EQ(hidden.RetainedValue(), QString());
    EXPECT_EQ(shown.RetainedValue(), QStringLiteral("s"));
    EXPECT_FALSE(Startup().FirstDocumentOfBatch);
}

TEST_F(IndexPanelSetupTest, CaptionsCarryGroupMessageAndColour)
{
    ZDX_Field_Class& total = addField("Total");
    total.setIsMandatory(true);
    addField("Note").setTooltipMessage(QStringLiteral("optional"));
    form->SelectZDX(QStringLiteral("Keyed"), false);
    const QString six(6, u' ');
    panel().ShowFieldCaption(0, QStringLiteral("too large"), QStringLiteral("Items"));
    EXPECT_EQ(form->fraZDX->title(),
              six + QStringLiteral("Items - Total") + six + QStringLiteral("(too large)"));
    EXPECT_EQ(form->fraZDX->property("foreColour").toInt(), 255); // red while a message shows
    panel().ShowFieldCaption(0, QString(), QString());
    // The colour number keeps red in its lowest byte and blue in its third: 255 is pure red, and
    // 255 * 65536 = 16711680 is pure blue.
    EXPECT_EQ(form->fraZDX->property("foreColour").toInt(), 16711680); // mandatory: blue
    // With no message passed, the field's tooltip text takes the place in brackets, but it does
    // not count as an error, so the colour stays 0.
    panel().ShowFieldCaption(1, QString(), QString());
    EXPECT_EQ(form->fraZDX->title(), six + QStringLiteral("Note") + six + QStringLiteral("(optional)"));
    EXPECT_EQ(form->fraZDX->property("foreColour").toInt(), 0);
}

TEST_F(IndexPanelSetupTest, PartnerValuesGoToThePartner)
{
    addField("Code").setPartnerOffset(1);
    ZDX_Field_Class& partner = addField("Name");
    // Set beforehand so the test can see that writing the partner value clears it.
    partner.setValidationError(true);
    form->SelectZDX(QStringLiteral("Keyed"), false);
    // The index is that of the field holding the offset: 0 + 1 = 1, so "ACME" lands in Name and
    // Code stays blank.
    form->setPartnerFieldValue(0, QStringLiteral("ACME"));
    EXPECT_EQ(form->FieldValue(1), QStringLiteral("ACME"));
    EXPECT_EQ(form->PartnerFieldValue(0), QStringLiteral("ACME"));
    EXPECT_EQ(form->FieldValue(0), QString());
    EXPECT_FALSE(partner.ValidationError());
    EXPECT_TRUE(partner.isProcessed());
}

TEST_F(IndexPanelSetupTest, TheWalkPassesHiddenAndAutomaticFieldsAndStopsForTheOperator)
{
    addField("First", "keyed").setAutoMoveToNextField(true);
    ZDX_Field_Class& hidden = addField("Hidden", "x");
    hidden.setHideFieldFromOperator(true);
    hidden.setAutoMoveToNextField(true); // with its value it may be skipped
    ZDX_Field_Class& third = addField("Third", "ready");
    third.setAutoMoveToNextField(true);
    ZDX_Field_Class& mandatory = addField("Mandatory");
    mandatory.setIsMandatory(true);
    // Moving on automatically is not enough for a mandatory field: while it is blank the walk has
    // to stop here.
    mandatory.setAutoMoveToNextField(true);
    addField("Last");
    Startup().FirstDocumentOfBatch = true; // hidden fields shown on the first document
    form->SelectZDX(QStringLiteral("Keyed"), false);
    // Lowered after the layout and before the walk, so that the walk treats field 1 as hidden.
    Startup().FirstDocumentOfBatch = false;
    QSignalSpy processed(form->indexPanel, &IndexPanel::fieldProcessed);
    // ProcessField asks the gate first and works only when the counter is at 0, so whatever
    // SelectZDX left there is cleared.
    panel().gate().reset();
    form->ProcessField(0);
    // Field 0 is clean and automatic, but on field 0 Next Zone is not called from processing;
    // the first-field start moves on (its own rule).
    EXPECT_EQ(panel().PanelFieldIndex(), 0);
    EXPECT_TRUE(root->CurrentZDX()->Fields().item_index(0)->isProcessed());
    panel().NextZone_Button->click();
    // The hidden field is processed without being shown, the third moves on by itself, and
    // the blank mandatory field waits for the operator.
    EXPECT_EQ(panel().PanelFieldIndex(), 3);
    EXPECT_FALSE(mandatory.isProcessed());
    EXPECT_TRUE(third.isProcessed());
    EXPECT_TRUE(processed.contains(QList<QVariant>{1}));
    EXPECT_FALSE(panel().boxVisible(1));
    // With the counter at 1, a request returns without touching the panel; the counter is 2.
    const int before = int(processed.count());
    panel().gate().reset();
    EXPECT_TRUE(panel().gate().request());
    form->ProcessField(4);
    EXPECT_EQ(panel().PanelFieldIndex(), 3);
    EXPECT_EQ(processed.count(), before);
    // The test's own request raised the counter from 0 to 1, and the refused one inside
    // ProcessField raised it to 2. Refused requests are counted too.
    EXPECT_EQ(panel().gate().depth(), 2);
}

TEST_F(IndexPanelSetupTest, HitValueWalkFromTheLastFieldProcessesItAgain)
{
    addField("A");
    addField("B");
    form->SelectZDX(QStringLiteral("Keyed"), false);
    QSignalSpy processed(form->indexPanel, &IndexPanel::fieldProcessed);
    // Field 1 is the last of two, so there is no field 2 to move to and the walk processes field 1
    // once more.
    panel().MoveToNextFieldWithHitValue(1, true);
    ASSERT_EQ(processed.count(), 1);
    EXPECT_EQ(processed.first().first().toInt(), 1);
    // The walk must leave the counter at 0, or the next request would be refused.
    EXPECT_EQ(panel().gate().depth(), 0);
}

TEST_F(IndexPanelSetupTest, TheFirstFieldTimerReportsAZdxWithoutFieldsAndDropsSurplusBoxes)
{
    addField("A");
    addField("B");
    addField("C");
    form->SelectZDX(QStringLiteral("Keyed"), false);
    ASSERT_EQ(panel().ZoneValue_ComboBox.size(), 3);
    // The smaller ZDX has one field: the surplus boxes go before its first field.
    RequireUserSettings().setLastZDXName(QStringLiteral("Small"));
    // Fetched after LastZDXName was changed, so this is "Small" and no longer "Keyed".
    ZDX_Class& small = *root->CurrentZDX();
    ASSERT_TRUE(small.Fields().AddNew(0, -1));
    small.Fields().item_index(0)->setName(QStringLiteral("Only"));
    QSignalSpy processed(form->indexPanel, &IndexPanel::fieldProcessed);
    // With true the first field is left to Load_Timer and processed later from the event loop. The
    // spy is therefore attached before this call.
    form->SelectZDX(QStringLiteral("Small"), true);
    ASSERT_TRUE(form->Load_Timer->isActive());
    ASSERT_TRUE(caughtOrWait(processed));
    EXPECT_EQ(panel().ZoneValue_ComboBox.size(), 1);

    // Without fields: the message, and nothing processed.
    ASSERT_TRUE(small.Fields().Remove(0, false));
    processed.clear();
    // With no field there will be no fieldProcessed signal to wait for, so the timer's own timeout
    // marks the moment.
    QSignalSpy fired(form->Load_Timer, &QTimer::timeout);
    form->SelectZDX(QStringLiteral("Small"), true);
    ASSERT_TRUE(fired.wait(kStateWaitMs));
    // Delivers anything still queued after the timeout, so that a late fieldProcessed would be
    // counted below.
    QCoreApplication::processEvents();
    EXPECT_TRUE(prompts().contains(
        QStringLiteral("The ZDX type doesn ot have any zones defined in it. Please fix this problem!")));
    EXPECT_EQ(processed.count(), 0);
    EXPECT_EQ(panel().ZoneValue_ComboBox.size(), 1); // box 0 stays
}

TEST_F(IndexPanelSetupTest, AMissingIndexFileIsReportedAndThePanelGoesOn)
{
    useSettings("\r\n[ZDX]\r\nZDXNames=\"Keyed\"\r\nLastZDXName=\"Keyed\"\r\n",
                "IntegrationType=\"ZDX\"\r\nZDXName=\"Keyed\"\r\nInputSource=1\r\n");
    addField("A");
    // The path has no file behind it. InputSource picks the message: 1 gives the double key
    // verification text, 2 the index import text.
    form->ImportExisitingZones(tmp.file(QStringLiteral("nothing")));
    EXPECT_TRUE(prompts().contains(QStringLiteral("Missing Double Key Verification import file!")));
    useSettings("\r\n[ZDX]\r\nZDXNames=\"Keyed\"\r\nLastZDXName=\"Keyed\"\r\n",
                "IntegrationType=\"ZDX\"\r\nZDXName=\"Keyed\"\r\nInputSource=2\r\n");
    addField("A");
    form->ImportExisitingZones(tmp.file(QStringLiteral("nothing")));
    EXPECT_TRUE(prompts().contains(QStringLiteral("Missing Index Import file!")));
}

TEST_F(IndexPanelSetupTest, UnreadBarcodesAreAskedForOnceOrUntilGiven)
{
    // Columns 1 to 3 are set for the second barcode kind, so an answer of "ABC123" is cut to
    // "ABC".
    useSettings("\r\n[ZDX]\r\nZDXNames=\"Keyed\"\r\nLastZDXName=\"Keyed\"\r\n",
                "IntegrationType=\"ZDX\"\r\nZDXName=\"Keyed\"\r\nBatchHeaderBarcodeMaskStartingColumn2=1\r\n"
                "BatchHeaderBarcodeMaskEndingColumn2=3\r\n");
    // Starts with no barcode found, which is what makes SelectZDX ask for both kinds.
    Barcodes() = BarcodeGlobals{};
    addField("Once").setUseBatchHeaderBarcode(true);
    // The list holds "ABC", so the cut answer can be selected as this field's value.
    addField("Until", "ABC;DEF").setUseBatchHeaderBarcode2(true);
    // The first blank goes to field Once and is accepted. The second goes to Until, which asks
    // again and gets "ABC123".
    QStringList answers{QString(), QString(), QStringLiteral("ABC123")};
    QStringList titles;
    const ModalHook previous = MsgBoxTesting::setModalHook([&](QWidget& window) {
        auto* box = qobject_cast<InputBox_Dialog*>(&window);
        // Other windows, and any question after the answers run out, are cancelled. This keeps
        // takeFirst from being called on an empty list.
        if (!box || answers.isEmpty()) return int(QDialog::Rejected);
        titles << window.windowTitle();
        window.findChild<QLineEdit*>(QStringLiteral("txtInput"))->setText(answers.takeFirst());
        return int(QDialog::Accepted);
    });
    form->SelectZDX(QStringLiteral("Keyed"), false);
    // The hook refers to local variables of this test, so it must be replaced before they go out
    // of scope.
    MsgBoxTesting::setModalHook(previous);
    // Asked once for the first kind (a blank answer is taken), then until an answer comes.
    EXPECT_EQ(titles, QStringList(3, QStringLiteral("Batch (1) value was not read from this page!")));
    EXPECT_EQ(Barcodes().FoundBatchHeaderBarcodeMaskValue, QString());
    EXPECT_EQ(Barcodes().FoundBatchHeaderBarcodeMask2Value, QStringLiteral("ABC"));
    EXPECT_EQ(form->FieldValue(1), QStringLiteral("ABC"));
}
