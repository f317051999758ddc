/*
 * Collects the details of an Objective workflow item in a modal window and returns them as one
 * text. Browse clears the result with Form_Load, then ShowDialog fills the slip owners and object
 * types before the window blocks. Choosing a type lists its workflows, and a selected workflow
 * enables the frames for the slip's details. Each of the two lists of names has a parallel list of
 * ids, WorkflowIds and SlipOwnerIds, in which a row's index finds its id. Save joins the pieces
 * into ObjectiveWorkflowObjectID, which stays empty on Cancel.
 */
#include "forms/dms/ObjectiveWorkflowBrowse_Form.h"

#include "connectors/objective/Objective70_Code.h"
#include "forms/FormControls_Code.h"
#include "forms/Form_Code_Lists.h"
#include "forms/dms/ObjectiveTreeNodes.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/Trap.h"
#include "settings/RootSettings.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ObjectiveTreeNodes;

namespace {

const QString kWorkflowModule = QStringLiteral("ObjectiveWorkflowBrowse_Form");
const QString kWorkflowPositionKey = QStringLiteral("ObjectiveWorkflow");
// Stands between the pieces of the result, so whoever takes the result apart depends on this exact
// text, spaces included.
const QString kPieceSeparator = QStringLiteral(" || ");
constexpr int32_t kWorkflowListSize = 255;

QPushButton* workflowButton(QWidget* owner, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, owner);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// Puts content, and the button if there is one, side by side in a titled box. The stretch of 1
// gives spare width to the content and leaves the button at its own size. content must not be
// null.
QGroupBox* workflowFrame(QWidget* owner, const char* name, const QString& caption, QWidget* content,
                         QWidget* button = nullptr)
{
    auto* frame = new QGroupBox(caption, owner);
    frame->setObjectName(QLatin1String(name));
    // The boxes are created without a parent, so this gives them an owner that deletes them. It
    // also makes them follow the frame when workflowSelectionChanged enables or disables it.
    content->setParent(frame);
    auto* row = new QHBoxLayout(frame);
    row->addWidget(content, 1);
    if (button) {
        button->setParent(frame);
        row->addWidget(button);
    }
    return frame;
}

QComboBox* workflowComboBox(const char* name)
{
    auto* box = new QComboBox;
    box->setObjectName(QLatin1String(name));
    return box;
}

QLineEdit* workflowTextBox(const char* name)
{
    auto* box = new QLineEdit;
    box->setObjectName(QLatin1String(name));
    return box;
}

} // namespace

ObjectiveWorkflowBrowse_Form::ObjectiveWorkflowBrowse_Form(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ObjectiveWorkflowBrowse_Form"));
    setWindowTitle(QStringLiteral("Velmora - Insert Objective Workflow Item"));

    ObjectType_ComboBox = workflowComboBox("ObjectType_ComboBox");
    Object_Frame = workflowFrame(this, "Object_Frame", QStringLiteral("Select An Object Type"), ObjectType_ComboBox);
    Workflow_Combobox = workflowComboBox("Workflow_Combobox");
    BrowseWorkflows_Button = workflowButton(nullptr, "BrowseWorkflows_Button", QStringLiteral("..."));
    Workflow_Frame = workflowFrame(this, "Workflow_Frame", QStringLiteral("Select A Workflow"), Workflow_Combobox,
                                   BrowseWorkflows_Button);
    SlipOwner_Combobox = workflowComboBox("SlipOwner_Combobox");
    BrowseOwners_Button = workflowButton(nullptr, "BrowseOwners_Button", QStringLiteral("..."));
    SlipOwner_Frame = workflowFrame(this, "SlipOwner_Frame", QStringLiteral("Change Slip Owner"), SlipOwner_Combobox,
                                    BrowseOwners_Button);
    SlipTitlePrefix_Textbox = workflowTextBox("SlipTitlePrefix_Textbox");
    SlipTitle_Frame =
        workflowFrame(this, "SlipTitle_Frame", QStringLiteral("Add A Slip Title Prefix"), SlipTitlePrefix_Textbox);
    SlipComment_Textbox = workflowTextBox("SlipComment_Textbox");
    SlipComment_Frame =
        workflowFrame(this, "SlipComment_Frame", QStringLiteral("Add A Slip Comment"), SlipComment_Textbox);

    Scheduling_Frame = new QGroupBox(QStringLiteral("Modify Due Date/Time"), this);
    Scheduling_Frame->setObjectName(QStringLiteral("Scheduling_Frame"));
    DTPicker1 = new QDateTimeEdit(Scheduling_Frame);
    DTPicker1->setObjectName(QStringLiteral("DTPicker1"));
    DTPicker1->setCalendarPopup(true);
    DTPicker2 = new QDateTimeEdit(Scheduling_Frame);
    DTPicker2->setObjectName(QStringLiteral("DTPicker2"));
    auto* scheduleRow = new QHBoxLayout(Scheduling_Frame);
    scheduleRow->addWidget(DTPicker1);
    scheduleRow->addWidget(DTPicker2);

    Save_Button = workflowButton(this, "Save_Button", QStringLiteral("&Save"));
    Cancel_Button = workflowButton(this, "Cancel_Button", QStringLiteral("&Cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Save_Button);
    buttons->addWidget(Cancel_Button);

    auto* layout = new QVBoxLayout(this);
    for (QWidget* frame : {static_cast<QWidget*>(Object_Frame), static_cast<QWidget*>(Workflow_Frame),
                           static_cast<QWidget*>(SlipOwner_Frame), static_cast<QWidget*>(SlipTitle_Frame),
                           static_cast<QWidget*>(SlipComment_Frame), static_cast<QWidget*>(Scheduling_Frame)})
        layout->addWidget(frame);
    layout->addLayout(buttons);
    // No signal is connected yet and the workflow box is empty, so this call puts the detail
    // frames in their disabled starting state.
    workflowSelectionChanged();

    // A choice of the operator's in the type list lists that type's workflows.
    connect(ObjectType_ComboBox, &QComboBox::activated, this,
            &ObjectiveWorkflowBrowse_Form::BrowseWorkflows_Button_Click);
    connect(BrowseWorkflows_Button, &QPushButton::clicked, this,
            &ObjectiveWorkflowBrowse_Form::BrowseWorkflows_Button_Click);
    // Fires for changes made by code as well, which is why the listing code blocks the box's
    // signals while it refills it.
    connect(Workflow_Combobox, &QComboBox::currentIndexChanged, this,
            &ObjectiveWorkflowBrowse_Form::workflowSelectionChanged);
    connect(Save_Button, &QPushButton::clicked, this, &ObjectiveWorkflowBrowse_Form::Save_Button_Click);
    connect(Cancel_Button, &QPushButton::clicked, this, &ObjectiveWorkflowBrowse_Form::Cancel_Button_Click);
    DTPicker1->installEventFilter(this);
}

ObjectiveWorkflowBrowse_Form::~ObjectiveWorkflowBrowse_Form() = default;

QString ObjectiveWorkflowBrowse_Form::Browse(QWidget* owner, int32_t fieldIndex)
{
    ObjectiveWorkflowBrowse_Form form(owner);
    form.Form_Load();
    form.ShowDialog(fieldIndex);
    // Read after ShowDialog has returned. It is empty unless Save got past its check, so callers
    // need no separate result code.
    return form.ObjectiveWorkflowObjectID;
}

void ObjectiveWorkflowBrowse_Form::Form_Load()
{
    FormControls_Code::PositionFormFromSettings(*this, kWorkflowPositionKey, false);
    setWindowTitle(QStringLiteral("Velmora - Insert Objective Workflow Item"));
    ObjectiveWorkflowObjectID.clear();
    // Taken once for both pickers, so the date and the time come from the same instant even if
    // midnight passes in between.
    const QDateTime now = QDateTime::currentDateTime();
    DTPicker1->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    DTPicker1->setDateTime(now);
    DTPicker2->setDisplayFormat(QStringLiteral("HH:mm"));
    DTPicker2->setDateTime(now);
}

// Both lists are filled before ShowModal, which does not return until the window closes. A field
// with a single object type therefore opens with its workflows already listed.
void ObjectiveWorkflowBrowse_Form::ShowDialog(int32_t fieldIndex)
{
    LoadSlipOwners();
    FillObjectTypesComboBox(fieldIndex);
    ScreenPointer::set(ScreenPointer::Default);
    ShowModal(*this);
}

void ObjectiveWorkflowBrowse_Form::LoadSlipOwners()
{
    SlipOwner_Combobox->clear();
    // Cleared together with the box, and before the early returns below, so no ids of an earlier
    // load remain when the owners cannot be listed.
    SlipOwnerIds.clear();
    // Without a current ZDX the version is empty, which the next test treats like any version
    // other than 7.0.
    const QString version = TrapOr(kWorkflowModule, QStringLiteral("LoadSlipOwners"), QString(), [] {
        ZDX_Class* zdx = RequireSettings().CurrentZDX();
        return zdx ? zdx->ObjectiveVersion() : QString();
    });
    // Owners are listed for version 7.0 alone. Otherwise the box stays empty and Save writes an
    // empty owner piece.
    if (version != kVersion70) return;
    Objective::Library* library = LibraryOf(version);
    if (!library) return;
    QList<Hit> owners;
    QString refused;
    TrapQuietlyAndGoOn([&] {
        DropResult(SearchHits(*library, QStringLiteral("user"), AllUsersQuery(),
                   [](const QString& id) { return IdBeginsWith(id, u'u'); }, &owners, &refused), "a failed search leaves its reason in refused, told below");
    });
    TellRefused(refused);
    const QSignalBlocker quiet(SlipOwner_Combobox);
    // Name and id are added in the same pass, so row 3 of the box belongs to SlipOwnerIds[3]. The
    // box must not be sorted afterwards without its ids.
    for (const Hit& owner : owners) {
        SlipOwner_Combobox->addItem(owner.name);
        SlipOwnerIds << owner.id;
    }
    // No owner is chosen until the operator picks one.
    SlipOwner_Combobox->setCurrentIndex(-1);
}

// Turns the field's comma-separated setting into the list of types. "Document, Folder" becomes
// "document" and "folder", and a blank setting becomes "document" alone.
void ObjectiveWorkflowBrowse_Form::FillObjectTypesComboBox(int32_t fieldIndex)
{
    const QString setting = TrapOr(kWorkflowModule, QStringLiteral("FillObjectTypesComboBox"), QString(), [&] {
        ZDX_Class* zdx = RequireSettings().CurrentZDX();
        auto field = zdx ? zdx->Fields().item_index(fieldIndex) : nullptr;
        return field ? field->ObjectiveWorkflowObjectTypes() : QString();
    });
    QStringList types;
    if (setting.trimmed().isEmpty()) {
        types << QStringLiteral("document");
    } else {
        for (const QString& piece : setting.toLower().split(u','))
            types << piece.trimmed();
    }
    {
        const QSignalBlocker quiet(ObjectType_ComboBox);
        Form_Code::FillComboBox(*ObjectType_ComboBox, types, true, true);
        // No type is preselected, so with several types the workflows wait for the operator's
        // choice.
        ObjectType_ComboBox->setCurrentIndex(-1);
    }
    // With one type there is nothing to choose. Setting the index from code does not emit
    // activated, so the listing has to be called directly.
    if (types.size() == 1) {
        ObjectType_ComboBox->setCurrentIndex(0);
        BrowseWorkflows_Button_Click();
    }
}

// Lists the workflows for the current object type, replacing the earlier list. Three things call
// it: a choice in the type box, the browse button, and FillObjectTypesComboBox when there is a
// single type.
void ObjectiveWorkflowBrowse_Form::BrowseWorkflows_Button_Click()
{
    {
        // Emptying the box would otherwise emit an index change while WorkflowIds still holds the
        // old ids. The call after this block updates the frames once both are empty.
        const QSignalBlocker quiet(Workflow_Combobox);
        Workflow_Combobox->clear();
        WorkflowIds.clear();
    }
    workflowSelectionChanged();
    ScreenPointer::set(ScreenPointer::Hourglass);
    const QString objectType = ObjectType_ComboBox->currentText();
    if (!Trap(kWorkflowModule, QStringLiteral("BrowseWorkflows_Button_Click"), [&] {
        const QString typeId = Cut(Objective70_Code::GetObjective70ObjectTypeId(objectType));
        Objective::Library* library = Objective70_Code::Library();
        // An unknown type and a library that is not available share one message, and both leave
        // the workflow list empty.
        if (typeId.isEmpty() || !library) {
            MsgBox(QStringLiteral("The object type is invalid, it does not exist! Please use a valid object type."),
                   MsgBoxStyle::Critical);
        } else {
            QString ids;
            if (library->ObjPBGetAutostartWorkflowsForObjectType(typeId, &ids, kWorkflowListSize) != 0) {
                QString message;
                library->ObjPBGetErrorMsg(&message, kAttributeSize);
                MsgBox(QStringLiteral("Get Autostart Workflows error: ") + message, MsgBoxStyle::OKOnly);
            } else {
                QStringList names;
                // The ids come as one comma-separated text. "a1, a2,," gives "a1" and "a2": the
                // split drops empty pieces, and the trim and test below drop those made of blanks.
                for (const QString& piece : Cut(ids).split(u',', Qt::SkipEmptyParts)) {
                    const QString id = piece.trimmed();
                    if (id.isEmpty()) continue;
                    names << Objective70_Code::GetObjective70ObjectName(id);
                    // Grows in step with names, so the row chosen in the box is also the index of
                    // its id. The blank test above comes before both additions for that reason.
                    WorkflowIds << id;
                }
                const QSignalBlocker quiet(Workflow_Combobox);
                Workflow_Combobox->addItems(names);
                // The first workflow is preselected, so Save works at once if it is the right one.
                Workflow_Combobox->setCurrentIndex(names.isEmpty() ? -1 : 0);
            }
        }
        // Offers the type as the title prefix and overwrites what was typed there. It runs after
        // the two error messages above as well, since neither leaves the block.
        SlipTitlePrefix_Textbox->setText(objectType);
    }))
        MsgBox(QStringLiteral("The workflows could not be listed: ") + Err::current().description, MsgBoxStyle::Critical);
    // The box was filled with its signals blocked, so the frames have not yet followed the new
    // selection.
    workflowSelectionChanged();
    ScreenPointer::set(ScreenPointer::Default);
}

void ObjectiveWorkflowBrowse_Form::workflowSelectionChanged()
{
    const bool selected = Workflow_Combobox->currentIndex() >= 0;
    // The object type and workflow frames are left out, as the operator needs them to get a
    // workflow selected in the first place.
    for (QGroupBox* frame : {SlipOwner_Frame, SlipTitle_Frame, SlipComment_Frame, Scheduling_Frame})
        frame->setEnabled(selected);
}

void ObjectiveWorkflowBrowse_Form::Save_Button_Click()
{
    const int workflow = Workflow_Combobox->currentIndex();
    // Guards the lookup below: -1 means no workflow is selected, and the upper bound keeps the
    // index inside WorkflowIds. The window stays open after the message.
    if (workflow < 0 || workflow >= WorkflowIds.size()) {
        MsgBox(QStringLiteral("You must select one Workflow!"), MsgBoxStyle::Critical);
        return;
    }
    const int owner = SlipOwner_Combobox->currentIndex();
    // An owner is optional, so an index of -1 becomes an empty id instead of an error.
    const QString ownerId = owner >= 0 && owner < SlipOwnerIds.size() ? SlipOwnerIds[owner] : QString();
    // The order is workflow, owner, title prefix, comment, and an empty piece keeps its place.
    // Workflow a1 with owner u7, prefix "document" and comment "urgent" gives "a1 || u7 ||
    // document || urgent"; without an owner it is "a1 ||  || document || urgent".
    ObjectiveWorkflowObjectID = WorkflowIds[workflow] + kPieceSeparator + ownerId + kPieceSeparator +
                                SlipTitlePrefix_Textbox->text() + kPieceSeparator + SlipComment_Textbox->text();
    done(QDialog::Accepted);
}

void ObjectiveWorkflowBrowse_Form::Cancel_Button_Click()
{
    done(QDialog::Rejected);
}

bool ObjectiveWorkflowBrowse_Form::eventFilter(QObject* watched, QEvent* event)
{
    // A key in the date picker carries its value to the time picker.
    if (watched == DTPicker1 && event->type() == QEvent::KeyPress) DTPicker2->setDateTime(DTPicker1->dateTime());
    // The date picker still gets the key, unless the base filter stops it.
    return QDialog::eventFilter(watched, event);
}

void ObjectiveWorkflowBrowse_Form::done(int result)
{
    // Both buttons end here, as do Escape and the title bar through QDialog::reject, so the place
    // is kept after a cancel too.
    FormControls_Code::SaveFormPosition(*this, kWorkflowPositionKey);
    QDialog::done(result);
}
