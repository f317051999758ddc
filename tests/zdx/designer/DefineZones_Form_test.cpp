// The zone designer driven as an operator drives it: from the main window's Admin menu into
// the ZDX Admin window, a template chosen, "Define Template", and rectangles dragged on the
// page with the mouse. Drawn fields, registration points, omit regions and OMR groups land
// in the ZDX at the dragged places and a fresh start reads them back; moving and resizing
// change them; the tools renumber, move, delete and trash them; a group drawn with
// automatic detection takes the tick boxes printed inside it. The ad-hoc zones of page OCR
// (mode 0) and a field's area (mode 2) come back as zone lists. The Admin window's
// Properties column and group buttons open the field and group dialogs, and a ten-field
// form designed with the mouse indexes its scanned copies through the index panel (F4).

#include "forms/InputBox_Dialog.h"
#include "indexing/IndexingGlobals.h"
#include "mainwindow/Main_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "platform/annotate/ZoneLayerView.h"
#include "platform/imaging/ImageControl.h"
#include "platform/imaging/PageView.h"
#include "recognition/OCRGlobals.h"
#include "recognition/OCR_Code_Page.h"
#include "recognition/OCR_Code_ValidateZone.h"
#include "recognition/OCR_Code_ZonePipeline.h"
#include "recognition/OCR_Code_ZoneReader.h"
#include "recognition/TickBoxPages.h"
#include "recognition/ZoneFormPages.h"
#include "settings/UserSettings_Class.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Collection.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "settings/ZDX_OMRGroups.h"
#include "settings/ZDX_TemplatePages.h"
#include "support/BarcodeTestPages.h"
#include "support/FileDialogAnswers.h"
#include "support/MainFormTestBase.h"
#include "support/OcrProgramFolder.h"
#include "support/StateWait.h"
#include "support/TempFolder.h"
#include "support/Text.h"
#include "support/TiffTestFiles.h"
#include "zdx/designer/DefineOMRGroupZones_Form.h"
#include "zdx/designer/DefineZones_Form.h"
#include "zdx/designer/OMRSettings_Form.h"
#include "zdx/designer/ZDXDesignerGlobals.h"
#include "zdx/designer/ZDX_Field_Form.h"
#include "zdx/designer/ZDX_Form.h"
#include "zdx/designer/ZDX_OMR_Group_Form.h"
#include "zdx/designer/ZDX_RegoPoint_Form.h"
#include "zdx/entry/IndexPanel.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <deque>
#include <functional>

namespace {

// Drives the zone designer through its real windows and checks what reaches the ZDX. openAdmin
// opens the Admin window, whose callback chooses a template and starts the designer; mouse drags
// there create objects and may open further windows. answerModal catches each of these modal
// windows, runs the callback set for its type and returns the window's result, so calls nest as
// deep as the windows do. The objects land in root->CurrentZDX(), and restart() reads them back
// from the files after a save. Callbacks have to be set before the action that opens their window.
// Edges carries a zone as left, top, right, bottom for the comparisons.
struct Edges
{
    int l, t, r, b;
};

class DefineZonesTest : public MainFormTestBase
{
protected:
    // Message boxes are answered with Yes by default, so a deletion question is confirmed unless
    // the test queues another answer first.
    DefineZonesTest() : MainFormTestBase(MsgBoxResult::Yes) {}

    // These globals outlive the fixture. Without the reset, the next test would start with this
    // one's page image, zone list or zone mode.
    void TearDown() override
    {
        ZDXDesigner() = ZDXDesignerGlobals{};
        Recognition().ZoneImagePath.clear();
        Recognition().DefinedZones.clear();
        Recognition().TemplateZoneMode = false;
        MainFormTestBase::TearDown();
    }

    // Called for each modal window, also for one opened from inside another window's callback. A
    // callback normally closes its window with a button; one that does not leaves result() at the
    // dialog's initial value, which for a QDialog equals Rejected. Types that are not listed are
    // rejected as well.
    int answerModal(QWidget& window) override
    {
        if (auto* dialog = qobject_cast<QFileDialog*>(&window)) {
            // An empty path stands for an operator who cancels the file dialog.
            if (chosen.isEmpty()) return int(QDialog::Rejected);
            FileDialogAnswers::selectFiles(*dialog, {chosen});
            return int(QDialog::Accepted);
        }
        if (auto* input = qobject_cast<InputBox_Dialog*>(&window)) {
            // The prompt is recorded before the queue is looked at, so a question that gets
            // cancelled for want of an answer still shows up in prompts.
            prompts << input->lblPrompt->text();
            if (answers.empty()) return int(QDialog::Rejected);
            input->txtInput->setText(answers.front());
            answers.pop_front();
            return int(QDialog::Accepted);
        }
        if (auto* admin = qobject_cast<ZDX_Form*>(&window)) {
            if (onAdmin) onAdmin(*admin);
            return admin->result();
        }
        if (auto* designer = qobject_cast<DefineZones_Form*>(&window)) {
            // The designer is really shown and exposed first, because the drags are sent to its
            // viewport and need a laid-out view to map page pixels to.
            designer->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(designer));
            // One page pixel per screen pixel, the page's top-left in view.
            designer->picOCRzones->setZoom(1.0);
            designer->picOCRzones->setScrollPosition(QPoint(0, 0));
            // Lets the new zoom and scroll position take effect before the callback converts page
            // pixels to viewport pixels.
            QCoreApplication::processEvents();
            if (onDesigner) onDesigner(*designer);
            // The two ways out differ for a caller that passed in a zone list: the button stores
            // what is on the page, the close box leaves the list as it was given.
            if (closeWithButton)
                designer->Close_Button->click();
            else
                designer->reject(); // the window's close box
            return designer->result();
        }
        if (auto* point = qobject_cast<ZDX_RegoPoint_Form*>(&window)) {
            ++pointDialogs;
            if (onPoint) onPoint(*point);
            // OK is pressed here after the callback, so onPoint must leave the window in a state
            // where OK is enabled, otherwise the point is not accepted.
            point->OK_Button->click();
            return point->result();
        }
        if (auto* layout = qobject_cast<DefineOMRGroupZones_Form*>(&window)) {
            // Without a callback the layout window counts as cancelled, which makes the designer
            // drop the group just drawn.
            if (!onLayout) return int(QDialog::Rejected);
            onLayout(*layout);
            return layout->result();
        }
        if (auto* rules = qobject_cast<ZDX_Field_Form*>(&window)) {
            ++fieldDialogs;
            // With no callback the rules window goes away unsaved; the drawn field stays in the
            // ZDX with its numbered name.
            if (onRules) onRules(*rules);
            return rules->result();
        }
        if (auto* group = qobject_cast<ZDX_OMR_Group_Form*>(&window)) {
            ++groupDialogs;
            if (onGroup) onGroup(*group);
            return group->result();
        }
        if (auto* defaults = qobject_cast<ZDX_GroupDefaults_Form*>(&window)) {
            if (onGroupDefaults) onGroupDefaults(*defaults);
            return defaults->result();
        }
        if (auto* prompt = qobject_cast<ZDX_CreationPrompt_Form*>(&window)) {
            promptsShown << prompt->windowTitle();
            if (onPrompt) onPrompt(*prompt);
            return prompt->result();
        }
        if (auto* omr = qobject_cast<OMRSettings_Form*>(&window)) {
            if (onOMR) onOMR(*omr);
            return omr->result();
        }
        return int(QDialog::Rejected);
    }

    // A two-page template chosen on the Template tab of the ZDX Admin window.
    void chooseTemplate(ZDX_Form& admin)
    {
        // The path is what the file dialog will be answered with when the button is clicked. It is
        // cleared at the end so that a later file dialog is cancelled instead of choosing this
        // file again. A failed assertion leaves only this helper, which is why the callers ask
        // HasFatalFailure() before they go on.
        chosen = tmp.file(q("form.tif"));
        ASSERT_TRUE(TiffTestFiles::writeBilevel(chosen, {3, 4}));
        admin.ChooseTemplate_Button->click();
        ASSERT_EQ(admin.TemplatePageNumber_ComboBox->count(), 2);
        chosen.clear();
    }

    void openAdmin()
    {
        QAction* item = form->menus->Admin_MenuItem[2];
        // A menu entry that was switched off ignores trigger(), so it is enabled first, whatever
        // the settings of the test allow. trigger() returns only when the Admin window has been
        // closed, so the code after openAdmin() sees the finished model.
        item->setEnabled(true);
        item->setVisible(true);
        item->trigger();
    }

    // A left-button drag on the layer between two page pixels.
    static void drag(DefineZones_Form& f, QPoint from, QPoint to)
    {
        QWidget* vp = f.notNotate->viewport();
        // Both ends are converted before the press, with the zoom and scroll position of that
        // moment, so a test that scrolls has to do it before the drag. The stop halfway gives the
        // layer a real movement between press and release. What the drag does depends on the
        // designer's mode and on what lies under the first point.
        const QPoint a = f.notNotate->fromPage(from);
        const QPoint b = f.notNotate->fromPage(to);
        QTest::mousePress(vp, Qt::LeftButton, {}, a);
        QTest::mouseMove(vp, (a + b) / 2);
        QTest::mouseMove(vp, b);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, b);
    }
    // Dragged from the top-left to the bottom-right corner. The right and bottom values are the
    // end point itself, so the width is r - l: 50 to 250 gives 200 pixels.
    static void drawRect(DefineZones_Form& f, Edges e) { drag(f, {e.l, e.t}, {e.r, e.b}); }
    // Press and release on the same point, with no move between them, so the designer sees a click
    // and not a drag of size zero along a path.
    static void click(DefineZones_Form& f, QPoint at)
    {
        QWidget* vp = f.notNotate->viewport();
        const QPoint a = f.notNotate->fromPage(at);
        QTest::mousePress(vp, Qt::LeftButton, {}, a);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, a);
    }
    // setCurrentIndex does not emit activated, which a combo box sends only for a choice made by
    // the user. The signal is sent by hand so that the designer reacts as it would to the
    // operator.
    static void chooseType(DefineZones_Form& f, int type)
    {
        f.ObjectType_ComboBox->setCurrentIndex(type);
        Q_EMIT f.ObjectType_ComboBox->activated(type);
    }
    // The elements' tags in layer order.
    static QStringList tags(const DefineZones_Form& f)
    {
        QStringList out;
        for (const int32_t id : f.notNotate->elements())
            out << f.notNotate->text(id);
        return out;
    }
    // Tags are given out again after a deletion or reorder, so an element is looked up by its tag
    // at the moment it is needed. 0 means that no element carries the tag.
    static int32_t elementTagged(const DefineZones_Form& f, const QString& tag)
    {
        for (const int32_t id : f.notNotate->elements())
            if (f.notNotate->text(id) == tag) return id;
        return 0;
    }
    static Edges zoneOf(ZDX_Field_Class& field)
    {
        return {field.ZoneLeft(), field.ZoneTop(), field.ZoneRight(), field.ZoneBottom()};
    }

    // The settings read again from the files, as a fresh start does.
    void restart()
    {
        // The order matters: the file name is taken while the old settings still exist, the window
        // goes before the settings it uses, and the installed pointer is cleared before its object
        // is destroyed. Dropping the cache makes the new object read the files and not remembered
        // values. Afterwards form is empty, and references to the old ZDX or its fields are no
        // longer valid.
        const QString file = root->MainStore().FileName();
        form.reset();
        InstallSettings(nullptr);
        root.reset();
        ProfileFile::DropCache();
        root = std::make_unique<VelmoraSettings_Class>();
        root->MainStore().setFileName(file);
        ASSERT_TRUE(root->Load());
        InstallSettings(root.get());
    }

    // The path given to the next file dialog; empty means cancel.
    QString chosen;
    // Replies for the input boxes, used from the front, one for each box. An empty queue cancels
    // the box.
    std::deque<QString> answers;
    QStringList prompts;
    int pointDialogs = 0;
    int groupDialogs = 0;
    int fieldDialogs = 0;
    std::function<void(ZDX_Field_Form&)> onRules;
    QStringList promptsShown;
    std::function<void(ZDX_OMR_Group_Form&)> onGroup;
    std::function<void(ZDX_GroupDefaults_Form&)> onGroupDefaults;
    std::function<void(ZDX_CreationPrompt_Form&)> onPrompt;
    // Set to false to leave the designer by its close box.
    bool closeWithButton = true;
    std::function<void(ZDX_Form&)> onAdmin;
    std::function<void(DefineZones_Form&)> onDesigner;
    std::function<void(ZDX_RegoPoint_Form&)> onPoint;
    std::function<void(DefineOMRGroupZones_Form&)> onLayout;
    std::function<void(OMRSettings_Form&)> onOMR;
};

// Both operators stand in the namespace of Edges so that GoogleTest finds them: this one for
// EXPECT_EQ, the stream operator below to print the numbers of a zone that does not match.
bool operator==(const Edges& a, const Edges& b)
{
    return a.l == b.l && a.t == b.t && a.r == b.r && a.b == b.b;
}
std::ostream& operator<<(std::ostream& os, const Edges& e)
{
    return os << e.l << "," << e.t << "," << e.r << "," << e.b;
}

// Follows one template from drawing to storage: fields, a registration point and an omit region on
// page 1, a field on page 2, then the same checks on the model in memory and on the model read
// from the files.
TEST_F(DefineZonesTest, TemplateObjectsDrawnWithTheMouseAreStoredAndReadBack)
{
    onAdmin = [&](ZDX_Form& admin) {
        chooseTemplate(admin);
        // The assertions inside chooseTemplate end only that helper. Without this check the
        // designer would be opened on a ZDX without a template.
        if (HasFatalFailure()) return;
        admin.DefineTemplate_Button->click();
        EXPECT_TRUE(admin.ZDX_NeedsSaving()) << "what the designer drew awaits Apply or OK";
        admin.Save_Button->click();
    };
    onPoint = [&](ZDX_RegoPoint_Form& point) {
        // The dialog shows the dragged rectangle, whose left edge is 300, before the search text
        // is filled in.
        EXPECT_EQ(point.ZoneLeft_TextBox->text(), q("300"));
        EXPECT_EQ(point.SearchAreaPercentage_TextBox->text(), q("400")) << "a new point has the defaults";
        point.SearchText_TextBox->setText(q("ACME"));
    };
    onDesigner = [&](DefineZones_Form& f) {
        EXPECT_TRUE(f.windowTitle().endsWith(q(" - Define Template Object(s)")));
        EXPECT_EQ(f.ObjectType_ComboBox->currentText(), q("Data"));
        EXPECT_EQ(ZDXDesigner().DesignerObjectType, 0) << "load leaves no type in the globals";
        EXPECT_FALSE(f.PrevPage_Button->isEnabled());
        EXPECT_TRUE(f.NextPage_Button->isEnabled());

        // Data: two fields on page 1.
        f.Add_Button->click();
        drawRect(f, {50, 60, 250, 110});
        // 250 - 50 = 200 wide and 110 - 60 = 50 high. Add mode stays on after a rectangle, so the
        // second field follows without another click on Add.
        EXPECT_EQ(f.Dimensions_Label->text(), q("W = 200 pixels, H = 50 pixels"));
        EXPECT_EQ(f.ZoneName_Label->text(), q("1. Field 1"));
        drawRect(f, {50, 150, 200, 190});
        EXPECT_EQ(tags(f), (QStringList{q("Z1"), q("Z2")}));

        // A click in Add mode creates nothing.
        click(f, {500, 300});
        EXPECT_EQ(f.notNotate->count(), 2);

        // A registration point opens its dialog; an omit region.
        chooseType(f, DefineZones_Form::TypeRego);
        EXPECT_EQ(ZDXDesigner().DesignerObjectType, 4);
        f.Add_Button->click();
        drawRect(f, {300, 20, 380, 50});
        EXPECT_EQ(pointDialogs, 1);
        EXPECT_EQ(f.ZoneName_Label->text(), q("1. Rego Point"));
        chooseType(f, DefineZones_Form::TypeOmit);
        // Add is clicked again after each change of type.
        f.Add_Button->click();
        drawRect(f, {400, 300, 600, 380});
        EXPECT_EQ(tags(f), (QStringList{q("Z1"), q("Z2"), q("O1")}))
            << "omit regions are drawn with the fields";

        // Page 2: one field, then moved and resized with the pointer.
        f.NextPage_Button->click();
        EXPECT_EQ(Recognition().ActiveZonePage, 2);
        EXPECT_EQ(f.PageNumber_Textbox->text(), q("2"));
        EXPECT_TRUE(f.PrevPage_Button->isEnabled());
        EXPECT_FALSE(f.NextPage_Button->isEnabled());
        EXPECT_EQ(f.ObjectType_ComboBox->currentIndex(), DefineZones_Form::TypeOmit)
            << "the type stays chosen";
        chooseType(f, DefineZones_Form::TypeData);
        EXPECT_TRUE(tags(f).isEmpty()) << "page 2 has no objects yet";
        f.Add_Button->click();
        drawRect(f, {100, 100, 200, 140});
        // Outside Add mode a drag works on the object under its first point, so the same gesture
        // now moves or resizes.
        f.Select_Button->click();
        drag(f, {150, 120}, {160, 125}); // the middle: a move
        drag(f, {210, 135}, {240, 135}); // the right edge: a resize
        // The field starts as 100,100 to 200,140. The move adds 10 and 5 and gives 110,105 to
        // 210,145; the press at x = 210 then takes the right edge and pulls it to 240. That leaves
        // 240 - 110 = 130 by 40, the zone checked again in the model below.
        EXPECT_EQ(f.Dimensions_Label->text(), q("W = 130 pixels, H = 40 pixels"));
        f.PrevPage_Button->click();
        EXPECT_EQ(tags(f), (QStringList{q("Z1"), q("Z2")}));
    };
    openAdmin();
    ASSERT_FALSE(HasFatalFailure());

    // The model right away, then after a fresh start.
    for (int round = 0; round < 2; ++round) {
        // Round 0 looks at the objects the designer left in memory, round 1 at what the save
        // wrote. The same expectations for both show that nothing is lost or changed on the way to
        // the files.
        if (round == 1) restart();
        ASSERT_FALSE(HasFatalFailure());
        ZDX_Class* zdx = root->CurrentZDX();
        ASSERT_NE(zdx, nullptr);
        if (round == 1) {
            ASSERT_TRUE(zdx->Load());
        }
        ZDX_Fields_Collection& fields = zdx->Fields();
        ASSERT_EQ(fields.Count(), 3) << "round " << round;
        EXPECT_EQ(fields.item_index(0)->name(), q("Field 1"));
        EXPECT_EQ(zoneOf(*fields.item_index(0)), (Edges{50, 60, 250, 110}));
        EXPECT_EQ(fields.item_index(0)->ZonePageNumber(), 1);
        EXPECT_EQ(zoneOf(*fields.item_index(1)), (Edges{50, 150, 200, 190}));
        // Fields are numbered through the whole ZDX and not page by page: the first field of page
        // 2 is the third field.
        EXPECT_EQ(fields.item_index(2)->name(), q("Field 3"));
        EXPECT_EQ(zoneOf(*fields.item_index(2)), (Edges{110, 105, 240, 145}));
        EXPECT_EQ(fields.item_index(2)->ZonePageNumber(), 2);
        ZDX_TemplatePage_Class& page1 = *zdx->TemplatePages().item_index(0);
        // The test never picks an alignment type itself; after a point was drawn and saved, the
        // page must be one that aligns by registration points.
        EXPECT_EQ(page1.TemplateAlignmentType(), ZDX_TemplatePage_Class::AlignRegistrationPoints);
        ASSERT_EQ(page1.points().Count(), 1);
        const auto point = page1.points().item_index(0);
        EXPECT_EQ((Edges{point->Left(), point->Top(), point->Right(), point->bottom()}),
                  (Edges{300, 20, 380, 50}));
        EXPECT_EQ(point->SearchText(), q("ACME"));
        ASSERT_EQ(page1.OmitZones().Count(), 1);
        const auto omit = page1.OmitZones().item_index(0);
        EXPECT_EQ((Edges{omit->Left(), omit->Top(), omit->Right(), omit->bottom()}),
                  (Edges{400, 300, 600, 380}));
        EXPECT_EQ(zdx->TemplatePages().item_index(1)->points().Count(), 0);
    }
}

// In creation mode 1 each drawn field asks for its name with an input box instead of opening the
// rules window. The answers are used in drawing order, and one of blanks only falls back to "Field
// " plus the field's number, here 2.
TEST_F(DefineZonesTest, BasicModeAsksTheNameAndABlankAnswerGivesTheNumberedName)
{
    onAdmin = [&](ZDX_Form& admin) {
        chooseTemplate(admin);
        if (HasFatalFailure()) return;
        // Set after the template was chosen and before the designer opens, so that both rectangles
        // are drawn in this mode.
        root->CurrentZDX()->setZoneCreationMode(1);
        answers = {q("Surname"), q("  ")};
        admin.DefineTemplate_Button->click();
    };
    onDesigner = [&](DefineZones_Form& f) {
        f.Add_Button->click();
        drawRect(f, {10, 10, 100, 40});
        drawRect(f, {10, 60, 100, 90});
    };
    openAdmin();
    ASSERT_EQ(prompts, (QStringList{q("Field Name"), q("Field Name")}));
    ZDX_Fields_Collection& fields = root->CurrentZDX()->Fields();
    ASSERT_EQ(fields.Count(), 2);
    EXPECT_EQ(fields.item_index(0)->name(), q("Surname"));
    EXPECT_EQ(fields.item_index(1)->name(), q("Field 2"));
}

// The steps build on each other: the reorder changes which field has which number, and the later
// checks for moving and deleting use the new numbers.
TEST_F(DefineZonesTest, ToolsRenumberMoveDeleteAndTrashTheFieldsOfThePage)
{
    onAdmin = [&](ZDX_Form& admin) {
        chooseTemplate(admin);
        if (HasFatalFailure()) return;
        admin.DefineTemplate_Button->click();
    };
    onDesigner = [&](DefineZones_Form& f) {
        ZDX_Fields_Collection& fields = root->CurrentZDX()->Fields();
        f.Add_Button->click();
        drawRect(f, {10, 10, 60, 40});   // Field 1
        drawRect(f, {100, 10, 160, 40}); // Field 2
        drawRect(f, {200, 10, 260, 40}); // Field 3
        f.Select_Button->click();

        // Reorder: click 3, then 1, then 1 again (unmarked), then 1 and 2.
        f.Reorder_Button->click();
        EXPECT_TRUE(f.ReorderMode());
        EXPECT_EQ(boxes.prompts().last(),
                  q("Please click on all fields in the order you want them to be re-numbered"));
        // Close is disabled for as long as a reorder runs, and enabled again when it is completed
        // or cancelled.
        EXPECT_FALSE(f.Close_Button->isEnabled());
        click(f, {230, 25});
        click(f, {30, 25});
        EXPECT_TRUE(f.notNotate->backStyle(elementTagged(f, q("Z1"))) ==
                    ZoneLayerView::BackStyle::Translucent);
        // A second click on a marked field takes it out of the order again, so only 3 is left. The
        // next two clicks append 1 and 2, which gives the order 3, 1, 2.
        click(f, {30, 25});
        EXPECT_EQ(f.ReorderList(), (QList<int32_t>{3}));
        click(f, {30, 25});
        click(f, {130, 25});
        EXPECT_FALSE(f.ReorderMode()) << "complete once every field was clicked";
        EXPECT_TRUE(f.Close_Button->isEnabled());
        // With the order 3, 1, 2 the old third field becomes the first. Its name goes with its
        // zone: "Field 3" is now field number 1.
        EXPECT_EQ(zoneOf(*fields.item_index(0)), (Edges{200, 10, 260, 40}));
        EXPECT_EQ(fields.item_index(0)->name(), q("Field 3"));
        EXPECT_EQ(zoneOf(*fields.item_index(1)), (Edges{10, 10, 60, 40}));
        EXPECT_EQ(zoneOf(*fields.item_index(2)), (Edges{100, 10, 160, 40}));

        // A reorder can be cancelled halfway.
        f.Reorder_Button->click();
        click(f, {130, 25});
        boxes.queueAnswer(MsgBoxResult::Yes);
        f.Reorder_Button->click();
        EXPECT_EQ(boxes.prompts().last(), q("Do you want to cancel the re-order?"));
        EXPECT_FALSE(f.ReorderMode());
        EXPECT_TRUE(f.ReorderList().isEmpty());
        EXPECT_TRUE(f.Close_Button->isEnabled());
        EXPECT_EQ(fields.item_index(0)->name(), q("Field 3")) << "nothing renumbered";

        // Move all: 5 down and 3 left; 2.5 is refused.
        answers = {q("5"), q("-3")};
        f.Move_Button->click();
        EXPECT_EQ(zoneOf(*fields.item_index(1)), (Edges{7, 15, 57, 45}));
        // One value that is not a whole number refuses the whole move, so the zone below is the
        // same as before.
        answers = {q("2.5"), q("0")};
        f.Move_Button->click();
        EXPECT_EQ(boxes.prompts().last(), q("Invalid pixels values specified, must be numeric values only!"));
        EXPECT_EQ(zoneOf(*fields.item_index(1)), (Edges{7, 15, 57, 45}));

        // Delete the selected field with the Delete key (through the Admin window's delete).
        click(f, {30, 30});
        // The label shows the number after the reorder and the name from before it: this is the
        // field drawn first.
        EXPECT_EQ(f.ZoneName_Label->text(), q("2. Field 1"));
        QTest::keyClick(f.notNotate->viewport(), Qt::Key_Delete);
        EXPECT_EQ(fields.Count(), 2);
        // The remaining fields close the gap: the tags run Z1, Z2 again and not Z1, Z3.
        EXPECT_EQ(tags(f), (QStringList{q("Z1"), q("Z2")}));

        // Trash every field of the page after the question.
        f.Trash_Button->click();
        EXPECT_EQ(boxes.prompts().last(), q("Do you want to delete all of the fields from this page?"));
        EXPECT_EQ(fields.Count(), 0);
        EXPECT_EQ(f.notNotate->count(), 0);

        // Trash of groups asks nothing without groups.
        chooseType(f, DefineZones_Form::TypeGroup);
        // The number of messages is taken first, because the last message alone would not show
        // whether another one was added.
        const qsizetype asked = boxes.prompts().size();
        f.Trash_Button->click();
        EXPECT_EQ(boxes.prompts().size(), asked);
    };
    openAdmin();
}

// Covers the three ends of a drawn group: it takes the fields lying inside it, it gets new boxes
// from the layout window when it is empty, or it is removed when the layout is cancelled.
TEST_F(DefineZonesTest, AGroupDrawnAroundBoxesTakesThemAndAnEmptyAreaLaysOutBoxesByRowsAndColumns)
{
    onAdmin = [&](ZDX_Form& admin) {
        chooseTemplate(admin);
        if (HasFatalFailure()) return;
        admin.DefineTemplate_Button->click();
    };
    onLayout = [&](DefineOMRGroupZones_Form& layout) {
        layout.GroupRows_TextBox->setText(q("2"));
        layout.GroupColumns_TextBox->setText(q("3"));
        layout.BoxWidth_TextBox->setText(q("20"));
        layout.BoxHeight_TextBox->setText(q("20"));
        // Two hit values for three columns, to see what the column without a value of its own
        // gets.
        layout.BoxHit_TextBox->setText(q("A,B"));
        layout.DefineOMRGroupLayoutBy_OptionButton[0]->setChecked(true);
        layout.OK_Button->click();
    };
    onDesigner = [&](DefineZones_Form& f) {
        ZDX_Class& zdx = *root->CurrentZDX();
        // Two boxes drawn as fields, then a group around them.
        f.Add_Button->click();
        drawRect(f, {20, 20, 40, 40});
        drawRect(f, {60, 20, 80, 40});
        chooseType(f, DefineZones_Form::TypeGroup);
        f.Add_Button->click();
        drawRect(f, {10, 10, 90, 50});
        ASSERT_EQ(zdx.OMRGroups().Count(), 1);
        // Members are field numbers counted from 1, while item_index counts from 0.
        EXPECT_EQ(zdx.OMRGroups().item_index(0)->Members(), (QList<int32_t>{1, 2}));
        EXPECT_EQ(zdx.OMRGroups().item_index(0)->GroupName(), q("Group 1"));
        EXPECT_TRUE(tags(f).contains(q("G1")));

        // An empty area: the layout dialog lays out 2 x 3 boxes that become the group.
        drawRect(f, {300, 100, 600, 200});
        // The two fields drawn by hand plus 2 x 3 new boxes make eight, and the new ones are
        // numbered 3 to 8.
        ASSERT_EQ(zdx.Fields().Count(), 8);
        ASSERT_EQ(zdx.OMRGroups().Count(), 2);
        EXPECT_EQ(zdx.OMRGroups().item_index(1)->Members(), (QList<int32_t>{3, 4, 5, 6, 7, 8}));
        const auto first = zdx.Fields().item_index(2);
        // The area of 300 by 100 pixels is cut into three columns and two rows, so a cell is 100
        // by 50. The first cell's centre is 350,125, and a box of 20 by 20 around it runs from
        // 340,115 to 360,135.
        EXPECT_EQ(zoneOf(*first), (Edges{340, 115, 360, 135}));
        EXPECT_TRUE(first->UseZoneAsOMRZone());
        EXPECT_EQ(first->HitValue(), q("A"));
        EXPECT_EQ(zdx.Fields().item_index(4)->HitValue(), q("B"))
            << "the last hit value serves later columns";
        EXPECT_EQ(RequireUserSettings().DefaultGroupColumns(), 3) << "the layout is kept for next time";

        // Cancelling the layout removes the drawn group.
        onLayout = nullptr;
        // With the callback gone, answerModal rejects the layout window. The group drawn here must
        // disappear again and the count stay at 2.
        drawRect(f, {300, 300, 400, 380});
        EXPECT_EQ(zdx.OMRGroups().Count(), 2);
        EXPECT_EQ(boxes.prompts().last(), q("No fields were found in this group area!. Removing group."));
    };
    openAdmin();
}

// Shows how the defaults reach a new group: they are set through Defaults, appear in the dialog of
// the next drawn group and can be changed there for that group alone.
TEST_F(DefineZonesTest, GroupDialogsSetMembersValidHitsNamesAndTheDefaults)
{
    onAdmin = [&](ZDX_Form& admin) {
        chooseTemplate(admin);
        if (HasFatalFailure()) return;
        admin.DefineTemplate_Button->click();
    };
    onDesigner = [&](DefineZones_Form& f) {
        ZDX_Class& zdx = *root->CurrentZDX();
        f.Add_Button->click();
        drawRect(f, {20, 20, 40, 40});
        drawRect(f, {60, 20, 80, 40});
        drawRect(f, {100, 20, 120, 40});

        // The group defaults and the group prompt from Defaults.
        chooseType(f, DefineZones_Form::TypeGroup);
        // The range "1-" has no end and is refused with the window still open; the corrected "0-1"
        // is then saved from the same window.
        onGroupDefaults = [&](ZDX_GroupDefaults_Form& d) {
            EXPECT_EQ(d.GroupName_TextBox->text(), q("Group "));
            d.GroupName_TextBox->setText(q("Question "));
            d.ValidHits_TextBox->setText(q("1-"));
            d.Save_Button->click();
            EXPECT_EQ(boxes.requests().last().title, q("Invalid Range"));
            EXPECT_EQ(boxes.prompts().last(),
                      q("\"1-\" is not a valid range.  Example ranges include \"0-2\" or \"0,1,3-4"));
            d.ValidHits_TextBox->setText(q("0-1"));
            d.Save_Button->click();
        };
        // The prompt options open after the group defaults, from the same click on Defaults, so
        // both callbacks have to be in place before it.
        onPrompt = [&](ZDX_CreationPrompt_Form& p) {
            EXPECT_TRUE(p.Creation_Mode_Option[0]->isChecked()) << "Advanced";
            p.Creation_Mode_Option[0]->setChecked(true);
            p.Next_Button->click();
        };
        f.Defaults_Button->click();
        EXPECT_EQ(zdx.OMRGroupDefaultName(), q("Question "));
        EXPECT_EQ(zdx.OMRGroupValidHits(), q("0-1"));
        EXPECT_EQ(promptsShown, QStringList{q("Group Creation Prompt Options")});

        // Advanced: a group drawn around boxes opens its settings.
        onGroup = [&](ZDX_OMR_Group_Form& g) {
            // The default name plus the group's number. The list holds the three fields of the
            // ZDX, with the two inside the drawn area selected and the third, at x = 100 to 120,
            // not.
            EXPECT_EQ(g.GroupName_TextBox->text(), q("Question 1"));
            EXPECT_EQ(g.ValidHits_TextBox->text(), q("0-1"));
            ASSERT_EQ(g.GroupMembers_ListBox->count(), 3);
            EXPECT_TRUE(g.GroupMembers_ListBox->item(0)->isSelected());
            EXPECT_TRUE(g.GroupMembers_ListBox->item(1)->isSelected());
            EXPECT_FALSE(g.GroupMembers_ListBox->item(2)->isSelected());
            g.ValidHits_TextBox->setText(q("x"));
            g.Save_Button->click();
            EXPECT_EQ(boxes.prompts().last(),
                      q("\"x\" is not a valid range.  (Example ranges include \"0-2\" or \"0,1,3-4\")"));
            // A range written from high to low is accepted and kept as typed.
            g.ValidHits_TextBox->setText(q("3-1"));
            // A field outside the drawn area can be made a member by hand. It is selected before
            // the renaming so that it takes part: starting at 10, the three fields become 10, 11
            // and 12.
            g.GroupMembers_ListBox->item(2)->setSelected(true);
            g.StartAt_TextBox->setText(q("10"));
            g.RenameFields_Button->click();
            EXPECT_EQ(g.GroupMembers_ListBox->item(2)->text(), q("3. 12"));
            g.GroupName_TextBox->setText(q("Colour"));
            g.Save_Button->click();
        };
        f.Add_Button->click();
        drawRect(f, {10, 10, 90, 50});
        EXPECT_EQ(groupDialogs, 1);
        click(f, {500, 300});
        EXPECT_EQ(groupDialogs, 1) << "a click beside it in Add mode opens nothing";
        const auto group = zdx.OMRGroups().item_index(0);
        EXPECT_EQ(group->GroupName(), q("Colour"));
        EXPECT_EQ(group->ValidHits(), q("3-1"));
        EXPECT_EQ(group->Members(), (QList<int32_t>{1, 2, 3}));
        EXPECT_EQ(zdx.Fields().item_index(0)->name(), q("10"));
        EXPECT_EQ(zdx.Fields().item_index(2)->name(), q("12"));

        // The field prompt stores a clicked option at once.
        chooseType(f, DefineZones_Form::TypeData);
        // click() is used instead of setChecked() so that the option is chosen the way an operator
        // does it; the mode must be stored at that moment, before Next is pressed.
        onPrompt = [&](ZDX_CreationPrompt_Form& p) {
            ASSERT_EQ(p.Creation_Mode_Option.size(), 3);
            p.Creation_Mode_Option[2]->click();
            EXPECT_EQ(zdx.ZoneCreationMode(), 2);
            p.Next_Button->click();
        };
        f.Defaults_Button->click();
        EXPECT_EQ(zdx.ZoneCreationMode(), 2);
    };
    openAdmin();
}

// Gives one page objects of four kinds and deletes them kind by kind, checking each time that the
// others stay.
TEST_F(DefineZonesTest, ContextCommandsAndTrashDeleteOmitRegionsPointsAndGroupsOfThePageOnly)
{
    onAdmin = [&](ZDX_Form& admin) {
        chooseTemplate(admin);
        if (HasFatalFailure()) return;
        // The mode is set before the designer opens, so the two groups drawn below take their
        // fields without showing a dialog.
        root->CurrentZDX()->setGroupCreationMode(1); // silent
        admin.DefineTemplate_Button->click();
        // Two groups are drawn and one is deleted in the designer, so the list has to show one
        // when the designer closes.
        EXPECT_EQ(admin.OMRGroup_ListBox->count(), 1) << "closing the designer refreshes the groups list";
    };
    onDesigner = [&](DefineZones_Form& f) {
        ZDX_Class& zdx = *root->CurrentZDX();
        ZDX_TemplatePage_Class& page1 = *zdx.TemplatePages().item_index(0);
        f.Add_Button->click();
        drawRect(f, {20, 20, 40, 40});
        drawRect(f, {60, 20, 80, 40});
        chooseType(f, DefineZones_Form::TypeGroup);
        f.Add_Button->click();
        // Each group encloses one of the two fields: the first holds field 1, the second field 2.
        drawRect(f, {10, 10, 50, 50});
        drawRect(f, {55, 10, 90, 50});
        ASSERT_EQ(zdx.OMRGroups().Count(), 2);
        chooseType(f, DefineZones_Form::TypeOmit);
        f.Add_Button->click();
        drawRect(f, {200, 200, 240, 240});
        drawRect(f, {300, 200, 340, 240});
        chooseType(f, DefineZones_Form::TypeRego);
        f.Add_Button->click();
        drawRect(f, {400, 20, 440, 40});
        drawRect(f, {500, 20, 540, 40});
        EXPECT_EQ(pointDialogs, 2);

        // The context menu's Delete on the first point; the second becomes R1.
        f.notNotate->contextCommand(DefineZones_Form::kDeleteCommand, elementTagged(f, q("R1")));
        // The point at x = 400 is gone and the one at 500 has moved up to first place, so it now
        // carries the tag R1. While points are the chosen type, the layer shows no tags of the
        // other kinds.
        ASSERT_EQ(page1.points().Count(), 1);
        EXPECT_EQ(page1.points().item_index(0)->Left(), 500);
        EXPECT_EQ(tags(f), QStringList{q("R1")});
        // Properties opens the point's dialog.
        f.notNotate->contextCommand(DefineZones_Form::kPropertiesCommand, elementTagged(f, q("R1")));
        EXPECT_EQ(pointDialogs, 3);

        // Groups: the context menu deletes the first; Trash asks and No keeps the rest.
        chooseType(f, DefineZones_Form::TypeGroup);
        f.notNotate->contextCommand(DefineZones_Form::kDeleteCommand, elementTagged(f, q("G1")));
        ASSERT_EQ(zdx.OMRGroups().Count(), 1);
        // Deleting a group leaves its fields and their numbers alone, so the remaining group still
        // refers to field 2.
        EXPECT_EQ(zdx.OMRGroups().item_index(0)->Members(), QList<int32_t>{2});
        f.Select_Button->click();
        // This point lies inside the second group's area, 55,10 to 90,50, but outside the field in
        // it, which ends at 80,40.
        click(f, {85, 45}); // selecting an object enables the object tools
        EXPECT_TRUE(f.Trash_Button->isEnabled());
        // Queued for the next question only; the Trash of the omit regions further down gets the
        // default Yes again.
        boxes.queueAnswer(MsgBoxResult::No);
        f.Trash_Button->click();
        EXPECT_EQ(boxes.prompts().last(), q("Do you want to delete all of the groups from this page?"));
        EXPECT_EQ(zdx.OMRGroups().Count(), 1);

        // Omit regions: Trash with Yes deletes them all; the fields stay.
        chooseType(f, DefineZones_Form::TypeOmit);
        f.Trash_Button->click();
        EXPECT_EQ(boxes.prompts().last(), q("Do you want to delete all of the omit regions from this page?"));
        EXPECT_EQ(page1.OmitZones().Count(), 0);
        EXPECT_EQ(zdx.Fields().Count(), 2);
        EXPECT_FALSE(tags(f).contains(q("O1")));
    };
    openAdmin();
}

// A layout can ask for one group for each row. With a single row there is nothing to split and the
// drawn group is kept; with two rows the drawn group is replaced by one group for each row.
TEST_F(DefineZonesTest, SplittingIntoOneRowKeepsTheDrawnGroupAndEmptyStripsMakeNoGroup)
{
    onAdmin = [&](ZDX_Form& admin) {
        chooseTemplate(admin);
        if (HasFatalFailure()) return;
        admin.DefineTemplate_Button->click();
    };
    // Captured by reference, so changing it between the two drags changes what the layout window
    // is given.
    int rows = 1;
    onLayout = [&](DefineOMRGroupZones_Form& layout) {
        layout.GroupRows_TextBox->setText(QString::number(rows));
        layout.GroupColumns_TextBox->setText(q("2"));
        layout.DefineOMRGroupLayoutBy_OptionButton[1]->setChecked(true); // a group per row
        layout.OK_Button->click();
    };
    onDesigner = [&](DefineZones_Form& f) {
        ZDX_Class& zdx = *root->CurrentZDX();
        chooseType(f, DefineZones_Form::TypeGroup);
        f.Add_Button->click();
        // A single row: no split, the drawn group keeps the boxes.
        drawRect(f, {100, 100, 300, 160});
        ASSERT_EQ(zdx.OMRGroups().Count(), 1);
        EXPECT_EQ(zdx.OMRGroups().item_index(0)->Members(), (QList<int32_t>{1, 2}));
        // The left edge is that of the drag, which shows that this is the drawn group itself and
        // not a new one made from the boxes.
        EXPECT_EQ(zdx.OMRGroups().item_index(0)->GroupZoneLeft(), 100);

        // Two rows: one group per row, each with its row's boxes, and the drawn one goes.
        rows = 2;
        drawRect(f, {100, 200, 300, 300});
        // The first group plus one for each of the two rows. The four new boxes are fields 3 to 6,
        // two in each row, and a kept drawn group would have made the count 4.
        ASSERT_EQ(zdx.OMRGroups().Count(), 3);
        EXPECT_EQ(zdx.OMRGroups().item_index(1)->Members(), (QList<int32_t>{3, 4}));
        EXPECT_EQ(zdx.OMRGroups().item_index(2)->Members(), (QList<int32_t>{5, 6}));
        // A group whose zone was never set would show a right edge of 0.
        for (int i = 0; i < 3; ++i)
            EXPECT_GT(zdx.OMRGroups().item_index(i)->GroupZoneRight(), 0) << "no group without a zone";
    };
    openAdmin();
}

// Runs the recognition engine on the template itself. It covers a group area with three printed
// boxes, an area with none, and an engine that cannot start; the last two must leave neither a
// group nor fields behind.
TEST_F(DefineZonesTest, AutoDetectionTurnsTheTickBoxesOfTheDrawnAreaIntoTheGroupsMembers)
{
    // A printed tick-box form as the template: three boxes, one above the other, each with
    // its label to the right.
    const TickBoxPages::TickForm printed = TickBoxPages::drawTickForm(
        300, {TickBoxPages::Mark::Empty, TickBoxPages::Mark::Empty, TickBoxPages::Mark::Empty});
    TempFolder programFolder;
    // The engine looks for this file in the program folder before it starts. A short text is
    // enough for the test, but the file has to be there, and the folder has to exist for as long
    // as the settings point to it.
    programFolder.write(q("ENGLISH.WDC"), "dictionary");
    root->setApplicationPath(programFolder.path());
    onAdmin = [&](ZDX_Form& admin) {
        chosen = tmp.file(q("ticks.tif"));
        ASSERT_TRUE(ZoneFormPages::writePages(chosen, {printed.page}));
        admin.ChooseTemplate_Button->click();
        chosen.clear();
        admin.DefineTemplate_Button->click();
        admin.Save_Button->click();
    };
    int layouts = 0;
    onLayout = [&](DefineOMRGroupZones_Form& layout) {
        ++layouts;
        layout.BoxHit_TextBox->setText(q("Yes"));
        layout.BoxMiss_TextBox->setText(q("No"));
        // Option 1 chooses automatic detection, which disables the rows and columns of the manual
        // layout; the hit and miss values above are still used for the boxes found.
        layout.DefineOMRGroupZonesByType_OptionButton[1]->click();
        EXPECT_FALSE(layout.GroupRows_TextBox->isEnabled()) << "the manual layout is not used";
        layout.OK_Button->click();
    };
    // The group area: the column of boxes with a margin, the labels outside it.
    const QRect first = printed.boxes[0], last = printed.boxes[2];
    // A margin of 40 pixels around the column of boxes. QRect::right() is the last pixel inside
    // the rectangle, so + 41 gives the full 40 pixels on that side. The labels to the right must
    // stay outside, or their letters would be read as well.
    const Edges area{first.left() - 40, first.top() - 40, first.right() + 41, last.bottom() + 40};
    onDesigner = [&](DefineZones_Form& f) {
        ZDX_Class& zdx = *root->CurrentZDX();
        chooseType(f, DefineZones_Form::TypeGroup);
        f.Add_Button->click();
        drawRect(f, area);
        EXPECT_EQ(layouts, 1);
        ASSERT_EQ(zdx.OMRGroups().Count(), 1);
        EXPECT_EQ(zdx.OMRGroups().item_index(0)->Members(), (QList<int32_t>{1, 2, 3}));
        EXPECT_TRUE(tags(f).contains(q("G1")));
        EXPECT_TRUE(tags(f).contains(q("Z3"))) << "the boxes are drawn as they are found";

        // An area of the page without boxes: nothing found, no group and no field left.
        drawRect(f, {700, 20, 1100, 100});
        // The layout window was shown again, so detection did run. It found nothing, and the
        // counts of groups and fields are those from before the drag.
        EXPECT_EQ(layouts, 2);
        EXPECT_EQ(zdx.OMRGroups().Count(), 1);
        EXPECT_EQ(zdx.Fields().Count(), 3);
        EXPECT_EQ(boxes.prompts().last(), q("No fields were found in this group area!. Removing group."));

        // The engine cannot start (no dictionary beside the program): the failure is shown,
        // then the group goes as one that found nothing.
        TempFolder noDictionary;
        root->setApplicationPath(noDictionary.path());
        // Only the messages from here on belong to the failed start, so the list is cut at this
        // position to check their number and order.
        const qsizetype shown = boxes.prompts().size();
        drawRect(f, {700, 300, 1100, 500});
        EXPECT_EQ(zdx.OMRGroups().Count(), 1);
        EXPECT_EQ(zdx.Fields().Count(), 3);
        const QStringList after = boxes.prompts().mid(shown);
        ASSERT_EQ(after.size(), 3);
        EXPECT_TRUE(after[0].startsWith(q("Missing OCR English Dictionary"))) << after[0].toStdString();
        EXPECT_EQ(after[1], q("Unable to OMR the zone"));
        EXPECT_EQ(after[2], q("No fields were found in this group area!. Removing group."));
        // The folder without a dictionary is deleted when this callback ends, so the settings are
        // pointed back to the one that stays.
        root->setApplicationPath(programFolder.path());
    };
    openAdmin();
    restart();
    ASSERT_FALSE(HasFatalFailure());
    ZDX_Class& zdx = *root->CurrentZDX();
    ASSERT_TRUE(zdx.Load());
    ASSERT_EQ(zdx.Fields().Count(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ZDX_Field_Class& field = *zdx.Fields().item_index(i);
        const QRect box = printed.boxes[i];
        EXPECT_TRUE(field.UseZoneAsOMRZone());
        EXPECT_EQ(field.ZonePageNumber(), 1);
        EXPECT_EQ(field.HitValue(), q("Yes"));
        EXPECT_EQ(field.MissValue(), q("No"));
        EXPECT_EQ(field.Name(), q("Field %1").arg(i + 1));
        // The box's outline, 10 % larger to the right and below.
        EXPECT_NEAR(field.ZoneLeft(), box.left(), 3);
        EXPECT_NEAR(field.ZoneTop(), box.top(), 3);
        EXPECT_NEAR(field.ZoneRight(), box.left() + 1.1 * box.width(), 4);
        EXPECT_NEAR(field.ZoneBottom(), box.top() + 1.1 * box.height(), 4);
    }
    ASSERT_EQ(zdx.OMRGroups().Count(), 1);
    const auto group = zdx.OMRGroups().item_index(0);
    EXPECT_EQ(group->Members(), (QList<int32_t>{1, 2, 3}));
    EXPECT_EQ(group->GroupName(), q("Group 1"));
    EXPECT_EQ((Edges{group->GroupZoneLeft(), group->GroupZoneTop(), group->GroupZoneRight(),
                     group->GroupZoneBottom()}),
              area);
}

// The ZDX Admin window itself on the screen, on one of its tabs.
void showAdminTab(ZDX_Form& admin, const QString& tab)
{
    // The window has to be on the screen, because the tests click at positions taken from the
    // laid-out cells and list entries.
    admin.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&admin));
    // The tab is found by its text and not by a fixed index. A name that matches no tab leaves the
    // current one in front.
    for (int i = 0; i < admin.ZDX_SSTab->count(); ++i)
        if (admin.ZDX_SSTab->tabText(i).trimmed() == tab) admin.ZDX_SSTab->setCurrentIndex(i);
    QCoreApplication::processEvents();
}

// The grid and the rules window edit the same fields, so changes have to flow both ways: typed
// cells reach the field before the editor opens, and what the editor stores comes back into each
// row it passed, without an old row overwriting it.
TEST_F(DefineZonesTest, ThePropertiesColumnOpensTheRowsRulesAndTheGridFollowsNext)
{
    ZDX_Class& zdx = *root->CurrentZDX();
    zdx.Fields().Resize(5);
    for (int i = 0; i < 5; ++i)
        zdx.Fields().item_index(i)->setName(QString(QChar(u'A' + i)));
    QStringList opened;
    int rulesShown = 0;
    // Opened twice: by a click on field C and by Enter on field B. The first run collects the name
    // it opens with and the name it reaches by Next, so opened ends as C, E, B.
    onRules = [&](ZDX_Field_Form& r) {
        ++rulesShown;
        opened << r.Field_Name_Textbox->text();
        if (rulesShown == 1) {
            EXPECT_EQ(zdx.Fields().item_index(2)->Default(), q("c-value"))
                << "the row's default reaches its field before the editor opens";
            // Renamed here, then Next twice (each saves), then a rule on the field reached.
            r.Field_Name_Textbox->setText(q("Renamed"));
            // Next saves the current field before it goes on: from C, where the new name is
            // stored, over D to E. The Mandatory check therefore lands on E.
            r.Next_Button->click();
            r.Next_Button->click();
            opened << r.Field_Name_Textbox->text();
            r.Mandatory_Checkbox->setChecked(true);
            r.OK_Button->click();
        } else {
            // This change is made and then cancelled, and must show neither in the grid nor in the
            // stored field B.
            r.Mandatory_Checkbox->setChecked(true);
            r.Cancel_Button->click();
        }
    };
    onAdmin = [&](ZDX_Form& admin) {
        showAdminTab(admin, q("Fields"));
        QTableWidget& grid = *admin.Zone_Grid;
        // Five fields and the (New) row at the end. In the columns, 1 is the name, 2 the default,
        // 3 Mandatory and 4 Properties.
        ASSERT_EQ(grid.rowCount(), 6);
        for (int row = 0; row < 5; ++row)
            EXPECT_EQ(grid.item(row, 4)->text(), q("edit")) << row;
        EXPECT_EQ(grid.item(5, 4)->text(), QString()) << "the (New) row has no rules to edit";
        EXPECT_TRUE(grid.item(0, 4)->font().underline());

        grid.item(0, 1)->setText(q("A1")); // typed into another row before the editor opens
        // The cell is made current and changed without leaving it, as when an operator types and
        // at once clicks "edit"; the value must be in the field by the time the window opens.
        grid.setCurrentCell(2, 2);
        grid.item(2, 2)->setText(q("c-value"));
        // A click on "edit" of row 3 (field C).
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualItemRect(grid.item(2, 4)).center());
        EXPECT_EQ(grid.currentRow(), 4) << "the field reached with Next stays selected";
        EXPECT_EQ(grid.item(4, 3)->text(), q("Yes")) << "the row shows what the editor stored";
        EXPECT_EQ(grid.item(2, 1)->text(), q("Renamed")) << "so does a row the editor left with Next";
        EXPECT_EQ(grid.item(0, 1)->text(), q("A1"));
        EXPECT_TRUE(grid.isEnabled());

        // Enter on the Properties column of row 2; Cancel there changes nothing.
        admin.Apply_Button->click();
        // The starting point for the check after Enter: only if nothing waits to be saved now can
        // the cancelled edit prove that it adds nothing.
        ASSERT_FALSE(admin.ZDX_NeedsSaving());
        grid.setCurrentCell(1, 4);
        grid.setFocus();
        QTest::keyClick(&grid, Qt::Key_Return);
        EXPECT_EQ(grid.currentRow(), 1);
        EXPECT_EQ(grid.item(1, 3)->text(), q("No"));
        EXPECT_FALSE(admin.ZDX_NeedsSaving()) << "a cancelled edit leaves nothing to save";

        // The (New) row's cell opens nothing.
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualItemRect(grid.item(5, 4)).center());
        // Still the two openings from above: the click on the (New) row did not open a third
        // window.
        EXPECT_EQ(rulesShown, 2);
        admin.Save_Button->click();
    };
    openAdmin();
    EXPECT_EQ(opened, (QStringList{q("C"), q("E"), q("B")}));
    restart();
    ASSERT_FALSE(HasFatalFailure());
    ZDX_Class& stored = *root->CurrentZDX();
    ASSERT_EQ(stored.Fields().Count(), 5);
    EXPECT_TRUE(stored.Fields().item_index(4)->IsMandatory());
    EXPECT_FALSE(stored.Fields().item_index(1)->IsMandatory()) << "cancelled";
    EXPECT_EQ(stored.Fields().item_index(2)->Default(), q("c-value"));
    EXPECT_EQ(stored.Fields().item_index(2)->Name(), q("Renamed")) << "not written back from a stale row";
    EXPECT_EQ(stored.Fields().item_index(0)->Name(), q("A1"));
}

// Works on the Groups tab without the designer: the group list is edited through New, Edit and a
// double-click, and its entries must follow what the dialog stores.
TEST_F(DefineZonesTest, TheGroupsTabsEditAndNewOpenTheGroupDialog)
{
    ZDX_Class& zdx = *root->CurrentZDX();
    zdx.Fields().Resize(4);
    for (int i = 0; i < 4; ++i)
        zdx.Fields().item_index(i)->setName(QString(QChar(u'A' + i)));
    ASSERT_TRUE(zdx.OMRGroups().AddNew(0, -1));
    zdx.OMRGroups().item_index(0)->setGroupName(q("Colour"));
    // Field numbers counted from 1, so these are A and B, as the list entry "(1) A, (2) B" shows.
    zdx.OMRGroups().item_index(0)->setMembers({1, 2});
    QStringList dialogNames;
    // One window callback stays in place and passes the dialog on to this function, which is
    // replaced before each opening. It has to be set by then, since calling an empty std::function
    // throws.
    std::function<void(ZDX_OMR_Group_Form&)> answer;
    onGroup = [&](ZDX_OMR_Group_Form& g) {
        dialogNames << g.GroupName_TextBox->text();
        answer(g);
    };
    onAdmin = [&](ZDX_Form& admin) {
        showAdminTab(admin, q("Groups"));
        QListWidget& list = *admin.OMRGroup_ListBox;
        ASSERT_EQ(list.count(), 1);
        EXPECT_EQ(list.item(0)->text(), q("Colour - (1) A, (2) B"));
        EXPECT_TRUE(admin.EditGroup_Button->isEnabled());
        EXPECT_TRUE(admin.DeleteGroup_Button->isEnabled());

        // New: a new group of fields C and D.
        answer = [&](ZDX_OMR_Group_Form& g) {
            // Rows 2 and 3 of the member list are fields 3 and 4, that is C and D. The group's
            // name is left as proposed, "Group 2".
            g.GroupMembers_ListBox->item(2)->setSelected(true);
            g.GroupMembers_ListBox->item(3)->setSelected(true);
            g.ValidHits_TextBox->setText(q("0-1"));
            g.Save_Button->click();
        };
        admin.NewGroup_Button->click();
        ASSERT_EQ(list.count(), 2);
        EXPECT_EQ(list.item(1)->text(), q("Group 2 - (3) C, (4) D"));

        // Edit with nothing selected opens nothing; a selected entry opens its group.
        list.clearSelection();
        admin.EditGroup_Button->click();
        // Only the opening through New has been recorded, so Edit without a selection did not show
        // the dialog.
        EXPECT_EQ(dialogNames.size(), 1);
        answer = [&](ZDX_OMR_Group_Form& g) {
            EXPECT_TRUE(g.GroupMembers_ListBox->item(0)->isSelected());
            EXPECT_FALSE(g.GroupMembers_ListBox->item(2)->isSelected());
            // C already belongs to the second group. A field may be a member of more than one: the
            // groups end up as {1, 2, 3} and {3, 4}.
            g.GroupMembers_ListBox->item(2)->setSelected(true);
            g.Save_Button->click();
        };
        list.item(0)->setSelected(true);
        admin.EditGroup_Button->click();
        EXPECT_EQ(list.item(0)->text(), q("Colour - (1) A, (2) B, (3) C"));

        // A double-click edits too; Cancel leaves the group as it was.
        answer = [&](ZDX_OMR_Group_Form& g) {
            g.GroupName_TextBox->setText(q("never"));
            g.Cancel_Button->click();
        };
        const QRect second = list.visualItemRect(list.item(1));
        // A real double-click starts with a single one, which selects the entry; the double-click
        // then edits the entry under the pointer.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, second.center());
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, second.center());
        EXPECT_EQ(list.item(1)->text(), q("Group 2 - (3) C, (4) D"));
        admin.Save_Button->click();
    };
    openAdmin();
    EXPECT_EQ(dialogNames, (QStringList{q("Group 2"), q("Colour"), q("Group 2")}));
    restart();
    ASSERT_FALSE(HasFatalFailure());
    ZDX_OMRGroup_Collection& groups = root->CurrentZDX()->OMRGroups();
    ASSERT_EQ(groups.Count(), 2);
    EXPECT_EQ(groups.item_index(0)->Members(), (QList<int32_t>{1, 2, 3}));
    EXPECT_EQ(groups.item_index(1)->GroupName(), q("Group 2"));
    EXPECT_EQ(groups.item_index(1)->ValidHits(), q("0-1"));
    EXPECT_EQ(groups.item_index(1)->Members(), (QList<int32_t>{3, 4}));
}

// The adjustment window changes the boxes of the page together. A value typed at the top goes to
// the boxes in the list, and a value it cannot use leaves the field alone or is cut to its limit.
TEST_F(DefineZonesTest, OMRAdjustmentResizesTheBoxesOfThePageAroundTheirCentres)
{
    onAdmin = [&](ZDX_Form& admin) {
        chooseTemplate(admin);
        if (HasFatalFailure()) return;
        admin.DefineTemplate_Button->click();
    };
    onOMR = [&](OMRSettings_Form& omr) {
        ASSERT_EQ(omr.Zone_Grid->rowCount(), 1);
        EXPECT_EQ(omr.Zone_Grid->item(0, OMRSettings_Form::ColWidth)->text(), q("40"));
        // The height stays blank, so only the width changes. The box from 100 to 140 has its
        // centre at 120, and 50 pixels around it run from 95 to 145, while top and bottom keep 200
        // and 240.
        omr.OMRZone_Width_Textbox->setText(q("50"));
        omr.OMRZone_Border_Textbox->setText(q("-5"));
        // More than 100 percent is cut to 100 in this window. The rules window of a single field
        // treats the same input differently and puts the default of 5 in its place.
        omr.Zone_Grid->item(0, OMRSettings_Form::ColMinFill)->setText(q("150"));
        omr.OK_Button->click();
    };
    onDesigner = [&](DefineZones_Form& f) {
        ZDX_Class& zdx = *root->CurrentZDX();
        // Clicked before a box exists: only the message appears and the settings window does not
        // open.
        f.Resize_OMR_Zones_Button->click();
        EXPECT_EQ(boxes.prompts().last(), q("There are no OMR zones for this page"));
        f.DrawNewOMRZone(100, 200, 140, 240, 1, q("1"), q("0"));
        // A value that differs from the one typed later, so that an applied "-5" could not go
        // unnoticed.
        zdx.Fields().item_index(0)->setZoneOMRBorderPercentage(7);
        f.Resize_OMR_Zones_Button->click();
        const auto box = zdx.Fields().item_index(0);
        EXPECT_EQ(zoneOf(*box), (Edges{95, 200, 145, 240}));
        EXPECT_EQ(box->HitFillMinimumPercentage(), 100);
        EXPECT_EQ(box->ZoneOMRBorderPercentage(), 7) << "a signed value is not applied";
        EXPECT_EQ(tags(f), QStringList{q("Z1")}) << "redrawn";
    };
    openAdmin();
}

// Goes through the rules window three times over: a full set of values that is stored, saves that
// are refused and must write nothing, and the same window opened for the field defaults.
TEST_F(DefineZonesTest, TheFieldRulesOpenOnANewFieldAndCheckEverythingBeforeWriting)
{
    onAdmin = [&](ZDX_Form& admin) {
        chooseTemplate(admin);
        if (HasFatalFailure()) return;
        admin.DefineTemplate_Button->click(); // ZoneCreationMode 0: Advanced
    };
    onDesigner = [&](DefineZones_Form& f) {
        ZDX_Fields_Collection& fields = root->CurrentZDX()->Fields();
        // Advanced: drawing a field opens its rules; they round-trip.
        onRules = [&](ZDX_Field_Form& r) {
            EXPECT_TRUE(r.windowTitle().endsWith(q(" - Properties for Field 1 (Field 1)")));
            EXPECT_EQ(r.ZDXFieldLeft_TextBox->text(), q("20"));
            EXPECT_FALSE(r.Next_Button->isEnabled());
            // The blanks around the name are dropped when it is stored.
            r.Field_Name_Textbox->setText(q("  Answer  "));
            r.Mandatory_Checkbox->setChecked(true);
            r.DisableDataEntry_Checkbox->setChecked(true);
            // Clicking the numeric type also fills the format list with numeric masks, so it has
            // to come before the format is picked by its index.
            r.optZoneType[1]->click();
            EXPECT_EQ(r.ZDXFormat_ComboBox->itemText(1), q("999.99")) << "the numeric formats";
            r.ZDXFormat_ComboBox->setCurrentIndex(1);
            r.ZDXRemoveFieldInputCharacters_TextBox->setText(q(" "));
            r.ZDXRemoveFieldCharacters_TextBox->setText(q("-"));
            r.optCase[2]->setChecked(true);
            r.ZDXMinLength_TextBox->setText(q("1"));
            r.ZDXMaxLength_TextBox->setText(q("3"));
            r.ZDXRangeFrom_TextBox->setText(q("1"));
            r.ZDXRangeTo_TextBox->setText(q("999"));
            // Neither this text nor the empty page number below is refused. They are stored as 0
            // zeros to fill and page 1.
            r.ZDXFillZeros_TextBox->setText(q("x"));
            r.ZDXFieldPageNumber_TextBox->clear();
            EXPECT_FALSE(r.HitValue_TextBox->isEnabled()) << "the OMR boxes wait for OMR";
            r.UseFieldAsOCRZone_CheckBox->setChecked(true);
            r.OCRConfidenceThreshold_TextBox->setText(q("70"));
            // Choosing OMR takes back the OCR choice and enables the OMR boxes. The confidence of
            // 70 typed for OCR is stored all the same, as the checks below show.
            r.UseFieldAsOMRZone_CheckBox->setChecked(true);
            EXPECT_FALSE(r.UseFieldAsOCRZone_CheckBox->isChecked()) << "one recognition type per field";
            EXPECT_TRUE(r.HitValue_TextBox->isEnabled());
            r.HitValue_TextBox->setText(q("7"));
            r.MissValue_TextBox->setText(q("-1"));
            r.HitFillMinimumPercentage_TextBox->setText(q("150"));
            r.HitFillMaximumPercentage_TextBox->setText(q("90"));
            r.HitFillQuestionablePercentage_TextBox->setText(q("3"));
            r.FieldOMRBorderPercentage_TextBox->setText(q("4"));
            r.FieldOMRAdjustedHeight_TextBox->setText(q("30"));
            r.FieldOMRAdjustedWidth_TextBox->setText(q("35"));
            // 150 is over 100, so OK replaces it with the default of 5, both in the box on the
            // window and in the field. The other percentages are in range and are stored as typed.
            r.OK_Button->click();
            EXPECT_EQ(r.HitFillMinimumPercentage_TextBox->text(), q("5")) << "over 100 takes the default";
        };
        f.Add_Button->click();
        drawRect(f, {20, 20, 60, 50});
        EXPECT_EQ(fieldDialogs, 1);
        ASSERT_EQ(fields.Count(), 1);
        ZDX_Field_Class& a = *fields.item_index(0);
        EXPECT_EQ(a.name(), q("Answer"));
        EXPECT_TRUE(a.IsMandatory());
        EXPECT_TRUE(a.DisableDataEntry());
        EXPECT_TRUE(a.IsNumeric());
        EXPECT_FALSE(a.IsDate());
        EXPECT_EQ(a.IndexCase(), 2);
        EXPECT_EQ(a.Format(), q("999.99"));
        EXPECT_EQ(a.InputCharactersToRemove(), q(" "));
        EXPECT_EQ(a.CharactersToRemove(), q("-"));
        EXPECT_EQ(a.MaxLength(), 3);
        EXPECT_EQ(a.RangeTo(), q("999"));
        EXPECT_EQ(a.FillZeros(), 0);
        EXPECT_EQ(a.ZonePageNumber(), 1);
        EXPECT_FALSE(a.UseZoneAsOCRZone());
        EXPECT_EQ(a.OCRConfidenceThreshold(), 70);
        EXPECT_TRUE(a.UseZoneAsOMRZone());
        EXPECT_EQ(a.HitValue(), q("7"));
        EXPECT_EQ(a.MissValue(), q("-1"));
        EXPECT_EQ(a.HitFillMinimumPercentage(), 5);
        EXPECT_EQ(a.HitFillMaximumPercentage(), 90);
        EXPECT_EQ(a.HitFillQuestionablePercentage(), 3);
        EXPECT_EQ(a.ZoneOMRBorderPercentage(), 4);
        EXPECT_EQ(a.ZoneOMRAdjustedHeight(), 30);
        EXPECT_EQ(a.ZoneOMRAdjustedWidth(), 35);
        EXPECT_EQ(f.ZoneName_Label->text(), q("1. Answer"));

        // Refused saves write nothing, the data type included; Cancel keeps the field.
        onRules = nullptr;
        // With no callback set, this field's rules window closes unsaved, so the field keeps its
        // proposed name, "Field 2", which the later title check relies on.
        f.Add_Button->click();
        drawRect(f, {100, 20, 140, 50});
        ASSERT_EQ(fields.Count(), 2);
        onRules = [&](ZDX_Field_Form& r) {
            // While the template's objects are defined the editor stays on its field and
            // has no Cancel button (the close box still leaves without saving).
            EXPECT_FALSE(r.Next_Button->isEnabled());
            EXPECT_FALSE(r.Cancel_Button->isEnabled());
            // The date type is chosen here although the field is stored as numeric. After the
            // refused saves the field must still be numeric, which shows that the checks come
            // before the first write.
            r.optZoneType[2]->setChecked(true);
            r.ZDXMinLength_TextBox->setText(q("5"));
            r.ZDXMaxLength_TextBox->setText(q("3"));
            r.OK_Button->click();
            EXPECT_EQ(boxes.prompts().last(), q("Minimum length cannot exceed maximum length!"));
            EXPECT_EQ(r.Rule_SSTab->currentIndex(), 0);
            r.ZDXMinLength_TextBox->setText(q("1"));
            r.ZDXRangeFrom_TextBox->setText(q("1"));
            r.ZDXRangeTo_TextBox->clear();
            // One OK gives two messages here: the upper value is missing, and being empty it is
            // also shorter than the minimum length of 1.
            const qsizetype before = boxes.prompts().size();
            r.OK_Button->click();
            EXPECT_EQ(boxes.prompts().mid(before),
                      (QStringList{q("Both range values must be specified!"),
                                   q("A range value is less than the minimum allowed length!")}));
            r.ZDXRangeFrom_TextBox->clear();
            // The field is numeric again, so a hit value of "Y" cannot be stored in it. The window
            // also turns to the tab with the wrong value, so the operator sees where to correct
            // it.
            r.optZoneType[1]->setChecked(true);
            r.UseFieldAsOMRZone_CheckBox->setChecked(true);
            r.HitValue_TextBox->setText(q("Y"));
            r.OK_Button->click();
            EXPECT_EQ(boxes.prompts().last(), q("The OMR Hit Value should be a numeric value!"));
            EXPECT_EQ(r.Rule_SSTab->tabText(r.Rule_SSTab->currentIndex()), q("OCR/ICR/OMR"));
            EXPECT_TRUE(r.windowTitle().contains(q("Field 1 (Answer)")))
                << "a refused save stays on the field";
            r.reject();
        };
        f.Select_Button->click();
        click(f, {40, 35});
        // F4 acts on the selected object, so the click has to come first.
        QTest::keyClick(f.notNotate->viewport(), Qt::Key_F4);
        EXPECT_TRUE(a.IsNumeric()) << "the data type was not written";
        EXPECT_FALSE(a.IsDate());
        EXPECT_EQ(a.MaxLength(), 3);
        EXPECT_FALSE(root->CurrentZDX()->Fields().item_index(1)->UseZoneAsOMRZone());

        // The second field's rules from its zone; the field defaults come from Defaults.
        onRules = [&](ZDX_Field_Form& r) {
            EXPECT_TRUE(r.windowTitle().endsWith(q(" - Properties for Field 2 (Field 2)")));
            // In the designer the way back is closed as well: the window stays with the field that
            // was clicked, although a field comes before it.
            EXPECT_FALSE(r.Previous_Button->isEnabled());
            r.Field_Name_Textbox->setText(q("Second"));
            r.OK_Button->click();
        };
        click(f, {120, 35});
        QTest::keyClick(f.notNotate->viewport(), Qt::Key_F4);
        EXPECT_EQ(fields.item_index(1)->name(), q("Second"));
        // The same window class, now editing the values that new fields start with. There is no
        // field to step to, and an empty name is accepted here.
        onRules = [&](ZDX_Field_Form& r) {
            EXPECT_TRUE(r.windowTitle().endsWith(q(" - Field Property Defaults")));
            EXPECT_FALSE(r.Next_Button->isEnabled());
            r.Field_Name_Textbox->clear();
            r.ZDXMaxLength_TextBox->setText(q("20"));
            EXPECT_FALSE(r.Barcodes_ComboBox->isEnabled());
            r.UseFieldAsBCRZone_CheckBox->setChecked(true);
            r.Barcodes_ComboBox->setCurrentIndex(r.Barcodes_ComboBox->findText(q("CODE 39")));
            r.ReadBarcodeNumber_TextBox->clear();
            r.BarcodeStartsWith_TextBox->setText(q(" AB "));
            r.BarcodeMinimumLength_Textbox->setText(q("3"));
            r.OK_Button->click();
        };
        // Defaults shows the creation prompt as well; without this callback the test would leave
        // it with no button pressed.
        onPrompt = [&](ZDX_CreationPrompt_Form& p) { p.Next_Button->click(); };
        f.Defaults_Button->click();
        EXPECT_EQ(root->CurrentZDX()->FieldDefaults().MaxLength(), 20)
            << "a blank name is fine for the defaults";
        EXPECT_EQ(promptsShown, QStringList{q("Field Creation Prompt Options")});
    };
    openAdmin();
}

// Opens the adjustment window directly, without the designer. It takes a list of field positions
// counted from 0, so {0} is the one field made here and {} is a page without boxes.
TEST_F(DefineZonesTest, OMRSettingsApplyThenCancelCountsAsAppliedAndAnEmptyListStoresNothing)
{
    ZDX_Class& zdx = *root->CurrentZDX();
    ASSERT_TRUE(zdx.Fields().AddNew(0, -1));
    const auto box = zdx.Fields().item_index(0);
    box->setName(q("Yes"));
    box->setZoneLeft(100);
    box->setZoneRight(140);
    box->setZoneTop(200);
    box->setZoneBottom(240);
    onOMR = [&](OMRSettings_Form& omr) {
        omr.Zone_Grid->item(0, OMRSettings_Form::ColName)->setText(QString());
        omr.Zone_Grid->item(0, OMRSettings_Form::ColHeight)->setText(q("41"));
        omr.Zone_Grid->item(0, OMRSettings_Form::ColQuestionable)->setText(q("2.5"));
        omr.Apply_Button->click();
        // Apply has already written the changes, so the Cancel after it has nothing left to take
        // back.
        omr.Cancel_Button->click();
    };
    OMRSettings_Form dialog;
    dialog.ShowSettings({0});
    EXPECT_FALSE(dialog.UserCancelled()) << "Apply before Cancel counts";
    EXPECT_EQ(box->name(), QString()) << "a blank name is stored";
    // The centre of 200 to 240 is 220. Half of 41 is taken as a whole number, 20, so the edges
    // come out at 200 and 240 again.
    EXPECT_EQ(zoneOf(*box), (Edges{100, 200, 140, 240})) << "an odd height loses one pixel";
    EXPECT_EQ(box->HitFillQuestionablePercentage(), 1) << "not a whole number: unchanged";

    onOMR = [&](OMRSettings_Form& omr) {
        EXPECT_FALSE(omr.Zone_Grid->isEnabled());
        // The window still accepts a width, but with no rows there is no field it could go to; the
        // box from above must keep its zone.
        omr.OMRZone_Width_Textbox->setText(q("10"));
        omr.OK_Button->click();
    };
    OMRSettings_Form empty;
    empty.ShowSettings({});
    EXPECT_EQ(zoneOf(*box), (Edges{100, 200, 140, 240}));
}

// In mode 0 no ZDX is involved. The caller passes the page image and a zone list in the
// recognition globals, and the designer returns its result in the same list.
TEST_F(DefineZonesTest, AdHocZonesComeBackAsAZoneListAndTheCloseBoxKeepsTheInput)
{
    // Mode 0, as page OCR opens it through the designer the main window installed.
    RecognitionGlobals& g = Recognition();
    g.ZoneImagePath = tmp.file(q("page.tif"));
    ASSERT_TRUE(TiffTestFiles::writeBilevel(g.ZoneImagePath, {1}));
    g.ActiveZonePage = 1;
    g.DefinedZones.clear();
    onDesigner = [&](DefineZones_Form& f) {
        EXPECT_TRUE(f.windowTitle().endsWith(q(" - Define Adhoc OCR Field(s)")));
        EXPECT_FALSE(f.ObjectType_ComboBox->isEnabled());
        EXPECT_FALSE(f.NextPage_Button->isEnabled());
        f.Add_Button->click();
        drawRect(f, {10, 20, 110, 70});
        drawRect(f, {200, 100, 300, 150});
        EXPECT_EQ(f.notNotate->text(f.notNotate->lastElement()), QString()) << "ad-hoc zones carry no tag";
    };
    ASSERT_TRUE(OCR_Code::ShowDefineZonesForm());
    // Each item holds left, top, right, bottom and the image's two resolutions, ended by a colon.
    // The items stand in drawing order.
    EXPECT_EQ(g.DefinedZones, q("10,20,110,70,200,200:200,100,300,150,200,200:"));

    // Nothing drawn: an empty list.
    onDesigner = nullptr;
    // The list is input and output at once, so it is emptied first; otherwise the zones of the run
    // before would be loaded again.
    g.DefinedZones.clear();
    ASSERT_TRUE(OCR_Code::ShowDefineZonesForm());
    EXPECT_EQ(g.DefinedZones, QString());

    // The close box returns what the caller put in.
    g.DefinedZones = q("1,2,3,4,300,300:");
    // With this the fixture leaves by the close box, so the list is not written and the zone that
    // was put in comes back with its 300 dpi.
    closeWithButton = false;
    ASSERT_TRUE(OCR_Code::ShowDefineZonesForm());
    EXPECT_EQ(g.DefinedZones, q("1,2,3,4,300,300:"));
}

// In mode 2 the designer edits a single area for its caller. The coordinates are taken as page
// pixels as they stand; only the resolution written behind them is that of the loaded image.
TEST_F(DefineZonesTest, AFieldAreaIsDrawnAtLoadAndReturnedAtTheImageResolution)
{
    // Mode 2: the field editor's area, given at 300 dpi, returned at the image's 200 dpi.
    RecognitionGlobals& g = Recognition();
    g.ZoneImagePath = tmp.file(q("template.tif"));
    ASSERT_TRUE(TiffTestFiles::writeBilevel(g.ZoneImagePath, {1, 2}));
    g.ActiveZonePage = 1;
    g.TemplateZoneMode = true;
    g.DefinedZones = q("10,20,110,70,300,300:");
    onDesigner = [&](DefineZones_Form& f) {
        EXPECT_TRUE(f.windowTitle().endsWith(q(" - Define Default Template Field")));
        ASSERT_EQ(f.notNotate->count(), 1);
        // QRect takes a width and a height: 110 - 10 = 100 and 70 - 20 = 50.
        EXPECT_EQ(f.notNotate->rect(f.notNotate->lastElement()), QRect(10, 20, 100, 50));
        EXPECT_TRUE(f.NextPage_Button->isEnabled()) << "pages turn in mode 2";
        // Moved with the pointer: still no model change, only the list.
        drag(f, {50, 40}, {60, 45});
    };
    DefineZones_Form designer(nullptr, nullptr);
    designer.ShowForm(2);
    // The drag moved the zone by 10 and 5, so 10,20,110,70 becomes 20,25,120,75. It worked without
    // a click on Select, as no Add mode was on.
    EXPECT_EQ(g.DefinedZones, q("20,25,120,75,200,200:"));
}

// Both tools use the same drag as drawing does but must leave no object behind. The ruler switches
// itself off after one measurement, while the area zoom stays on until it is turned off.
TEST_F(DefineZonesTest, AreaZoomAndRulerMeasureWhatIsDragged)
{
    RecognitionGlobals& g = Recognition();
    g.ZoneImagePath = tmp.file(q("page.tif"));
    ASSERT_TRUE(TiffTestFiles::writeBilevel(g.ZoneImagePath, {1}));
    g.ActiveZonePage = 1;
    onDesigner = [&](DefineZones_Form& f) {
        const QSize image(f.picOCRzones->image().width(), f.picOCRzones->image().height());
        f.mnuPopupRuler->trigger();
        EXPECT_TRUE(f.RulerMode());
        drag(f, {100, 100}, {180, 130});
        EXPECT_EQ(f.Dimensions_Label->text(), q("W = 80 pixels, H = 30 pixels"));
        EXPECT_FALSE(f.RulerMode()) << "one measurement";
        EXPECT_DOUBLE_EQ(f.picOCRzones->zoom(), 1.0);

        f.mnuZoomArea->trigger();
        // A band a quarter as wide and high as the image is stretched over the view, so the zoom
        // goes from 1.0 to 4.0. The tolerance covers the whole-number division of the image size.
        drag(f, {0, 0}, {image.width() / 4, image.height() / 4});
        EXPECT_NEAR(f.picOCRzones->zoom(), 4.0, 0.05);
        EXPECT_TRUE(f.AreaMode()) << "area mode stays on";
        EXPECT_EQ(f.notNotate->count(), 0) << "zoom drags draw nothing";

        // Taken from the view instead of assuming 4.0, so the check of the zoom-out step can be
        // strict: one click divides the zoom by 1.3.
        const double before = f.picOCRzones->zoom();
        f.ZoomOut_Button->click();
        EXPECT_NEAR(f.picOCRzones->zoom(), before / 1.3, 1e-9);
    };
    DefineZones_Form designer(nullptr, nullptr);
    designer.ShowForm(0);
}

// Draws a point around a printed word and tries it with the real reader before it is accepted,
// then opens its properties by key and by double-click.
TEST_F(DefineZonesTest, ARegistrationPointDrawnOnTheTemplateIsTestedWithThePointReader)
{
    // A printed form at 300 dpi; "NORTHWEST" lies near its top-left corner.
    const ZoneFormPages::Form printed = ZoneFormPages::drawForm(1, 2);
    const QRect mark = printed.marks[0].box;
    TempFolder programFolder;
    programFolder.write(q("ENGLISH.WDC"), "dictionary");
    root->setApplicationPath(programFolder.path());
    // A threshold of 0 keeps low confidence from rejecting a word that was read correctly.
    root->CurrentJob()->setOCRConfidenceThreshold(0);
    onAdmin = [&](ZDX_Form& admin) {
        chosen = tmp.file(q("printed.tif"));
        ASSERT_TRUE(ZoneFormPages::writePages(chosen, {ZoneFormPages::templatePage(printed)}));
        admin.ChooseTemplate_Button->click();
        chosen.clear();
        admin.DefineTemplate_Button->click();
    };
    int opened = 0;
    onPoint = [&](ZDX_RegoPoint_Form& point) {
        ++opened;
        // The later openings only prove that the window appears; answerModal presses OK after this
        // return, and the stored point stays as the first run left it.
        if (opened > 1) return; // the properties opened again: OK as it stands
        EXPECT_EQ(point.windowTitle(), q("Registration Point 1"));
        EXPECT_TRUE(point.Before_ImagXpress->hasImage()) << "the search area is shown at load";

        // Refused tests: a search area below 100 %.
        point.SearchAreaPercentage_TextBox->setText(q("99"));
        point.Test_Button->click();
        EXPECT_EQ(boxes.prompts().last(), q("Invalid search area percentage specified, must be >= 100!"));
        // Empty boxes take their defaults; a colour above 255 is cut to 255.
        point.SearchAreaPercentage_TextBox->clear();
        // Index 1 is the upper end of the red range, as the stored ColourRedEnd shows later.
        // Refresh corrects the boxes without running the reader.
        point.Colour_Red_Textbox[1]->setText(q("300"));
        point.Refresh_Button->click();
        EXPECT_EQ(point.SearchAreaPercentage_TextBox->text(), q("100"));
        EXPECT_EQ(point.Colour_Red_Textbox[1]->text(), q("255"));

        // The reader finds the word and where it starts.
        point.SearchAreaPercentage_TextBox->setText(q("200"));
        // Typed in lower case on purpose: the printed capitals must still be found.
        point.SearchText_TextBox->setText(q("northwest"));
        point.Test_Button->click();
        EXPECT_EQ(point.FoundText_TextBox->text().toUpper(), q("NORTHWEST"));
        EXPECT_NEAR(point.X_TextBox->text().toInt(), mark.left(), 12);
        EXPECT_NEAR(point.Y_TextBox->text().toInt(), mark.top(), 12);
        EXPECT_TRUE(point.OK_Button->isEnabled());
        EXPECT_TRUE(point.After_ImagXpress->hasImage());

        // A word that is not there: nothing found, OK disabled.
        point.SearchText_TextBox->setText(q("SOUTHEAST"));
        point.Test_Button->click();
        // A failed test also clears what the successful one had shown: no text and position 0. OK
        // is disabled, so a point that was not found cannot be stored.
        EXPECT_EQ(point.FoundText_TextBox->text(), QString());
        EXPECT_EQ(point.X_TextBox->text(), q("0"));
        EXPECT_FALSE(point.OK_Button->isEnabled());
        // The right word is tested once more because OK has just been disabled. answerModal
        // presses OK after this callback, and the point's position comes from this last test.
        point.SearchText_TextBox->setText(q("NORTHWEST"));
        point.Test_Button->click();
    };
    onDesigner = [&](DefineZones_Form& f) {
        chooseType(f, DefineZones_Form::TypeRego);
        f.Add_Button->click();
        // 15 pixels of margin around the word make the zone; with a search area of 200 percent the
        // reader looks beyond it.
        drawRect(f, {mark.left() - 15, mark.top() - 15, mark.right() + 15, mark.bottom() + 15});
        ASSERT_EQ(opened, 1);
        // Its properties again: F4 on the selected point, and a double-click.
        f.Select_Button->click();
        // The left edge of the word is 15 pixels inside the zone, so the click takes the point as
        // a whole and not its border.
        click(f, {mark.left(), mark.center().y()});
        QTest::keyClick(f.notNotate->viewport(), Qt::Key_F4);
        EXPECT_EQ(opened, 2);
        QTest::mouseDClick(f.notNotate->viewport(), Qt::LeftButton, {}, f.notNotate->fromPage(mark.center()));
        // A double-click opens the window later, from the event loop, so the test waits for the
        // count to change instead of checking it at once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return opened == 3; }, kStateWaitMs))
            << "the properties open once, deferred";
    };
    openAdmin();
    ZDX_TemplatePage_Class& page = *root->CurrentZDX()->TemplatePages().item_index(0);
    ASSERT_EQ(page.points().Count(), 1);
    ZDX_Point_Class& point = *page.points().item_index(0);
    EXPECT_EQ(point.SearchText(), q("NORTHWEST"));
    EXPECT_EQ(point.SearchAreaPercent(), 200);
    // 300 was typed and cut to 255 before it was stored.
    EXPECT_EQ(point.ColourRedEnd(), 255);
    EXPECT_NEAR(point.posX(), mark.left(), 12);
    EXPECT_TRUE(point.PointEnabled());
}

// The whole way of a form: zones drawn on the template with its values in place, rules set for
// each field, saved, read back, and then used on a scan that does not lie exactly like the
// template.
TEST_F(DefineZonesTest, AFormDesignedWithTheMouseReadsItsScannedCopies)
{
    // A printed form: its fields' zones are dragged over the values on the template, each
    // new field's rules set in the rules window, and an omit region dragged over a stamp;
    // then a shifted scan of a copy is read through the drawn zones and the rules.
    const ZoneFormPages::Form printed = ZoneFormPages::drawForm(2, 4);
    TempFolder programFolder;
    programFolder.write(q("ENGLISH.WDC"), "dictionary");
    root->setApplicationPath(programFolder.path());
    QList<QRect> drawn;
    onAdmin = [&](ZDX_Form& admin) {
        chosen = tmp.file(q("printed.tif"));
        ASSERT_TRUE(ZoneFormPages::writePages(chosen, {ZoneFormPages::templatePage(printed)}));
        admin.ChooseTemplate_Button->click();
        chosen.clear();
        admin.DefineTemplate_Button->click(); // Advanced: each new field's rules open
        admin.Save_Button->click();
    };
    // Counts the rules windows. They open in drawing order, so the count is also the position of
    // the printed field whose rules are due. It is raised as the field is taken, so it is 1 while
    // the first field is handled.
    int ruled = 0;
    onRules = [&](ZDX_Field_Form& r) {
        // The rules the printed field needs: its type, format and the blanks to drop.
        const ZoneFormPages::FormField& printedField = printed.fields[ruled++];
        if (printedField.numeric) r.optZoneType[1]->click();
        r.ZDXFormat_ComboBox->setEditText(printedField.format);
        r.ZDXRemoveFieldInputCharacters_TextBox->setText(printedField.remove);
        // Test becomes usable only when a recognition type is chosen, so the OCR box is checked
        // before the test below.
        EXPECT_FALSE(r.Test_Button->isEnabled()) << "no reader chosen yet";
        r.UseFieldAsOCRZone_CheckBox->setChecked(true);
        r.OCRConfidenceThreshold_TextBox->setText(q("0"));
        // The recognition test reads the drawn zone of the template (the first zone still
        // holds the stamp its omit region will leave out).
        r.Test_Button->click();
        // The first zone still holds the printed stamp beside its value, since the omit region is
        // drawn after the fields. For it only the first four characters are compared; the other
        // fields must give their complete value after the rules were applied.
        if (ruled > 1)
            EXPECT_EQ(r.Validated_Field_Value_ComboBox->currentText(), printedField.value)
                << "field " << ruled;
        else
            EXPECT_TRUE(r.Field_Value_TextBox->text().startsWith(printedField.value.left(4)));
        r.OK_Button->click();
    };
    onDesigner = [&](DefineZones_Form& f) {
        f.picOCRzones->setZoom(0.5);
        f.Add_Button->click();
        // Clearing the lowest bit makes a coordinate even, so a left edge of 161 becomes 160, and
        // a width of 75 is raised to 76. An odd page pixel would fall between two screen pixels at
        // this zoom, and the stored zone would differ from the drawn one.
        for (const ZoneFormPages::FormField& field : printed.fields) {
            // Even page pixels fall on whole screen pixels at 50 %.
            const QRect zone(field.zone.left() & ~1, field.zone.top() & ~1, (field.zone.width() + 1) & ~1,
                             (field.zone.height() + 1) & ~1);
            // Scrolled before each drag so that the zone and 40 pixels around it are in view; the
            // events work with positions inside the viewport.
            f.picOCRzones->setScrollPosition(zone.topLeft() - QPoint(40, 40));
            QCoreApplication::processEvents();
            drawRect(f, {zone.left(), zone.top(), zone.left() + zone.width(), zone.top() + zone.height()});
            // The rounded rectangle is kept, because it and not the printed one is what the stored
            // zone must equal.
            drawn << zone;
        }
        // The "PAID" stamp inside the first zone is left out by an omit region.
        chooseType(f, DefineZones_Form::TypeOmit);
        f.Add_Button->click();
        const QRect omit = printed.omitZone;
        f.picOCRzones->setZoom(1.0); // a small region close to the field's edges: zoomed in
        f.picOCRzones->setScrollPosition(omit.topLeft() - QPoint(40, 40));
        QCoreApplication::processEvents();
        // Dragged up from its bottom-right corner: its top lies on the field's top edge,
        // where a press would take the field's edge.
        drag(f, {omit.right() + 1, omit.bottom() + 1}, {omit.left(), omit.top()});
    };
    openAdmin();
    restart();
    ASSERT_FALSE(HasFatalFailure());
    // restart() has made a new settings object, so the program folder with the dictionary has to
    // be set again before the reader runs.
    root->setApplicationPath(programFolder.path());
    ZDX_Class& zdx = *root->CurrentZDX();
    ASSERT_TRUE(zdx.Load());
    ASSERT_EQ(zdx.Fields().Count(), printed.fields.size());
    ZDX_TemplatePage_Class& page = *zdx.TemplatePages().item_index(0);
    ASSERT_EQ(page.OmitZones().Count(), 1);
    const QRect o = printed.omitZone;
    // ZoneRect takes left, right, top, bottom, unlike Edges. The + 1 is there because
    // QRect::right() and bottom() name the last pixel inside.
    EXPECT_EQ(page.OmitZones().item_index(0)->GetRect(),
              (ZoneRect{o.left(), o.right() + 1, o.top(), o.bottom() + 1}));

    ZoneFormPages::Scan scan;
    // At 300 dpi, 0.4 mm is about 4.7 pixels and 0.3 mm about 3.5, so the values sit slightly off
    // the zones drawn on the template.
    scan.dxMm = 0.4;
    scan.dyMm = 0.3;
    const QString copy = tmp.file(q("copy.tif"));
    ASSERT_TRUE(ZoneFormPages::writePages(copy, {ZoneFormPages::scanForm(printed, scan)}));
    const OCR_Code::PageAlignment alignment = OCR_Code::AlignmentByResolution(300, 300, 300, 300);
    for (int i = 0; i < printed.fields.size(); ++i) {
        ZDX_Field_Class& field = *zdx.Fields().item_index(i);
        EXPECT_EQ(zoneOf(field), (Edges{drawn[i].left(), drawn[i].top(), drawn[i].left() + drawn[i].width(),
                                        drawn[i].top() + drawn[i].height()}));
        ImageControl work, second;
        // Reads the copy with the zone as it was saved, so a zone or rule damaged by the save
        // would show up here as a wrong value.
        const QString read = OCR_Code::DoOCR_Internal(
            work, zdx, i, OCR_Code::IndexPanelMode, copy, 1, field.ZoneLeft(), field.ZoneTop(),
            field.ZoneRight(), field.ZoneBottom(), 300, 300, &second, false, &alignment);
        // The raw text still has blanks and lacks the format; ValidateZone applies the field's
        // rules to it, and only that result is compared with the printed value.
        EXPECT_EQ(OCR_Code::ValidateZone(field, read), printed.fields[i].value) << "field " << i + 1;
    }
}

// A printed form of ten fields: five typed values (invoice, amount, account, customer, a
// second invoice; the "PAID" stamp in the first zone), a date, a Code 128 barcode and a
// column of three tick boxes. The copies tick one box each.
struct TenFieldForm
{
    ZoneFormPages::Form typed;
    QRect dateZone;
    QString date;
    QRect barcodeZone;
    QString barcode;
    QPoint ticksAt;        // where the tick-box block sits on the page
    QList<QRect> boxes;    // page pixels
    QList<QRect> allZones; // the data fields' zones in drawing order
};

QImage tenFieldPage(const TenFieldForm& form, const QList<TickBoxPages::Mark>& marks)
{
    QImage page = form.typed.image.copy();
    QPainter p(&page);
    p.setPen(Qt::black);
    p.setFont(ZoneFormPages::pixelFont(QStringLiteral("DejaVu Sans"), 9));
    p.drawText(160, 1040, QStringLiteral("Date:"));
    p.setFont(ZoneFormPages::pixelFont(QStringLiteral("DejaVu Sans"), 13));
    p.drawText(160, 1150, form.date);
    p.drawImage(1400, 1000, barcodeSymbol(ZXing::BarcodeFormat::Code128, form.barcode.toStdString(), 3));
    p.drawImage(form.ticksAt, TickBoxPages::drawTickForm(300, marks).page.toQImage());
    return page;
}

// Works out where the parts added by tenFieldPage will lie, without drawing the page. The date
// zone comes from measuring the text with the same font and size, the barcode zone from the size
// of the symbol itself.
TenFieldForm drawTenFieldForm()
{
    TenFieldForm form;
    form.typed = ZoneFormPages::drawForm(3, 5);
    form.date = QStringLiteral("2024-12-25");
    form.barcode = QStringLiteral("VLM-20417");
    const QFontMetrics dateMetrics(ZoneFormPages::pixelFont(QStringLiteral("DejaVu Sans"), 13));
    // The margins are 30 pixels, but 190 on the right.
    form.dateZone =
        dateMetrics.tightBoundingRect(form.date).translated(160, 1150).adjusted(-30, -30, 190, 30);
    const QImage symbol = barcodeSymbol(ZXing::BarcodeFormat::Code128, form.barcode.toStdString(), 3);
    // Leaves white space around the symbol, 60 pixels at the sides and 40 above and below, as a
    // barcode reader needs a quiet zone beside the bars.
    form.barcodeZone = QRect(QPoint(1400, 1000), symbol.size()).adjusted(-60, -40, 60, 40);
    form.ticksAt = QPoint(1250, 2150);
    // The boxes are known relative to their own small page; shifting them by ticksAt gives their
    // places on the full page.
    for (const QRect& box :
         TickBoxPages::drawTickForm(
             300, {TickBoxPages::Mark::Empty, TickBoxPages::Mark::Empty, TickBoxPages::Mark::Empty})
             .boxes)
        form.boxes << box.translated(form.ticksAt);
    // This order decides the field numbers: five typed values, then date and barcode make fields 1
    // to 7. The tick boxes are left out because the designer finds them itself, and they become
    // fields 8 to 10.
    for (const ZoneFormPages::FormField& f : form.typed.fields)
        form.allZones << f.zone;
    form.allZones << form.dateZone << form.barcodeZone;
    return form;
}

// Replaces the image in a copy of the form and lets scanForm shift it by the given millimetres, so
// the form passed in can be used for further copies.
PixImage tenFieldScan(const TenFieldForm& form, const QList<TickBoxPages::Mark>& marks, double dxMm,
                      double dyMm)
{
    ZoneFormPages::Form printed = form.typed;
    printed.image = tenFieldPage(form, marks);
    ZoneFormPages::Scan scan;
    scan.dxMm = dxMm;
    scan.dyMm = dyMm;
    return ZoneFormPages::scanForm(printed, scan);
}

// The longest run: a ZDX of ten fields is designed with the mouse, saved and read again, and two
// scanned copies are then indexed in the main window. A mistake in a zone, a rule or a group shows
// up as a wrong entry in the list of ten values.
TEST_F(DefineZonesTest, ATenFieldFormDesignedWithTheMouseIndexesItsScannedCopiesThroughThePanel)
{
    // A blank ZDX "Forms" for the job the copies are indexed with.
    const QString out = tmp.file(q("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    // The ZDX "Forms" is named both as the last one used and as the job's own, so the designer and
    // the index panel work on the same one. The confidence threshold of 0 keeps readings from
    // being rejected.
    useSettings("\r\n[ZDX]\r\nZDXNames=\"Forms\"\r\nLastZDXName=\"Forms\"\r\n",
                "IntegrationType=\"ZDX\"\r\nZDXName=\"Forms\"\r\nDefOutputDirectory=\"" + out.toUtf8() +
                    "\"\r\nOCRDictionary=English\r\nOCRConfidenceThreshold=0\r\n");
    OcrProgramFolder().useFor(*root);
    ASSERT_EQ(root->CurrentZDX()->Fields().Count(), 0);

    using TickBoxPages::Mark;
    const TenFieldForm printed = drawTenFieldForm();
    const QList<ZoneFormPages::FormField>& typed = printed.typed.fields;
    QList<QRect> drawn;
    int ruled = 0;
    onRules = [&](ZDX_Field_Form& r) {
        // Counts the openings of the rules window: 1 to 5 are the typed values, 6 is the date, 7
        // the barcode. The eighth opening serves all three tick boxes through Next, which is why
        // ruled ends at 5 + 3 and not at 10.
        ++ruled;
        if (ruled <= typed.size()) {
            // A typed value: its name, type, format and the blanks to drop.
            const ZoneFormPages::FormField& f = typed[ruled - 1];
            r.Field_Name_Textbox->setText(f.label);
            if (f.numeric) r.optZoneType[1]->click();
            r.ZDXFormat_ComboBox->setEditText(f.format);
            r.ZDXRemoveFieldInputCharacters_TextBox->setText(f.remove);
            r.UseFieldAsOCRZone_CheckBox->setChecked(true);
            r.OCRConfidenceThreshold_TextBox->setText(q("0"));
            r.OK_Button->click();
        } else if (ruled == typed.size() + 1) {
            r.Field_Name_Textbox->setText(q("Date"));
            r.optZoneType[2]->click();
            // Chosen from the list, as the operator does: the lengths follow the mask.
            const int mask = r.ZDXFormat_ComboBox->findText(q("YYYY-MM-DD"));
            ASSERT_GE(mask, 0);
            r.ZDXFormat_ComboBox->setCurrentIndex(mask);
            // Setting the index does not emit textActivated, which only a user's choice does, so
            // it is sent by hand. It makes the window set the lengths from the mask: YYYY-MM-DD
            // has 10 characters.
            Q_EMIT r.ZDXFormat_ComboBox->textActivated(r.ZDXFormat_ComboBox->currentText());
            EXPECT_EQ(r.ZDXMaxLength_TextBox->text(), q("10"));
            r.UseFieldAsOCRZone_CheckBox->setChecked(true);
            r.OCRConfidenceThreshold_TextBox->setText(q("0"));
            r.OK_Button->click();
        } else if (ruled == typed.size() + 2) {
            r.Field_Name_Textbox->setText(q("Batch Code"));
            r.UseFieldAsBCRZone_CheckBox->setChecked(true);
            r.Barcodes_ComboBox->setCurrentIndex(r.Barcodes_ComboBox->findText(q("CODE 128")));
            r.OK_Button->click();
        } else {
            // The three detected boxes, from the Admin window's grid: Next from one to the
            // next, each given the bands that tell a tick from an empty box.
            for (int box = 0; box < 3; ++box) {
                EXPECT_TRUE(r.UseFieldAsOMRZone_CheckBox->isChecked()) << box;
                r.Field_Name_Textbox->setText(q("Option %1").arg(box + 1));
                // The border keeps the printed frame of the box out of the measurement. A tick
                // fills only a small part of the inside, so a hit starts at 8 percent, with 3
                // percent for the questionable readings.
                r.FieldOMRBorderPercentage_TextBox->setText(q("15"));
                r.HitFillMinimumPercentage_TextBox->setText(q("8"));
                r.HitFillQuestionablePercentage_TextBox->setText(q("3"));
                r.HitFillMaximumPercentage_TextBox->setText(q("90"));
                // Next saves the box and goes to the following one. After the third there is none
                // to go to, and OK below saves it.
                if (box < 2) r.Next_Button->click();
            }
            r.OK_Button->click();
        }
    };
    onLayout = [&](DefineOMRGroupZones_Form& layout) {
        layout.BoxHit_TextBox->setText(q("Y"));
        layout.BoxMiss_TextBox->setText(q("N"));
        // Option 1 is automatic detection; the three boxes come from the page, each with Y as its
        // hit value and N as its miss value.
        layout.DefineOMRGroupZonesByType_OptionButton[1]->click();
        layout.OK_Button->click();
    };
    onDesigner = [&](DefineZones_Form& f) {
        f.picOCRzones->setZoom(0.5);
        f.Add_Button->click();
        // The rules window of each field opens during its drag, so the order of this list is also
        // the order in which onRules counts.
        for (const QRect& zone : printed.allZones) {
            // Even page pixels fall on whole screen pixels at 50 %.
            const QRect even(zone.left() & ~1, zone.top() & ~1, (zone.width() + 1) & ~1,
                             (zone.height() + 1) & ~1);
            f.picOCRzones->setScrollPosition(even.topLeft() - QPoint(40, 40));
            QCoreApplication::processEvents();
            drawRect(f, {even.left(), even.top(), even.left() + even.width(), even.top() + even.height()});
            drawn << even;
        }
        // The stamp inside the first zone is left out by an omit region.
        chooseType(f, DefineZones_Form::TypeOmit);
        f.Add_Button->click();
        const QRect omit = printed.typed.omitZone;
        // Full size for the small omit region: at 50 percent its edges could not be placed to the
        // pixel.
        f.picOCRzones->setZoom(1.0);
        f.picOCRzones->setScrollPosition(omit.topLeft() - QPoint(40, 40));
        QCoreApplication::processEvents();
        drag(f, {omit.right() + 1, omit.bottom() + 1}, {omit.left(), omit.top()});
        // The tick boxes: a group drawn around them finds them.
        chooseType(f, DefineZones_Form::TypeGroup);
        f.Add_Button->click();
        // The margin keeps the boxes complete and the printed labels to their right outside. The
        // tick boxes come after the other objects, so their numbers follow the seven data fields.
        const QRect column(QPoint(printed.boxes[0].left() - 40, printed.boxes[0].top() - 40),
                           QPoint(printed.boxes[2].right() + 41, printed.boxes[2].bottom() + 40));
        f.picOCRzones->setScrollPosition(column.topLeft() - QPoint(40, 40));
        QCoreApplication::processEvents();
        drawRect(f, {column.left(), column.top(), column.right(), column.bottom()});
    };
    onAdmin = [&](ZDX_Form& admin) {
        chosen = tmp.file(q("printed.tif"));
        ASSERT_TRUE(ZoneFormPages::writePages(
            chosen, {ZoneFormPages::templatePage([&] {
                // Changes the image in a copy, since printed is needed again unchanged for the
                // scans further down.
                ZoneFormPages::Form blank = printed.typed;
                blank.image = tenFieldPage(printed, {Mark::Empty, Mark::Empty, Mark::Empty});
                return blank;
            }())}));
        admin.ChooseTemplate_Button->click();
        chosen.clear();
        admin.DefineTemplate_Button->click(); // Advanced: each new data field's rules open
        // Seven drawn fields and the three boxes detected inside the group area.
        ASSERT_EQ(root->CurrentZDX()->Fields().Count(), 10);
        // The boxes' rules through the grid's Properties column.
        showAdminTab(admin, q("Fields"));
        QTableWidget& grid = *admin.Zone_Grid;
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualItemRect(grid.item(7, 4)).center());
        // The click was on row 7, the first tick box, and Next was used twice, so the grid must
        // have followed to row 9.
        EXPECT_EQ(grid.currentRow(), 9);
        admin.Save_Button->click();
    };
    openAdmin();
    EXPECT_EQ(ruled, typed.size() + 3);
    restart();
    ASSERT_FALSE(HasFatalFailure());
    // The settings object was replaced by restart(), so the engine's folder has to be set up again
    // before the copies are read.
    OcrProgramFolder().useFor(*root);
    {
        ZDX_Class& zdx = *root->CurrentZDX();
        ASSERT_EQ(zdx.name(), q("Forms"));
        ASSERT_EQ(zdx.Fields().Count(), 10);
        ASSERT_EQ(zdx.OMRGroups().Count(), 1);
        EXPECT_EQ(zdx.OMRGroups().item_index(0)->Members(), (QList<int32_t>{8, 9, 10}));
    }

    // Two scanned copies, shifted a little, each ticking another box.
    const struct
    {
        // One copy uses a tick and the other a cross, and both kinds of mark must be read as Y.
        QList<Mark> marks;
        double dxMm, dyMm;
        QStringList options;
    } copies[] = {
        {{Mark::Empty, Mark::Ticked, Mark::Empty}, 0.4, 0.3, {q("N"), q("Y"), q("N")}},
        {{Mark::Crossed, Mark::Empty, Mark::Empty}, -0.3, 0.5, {q("Y"), q("N"), q("N")}},
    };
    int n = 0;
    for (const auto& copy : copies) {
        SCOPED_TRACE(++n);
        // Each copy starts with empty indexing globals and a new main window, so no value read
        // from the first copy can pass for one of the second. The window is also needed because
        // restart() destroyed the old one.
        Indexing() = IndexingGlobals{};
        form = std::make_unique<Main_Form>();
        const QString file = tmp.file(q("copy%1.tif").arg(n));
        ASSERT_TRUE(
            ZoneFormPages::writePages(file, {tenFieldScan(printed, copy.marks, copy.dxMm, copy.dyMm)}));
        form->gxLoadImageFile(file);
        ASSERT_TRUE(form->isDocumentLoaded());
        // The spy has to exist before F4 is triggered, because it records only what is emitted
        // after it was set up and the first field may be processed at once.
        QSignalSpy processed(form->indexPanel, &IndexPanel::fieldProcessed);
        ASSERT_TRUE(form->menus->mnuProfile->isEnabled());
        form->menus->mnuProfile->trigger(); // F4
        ASSERT_TRUE(caughtOrWait(processed)) << "the first field was not processed";
        QStringList expected;
        for (const ZoneFormPages::FormField& f : typed)
            expected << f.value;
        // Appending the list of options adds its three entries one by one, which brings the
        // expected values to ten, in field order.
        expected << printed.date << printed.barcode << copy.options;
        QStringList read;
        for (int i = 0; i < 10; ++i) {
            // F4 has already processed the first field; each of the others is reached with Next.
            // The index is checked before the value is read, so a step that did not happen ends
            // the test here instead of giving a value of the wrong field.
            if (i > 0) {
                form->indexPanel->NextZone_Button->click();
                ASSERT_EQ(form->indexPanel->PanelFieldIndex(), i);
            }
            read << form->FieldValue(i).trimmed();
        }
        EXPECT_EQ(read, expected);
    }
}

} // namespace
