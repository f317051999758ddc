/*
 * Files one document as a new record on a TRIM 4.3 server, with an optional second record for its
 * OCR text. ShowForm calls load, which connects and fills the boxes from the current job, and then
 * shows the dialog. btnOK_Click copies the boxes back to the job before it calls CatalogOneFile,
 * which takes the title and field values from the job. The handlers share the connection in
 * TRIMapp and the two selected URIs, which stand behind the read-only boxes. m_outcome carries the
 * result to ShowForm's caller: filing sets 1, a refused filing step 0, and loading or cancelling
 * 2.
 */
#include "forms/dms/TRIM_Form.h"

#include "connectors/trim43/Trim43Notes.h"
#include "connectors/trim_context/TRIM_Code.h"
#include "forms/FormControls_Code.h"
#include "forms/Form_Code_Lists.h"
#include "forms/dms/Trim43ClientWindows.h"
#include "forms/dms/Trim43RecordList.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/StartupGlobals.h"
#include "output/ProfileGlobals.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/VelmoraSettings_Class.h"
#include "foundation/Trap.h"
#include "forms/SettingsControlBinding.h"
#include "foundation/AppError.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <exception>

namespace {

// Used by load to restore the window position and by finish and closeEvent to save it, so the
// three have to agree.
const QString kTrimFormPositionKey = QStringLiteral("Trim43");
const QString kTrimRenditionTitle = QStringLiteral(
    "OCR Rendition of a TIF File, please use Navigate Related Records to display the TIF File");

// The result can be null when no job is current, so callers test it before use.
JobSettings_Class* trimFormJob()
{
    return RequireSettings().CurrentJob();
}

// With auto-default off, Enter in a text box does not press a button, so a document is not filed
// by accident while the operator is typing.
QPushButton* trimFormButton(QWidget* owner, const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, owner);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

QLineEdit* trimFormTextBox(QWidget* owner, const QString& name)
{
    auto* box = new QLineEdit(owner);
    box->setObjectName(name);
    return box;
}

// The day comes first: 5 March 2024 gives 05/03/2024. The main record and its OCR rendition both
// take their date from here.
QString trimFormToday()
{
    return QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

TRIM_Form::TRIM_Form(QWidget* parent) : QDialog(parent)
{
    buildControls();
}

TRIM_Form::~TRIM_Form() = default;

void TRIM_Form::buildControls()
{
    setObjectName(QStringLiteral("TRIM_Form"));
    txtFilePath = trimFormTextBox(this, QStringLiteral("txtFilePath"));
    txtFilePath->setReadOnly(true);

    fraNewRecord = new QGroupBox(QStringLiteral("Profile New Record"), this);
    fraNewRecord->setObjectName(QStringLiteral("fraNewRecord"));
    RecordTypeTB = trimFormTextBox(fraNewRecord, QStringLiteral("RecordTypeTB"));
    // The record type and container boxes are read-only because each one shows the name of a URI
    // kept in a member. Typed text would part the name from the URI that is used for filing.
    RecordTypeTB->setReadOnly(true);
    Container_Textbox = trimFormTextBox(fraNewRecord, QStringLiteral("Container_Textbox"));
    Container_Textbox->setReadOnly(true);
    Default_Title_TextBox = trimFormTextBox(fraNewRecord, QStringLiteral("Default_Title_TextBox"));
    UseValue_Textbox = trimFormTextBox(fraNewRecord, QStringLiteral("UseValue_Textbox"));
    InField_Textbox = trimFormTextBox(fraNewRecord, QStringLiteral("InField_Textbox"));
    btnSelectRecordType =
        trimFormButton(fraNewRecord, QStringLiteral("btnSelectRecordType"), QStringLiteral("..."));
    btnSelectContainer =
        trimFormButton(fraNewRecord, QStringLiteral("btnSelectContainer"), QStringLiteral("..."));
    confirmCheck = new QCheckBox(QStringLiteral("Confirm each document's profile information"), fraNewRecord);
    confirmCheck->setObjectName(QStringLiteral("confirmCheck"));
    btnOK = trimFormButton(fraNewRecord, QStringLiteral("btnOK"), QStringLiteral("&New Record"));
    cmdCancel = trimFormButton(fraNewRecord, QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"));
    // Column 0 takes the file name and column 1 the status, which is the column setStatus writes
    // to.
    lstLog = new QTreeWidget(fraNewRecord);
    lstLog->setObjectName(QStringLiteral("lstLog"));
    lstLog->setRootIsDecorated(false);
    lstLog->setHeaderLabels({QStringLiteral("File Name"), QStringLiteral("Status")});

    auto* grid = new QGridLayout(fraNewRecord);
    // Lays out caption, box and picker in columns 0 to 2. A null picker leaves the third column of
    // that row empty.
    const auto addRow = [&](int row, const QString& caption, QLineEdit* box, QPushButton* picker) {
        grid->addWidget(new QLabel(caption, fraNewRecord), row, 0);
        grid->addWidget(box, row, 1);
        if (picker) grid->addWidget(picker, row, 2);
    };
    addRow(0, QStringLiteral("Record Type"), RecordTypeTB, btnSelectRecordType);
    addRow(1, QStringLiteral("Container"), Container_Textbox, btnSelectContainer);
    addRow(2, QStringLiteral("Default Title"), Default_Title_TextBox, nullptr);
    addRow(3, QStringLiteral("Use Value"), UseValue_Textbox, nullptr);
    addRow(4, QStringLiteral("In Field"), InField_Textbox, nullptr);
    // The check box, the buttons and the log each span all three columns below the five captioned
    // rows.
    grid->addWidget(confirmCheck, 5, 0, 1, 3);
    auto* newButtons = new QHBoxLayout;
    newButtons->addStretch();
    newButtons->addWidget(btnOK);
    newButtons->addWidget(cmdCancel);
    grid->addLayout(newButtons, 6, 0, 1, 3);
    grid->addWidget(lstLog, 7, 0, 1, 3);

    fraAttach = new QGroupBox(QStringLiteral("Attach to an existing record"), this);
    fraAttach->setObjectName(QStringLiteral("fraAttach"));
    TrimRecord_ListView = new QTreeWidget(fraAttach);
    TrimRecord_ListView->setObjectName(QStringLiteral("TrimRecord_ListView"));
    TrimRecord_ListView->setRootIsDecorated(false);
    TrimRecord_ListView->setHeaderLabels({QStringLiteral("Record"), QStringLiteral("Title")});
    cmdSearch = trimFormButton(fraAttach, QStringLiteral("cmdSearch"), QStringLiteral("&Search TRIM"));
    cmdAttach = trimFormButton(fraAttach, QStringLiteral("cmdAttach"), QStringLiteral("&Attach To"));
    cmdCancel1 = trimFormButton(fraAttach, QStringLiteral("cmdCancel1"), QStringLiteral("&Cancel"));
    auto* attachLayout = new QVBoxLayout(fraAttach);
    attachLayout->addWidget(TrimRecord_ListView);
    auto* attachButtons = new QHBoxLayout;
    attachButtons->addWidget(cmdSearch);
    attachButtons->addStretch();
    attachButtons->addWidget(cmdAttach);
    attachButtons->addWidget(cmdCancel1);
    attachLayout->addLayout(attachButtons);

    btnClose = trimFormButton(this, QStringLiteral("btnClose"), QStringLiteral("Close"));

    auto* file = new QFormLayout;
    file->addRow(QStringLiteral("Filename"), txtFilePath);
    auto* frames = new QHBoxLayout;
    frames->addWidget(fraNewRecord);
    frames->addWidget(fraAttach);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(file);
    layout->addLayout(frames);
    layout->addLayout(bottom);
    resize(900, 480);

    connect(btnSelectRecordType, &QPushButton::clicked, this, [this] { btnSelectRecordType_Click(); });
    connect(btnSelectContainer, &QPushButton::clicked, this, [this] { btnSelectContainer_Click(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    // Both frames have their own Cancel button, and the two share one handler, so cancelling from
    // either side stores the boxes in the same way.
    connect(cmdCancel1, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { btnClose_Click(); });
    connect(cmdSearch, &QPushButton::clicked, this, [this] { cmdSearch_Click(); });
    connect(cmdAttach, &QPushButton::clicked, this, [this] { cmdAttach_Click(); });
}

// Returns m_outcome and not the dialog's result code, which cannot tell a failed filing (0) from a
// cancelled one (2). When load fails the dialog is not shown and the caller gets the 2 that load
// has set.
int32_t TRIM_Form::ShowForm(const QString& trim_file_path)
{
    txtFilePath->setText(trim_file_path);
    if (!load()) return m_outcome;
    ShowModal(*this);
    return m_outcome;
}

// Prepares the dialog and connects to the server. It returns false when there is no current job or
// the connection fails, and both connection failures are shown to the operator and drop the
// connection objects first.
bool TRIM_Form::load()
{
    setWindowTitle(QApplication::applicationName() + QStringLiteral(" - Profile Into TRIM Captura 4.3"));
    FormControls_Code::PositionFormFromSettings(*this, kTrimFormPositionKey, true);
    Form_Code::KeepColumnShares(*TrimRecord_ListView, {23, 77});
    // Set before the first early return, so a failed load reports 2 and not the result of an
    // earlier run.
    m_outcome = 2;
    InstallTrim43ClientWindows();

    JobSettings_Class* job = trimFormJob();
    if (!job) return false;
    QString error;
    TRIMapp = Trim43::CreateApplication(&error);
    if (!TRIMapp) {
        // The server could not be reached at all.
        MsgBox(QStringLiteral("Can't connect to TRIM API Server.") + error, MsgBoxStyle::Critical);
        dropConnection();
        return false;
    }
    // The error text has to be read from TRIMapp before dropConnection destroys that object.
    if (!TRIMapp->Connect(job->TRIMLogin(), job->TRIMPassword(), job->TRIMDatabaseName())) {
        MsgBox(TRIMapp->lastErrorText(), MsgBoxStyle::Critical);
        dropConnection();
        ScreenPointer::set(ScreenPointer::Default);
        return false;
    }
    m_selectedRecordTypeUri = 0;
    m_selectedContainerUri = 0;
    enableControls(true);
    RecordTypeTB->setText(job->TRIMRecordType());
    Container_Textbox->setText(job->TRIMContainer());
    Default_Title_TextBox->setText(job->TRIMDefaultTitle());
    UseValue_Textbox->setText(job->TRIMUseValue());
    InField_Textbox->setText(job->TRIMInField());
    // toInt gives 0 for an empty or non-numeric text, which stands for nothing chosen: btnOK_Click
    // then asks for a record type, and CatalogOneFile files without a container. A stored " 45 "
    // gives 45.
    m_selectedRecordTypeUri = job->TRIMRecordTypeUri().trimmed().toInt();
    m_selectedContainerUri = job->TRIMContainerUri().trimmed().toInt();
    confirmCheck->setChecked(job->TRIMConfirmEachProfile());
    listOpenedRecord();
    ScreenPointer::set(ScreenPointer::Default);
    return true;
}

// TRIMapp is released last, so the other objects held here do not outlive the connection. Handlers
// that test TRIMapp then return without doing anything.
void TRIM_Form::dropConnection()
{
    Results.reset();
    rec.reset();
    srch.reset();
    TRIMapp.reset();
}

// Switches the whole dialog off while a document is being filed and on again afterwards. In the
// off state the close button and the log are turned back on, so that progress can still be seen.
void TRIM_Form::enableControls(bool enable)
{
    for (QWidget* control : findChildren<QWidget*>())
        control->setEnabled(enable);
    // Only the caption changes. The button runs btnClose_Click in both states.
    btnClose->setText(enable ? QStringLiteral("Close") : QStringLiteral("Cancel"));
    if (!enable) {
        btnClose->setEnabled(true);
        lstLog->setEnabled(true);
        // A disabled child of a disabled frame stays disabled: the frame holding the log
        // stays enabled with its other controls off.
        fraNewRecord->setEnabled(true);
    }
}

// Copies the five text boxes to the job in memory and leaves the saving to the caller. It has to
// run before CatalogOneFile, which reads the default title, use value and field name from the job
// and not from the boxes.
void TRIM_Form::storeTextBoxes()
{
    JobSettings_Class* job = trimFormJob();
    if (!job) return;
    job->setTRIMRecordType(RecordTypeTB->text());
    job->setTRIMContainer(Container_Textbox->text());
    job->setTRIMDefaultTitle(Default_Title_TextBox->text());
    job->setTRIMUseValue(UseValue_Textbox->text());
    job->setTRIMInField(InField_Textbox->text());
}

// Only 1 closes the dialog as accepted; 0 and 2 both count as rejected. The position is saved
// while the window is still open.
void TRIM_Form::finish(int32_t result)
{
    FormControls_Code::SaveFormPosition(*this, kTrimFormPositionKey);
    done(result == 1 ? QDialog::Accepted : QDialog::Rejected);
}

void TRIM_Form::setStatus(QTreeWidgetItem* row, const QString& status)
{
    // A null row is allowed and ignored.
    if (row) row->setText(1, status);
}

void TRIM_Form::btnSelectRecordType_Click()
{
    if (!TRIMapp) return;
    std::unique_ptr<Trim43::RecordType> type = TRIMapp->RecordTypeByUri(0);
    // The URI is cleared before the picker opens, so a cancelled pick leaves no record type at
    // all, and btnOK_Click refuses to file until one is chosen.
    m_selectedRecordTypeUri = 0;
    if (type->Pick(this, true)) {
        m_selectedRecordTypeUri = type->uri();
        RecordTypeTB->setText(type->displayName());
    } else {
        RecordTypeTB->clear();
    }
}

void TRIM_Form::btnSelectContainer_Click()
{
    if (!TRIMapp) return;
    // A call the server refused keeps the container chosen before; a cancelled pick or a
    // container that is not there empties the box.
    std::unique_ptr<Trim43::Search> search = TRIMapp->NewSearch();
    // PickOne runs only if the operator accepted the search in Edit; otherwise the result is 0.
    // Since 0 can also come from a refused call, the next line asks the search whether it failed.
    const int32_t picked = search->Edit(this) ? search->PickOne(this) : 0;
    if (picked <= 0 && Trim43RecordList::ShowSearchFailure(*search, MsgBoxStyle::Critical)) return;
    if (picked > 0) {
        std::unique_ptr<Trim43::Record> container = TRIMapp->RecordByUri(0);
        bool missing = false;
        // Lookup reports through missing whether the record does not exist or the call failed for
        // another reason. The first case empties the box below, and the second keeps the earlier
        // container.
        if (container->Lookup(picked, &missing)) {
            m_selectedContainerUri = picked;
            // The box shows number and title together: record 24/15 titled Budget appears as
            // "24/15: Budget".
            Container_Textbox->setText(container->number() + QStringLiteral(": ") + container->Title());
            return;
        }
        if (!missing) {
            MsgBox(container->ErrorMessage(), MsgBoxStyle::Critical);
            return;
        }
        MsgBox(QStringLiteral("Could not find the container"), MsgBoxStyle::Exclamation);
    }
    // URI 0 means no container, and CatalogOneFile then skips SetContainer.
    m_selectedContainerUri = 0;
    Container_Textbox->clear();
}

// Checks the record type, stores the boxes and files the document. The dialog closes afterwards
// even when CatalogOneFile reported a failed step, and the caller learns of it through m_outcome.
// An exception that arrives here keeps the dialog open for another try.
void TRIM_Form::btnOK_Click()
{
    if (m_selectedRecordTypeUri == 0) {
        MsgBox(QStringLiteral("Please select a record type"), MsgBoxStyle::Information);
        return;
    }
    if (!TRIMapp) return;
    try {
        ScreenPointer::Scope busy;
        std::unique_ptr<Trim43::RecordType> type = TRIMapp->RecordTypeByUri(m_selectedRecordTypeUri);
        // The refusal is read from the connection's last error, not from the returned object, and
        // it is checked before the controls are switched off, so this return has nothing to
        // restore.
        if (!TRIMapp->lastErrorText().isEmpty()) {
            MsgBox(QStringLiteral("Record type invalid: ") + TRIMapp->lastErrorText(), MsgBoxStyle::Critical);
            return;
        }
        enableControls(false);
        storeTextBoxes();
        // The profile's boxes are the job's: a job that could not be saved is said, and the
        // document is filed all the same (the boxes are on the record being made).
        if (JobSettings_Class* job = trimFormJob(); job && !job->Save())
            Debug_Code::LogError(QStringLiteral("TRIM_Form"), QStringLiteral("cmdOK_Click"),
                                 QStringLiteral("The job's TRIM settings were not saved: ") + Err::current().description);
        if (isVisible()) showMinimized();
        const QString path = txtFilePath->text();
        QTreeWidgetItem* row = nullptr;
        // Errors while filing are handled inside this call and shown in the row's status, so
        // control normally comes back here to switch the controls on again.
        CatalogOneFile(path, QFileInfo(path).fileName(), *type, m_selectedContainerUri, row,
                       confirmCheck->isChecked());
        enableControls(true);
    } catch (const std::exception& e) {
        MsgBox(QString::fromUtf8(e.what()), MsgBoxStyle::Critical);
        enableControls(true);
        // Brings the window back after it was minimized above, so the operator can see the boxes
        // and correct them.
        if (isVisible()) showMaximized();
        return;
    }
    finish(m_outcome);
}

// Sets title, container, date, an optional field and the notes on a new record, then saves it
// together with the file. A refused step writes its reason in the log row, sets m_outcome to 0 and
// returns before the save. Once the save has succeeded, later trouble no longer makes the filing
// count as failed.
void TRIM_Form::CatalogOneFile(const QString& fullFileName, const QString& CurrentFile,
                               const Trim43::RecordType& RecordType, int32_t locContainerUri,
                               QTreeWidgetItem*& itmX, bool confirmEach)
{
    itmX = new QTreeWidgetItem(lstLog, {CurrentFile, QStringLiteral("Processing...")});
    JobSettings_Class* job = trimFormJob();
    if (!job || !TRIMapp) return;
    try {
        std::unique_ptr<Trim43::Record> record = TRIMapp->NewRecord(RecordType);
        // One reading of the clock serves both the title and the field value, so dates or times
        // built from it agree.
        const QDateTime now = QDateTime::currentDateTime();
        // Without a default title the file name is used, less its last extension: "plan.v2.tif"
        // gives "plan.v2". Otherwise the default title is a pattern that BuildTRIMTitle fills in.
        const QString title =
            job->TRIMDefaultTitle().isEmpty()
                ? QFileInfo(CurrentFile).completeBaseName()
                : TRIM_Code::BuildTRIMTitle(job->TRIMDefaultTitle(), now, job->TRIMContainer().trimmed(),
                                            RecordType.name());
        if (!record->SetTitle(title)) {
            setStatus(itmX, QStringLiteral("Error: could not set title. ") + record->ErrorMessage());
            m_outcome = 0;
            return;
        }
        Debug_Code::LogMessage(QStringLiteral("TRIM Title after initial save = ") + record->Title(),
                               Debug_Code::Info);
        if (locContainerUri > 0 && !record->SetContainer(locContainerUri, true)) {
            setStatus(itmX, QStringLiteral("Error: could not set container. ") + record->ErrorMessage());
            m_outcome = 0;
            return;
        }
        record->SetDate(trimFormToday());
        const QString useValue = job->TRIMUseValue().trimmed();
        const QString inField = job->TRIMInField().trimmed();
        // The field is written only when both its name and its value are given. If either is blank
        // the step is skipped and does not count as an error.
        if (!useValue.isEmpty() && !inField.isEmpty() &&
            !record->SETATTRIBUTE(inField, TRIM_Code::BuildTRIMTitle(useValue, now, job->TRIMContainer().trimmed(),
                                                                     job->TRIMRecordType().trimmed()))) {
            setStatus(itmX, QStringLiteral("Error: could not set ") + inField + QStringLiteral(". ") +
                                record->ErrorMessage());
            m_outcome = 0;
            return;
        }
        const Trim43Notes::OcrSwitches switches = Trim43Notes::JobSwitches(*job);
        const QString ocrText = TRIM_Code::ReadOcrText(fullFileName, job->RemoveCRLF());
        if (!Trim43Notes::Write(*record, Trim43Notes::NewRecordNotes(switches, ocrText))) {
            setStatus(itmX, QStringLiteral("Error: could not write the notes. ") + record->ErrorMessage());
            m_outcome = 0;
            return;
        }
        // From this point the record counts as filed. The number and URI published below are read
        // after the save.
        if (!record->SaveWithFile(this, fullFileName, confirmEach)) {
            setStatus(itmX, QStringLiteral("Error: ") + record->ErrorMessage());
            m_outcome = 0;
            return;
        }
        ProfilingGlobals& profiling = Profiling();
        // For a record numbered 24/15 the text is "(TRIM Record Number = 24/15)", while
        // SavedRecordNumber holds the bare number.
        profiling.SavedRecordNumberText = QStringLiteral("(TRIM Record Number = ") + record->number() + u')';
        profiling.SavedRecordNumber = record->number();
        profiling.SavedRecordUri = QString::number(record->uri());
        Debug_Code::LogMessage(QStringLiteral("TRIM Title after save = ") + record->Title(),
                               Debug_Code::Info);

        QString done = QStringLiteral("Done: ") + record->numberShown();
        // A rendition needs both OCR text for this document and the job's setting to use it. A
        // failure here is added to the status and shown, but m_outcome still becomes 1.
        if (Startup().OCRTextAvailable && job->TRIMUseOCRFile()) {
            QString error;
            if (!attachRendition(RecordType, *record, locContainerUri, fullFileName, &error)) {
                // The record is filed: filing again would make a second one. The operator is
                // told that its OCR rendition is missing.
                done += QStringLiteral(" (OCR rendition not attached: ") + error + u')';
                Debug_Code::LogMessage(QStringLiteral("The OCR rendition of TRIM record ") +
                                           record->number() + QStringLiteral(" was not attached: ") + error,
                                       Debug_Code::Warning);
                MsgBox(QStringLiteral("The document was filed as TRIM record ") + record->numberShown() +
                           QStringLiteral(", but the OCR rendition was not attached: ") + error,
                       MsgBoxStyle::Exclamation);
            }
        }
        // These flags are cleared only after the rendition step, which reads OCRTextAvailable.
        // Clearing them keeps the next document from being treated as if this one's OCR text were
        // its own.
        Profiling().DocumentOCRDone = false;
        Startup().OCRTextAvailable = false;
        Profiling().OCRTextAtProfile = false;
        // Set before the remaining steps, so an exception in them still reports the document as
        // filed: the catch below changes only the row's status.
        m_outcome = 1;
        setStatus(itmX, done);
        // The record is filed under its title already: setting it again only refreshes it.
        DropResult(record->SetTitle(title), "the filed record has its title already");
        Debug_Code::LogMessage(QStringLiteral("TRIM Title before closing = ") + record->Title(),
                               Debug_Code::Info);

        // Names and URIs are stored side by side so that the next load can restore the boxes
        // together with the picks behind them. The URIs and the confirm setting are written only
        // here, after a successful filing.
        AutoModeScope<JobSettings_Class> storing(*job, false, true);
        job->setTRIMRecordType(RecordTypeTB->text().trimmed());
        job->setTRIMRecordTypeUri(QString::number(m_selectedRecordTypeUri));
        job->setTRIMContainer(Container_Textbox->text().trimmed());
        job->setTRIMContainerUri(QString::number(m_selectedContainerUri));
        job->setTRIMConfirmEachProfile(confirmCheck->isChecked());
        job->setTRIMDefaultTitle(Default_Title_TextBox->text());
    } catch (const std::exception& e) {
        setStatus(itmX, QStringLiteral("Error occurred: ") + QString::fromUtf8(e.what()));
    }
}

// Files the OCR text file as a second record of the same type and container and relates it to the
// main one. The result is false with the reason in *error, which must not be null. It leaves
// m_outcome alone, because the main record is already filed.
bool TRIM_Form::attachRendition(const Trim43::RecordType& type, const Trim43::Record& main,
                                int32_t locContainerUri, const QString& documentPath, QString* error)
{
    JobSettings_Class* job = trimFormJob();
    // The record type picker cancelled: there is no record type to make the rendition of.
    if (type.uri() == 0) {
        *error = QStringLiteral("no record type was chosen");
        return false;
    }
    std::unique_ptr<Trim43::Record> rendition = TRIMapp->NewRecord(type);
    if (!rendition->SetTitle(kTrimRenditionTitle)) {
        *error = QStringLiteral("could not set title. ") + rendition->ErrorMessage();
        return false;
    }
    if (locContainerUri > 0 && !rendition->SetContainer(locContainerUri, true)) {
        *error = QStringLiteral("could not set container. ") + rendition->ErrorMessage();
        return false;
    }
    rendition->SetDate(trimFormToday());
    // The first of two saves stores the text file. The relation and the notes are added afterwards
    // and need the second save. A failure between the two does not remove the rendition record
    // made here.
    if (!rendition->SaveWithFile(this, TRIM_Code::OcrTextFileOf(documentPath), false)) {
        *error = rendition->ErrorMessage();
        return false;
    }
    // The relation is kept only by the save that follows: a rendition whose relation was not
    // saved cannot be found from the record, and the operator is told so.
    if (!rendition->Relate(main.uri(), 0)) {
        *error = rendition->ErrorMessage();
        return false;
    }
    // The text is read by the path of the document, as for the main record. Without a current job
    // the notes are skipped, but the save below still runs and keeps the relation.
    if (job && !Trim43Notes::Write(*rendition,
                                   Trim43Notes::RenditionNotes(Trim43Notes::JobSwitches(*job),
                                                               TRIM_Code::ReadOcrText(documentPath, job->RemoveCRLF())))) {
        *error = QStringLiteral("could not write the notes. ") + rendition->ErrorMessage();
        return false;
    }
    if (!rendition->Save()) {
        *error = rendition->ErrorMessage();
        return false;
    }
    return true;
}

// Unlike Close, Cancel first keeps what was typed, in the job, and then sets the outcome back to
// 2. A failed save is reported but does not stop the dialog from closing.
void TRIM_Form::cmdCancel_Click()
{
    storeTextBoxes();
    // Cancel keeps the boxes for the next profile: a job that could not keep them says so.
    if (JobSettings_Class* job = trimFormJob(); job && !job->Save())
        SettingsBinding::TellNotSaved(QStringLiteral("The TRIM profile settings"), Err::current().description);
    m_outcome = 2;
    finish(m_outcome);
}

void TRIM_Form::btnClose_Click()
{
    // Passes on the outcome as it stands, which is 2 if nothing was filed since load. The boxes
    // are not stored.
    finish(m_outcome);
}

void TRIM_Form::reject()
{
    // Escape and the window's close button hide the dialog as Close does.
    finish(m_outcome);
}

// For a visible dialog the base class handler calls reject(), so the title bar's close button also
// ends in finish.
void TRIM_Form::closeEvent(QCloseEvent* event)
{
    FormControls_Code::SaveFormPosition(*this, kTrimFormPositionKey);
    QDialog::closeEvent(event);
}
