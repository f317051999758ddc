/*
 * Searches a TRIM Captura 4.3 system, lists the records found and fetches the chosen record's
 * document for import. OpenFromTRIM is the way in: it loads the form, which connects with the
 * current job's login, and shows it even when that failed, with Search and Import off. A search
 * fills the list; an import checks the chosen record, fetches its document and leaves the path in
 * Startup().ImportedDMSDocument. That shared string also decides the form's result: unload answers
 * Accepted when it holds a path and Rejected when it is empty.
 */
#include "forms/dms/Open_TRIM43_Form.h"

#include "connectors/common/ImportedDocument.h"
#include "forms/DialogButtons.h"
#include "forms/FormControls_Code.h"
#include "forms/Form_Code_Lists.h"
#include "forms/dms/Trim43ClientWindows.h"
#include "forms/dms/Trim43Fetch.h"
#include "forms/dms/Trim43RecordList.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/StartupGlobals.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/VelmoraSettings_Class.h"
#include "foundation/AppError.h"
#include "foundation/Trap.h"
#include "forms/SettingsControlBinding.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kOpenTrim43PositionKey = QStringLiteral("Open_TRIM43_Form");

} // namespace

Open_TRIM43_Form::Open_TRIM43_Form(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Open_TRIM43_Form"));
    TrimRecord_ListView = new QTreeWidget(this);
    TrimRecord_ListView->setObjectName(QStringLiteral("TrimRecord_ListView"));
    TrimRecord_ListView->setRootIsDecorated(false);
    TrimRecord_ListView->setHeaderLabels({QStringLiteral("Record"), QStringLiteral("Title")});
    Search_Button = new QPushButton(QStringLiteral("&Search TRIM"), this);
    Search_Button->setObjectName(QStringLiteral("Search_Button"));
    // Keeps Enter from pressing Search just because the button has the focus.
    Search_Button->setAutoDefault(false);
    const DialogButtons buttons =
        MakeDialogButtons(this, QStringLiteral("&Import"), QStringLiteral("Import_Button"));
    Import_Button = buttons.accept;
    Cancel_Button = buttons.cancel;
    buttons.row->insertWidget(0, Search_Button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TrimRecord_ListView);
    layout->addLayout(buttons.row);
    resize(640, 400);

    connect(Search_Button, &QPushButton::clicked, this, [this] { Search_Button_Click(); });
    connect(Import_Button, &QPushButton::clicked, this, [this] { Import_Button_Click(); });
    connect(Cancel_Button, &QPushButton::clicked, this, [this] { Cancel_Button_Click(); });
    // A click only makes Import available; whether the record is electronic and not checked out is
    // tested when Import is pressed.
    connect(TrimRecord_ListView, &QTreeWidget::itemClicked, this,
            [this] { Import_Button->setEnabled(true); });
}

Open_TRIM43_Form::~Open_TRIM43_Form() = default;

void Open_TRIM43_Form::OpenFromTRIM(QWidget* parent)
{
    // Lets go of the previous import's folder before a new one can be kept.
    ImportedDocument::Release();
    Open_TRIM43_Form form(parent);
    form.load();
    ShowModal(form);
}

void Open_TRIM43_Form::load()
{
    setWindowTitle(QApplication::applicationName() + QStringLiteral(" - Import File From TRIM Captura 4.3"));
    FormControls_Code::PositionFormFromSettings(*this, kOpenTrim43PositionKey, true);
    Form_Code::KeepColumnShares(*TrimRecord_ListView, {23, 70});
    Startup().ImportedDMSDocument.clear();
    InstallTrim43ClientWindows();

    JobSettings_Class* job = RequireSettings().CurrentJob();
    QString error;
    TRIM_Application = Trim43::CreateApplication(&error);
    if (!TRIM_Application || !job) {
        MsgBox(QStringLiteral("Can't connect to TRIM API Server.") + error, MsgBoxStyle::Critical);
        dropConnection();
        return;
    }
    if (!TRIM_Application->Connect(job->TRIMLogin(), job->TRIMPassword(), job->TRIMDatabaseName())) {
        MsgBox(TRIM_Application->lastErrorText(), MsgBoxStyle::Critical);
        dropConnection();
        ScreenPointer::set(ScreenPointer::Default);
        return;
    }
    ScreenPointer::set(ScreenPointer::Default);
}

// Leaves the form without a connection: what was made through the application goes before the
// application itself. TRIM_Application is null afterwards, which Search and Import test first, and
// as the list is filled only by a search, no click can turn Import on again.
void Open_TRIM43_Form::dropConnection()
{
    TRIM_Search_Results.reset();
    TRIM_Record.reset();
    m_search.reset();
    TRIM_Application.reset();
    Import_Button->setEnabled(false);
    Search_Button->setEnabled(false);
}

void Open_TRIM43_Form::Search_Button_Click()
{
    if (!TRIM_Application) return;
    ScreenPointer::Scope busy;
    TrimRecord_ListView->clear();
    m_search = TRIM_Application->NewSearch();
    TRIM_Record = TRIM_Application->RecordByUri(0);
    TRIM_Search_Results = TRIM_Application->NewSearchResults();
    // The list was emptied above, so when this answers false there is nothing to import and the
    // button goes off below.
    bool ok = Trim43RecordList::EditAndStart(*m_search, this);
    if (ok)
        // Only records with an electronic document can be imported.
        ok = Trim43RecordList::ListResults(
            *m_search, *TRIM_Search_Results, *TRIM_Record, *TrimRecord_ListView, true,
            QStringLiteral(
                "Only the first 32,736 results are being displayed, some results have been discarded!"),
            nullptr);
    if (!ok) Import_Button->setEnabled(false);
}

void Open_TRIM43_Form::Import_Button_Click()
{
    if (!TRIM_Application) return;
    ScreenPointer::Scope busy;
    // Emptied first, so that a refusal below leaves no path of an earlier import behind; the form
    // stays open for another choice.
    Startup().ImportedDMSDocument.clear();
    const int32_t uri = Trim43RecordList::SelectedUri(*TrimRecord_ListView);
    if (uri == 0) {
        MsgBox(QStringLiteral("Please select a record first!"), MsgBoxStyle::Exclamation);
        return;
    }
    if (!TRIM_Record) TRIM_Record = TRIM_Application->RecordByUri(0);
    // The record object still holds the last record looked up: a record that is not found
    // must not be mistaken for it.
    if (!TRIM_Record->Lookup(uri)) {
        MsgBox(TRIM_Record->ErrorMessage(), MsgBoxStyle::Exclamation);
        return;
    }
    if (TRIM_Record->CheckedOut()) {
        MsgBox(QStringLiteral("This is currently checked out!"), MsgBoxStyle::Critical);
        return;
    }
    if (!TRIM_Record->IsElectronic()) {
        MsgBox(QStringLiteral("Only Electronic Files (TIF, PDF) can be saved using Velmora!"),
               MsgBoxStyle::Exclamation);
        return;
    }
    // Fetched into a private folder under the cache, which goes once the import took the file.
    QString error;
    std::unique_ptr<QTemporaryDir> folder = ImportedDocument::NewFolder(QStringLiteral("DMImport"), &error);
    const QString copy = folder ? Trim43Fetch::FetchInto(*TRIM_Record, folder->path(), false, &error) : QString();
    // One test for both failures: without a folder copy is empty as well, and error went to both
    // calls.
    if (copy.isEmpty()) {
        MsgBox(error, MsgBoxStyle::Exclamation);
        return;
    }
    // The folder must change hands before this function ends, or the QTemporaryDir would be
    // destroyed here and its files with it.
    ImportedDocument::Keep(std::move(folder));
    if (JobSettings_Class* job = RequireSettings().CurrentJob()) {
        // For a record of URI 512, number 24/17 and name Plan the job keeps "512|||24/17|||Plan".
        job->setTRIM43OpenFromEDRMSuri(QString::number(TRIM_Record->uri()) + QStringLiteral("|||") +
                                       TRIM_Record->number() + QStringLiteral("|||") + TRIM_Record->name());
        // The record is imported either way; the one to offer next time not being kept is said.
        if (!job->Save())
            SettingsBinding::TellNotSaved(QStringLiteral("The TRIM record to open next time"), Err::current().description);
    }
    // Set before unload, which reads it to tell an import from a cancel.
    Startup().ImportedDMSDocument = copy;
    Debug_Code::LogMessage(QStringLiteral("TRIM record ") + TRIM_Record->number() +
                               QStringLiteral(" fetched for import as ") + copy,
                           Debug_Code::Info);
    unload();
}

void Open_TRIM43_Form::Cancel_Button_Click()
{
    Startup().ImportedDMSDocument.clear();
    unload();
}

void Open_TRIM43_Form::unload()
{
    FormControls_Code::SaveFormPosition(*this, kOpenTrim43PositionKey);
    done(Startup().ImportedDMSDocument.isEmpty() ? QDialog::Rejected : QDialog::Accepted);
}

// Escape comes here too; going through Cancel empties the path, so the result is Rejected.
void Open_TRIM43_Form::reject()
{
    Cancel_Button_Click();
}

// QDialog's handler calls reject on a visible dialog, so the close box ends in Cancel_Button_Click
// and unload as well.
void Open_TRIM43_Form::closeEvent(QCloseEvent* event)
{
    FormControls_Code::SaveFormPosition(*this, kOpenTrim43PositionKey);
    QDialog::closeEvent(event);
}
