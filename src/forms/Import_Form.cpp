/*
 * Takes the operator from choosing image files to a finished import, with the import itself done
 * by the m_import callback. ShowDialog either shows the window or, when there is nothing to insert
 * into, runs the Import button's handler directly. That handler checks the page number, gets the
 * files from a file dialog or a document-management connector, brings companion files along or
 * combines several files into one TIFF, and passes an ImportRequest to the callback. Once files
 * have been asked for, its exits go through finish(), which drops temporary files and clears
 * m_stillProcessing. ShowDialog waits on that flag before the caller reads the outcome.
 */
#include "forms/Import_Form.h"

#include "capture/CompanionFiles.h"
#include "capture/Image_Code_Files.h"
#include "capture/Image_Code_SystemTiff.h"
#include "capture/Image_Code_WorkFiles.h"
#include "capture/IndexFile_Class.h"
#include "connectors/common/ImportedDocument.h"
#include "connectors/docushare/Docushare_Code.h"
#include "connectors/hummingbird/PowerDOCS5X_Code.h"
#include "connectors/odma/ODMA_Code.h"
#include "forms/DialogButtons.h"
#include "forms/Dialog_Class.h"
#include "forms/DmClientWindows.h"
#include "forms/FormControls_Code.h"
#include "forms/dms/Open_TRIM50_Form.h"
#include "forms/Form_Code_KeyFilters.h"
#include "forms/Progress_Dialog.h"
#include "forms/dms/Open_TRIM43_Form.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/StartupGlobals.h"
#include "foundation/Trap.h"
#include "output/ProfileGlobals.h"
#include "platform/imaging/ImageControl.h"
#include "platform/system/FileSystem.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Class.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {
// The module and procedure names label errors and log entries. The helpers of the import pass them
// too, so their errors are logged under the button's handler.
const QString kImportFormModule = QStringLiteral("Import_Form");
const QString kImportProcedure = QStringLiteral("Import_Button_Click");
// The constructor and destructor must use the same key, or the saved window position would not be
// found again. It differs from the window's object name.
const QString kImportPositionKey = QStringLiteral("Import");
const QString kTitle = QStringLiteral("Import Image");
const QString kCrLf = QStringLiteral("\r\n");

// Runs one step of the import under Trap. The caller takes false to mean that the step raised an
// error and reads the description from Err::current().
template <typename F> [[nodiscard]] bool step(F&& f)
{
    return Trap(kImportFormModule, kImportProcedure, std::forward<F>(f));
}

// The job's import window opens its document through ODMA.
[[nodiscard]] bool importsThroughOdma()
{
    // There may be no current job, in which case the answer is no. The same holds for a job set to
    // ODMA that does not import from its document-management system.
    JobSettings_Class* job = RequireSettings().CurrentJob();
    return job && job->ImportFromEDRMS() && job->IntegrationType() == QLatin1String("ODMA");
}

// A companion file the import cannot bring beside the work file stops the import: the
// document would be indexed from whatever an earlier input left under that name, or go
// without its original copy.
void copyIfThere(const QString& source, const QString& target)
{
    // A missing companion is normal and passes quietly; an existing one that fails to copy raises
    // an error, which the caller's step() turns into a refused import.
    if (!QFileInfo::exists(source)) return;
    if (!Common_Functions::CopyFileOver(source, target))
        Err::raise(Err::PathFileAccessError, kImportFormModule,
                   QStringLiteral("Cannot copy %1 to %2").arg(source, target));
}
} // namespace

Import_Form::Import_Form(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Import_Form"));
    setWindowTitle(QStringLiteral("Import Image"));

    fraImportMethod = new QGroupBox(QStringLiteral("Import Method"), this);
    fraImportMethod->setObjectName(QStringLiteral("fraImportMethod"));
    AppendPages_OptionButton = new QRadioButton(QStringLiteral("Append Pages"), fraImportMethod);
    AppendPages_OptionButton->setObjectName(QStringLiteral("AppendPages_OptionButton"));
    InsertPages_OptionButton = new QRadioButton(QStringLiteral("Insert Pages"), fraImportMethod);
    InsertPages_OptionButton->setObjectName(QStringLiteral("InsertPages_OptionButton"));
    lblInsertBeforePage = new QLabel(QStringLiteral("Insert Before Page"), fraImportMethod);
    lblInsertBeforePage->setObjectName(QStringLiteral("lblInsertBeforePage"));
    InsertBeforePage_TextBox = new QLineEdit(fraImportMethod);
    InsertBeforePage_TextBox->setObjectName(QStringLiteral("InsertBeforePage_TextBox"));
    InsertBeforePage_TextBox->setMaximumWidth(80);
    // Sends the box's key presses through eventFilter, which holds back characters that are not
    // accepted in a page number.
    InsertBeforePage_TextBox->installEventFilter(this);
    lblInsertBeforePage->setBuddy(InsertBeforePage_TextBox);
    auto* method = new QGridLayout(fraImportMethod);
    method->addWidget(AppendPages_OptionButton, 0, 0, 1, 2);
    method->addWidget(InsertPages_OptionButton, 1, 0, 1, 2);
    method->addWidget(lblInsertBeforePage, 2, 0);
    method->addWidget(InsertBeforePage_TextBox, 2, 1);

    const DialogButtons buttons =
        MakeDialogButtons(this, QStringLiteral("&Import"), QStringLiteral("Import_Button"));
    Import_Button = buttons.accept;
    Cancel_Button = buttons.cancel;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fraImportMethod);
    layout->addLayout(buttons.row);

    connect(Import_Button, &QPushButton::clicked, this, &Import_Form::Import_Button_Click);
    connect(Cancel_Button, &QPushButton::clicked, this, &Import_Form::Cancel_Button_Click);
    connect(AppendPages_OptionButton, &QRadioButton::clicked, this,
            &Import_Form::AppendPages_OptionButton_Click);
    connect(InsertPages_OptionButton, &QRadioButton::clicked, this,
            &Import_Form::InsertPages_OptionButton_Click);

    // setChecked does not emit clicked, so the handler is called by hand to grey out the page
    // number box. Inserting stays disabled until ShowDialog is told that it is allowed.
    AppendPages_OptionButton->setChecked(true);
    AppendPages_OptionButton_Click();
    InsertPages_OptionButton->setEnabled(false);
    FormControls_Code::PositionFormFromSettings(*this, kImportPositionKey, false);
}

Import_Form::~Import_Form()
{
    FormControls_Code::SaveFormPosition(*this, kImportPositionKey);
}

QList<std::pair<QString, QString>> Import_Form::FileFilters()
{
    return Dialog_Class::DocumentImageFilters();
}

// Starts each run as cancelled and not imported, so a run that ends early already holds the right
// answer. m_userCancelled turns false once files have been chosen, and m_imported takes the
// callback's result.
void Import_Form::ShowDialog(int32_t insertBeforePage, bool insertAllowed)
{
    m_userCancelled = true;
    m_imported = false;
    m_stillProcessing = false;
    if (!insertAllowed) {
        // Nothing to insert into: the pages start a new document.
        AppendPages_OptionButton->setChecked(true);
        // The window is not shown on this path. With Append checked, checkedInsertPage returns 0
        // without reading the box, so the handler goes straight on to choosing files.
        Import_Button_Click();
        return;
    }
    InsertPages_OptionButton->setEnabled(true);
    InsertBeforePage_TextBox->setText(QString::number(insertBeforePage));
    AppendPages_OptionButton->setChecked(true);
    // Called by hand, since the box may still be enabled from an earlier showing in which Insert
    // was picked.
    AppendPages_OptionButton_Click();
    ShowModal(*this);
    // The handler hides the window before the callback runs, so a closed window does not mean a
    // finished import. The loop keeps events flowing, and sleeps between them, until the flag is
    // cleared; otherwise the caller could read the result too early.
    while (m_stillProcessing)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void Import_Form::AppendPages_OptionButton_Click()
{
    InsertBeforePage_TextBox->setEnabled(false);
    lblInsertBeforePage->setEnabled(false);
}

void Import_Form::InsertPages_OptionButton_Click()
{
    InsertBeforePage_TextBox->setEnabled(true);
    lblInsertBeforePage->setEnabled(true);
}

// Hides without touching the result flags, so the values set at the start of ShowDialog stand:
// cancelled, nothing imported.
void Import_Form::Cancel_Button_Click()
{
    hide();
}

// Returning true swallows the key press, and returning false lets the text box have it. Text can
// also arrive without key presses, for instance by pasting from the context menu, so
// checkedInsertPage still has to check the whole value.
bool Import_Form::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == InsertBeforePage_TextBox && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Keys that type nothing move the caret; Enter and Escape belong to the buttons.
        if (text.isEmpty()) return false;
        const int32_t code = text.at(0).unicode();
        // Code 127 is the Delete key, which carries a character although it types nothing.
        if (code == '\r' || code == 27 || code == 127) return false;
        return Form_Code::FilterKeyDigits(code, true) == 0;
    }
    return QDialog::eventFilter(watched, event);
}

// Returns 0 for appending, the page number for inserting, or -1 after telling the operator what is
// wrong. For example, "12" gives 12, while an empty box, "abc" and "0" each give a message and -1.
int32_t Import_Form::checkedInsertPage()
{
    if (!InsertPages_OptionButton->isChecked()) return 0;
    const QString text = InsertBeforePage_TextBox->text().trimmed();
    QString message;
    bool number = false;
    // Parsing into 64 bits lets a value such as 3000000000 be recognised as too large before it is
    // narrowed to 32 bits. Text that is no number yields 0 with number false, so that flag has to
    // be tested before the check for page <= 0.
    const qlonglong page = text.toLongLong(&number);
    if (text.isEmpty())
        message = QStringLiteral("Please insert a page number.");
    else if (!number || page > std::numeric_limits<int32_t>::max())
        message = QStringLiteral(
            "Invalid Insert Before Page Number, please re-enter.  Value must be greater than 0.");
    else if (page <= 0)
        message = QStringLiteral("Insert Before Page Number must be greater than 0");
    if (message.isEmpty()) return int32_t(page);
    MsgBox(message, MsgBoxStyle::Exclamation, QApplication::applicationName());
    InsertBeforePage_TextBox->setFocus();
    return -1;
}

void Import_Form::Import_Button_Click()
{
    // Set before anything else, because ShowDialog keeps waiting for as long as it is true. Each
    // way out must clear it, here directly and further down through finish().
    m_stillProcessing = true;
    const int32_t insertBefore = checkedInsertPage();
    // The window stays open with the focus in the page box, so the operator can correct the number
    // and press Import again.
    if (insertBefore < 0) {
        m_stillProcessing = false;
        return;
    }
    const ScreenPointer::Scope hourglass;
    Profiling().StopPolling = true;

    const QStringList files = chooseFiles();
    // An ODMA document whose pages the import does not take is not remembered either:
    // profiling would save the next document back over it.
    const auto forgetUnimported = qScopeGuard([this] {
        // Runs on each return from here on, after finish(), when m_imported has its final value.
        // Jobs that do not import through ODMA keep the remembered id untouched.
        if (!m_imported && importsThroughOdma()) Startup().LastODMADocID.clear();
    });
    if (files.isEmpty()) {
        finish();
        return;
    }
    // From here the run no longer counts as cancelled, even if the operator then declines to
    // combine the files or the import fails. Callers have to look at m_imported for success.
    m_userCancelled = false;

    ImportRequest request;
    request.chosen = files;
    request.insertBefore = insertBefore;
    // A single file is imported from where it lies and has its companion files copied first.
    // Several files are combined into one, and no companions are copied for them.
    if (files.size() == 1) {
        if (!QFileInfo::exists(files.front())) {
            Debug_Code::LogError(kImportFormModule, kImportProcedure,
                                 QStringLiteral("File not found: ") + files.front());
            finish();
            return;
        }
        // The companions are copied before the import, so a failed copy can still stop it with
        // nothing changed in the document.
        if (!step([&] { copyCompanionFiles(files.front()); })) {
            // Logged with the file that was not copied; nothing is imported or deleted.
            MsgBox(QStringLiteral("The file ") + files.front() + QStringLiteral(" was not imported: ") +
                       Err::current().description,
                   MsgBoxStyle::Critical, kTitle);
            finish();
            return;
        }
        request.file = files.front();
    } else if (!combineFiles(files, &request)) {
        finish();
        return;
    }

    const QString& first = request.chosen.front();
    // A combined request has already been through CombineImageFiles, which reports the files it
    // refuses, so this check in effect covers the single file.
    if (Image_Code::GetImageFileType(first) == Image_Code::UnknownFile && !request.combined) {
        MsgBox(QStringLiteral("Unsupported file format ") + FileSystem::GetExtensionName(first) +
                   QStringLiteral(".") + kCrLf +
                   QStringLiteral(
                       "Please select an image based file to import (e.g. bmp, gif, jpg, pdf, png, tif)"),
               MsgBoxStyle::Exclamation);
        finish();
        return;
    }

    hide();
    // An import that raised (logged) leaves m_imported false: the caller of Imported() acts on it.
    if (m_import) TrapAndGoOn(kImportFormModule, kImportProcedure, [&] { m_imported = m_import(request); });
    // Comes after the import because the wording depends on m_imported. The count is of the files
    // the operator picked, which can be more than request.chosen holds once refused files are
    // taken out.
    reportBatch(request, files.size());
    // Must follow the callback: it deletes the combined file and releases the document-management
    // copy, either of which may be the file being imported.
    finish();
}

// Returns the files to import, or an empty list when there are none, whether the operator
// cancelled, a connector brought nothing or the integration type has no import here. The caller
// treats these cases alike and just finishes.
QStringList Import_Form::chooseFiles()
{
    JobSettings_Class* job = RequireSettings().CurrentJob();
    if (job && job->ImportFromEDRMS()) {
        // The connectors below report their document through this global, not by a return value.
        // Without clearing it, a document from an earlier import would pass for the one chosen now
        // if the operator cancels.
        Startup().ImportedDMSDocument.clear();
        const QString type = job->IntegrationType();
        if (type == QLatin1String("POWERDOCS40")) {
            // The document chosen in the DM client's open dialog, copied into the cache;
            // nothing when the operator cancelled or the copy failed (logged).
            InstallDmClientWindows();
            PowerDOCS5X_Code::Open_Hummingbird_DM_File();
            const QString imported = Startup().ImportedDMSDocument;
            return imported.isEmpty() ? QStringList() : QStringList{imported};
        }
        // Both names lead to the same picker, unlike the two TRIM types below, which have a window
        // each.
        if (type == QLatin1String("DOCUSHARE30") || type == QLatin1String("DOCUSHARE")) {
            // The DocuShare document chosen in the picker, fetched into a private cache folder.
            Docushare_Code::OpenDocuShare_File(this);
            const QString imported = Startup().ImportedDMSDocument;
            return imported.isEmpty() ? QStringList() : QStringList{imported};
        }
        if (type == QLatin1String("TRIM43") || type == QLatin1String("TRIM50")) {
            // The document of the record chosen in the open dialog, fetched into the cache.
            if (type == QLatin1String("TRIM43"))
                Open_TRIM43_Form::OpenFromTRIM(this);
            else
                Open_TRIM50_Form::ShowImport(this);
            const QString imported = Startup().ImportedDMSDocument;
            return imported.isEmpty() ? QStringList() : QStringList{imported};
        }
        if (type == QLatin1String("ODMA")) {
            // The document chosen through ODMA, copied into the cache; its ODMA id is kept
            // for profiling to save back to.
            ODMA_Code::Open_ODMA_File(this);
            const QString imported = Startup().ImportedDMSDocument;
            return imported.isEmpty() ? QStringList() : QStringList{imported};
        }
        // The other document-management open windows come with their connectors; until then
        // the job is told so rather than importing nothing in silence.
        Debug_Code::LogMessage(QStringLiteral("No document-management import for integration type ") + type,
                               Debug_Code::Warning);
        MsgBox(QStringLiteral("Importing from a document management system (") + type +
                   QStringLiteral(") is not available in this version.") + kCrLf + kCrLf +
                   QStringLiteral("Please untick \"Import From EDRMS\" for the job \"") + job->name() +
                   QStringLiteral("\" to import files."),
               MsgBoxStyle::Exclamation, kTitle);
        // The operator has been told, so the empty list ends the run without a further message. It
        // does not fall through to the file dialog.
        return {};
    }
    Dialog_Class dialog;
    // These settings are conveniences and share one trap: an error in one skips the rest of the
    // block, yet the dialog still opens.
    TrapAndGoOn(kImportFormModule, kImportProcedure, [&] {
        dialog.setTitle(kTitle);
        dialog.setInitialPath(job ? job->DefInputDirectory() : QString());
        for (const auto& [description, mask] : FileFilters())
            dialog.AddFileType(description, mask, false);
        dialog.setDefaultFilter(0);
        dialog.setDefaultExtension(QStringLiteral(".tif"));
    });
    dialog.setFilePath(QString());
    if (!dialog.OpenFiles(this, OpenFileFlags::AllowMultiSelect | OpenFileFlags::FileMustExist |
                                    OpenFileFlags::PathMustExist | OpenFileFlags::Explorer |
                                    OpenFileFlags::LongNames))
        return {};
    // The dialog gives a multiple selection as one string, which is split here into separate file
    // names.
    return Image_Code::GetMultiFilenames(dialog.FilePath());
}

// Copies what belongs to the input file into the job's work folder: its index file, its zone
// exceptions and, if the job asks for it, the original document. It raises on the first copy that
// fails, so it has to be called under step().
void Import_Form::copyCompanionFiles(const QString& file)
{
    VelmoraSettings_Class& root = RequireSettings();
    JobSettings_Class* job = root.CurrentJob();
    if (!job) return;
    const QString folder = root.JobWorkFlowFolder();
    // The folder must exist before the copies below are made into it.
    Common_Functions::MakeDirectoryTree(folder, true);
    // The copies share this base path and differ in their extension, so they lie together under
    // the name derived from the input file.
    const QString base = FileSystem::BuildPath(folder, CompanionFiles::BaseName(file));
    // An input source of 0 has no index file to bring. For others the extension depends on the
    // source and on whether the current ZDX puts out XML; without a named ZDX that counts as no.
    // An empty extension again means there is nothing to copy.
    if (job->InputSource() != 0) {
        ZDX_Class* zdx = job->ZDXName().isEmpty() ? nullptr : root.CurrentZDX();
        const QString extension = IndexFile_Class::IndexExtension(
            IndexFile_Class::SourceToIndexFileType(job->InputSource(), zdx && zdx->OutputZDXAsXML()));
        if (!extension.isEmpty())
            copyIfThere(CompanionFiles::OfInput(file, extension), CompanionFiles::OfBase(base, extension));
    }
    if (job->ImportZoneExceptions())
        copyIfThere(CompanionFiles::OfInput(file, CompanionFiles::ZoneExceptionsExtension),
                    CompanionFiles::OfBase(base, CompanionFiles::ZoneExceptionsExtension));
    if (job->OutputOriginalDocument()) copyIfThere(file, root.OriginalCopyPath(file));
}

// Asks first, then builds one TIFF and fills in the request. False means that there is nothing to
// import and that the operator either declined or has been told why.
bool Import_Form::combineFiles(const QStringList& files, ImportRequest* request)
{
    if (MsgBox(QStringLiteral("Combine the ") + QString::number(files.size()) +
                   QStringLiteral(" selected files?"),
               MsgBoxStyle::OKCancel + MsgBoxStyle::Question,
               QStringLiteral("Multiple files selected")) != MsgBoxResult::OK)
        return false;
    JobSettings_Class* job = RequireSettings().CurrentJob();
    // A file of this run's own: another run (or another program) combining at the same
    // time has its own, and nothing of either is left behind.
    m_combined = std::make_unique<Image_Code::WorkFile>(QStringLiteral("tif"));
    // The work file is held by a member, not a local, because it must outlive this method: the
    // callback reads it later and finish() removes it.
    const QString combined = m_combined->path();
    Image_Code::CombineReport report;
    bool ok = false;
    // A combine that raised (logged) leaves ok false: the failure is told below.
    if (m_combined->ok())
        TrapAndGoOn(kImportFormModule, kImportProcedure, [&] {
            ImageControl control;
            Progress_Dialog progress(this);
            ok = Image_Code::CombineImageFiles(
                files, job ? job->PDFImportResolution() : 0, FileSystem::GetParentFolderName(combined),
                control, job && job->UseUncompressedColourTIFS(), job && job->UseLosslessCompression(),
                FileSystem::GetFileName(combined), &progress, Image_Code::TifFile, &report);
        });
    // Set before the outcome is looked at, since the report names refused files after a success as
    // well as after a failure.
    request->refused = report.refused;
    if (ok) {
        // The files left out are no part of the import: they are neither named as its
        // source nor deleted after it.
        QStringList added;
        // Walks the operator's list so that its order is kept. With A, B and C picked and B
        // refused, chosen becomes A and C, while the batch report still counts three files.
        for (const QString& file : files)
            if (report.added.contains(file)) added << file;
        request->chosen = added;
        request->cutShort = report.cutShort;
        request->file = combined;
        request->combined = true;
        return true;
    }
    // The failed work file goes at once, before a message box holds things up.
    m_combined.reset();
    // When nothing was added and there are refused files, the batch report can name them. Any
    // other failure gets the general message below.
    if (!report.refused.isEmpty() && report.added.isEmpty()) {
        reportBatch(*request, files.size());
        return false;
    }
    MsgBox(
        QStringLiteral("Failed to combine image files.  At least one of the files is not a supported image "
                       "format or is corrupt"),
        MsgBoxStyle::Critical);
    return false;
}

// Tells the operator which files were refused or cut short. An empty text means there is nothing
// to tell, so an ordinary import ends without a message.
void Import_Form::reportBatch(const ImportRequest& request, qsizetype chosen)
{
    const QString text = Image_Code::ImportReportText(request.refused, request.cutShort, chosen, m_imported);
    if (text.isEmpty()) return;
    // Replaces line breaks in a copy, so that the log entry stays on one line while the message
    // box keeps its layout.
    Debug_Code::LogMessage(QString(text).replace(kCrLf, QStringLiteral(" ")), Debug_Code::Warning);
    MsgBox(text, MsgBoxStyle::Exclamation, kTitle);
}

// Closes a run, whichever way it went. It can be called with the window visible or hidden and with
// or without a combined file. The flag is cleared last because ShowDialog returns to its caller on
// it, and the clean-up should be over by then.
void Import_Form::finish()
{
    m_combined.reset();
    // A document-management copy is the import's own: it goes once the import took it.
    ImportedDocument::Release();
    if (isVisible()) hide();
    m_stillProcessing = false;
}
