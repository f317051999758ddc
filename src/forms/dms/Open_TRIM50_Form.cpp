/*
 * Finds a record in TRIM Context, fetches its electronic document into a folder under the cache
 * and leaves the path for the import window. Form_Load connects to the current job's database, a
 * search fills the list and keeps its results in m_results, and a selection looks the record up
 * there to decide whether Import may be pressed. Import reads the record again by its URI, so it
 * does not depend on m_results. Failures are raised with openFail and turned into message boxes by
 * the handlers, and closing passes through done, which saves the window's position.
 */
#include "forms/dms/Open_TRIM50_Form.h"

#include "connectors/common/ImportedDocument.h"
#include "connectors/trim_context/TRIM_Code.h"
#include "forms/FormControls_Code.h"
#include "forms/Form_Code_Lists.h"
#include "forms/dms/TrimContextConnect.h"
#include "foundation/AppError.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/StartupGlobals.h"
#include "foundation/Trap.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/VelmoraSettings_Class.h"
#include "forms/SettingsControlBinding.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace TrimContext;

namespace {

const QString kOpenModule = QStringLiteral("Open_TRIM50_Form");
// The window keeps its position under its own name.
const QString kOpenPositionKey = QStringLiteral("Open_TRIM50_Form");
// The limit is also written out in the message of Search_Button_Click; the two have to change
// together.
constexpr int32_t kMostOpenListed = 32736;
constexpr int32_t kOpenCallFailed = -100115;

// Raises the form's own failures as an exception; its callers run inside Trap or a try block,
// where the description ends up in a message box.
[[noreturn]] void openFail(const QString& description)
{
    Err::raise(kOpenCallFailed, kOpenModule, description);
}

QPushButton* openButton(QWidget* owner, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, owner);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// Asks for the connection at each use instead of holding it, and raises when there is none, so
// callers need no null test.
Database& openDatabase()
{
    Database* db = TRIM_Code::TRIMDatabase();
    if (!db) openFail(QStringLiteral("There is no TRIM database connection"));
    return *db;
}

} // namespace

Open_TRIM50_Form::Open_TRIM50_Form(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Open_TRIM50_Form"));
    setWindowTitle(QApplication::applicationName() + QStringLiteral(" - Import File From TRIM Context"));
    Search_Frame = new QGroupBox(QStringLiteral("Search For Existing Image"), this);
    Search_Frame->setObjectName(QStringLiteral("Search_Frame"));
    TrimRecord_ListView = new QTreeWidget(Search_Frame);
    TrimRecord_ListView->setObjectName(QStringLiteral("TrimRecord_ListView"));
    TrimRecord_ListView->setRootIsDecorated(false);
    TrimRecord_ListView->setSelectionMode(QAbstractItemView::SingleSelection);
    TrimRecord_ListView->setHeaderLabels({QStringLiteral("Number"), QStringLiteral("Title")});
    auto* frameLayout = new QVBoxLayout(Search_Frame);
    frameLayout->addWidget(TrimRecord_ListView);
    Search_Button = openButton(this, "Search_Button", QStringLiteral("&Search TRIM"));
    Import_Button = openButton(this, "Import_Button", QStringLiteral("&Import"));
    Cancel_Button = openButton(this, "Cancel_Button", QStringLiteral("&Cancel"));
    // Off until a record with an electronic document is selected.
    Import_Button->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Search_Button);
    buttons->addStretch();
    buttons->addWidget(Import_Button);
    buttons->addWidget(Cancel_Button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Search_Frame);
    layout->addLayout(buttons);
    resize(560, 380);

    connect(Search_Button, &QPushButton::clicked, this, &Open_TRIM50_Form::Search_Button_Click);
    connect(Import_Button, &QPushButton::clicked, this, &Open_TRIM50_Form::Import_Button_Click);
    connect(Cancel_Button, &QPushButton::clicked, this, &Open_TRIM50_Form::Cancel_Button_Click);
    connect(TrimRecord_ListView, &QTreeWidget::itemSelectionChanged, this,
            &Open_TRIM50_Form::TrimRecord_ListView_Click);
}

Open_TRIM50_Form::~Open_TRIM50_Form() = default;

// The dialog's result is not passed on: callers learn the outcome from ImportedDMSDocument.
void Open_TRIM50_Form::ShowImport(QWidget* owner)
{
    Open_TRIM50_Form form(owner);
    form.Form_Load();
    ShowModal(form);
}

void Open_TRIM50_Form::Form_Load()
{
    FormControls_Code::PositionFormFromSettings(*this, kOpenPositionKey, true);
    Form_Code::KeepColumnShares(*TrimRecord_ListView, {23, 70});
    // Emptied before connecting, so a failed connection or a cancel cannot leave the path of an
    // earlier import standing.
    Startup().ImportedDMSDocument.clear();
    try {
        JobSettings_Class* job = RequireSettings().CurrentJob();
        if (!job) openFail(QStringLiteral("There is no current job"));
        // A false answer is not raised as an error: the window still opens, with Search and Import
        // off.
        if (TrimContextConnect::ConnectAlive(job->TRIMDatabaseName())) {
            ScreenPointer::set(ScreenPointer::Default);
        } else {
            MsgBox(TRIM_Code::NotConnectedText(), MsgBoxStyle::Exclamation);
            Startup().ImportedDMSDocument.clear();
            Import_Button->setEnabled(false);
            Search_Button->setEnabled(false);
        }
    } catch (const std::exception& e) {
        Err::trap(e);
        MsgBox(QStringLiteral("Can't connect to TRIM API Server, try starting TRIM Context first: ") +
                   Err::current().description,
               MsgBoxStyle::Critical);
    }
}

void Open_TRIM50_Form::Search_Button_Click()
{
    ScreenPointer::Scope busy;
    TrimRecord_ListView->clear();
    // Needed here because TrimRecord_ListView_Click leaves the button alone when nothing is
    // selected.
    Import_Button->setEnabled(false);
    if (!Trap(kOpenModule, QStringLiteral("Search_Button_Click"), [this] {
        std::unique_ptr<RecordSearch> search = openDatabase().newRecordSearch(kSearchRecords);
        // Cancelling the search dialog ends the lambda without an error; the list is empty by
        // then, and m_results keeps the former search.
        if (!search || !search->showSearchDialog(this)) return;
        m_results = std::move(search);
        const int32_t count = m_results->count();
        // 40,000 hits give 32,736 rows and the message below; exactly 32,736 hits give no message.
        const int32_t listed = std::min(count, kMostOpenListed);
        // Holds back the list's selection signal until the lambda ends, so the click handler does
        // not read records while rows are being added.
        const QSignalBlocker quiet(TrimRecord_ListView);
        for (int32_t i = 0; i < listed; ++i) {
            std::unique_ptr<Record> record = m_results->item(i);
            // A skipped record makes row and result position differ: counting from 0, when result
            // 2 is missing the third row is result 3. So each row carries its own position.
            if (!record) continue;
            auto* item = new QTreeWidgetItem(TrimRecord_ListView, {record->number(), record->title()});
            item->setData(0, FormControls_Code::TreeNodeKeyRole, QStringLiteral("uri") + QString::number(record->uri()));
            // The position in the results, for the list click.
            item->setData(1, FormControls_Code::TreeNodeKeyRole, i);
        }
        if (count > kMostOpenListed)
            MsgBox(QStringLiteral("Only the first 32,736 results are being displayed, some results have been "
                                  "discarded!"),
                   MsgBoxStyle::Exclamation);
    }))
        MsgBox(QStringLiteral("The search did not run: ") + Err::current().description, MsgBoxStyle::Critical);
}

void Open_TRIM50_Form::TrimRecord_ListView_Click()
{
    const QList<QTreeWidgetItem*> selected = TrimRecord_ListView->selectedItems();
    if (selected.isEmpty()) return;
    // A record that cannot be read counts as not electronic, so Import goes off.
    const bool electronic = TrapOr(kOpenModule, QStringLiteral("TrimRecord_ListView_Click"), false, [&] {
        if (!m_results) return false;
        std::unique_ptr<Record> record = m_results->item(selected.front()->data(1, FormControls_Code::TreeNodeKeyRole).toInt());
        return record && record->isElectronic();
    });
    Import_Button->setEnabled(electronic);
}

void Open_TRIM50_Form::Import_Button_Click()
{
    ScreenPointer::Scope busy;
    Startup().ImportedDMSDocument.clear();
    const QList<QTreeWidgetItem*> selected = TrimRecord_ListView->selectedItems();
    if (selected.isEmpty()) {
        MsgBox(QStringLiteral("Please select a record first!"), MsgBoxStyle::Exclamation);
        return;
    }
    // A return inside the lambda leaves only the lambda and looks like success to Trap, so this
    // flag tells a finished import from a refusal.
    bool imported = false;
    if (!Trap(kOpenModule, QStringLiteral("Import_Button_Click"), [&] {
        // The key is "uri" and the number: "uri512" without its first three characters gives 512.
        const int32_t recordUri =
            selected.front()->data(0, FormControls_Code::TreeNodeKeyRole).toString().mid(3).toInt();
        QString refusal;
        std::unique_ptr<Record> record = openDatabase().recordByUri(recordUri, &refusal);
        // With a text in refusal the read itself failed; without one there is no such record.
        if (!record && !refusal.isEmpty())
            openFail(QStringLiteral("The TRIM record of URI ") + QString::number(recordUri) +
                     QStringLiteral(" could not be read: ") + refusal);
        if (!record) openFail(QStringLiteral("There is no record of URI ") + QString::number(recordUri));
        if (!record->checkedOutTo().trimmed().isEmpty()) {
            MsgBox(QStringLiteral("Warning: This file is currently checked out!"), MsgBoxStyle::Exclamation);
            return;
        }
        if (!record->isElectronic()) {
            MsgBox(QStringLiteral("Only Electronic Files (TIF, PDF) can be saved using Velmora!"),
                   MsgBoxStyle::Exclamation);
            return;
        }
        // Fetched into a folder of its own under the cache, kept until the import took it.
        QString error;
        std::unique_ptr<QTemporaryDir> folder = ImportedDocument::NewFolder(QStringLiteral("TRIMImport"), &error);
        if (!folder) openFail(error);
        const QString local = record->fetchDocument(folder->path(), false, QStringLiteral("False"), QString());
        if (local.isEmpty()) {
            MsgBox(record->errorText(), MsgBoxStyle::Exclamation);
            return;
        }
        // The import window is to get only a file that lies in the folder being kept, so a path
        // elsewhere is raised as an error.
        if (!ImportedDocument::IsFileDirectlyIn(folder->path(), local))
            openFail(QStringLiteral("The fetched document is not in its folder: ") + local);
        JobSettings_Class* job = RequireSettings().CurrentJob();
        if (!job) openFail(QStringLiteral("There is no current job"));
        // Gives for example "512|||24/17|||Plan", which TRIM50_Form::Form_Load splits at the bars
        // to offer the record again.
        job->setTRIM50OpenFromEDRMSuri(QString::number(record->uri()) + QStringLiteral("|||") + record->number() +
                                       QStringLiteral("|||") + record->title());
        // Kept only after the last check: until here the folder belongs to the lambda and goes
        // with it on a refusal or an error.
        ImportedDocument::Keep(std::move(folder));
        Startup().ImportedDMSDocument = local;
        Debug_Code::LogMessage(QStringLiteral("TRIM Context record ") + record->number() +
                                   QStringLiteral(" fetched for import as ") + local,
                               Debug_Code::Info);
        imported = true;
    }))
        MsgBox(QStringLiteral("The record was not imported: ") + Err::current().description, MsgBoxStyle::Critical);
    if (imported) done(QDialog::Accepted);
}

void Open_TRIM50_Form::Cancel_Button_Click()
{
    Startup().ImportedDMSDocument.clear();
    done(QDialog::Rejected);
}

// Escape and the close box arrive here through QDialog's reject, without Cancel_Button_Click.
void Open_TRIM50_Form::done(int result)
{
    FormControls_Code::SaveFormPosition(*this, kOpenPositionKey);
    QDialog::done(result);
}
