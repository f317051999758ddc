/*
 * Profiles one document into TRIM Context, as a new record or attached to an existing one.
 * ShowForm runs the window: Form_Load connects and fills the boxes from the current job, the modal
 * window runs, and m_outcome, not the dialog's result, is the answer. New Record stores the boxes
 * in the job, files the document and closes the window through finish; with the job's forced
 * filing a timer presses it. While a filing runs, EnableControls keeps the inputs off and
 * isRunning set, so Close does not end the window under it.
 */
#include "forms/dms/TRIM50_Form.h"
#include "forms/dms/TRIM50_Form_Detail.h"

#include "connectors/trim_context/TRIM_Code.h"
#include "forms/FormControls_Code.h"
#include "forms/Form_Code_Lists.h"
#include "forms/dms/TrimContextConnect.h"
#include "foundation/AppError.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/Trap.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/VelmoraSettings_Class.h"
#include "forms/SettingsControlBinding.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace TRIM50_FormDetail;

namespace {

const QString kTrim50PositionKey = QStringLiteral("Trim50");

QLineEdit* trim50TextBox(QWidget* owner, const char* name)
{
    auto* box = new QLineEdit(owner);
    box->setObjectName(QLatin1String(name));
    return box;
}

QPushButton* trim50Button(QWidget* owner, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, owner);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

QTreeWidget* trim50ListView(QWidget* owner, const char* name, const QStringList& headings)
{
    auto* list = new QTreeWidget(owner);
    list->setObjectName(QLatin1String(name));
    list->setRootIsDecorated(false);
    list->setHeaderLabels(headings);
    // Single selection, because selectedUri reads just the first selected row.
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

} // namespace

TRIM50_Form::TRIM50_Form(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TRIM50_Form"));
    setWindowTitle(QApplication::applicationName() + QStringLiteral(" - Profile Into TRIM Context"));

    txtFilePath = trim50TextBox(this, "txtFilePath");
    txtFilePath->setReadOnly(true);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("Filename"), this));
    fileRow->addWidget(txtFilePath, 1);

    fraNewRecord = new QGroupBox(QStringLiteral("Profile New Record"), this);
    fraNewRecord->setObjectName(QStringLiteral("fraNewRecord"));
    Default_Title_TextBox = trim50TextBox(fraNewRecord, "Default_Title_TextBox");
    Default_Container_TextBox = trim50TextBox(fraNewRecord, "Default_Container_TextBox");
    UseValue_Textbox = trim50TextBox(fraNewRecord, "UseValue_Textbox");
    InField_Textbox = trim50TextBox(fraNewRecord, "InField_Textbox");
    MakeRecord_Checkbox = new QCheckBox(QStringLiteral("Finalise Record"), fraNewRecord);
    MakeRecord_Checkbox->setObjectName(QStringLiteral("MakeRecord_Checkbox"));
    confirmCheck = new QCheckBox(QStringLiteral("Confirm each document's profile information"), fraNewRecord);
    confirmCheck->setObjectName(QStringLiteral("confirmCheck"));
    btnOK = trim50Button(fraNewRecord, "btnOK", QStringLiteral("&New Record"));
    cmdCancel = trim50Button(fraNewRecord, "cmdCancel", QStringLiteral("&Cancel"));
    lstLog = trim50ListView(fraNewRecord, "lstLog", {QStringLiteral("File"), QStringLiteral("Status")});
    auto* newGrid = new QGridLayout(fraNewRecord);
    newGrid->addWidget(new QLabel(QStringLiteral("Default Title"), fraNewRecord), 0, 0);
    newGrid->addWidget(Default_Title_TextBox, 0, 1, 1, 3);
    newGrid->addWidget(new QLabel(QStringLiteral("Container"), fraNewRecord), 1, 0);
    newGrid->addWidget(Default_Container_TextBox, 1, 1, 1, 3);
    newGrid->addWidget(new QLabel(QStringLiteral("Use Value"), fraNewRecord), 2, 0);
    newGrid->addWidget(UseValue_Textbox, 2, 1);
    newGrid->addWidget(new QLabel(QStringLiteral("In Field"), fraNewRecord), 2, 2);
    newGrid->addWidget(InField_Textbox, 2, 3);
    newGrid->addWidget(MakeRecord_Checkbox, 3, 0, 1, 2);
    newGrid->addWidget(confirmCheck, 3, 2, 1, 2);
    auto* newButtons = new QHBoxLayout;
    newButtons->addStretch();
    newButtons->addWidget(btnOK);
    newButtons->addWidget(cmdCancel);
    newGrid->addLayout(newButtons, 4, 0, 1, 4);
    newGrid->addWidget(lstLog, 5, 0, 1, 4);

    fraAttach = new QGroupBox(QStringLiteral("Attach to an existing record"), this);
    fraAttach->setObjectName(QStringLiteral("fraAttach"));
    Record_textbox = trim50TextBox(fraAttach, "Record_textbox");
    cmdSearch = trim50Button(fraAttach, "cmdSearch", QStringLiteral("&Search TRIM"));
    TrimRecord_ListView = trim50ListView(fraAttach, "TrimRecord_ListView", {QStringLiteral("Number"), QStringLiteral("Title")});
    cmdAttachVersion = trim50Button(fraAttach, "cmdAttachVersion", QStringLiteral("New Re&vision"));
    cmdAttachRendition = trim50Button(fraAttach, "cmdAttachRendition", QStringLiteral("New &Rendition"));
    cmdCancel1 = trim50Button(fraAttach, "cmdCancel1", QStringLiteral("&Cancel"));
    // No row is selected yet; the list's clicks and arrow keys decide through
    // EnableButtonsForSelectedRecord.
    cmdAttachVersion->setEnabled(false);
    cmdAttachRendition->setEnabled(false);
    auto* attachGrid = new QGridLayout(fraAttach);
    attachGrid->addWidget(new QLabel(QStringLiteral("Record Num"), fraAttach), 0, 0);
    attachGrid->addWidget(Record_textbox, 0, 1);
    attachGrid->addWidget(cmdSearch, 0, 2);
    attachGrid->addWidget(TrimRecord_ListView, 1, 0, 1, 3);
    auto* attachButtons = new QHBoxLayout;
    attachButtons->addStretch();
    attachButtons->addWidget(cmdAttachVersion);
    attachButtons->addWidget(cmdAttachRendition);
    attachButtons->addWidget(cmdCancel1);
    attachGrid->addLayout(attachButtons, 2, 0, 1, 3);

    btnClose = trim50Button(this, "btnClose", QStringLiteral("Close"));
    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch();
    closeRow->addWidget(btnClose);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fileRow);
    layout->addWidget(fraNewRecord);
    layout->addWidget(fraAttach);
    layout->addLayout(closeRow);
    resize(640, 620);

    connect(btnOK, &QPushButton::clicked, this, &TRIM50_Form::btnOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &TRIM50_Form::cmdCancel_Click);
    connect(cmdCancel1, &QPushButton::clicked, this, &TRIM50_Form::cmdCancel_Click);
    connect(btnClose, &QPushButton::clicked, this, &TRIM50_Form::btnClose_Click);
    connect(cmdSearch, &QPushButton::clicked, this, &TRIM50_Form::cmdSearch_Click);
    connect(cmdAttachVersion, &QPushButton::clicked, this, &TRIM50_Form::cmdAttachVersion_Click);
    connect(cmdAttachRendition, &QPushButton::clicked, this, &TRIM50_Form::cmdAttachRendition_Click);
    connect(TrimRecord_ListView, &QTreeWidget::itemClicked, this, [this] { EnableButtonsForSelectedRecord(); });
    // itemClicked reports the mouse only; the keyboard is followed in eventFilter.
    TrimRecord_ListView->installEventFilter(this);
    connect(Timer1, &QTimer::timeout, this, &TRIM50_Form::Timer1_Timer);
}

TRIM50_Form::~TRIM50_Form() = default;

bool TRIM50_Form::eventFilter(QObject* watched, QEvent* event)
{
    // The arrow keys move the selection of the attach list: the buttons follow it.
    if (watched == TrimRecord_ListView && event->type() == QEvent::KeyRelease) {
        // On release the press has already moved the selection. The event is passed on in each
        // case, so the list keeps its own key handling.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) EnableButtonsForSelectedRecord();
    }
    return QDialog::eventFilter(watched, event);
}

// Form_Load runs on the first call only. When it could not connect, m_closeAtOnce is set and the
// answer is given without showing the window. Otherwise the path goes into the box that
// btnOK_Click files from, and the call returns after the modal window has closed.
int32_t TRIM50_Form::ShowForm(const QString& trim_file_path)
{
    if (!m_loaded) Form_Load();
    if (m_closeAtOnce) return m_outcome;
    txtFilePath->setText(trim_file_path);
    ShowModal(*this);
    // A New Record press still pending must not come after the window has gone.
    Timer1->stop();
    return m_outcome;
}

void TRIM50_Form::Form_Load()
{
    // Set before anything can fail, so a failed load is not tried again by the next ShowForm.
    m_loaded = true;
    FormControls_Code::PositionFormFromSettings(*this, kTrim50PositionKey, false);
    Form_Code::KeepColumnShares(*TrimRecord_ListView, {23, 77});
    // Set before connecting, as the early ways out below leave the answer untouched.
    m_outcome = NotFiled;
    try {
        JobSettings_Class& job = currentJob();
        if (job.ForceNewRecordInTRIM()) setWindowState(windowState() | Qt::WindowMinimized);
        if (!TrimContextConnect::ConnectAlive(job.TRIMDatabaseName())) {
            MsgBox(TRIM_Code::NotConnectedText(), MsgBoxStyle::Exclamation);
            m_closeAtOnce = true;
            return;
        }
        // With the job's forced filing, New Record is pressed once the window is up.
        if (job.ForceNewRecordInTRIM()) Timer1->start(1);
        // The timer fires only once events are processed again, so the boxes are filled before New
        // Record stores and uses them.
        Default_Title_TextBox->setText(job.TRIM50DefaultTitle());
        Default_Container_TextBox->setText(job.TRIM50DefaultContainer());
        UseValue_Textbox->setText(job.TRIMUseValue());
        InField_Textbox->setText(job.TRIMInField());
        MakeRecord_Checkbox->setChecked(job.TRIMMakeRecord());
        confirmCheck->setChecked(job.TRIMConfirmEachProfile());
        // The record this job's document was opened from earlier: it can go back there.
        const QString opened = job.TRIM50OpenFromEDRMSuri();
        if (!opened.trimmed().isEmpty()) {
            // Open_TRIM50_Form writes this as URI, number and title. "512|||24/17|||Plan" gives
            // the row 24/17, Plan with the key "uri512"; with a part missing or blank nothing is
            // listed. A title that contains the bars itself is listed up to them, as parts after
            // the third are not read.
            const QStringList parts = opened.split(QStringLiteral("|||"));
            if (parts.size() >= 3 && !parts[0].trimmed().isEmpty() && !parts[1].trimmed().isEmpty() &&
                !parts[2].trimmed().isEmpty())
                listRecord(parts[0].toInt(), parts[1], parts[2]);
        }
        ScreenPointer::set(ScreenPointer::Default);
    } catch (const std::exception& e) {
        Err::trap(e);
        MsgBox(QStringLiteral("Can't connect to TRIM API Server, try starting TRIM Context first: ") +
                   Err::current().description,
               MsgBoxStyle::Critical);
        m_closeAtOnce = true;
    }
}

void TRIM50_Form::Timer1_Timer()
{
    Timer1->stop();
    btnOK_Click();
}

// Copies the New Record boxes into the job and answers whether the job could be saved. The confirm
// tick is not among them; Unload stores that. An error raised on the way is left to the caller to
// catch.
bool TRIM50_Form::storeProfileSettings()
{
    JobSettings_Class& job = currentJob();
    job.setTRIM50DefaultTitle(Default_Title_TextBox->text());
    job.setTRIM50DefaultContainer(Default_Container_TextBox->text());
    job.setTRIMUseValue(UseValue_Textbox->text());
    job.setTRIMInField(InField_Textbox->text());
    job.setTRIMMakeRecord(MakeRecord_Checkbox->isChecked());
    return job.Save();
}

// Files the document named in the path box. The window closes whether filing worked or raised an
// error, because finish stands after the catch block; an error is shown first.
void TRIM50_Form::btnOK_Click()
{
    try {
        ScreenPointer::Scope busy;
        // Also sets isRunning, which makes btnClose_Click hold back until the filing is over.
        EnableControls(false);
        // The document is filed with the boxes as they are; a job that did not keep them is logged.
        if (!storeProfileSettings())
            Debug_Code::LogError(kModule, QStringLiteral("btnOK_Click"),
                                 QStringLiteral("The job's TRIM profile settings were not saved: ") +
                                     Err::current().description);
        const QString path = txtFilePath->text();
        // For C:/Scans/plan.pdf the second argument is plan.pdf.
        CatalogOneFile(path, QFileInfo(path).fileName());
        EnableControls(true);
    } catch (const std::exception& e) {
        Err::trap(e);
        // The controls come back before the message; the busy pointer's scope has already ended
        // with the try block.
        EnableControls(true);
        MsgBox(Err::current().description, MsgBoxStyle::Critical);
    }
    finish();
}

void TRIM50_Form::cmdCancel_Click()
{
    // Cancel keeps the boxes for the next profile: ones the job could not take are said.
    bool stored = false;
    // Two failures meet here: an exception, which Trap turns into false, and a Save that answers
    // false. Either is told, and the window closes all the same.
    if (!Trap(kModule, QStringLiteral("cmdCancel_Click"), [&] { stored = storeProfileSettings(); }) || !stored)
        SettingsBinding::TellNotSaved(QStringLiteral("The TRIM profile settings"), Err::current().description);
    // The dialog closes with Accepted even here, so this is what tells the caller that nothing was
    // filed.
    m_outcome = NotFiled;
    finish();
}

void TRIM50_Form::btnClose_Click()
{
    // Nothing in cataloguing looks at the flag: a running filing goes on to its end.
    if (isRunning) {
        stopIt = true;
        return;
    }
    finish();
}

// Ends the window for New Record, Cancel and Close. The timer is stopped so that no New Record
// follows, and done is called only on a visible window. Qt counts a minimized window as visible,
// so forced filing closes it too.
void TRIM50_Form::finish()
{
    Timer1->stop();
    if (isVisible()) done(QDialog::Accepted);
}

// Stores the confirm tick, the default title and the window's position. The steps share one Trap,
// so when one fails the rest are left out and one message tells of it.
void TRIM50_Form::Unload()
{
    if (!Trap(kModule, QStringLiteral("Form_QueryUnload"), [this] {
        JobSettings_Class& job = currentJob();
        job.setTRIMConfirmEachProfile(confirmCheck->isChecked());
        job.setTRIM50DefaultTitle(Default_Title_TextBox->text());
        FormControls_Code::SaveFormPosition(*this, kTrim50PositionKey);
    }))
        SettingsBinding::TellNotSaved(QStringLiteral("The TRIM profile settings"), Err::current().description);
}

// Switches the window between input and filing. During a filing the log and Close stay usable,
// with Close reading Cancel. Each switch clears stopIt, so a stop asked for in one filing does not
// carry over to the next.
void TRIM50_Form::EnableControls(bool enabled)
{
    for (QWidget* w : std::initializer_list<QWidget*>{
             txtFilePath, Default_Title_TextBox, Default_Container_TextBox, UseValue_Textbox, InField_Textbox,
             MakeRecord_Checkbox, confirmCheck, btnOK, cmdCancel, Record_textbox, cmdSearch, TrimRecord_ListView,
             cmdAttachVersion, cmdAttachRendition, cmdCancel1})
        w->setEnabled(enabled);
    lstLog->setEnabled(true);
    btnClose->setEnabled(true);
    btnClose->setText(enabled ? QStringLiteral("Close") : QStringLiteral("Cancel"));
    stopIt = false;
    isRunning = !enabled;
}

// Adds a row without looking for one already there, so listing a record twice gives two rows. The
// URI goes into the key of column 0, as "uri512" for 512; the prefix must stay three characters
// long for selectedUri.
void TRIM50_Form::listRecord(int32_t recordUri, const QString& number, const QString& title)
{
    auto* item = new QTreeWidgetItem(TrimRecord_ListView, {number, title});
    item->setData(0, FormControls_Code::TreeNodeKeyRole, QStringLiteral("uri") + QString::number(recordUri));
}

// 0 when no row is selected. "uri512" loses its first three characters and gives 512; a key whose
// rest is no number also gives 0.
int32_t TRIM50_Form::selectedUri() const
{
    const QList<QTreeWidgetItem*> selected = TrimRecord_ListView->selectedItems();
    if (selected.isEmpty()) return 0;
    return selected.front()->data(0, FormControls_Code::TreeNodeKeyRole).toString().mid(3).toInt();
}
