/*
 * Runs a modal dialog that collects an action, a responsible location and a start time and turns
 * them into one line of text. ChooseAction builds the dialog, Form_Load sets the pickers and
 * connects to the database, and the two browse handlers fill the combo boxes from lists read over
 * that connection. Save_Button_Click checks the input and stores the text in m_chosen, which
 * ChooseAction reads once the dialog has closed. Only a successful save leaves text there, so an
 * empty answer means that nothing was chosen.
 */
#include "forms/dms/TRIMActions_Form.h"

#include "connectors/trim_context/TRIM_Code.h"
#include "forms/FormControls_Code.h"
#include "forms/dms/TrimContextConnect.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/Trap.h"
#include "platform/dms/trim_context/TrimContextSdk.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Class.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kActionsModule = QStringLiteral("TRIMActions_Form");
// Form_Load restores the window position under this key and done() saves it there, so both must
// use the same one.
const QString kActionsPositionKey = QStringLiteral("TRIMActions");
constexpr int32_t kMinutesPerDay = 1440;

// Auto-default is off because a QDialog otherwise lets Enter in an input box press one of its push
// buttons, which could open a browse list or close the dialog.
QPushButton* actionsButton(QWidget* owner, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, owner);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// NoInsert keeps typed text out of the item list. BrowseLocations_Button_Click depends on that, as
// it takes count() to mean that code has put an entry there, while Save_Button_Click reads
// currentText() and so accepts typed text as well.
QComboBox* actionsComboBox(QWidget* owner, const char* name)
{
    auto* box = new QComboBox(owner);
    box->setObjectName(QLatin1String(name));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

// Seconds are dropped, so 15:30:45 gives 930. Both times in Save_Button_Click pass through here,
// and a start within the current minute therefore gives an offset of 0, not a negative one.
int32_t actionsMinuteOfDay(const QTime& time)
{
    return time.hour() * 60 + time.minute();
}

// Throws instead of returning null, so a caller can use the pointer directly but has to run inside
// a try block, as both browse handlers do.
TrimContext::Database* actionsDatabase()
{
    TrimContext::Database* db = TRIM_Code::TRIMDatabase();
    if (!db) throw std::runtime_error("There is no TRIM database connection");
    return db;
}

} // namespace

// Builds and wires the widgets without touching the settings or the database. That work waits for
// Form_Load, which has to run before the dialog is shown.
TRIMActions_Form::TRIMActions_Form(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TRIMActions_Form"));
    setWindowTitle(QApplication::applicationName() + QStringLiteral(" - TRIM Context - Insert Action"));

    Actions_ComboBox = actionsComboBox(this, "Actions_ComboBox");
    BrowseActions_Button = actionsButton(this, "BrowseActions_Button", QStringLiteral("..."));
    auto* actionRow = new QHBoxLayout;
    actionRow->addWidget(new QLabel(QStringLiteral("Action"), this));
    actionRow->addWidget(Actions_ComboBox, 1);
    actionRow->addWidget(BrowseActions_Button);

    Responsible_Location_Frame = new QGroupBox(QStringLiteral("Responsible Location"), this);
    Responsible_Location_Frame->setObjectName(QStringLiteral("Responsible_Location_Frame"));
    Locations_Combobox = actionsComboBox(Responsible_Location_Frame, "Locations_Combobox");
    BrowseLocations_Button = actionsButton(Responsible_Location_Frame, "BrowseLocations_Button", QStringLiteral("..."));
    auto* locationRow = new QHBoxLayout(Responsible_Location_Frame);
    locationRow->addWidget(Locations_Combobox, 1);
    locationRow->addWidget(BrowseLocations_Button);

    // Each picker holds a full date and time but displays one half. Save_Button_Click reads the
    // date from DTPicker1 and the time from DTPicker2 and ignores the halves not displayed.
    Scheduling_Frame = new QGroupBox(QStringLiteral("Scheduling of the New Action, New Action Starts"), this);
    Scheduling_Frame->setObjectName(QStringLiteral("Scheduling_Frame"));
    DTPicker1 = new QDateTimeEdit(Scheduling_Frame);
    DTPicker1->setObjectName(QStringLiteral("DTPicker1"));
    DTPicker1->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    DTPicker1->setCalendarPopup(true);
    DTPicker2 = new QDateTimeEdit(Scheduling_Frame);
    DTPicker2->setObjectName(QStringLiteral("DTPicker2"));
    DTPicker2->setDisplayFormat(QStringLiteral("HH:mm"));
    auto* scheduleRow = new QHBoxLayout(Scheduling_Frame);
    scheduleRow->addWidget(DTPicker1);
    scheduleRow->addWidget(DTPicker2);

    Save_Button = actionsButton(this, "Save_Button", QStringLiteral("&Save"));
    Cancel_Button = actionsButton(this, "Cancel_Button", QStringLiteral("&Cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Save_Button);
    buttons->addWidget(Cancel_Button);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(actionRow);
    layout->addWidget(Responsible_Location_Frame);
    layout->addWidget(Scheduling_Frame);
    layout->addLayout(buttons);

    connect(BrowseActions_Button, &QPushButton::clicked, this, &TRIMActions_Form::BrowseActions_Button_Click);
    connect(BrowseLocations_Button, &QPushButton::clicked, this, &TRIMActions_Form::BrowseLocations_Button_Click);
    connect(Save_Button, &QPushButton::clicked, this, &TRIMActions_Form::Save_Button_Click);
    connect(Cancel_Button, &QPushButton::clicked, this, &TRIMActions_Form::Cancel_Button_Click);
    DTPicker1->installEventFilter(this);
}

TRIMActions_Form::~TRIMActions_Form() = default;

// The result code of the dialog is not needed, because the text in m_chosen alone tells a save
// from a cancel. It is copied out before the form on the stack is destroyed.
QString TRIMActions_Form::ChooseAction(QWidget* owner)
{
    TRIMActions_Form form(owner);
    form.Form_Load();
    ShowModal(form);
    return form.ChosenTRIMAction();
}

void TRIMActions_Form::Install()
{
    TRIM_Code::SetInsertActionWindow([](QWidget* owner) { return ChooseAction(owner); });
}

void TRIMActions_Form::Form_Load()
{
    FormControls_Code::PositionFormFromSettings(*this, kActionsPositionKey, false);
    // One reading of the clock sets both pickers, so the date and the time cannot come from
    // different sides of midnight.
    const QDateTime now = QDateTime::currentDateTime();
    DTPicker1->setDateTime(now);
    DTPicker2->setDateTime(now);
    TrapAndGoOn(kActionsModule, QStringLiteral("Form_Load"), [] {
        VelmoraSettings_Class& root = RequireSettings();
        JobSettings_Class* job = root.CurrentJob();
        ZDX_Class* zdx = root.CurrentZDX();
        // The name has to reach the job first, because the connect below reads it from there.
        // Without a current ZDX the job keeps the name it already had.
        if (job && zdx) job->setTRIMDatabaseName(zdx->TRIMDatabaseName());
        if (!job)
            MsgBox(QStringLiteral("Could not connect to TRIM Context, try starting TRIM Context first"),
                   MsgBoxStyle::Exclamation);
        else if (!TrimContextConnect::ConnectAlive(job->TRIMDatabaseName()))
            MsgBox(TRIM_Code::NotConnectedText(), MsgBoxStyle::Exclamation);
    });
}

bool TRIMActions_Form::eventFilter(QObject* watched, QEvent* event)
{
    // A key in the date picker carries its value to the time picker.
    if (watched == DTPicker1 && event->type() == QEvent::KeyPress) DTPicker2->setDateTime(DTPicker1->dateTime());
    // Returning the base class's answer lets the key travel on to the date picker; returning true
    // here would swallow it.
    return QDialog::eventFilter(watched, event);
}

void TRIMActions_Form::BrowseActions_Button_Click()
{
    try {
        const QList<TrimContext::ActionType> actions = actionsDatabase()->actionTypes();
        QList<QStringList> rows;
        // Rows follow the order of the list, so the index that PickOne returns also selects the
        // action type.
        for (const TrimContext::ActionType& a : actions)
            rows << QStringList{a.name};
        const int32_t chosen = TrimContext::PickOne(this, QStringLiteral("Action Types"), {QStringLiteral("Name")}, rows);
        // An index outside the list leaves the boxes and the pickers as they were.
        if (chosen < 0 || chosen >= actions.size()) return;
        const TrimContext::ActionType& action = actions[chosen];
        Actions_ComboBox->clear();
        // The old location belonged to the previous action. Emptying the box also lets
        // BrowseLocations_Button_Click work again, since it returns while the box has an item.
        Locations_Combobox->clear();
        Actions_ComboBox->addItem(action.name);
        Actions_ComboBox->setCurrentIndex(0);
        if (action.defaultResponsibleLocation) {
            const QString reference = TRIM_Code::LocationReference(*action.defaultResponsibleLocation);
            // A location with a blank name is put in the edit text only and not added as an item.
            // The count stays 0, so the operator can still browse for another location.
            if (!action.defaultResponsibleLocation->name.trimmed().isEmpty()) Locations_Combobox->addItem(reference);
            Locations_Combobox->setCurrentText(reference);
        }
        const QDateTime now = QDateTime::currentDateTime();
        // The day count moves the date alone: a type with 3 days, picked on 10 May at 14:20, shows
        // 13 May and 14:20.
        DTPicker1->setDateTime(now.addDays(action.dayCount));
        DTPicker2->setDateTime(now);
    } catch (const std::exception& e) {
        Debug_Code::LogError(kActionsModule, QStringLiteral("BrowseActions_Button_Click"), QString::fromUtf8(e.what()));
        MsgBox(QStringLiteral("Fatal TRIM Error Searching For Action Types!"), MsgBoxStyle::Critical);
    }
}

void TRIMActions_Form::BrowseLocations_Button_Click()
{
    // Only for an action type that brought no location of its own.
    if (Actions_ComboBox->count() == 0 || Locations_Combobox->count() > 0) return;
    try {
        const QList<TrimContext::Location> locations = actionsDatabase()->actionLocations();
        QList<QStringList> rows;
        // The URI column tells apart locations that share a name.
        for (const TrimContext::Location& l : locations)
            rows << QStringList{l.name, QString::number(l.uri)};
        const int32_t chosen = TrimContext::PickOne(this, QStringLiteral("Locations"),
                                                    {QStringLiteral("Name"), QStringLiteral("Uri")}, rows);
        if (chosen < 0 || chosen >= locations.size()) return;
        const QString reference = TRIM_Code::LocationReference(locations[chosen]);
        int index = Locations_Combobox->findText(reference, Qt::MatchExactly);
        if (index < 0) {
            Locations_Combobox->addItem(reference);
            index = Locations_Combobox->count() - 1;
        }
        Locations_Combobox->setCurrentIndex(index);
    } catch (const std::exception& e) {
        Debug_Code::LogError(kActionsModule, QStringLiteral("BrowseLocations_Button_Click"), QString::fromUtf8(e.what()));
        MsgBox(QStringLiteral("Fatal TRIM Error Searching For Location Types!"), MsgBoxStyle::Critical);
    }
}

QString TRIMActions_Form::RecordActionText(const QString& action, const QString& location, int32_t offsetMinutes)
{
    // Minutes can be taken from the total because a day is a whole number of hours. With action
    // Review, location Records -lu 7 and 1050 minutes the result is "Review || Records -lu 7 || 0
    // || 17 || 30".
    const QString separator = QStringLiteral(" || ");
    return action + separator + location + separator + QString::number(offsetMinutes / kMinutesPerDay) + separator +
           QString::number(offsetMinutes % kMinutesPerDay / 60) + separator + QString::number(offsetMinutes % 60);
}

void TRIMActions_Form::Save_Button_Click()
{
    if (Actions_ComboBox->currentText().trimmed().isEmpty()) {
        MsgBox(QStringLiteral("You must select one Action!"), MsgBoxStyle::Critical);
        return;
    }
    if (Locations_Combobox->currentText().trimmed().isEmpty()) {
        MsgBox(QStringLiteral("You must select one Responsible Location!"), MsgBoxStyle::Critical);
        return;
    }
    // Whole calendar days to the start date, plus the minutes from now to the start time
    // of day (this part may be negative).
    const int64_t days = QDate::currentDate().daysTo(DTPicker1->date());
    // At 15:30, a start at 09:00 tomorrow gives 1440 + 540 - 930 = 1050 minutes, while 09:00 today
    // gives -390 and is refused below.
    const int64_t offset =
        days * kMinutesPerDay + actionsMinuteOfDay(DTPicker2->time()) - actionsMinuteOfDay(QTime::currentTime());
    if (offset < 0) {
        MsgBox(QStringLiteral("You must select a future date/time, not one in the past!"), MsgBoxStyle::Critical);
        return;
    }
    // The cap keeps a very distant date, more than about 4000 years ahead, from wrapping to a
    // negative number in the conversion to 32 bits.
    m_chosen = RecordActionText(Actions_ComboBox->currentText(), Locations_Combobox->currentText(),
                                int32_t(std::min<int64_t>(offset, INT32_MAX)));
    done(QDialog::Accepted);
}

void TRIMActions_Form::Cancel_Button_Click()
{
    m_chosen.clear();
    done(QDialog::Rejected);
}

void TRIMActions_Form::done(int result)
{
    // Escape and the title bar's close button also get here, through QDialog::reject(). The
    // position is taken before the base class hides the window.
    FormControls_Code::SaveFormPosition(*this, kActionsPositionKey);
    QDialog::done(result);
}
