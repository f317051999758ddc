// The Upload Admin window as the host of the upload run: the Run, Stop, Rev File, View Log
// and Explorer buttons, the input-file frame, what the run reads from the controls and
// shows in them, and the hidden run of the profiling.
#include "upload/admin/Upload_Form.h"

#include "connectors/common/UploadGlobals.h"
#include "forms/Dialog_Class.h"
#include "forms/OpenOnDesktop.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/Trap.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/Upload_Class.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "upload/UploadRun.h"
#include "upload/admin/Upload_FormSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>

using namespace UploadFormSupport;

using Form_Code::OpenOnDesktop;

// ---- What the run reads and shows ---------------------------------------------------------

QString Upload_Form::DestinationText() const
{
    // This is the list's choice, which stays the main destination while the second ODBC pass is on
    // screen; ShownDestination follows the visible panel instead.
    return cmbEDRMSType->currentText();
}

bool Upload_Form::ReverseFile() const
{
    return ChkReverseFile->isChecked();
}

bool Upload_Form::HaltOnError() const
{
    return chkHaltOnError->isChecked();
}

QString Upload_Form::DelayText() const
{
    return txtDelayInterval->text();
}

QString Upload_Form::CopyToPath() const
{
    return txtODBCCopyToPath->text();
}

QList<int32_t> Upload_Form::InputFieldNumbers() const
{
    // Gives one number per mapping row in row order, with 0 for a row without an input field, so a
    // position in the result is always the row's number.
    QList<int32_t> numbers;
    for (const QComboBox* selector : cmbInputFieldList)
        numbers << std::max(selector->currentIndex(), 0);
    return numbers;
}

QStringList Upload_Form::ArchiveFieldNames() const
{
    // Blank boxes stay in the list as empty names, which keeps each name at the position of its
    // box.
    QStringList names;
    for (const QLineEdit* box : VelmArchiveField_TextBox)
        names << box->text();
    return names;
}

bool Upload_Form::IsVisible() const
{
    return isVisible();
}

void Upload_Form::SetStatus(const QString& text)
{
    txtStatus->setText(text);
}

// Shows one row of the run where the selectors stand, much as the preview does, but without
// setting m_previewShown. HidePreview therefore does not undo it; HideRowValues does.
void Upload_Form::ShowRowValues(const QStringList& row)
{
    for (int i = 0; i < kMappingRows; ++i) {
        QComboBox* selector = cmbInputFieldList[i];
        const int k = selector->currentIndex();
        if (k <= 0 || selector->currentText().isEmpty()) continue;
        QLineEdit* value = txtInputFieldList[i];
        // value() gives an empty text past the end of the row: entry 4 with a row of three values
        // shows an empty box, not "(no data)".
        value->setText(row.value(k - 1));
        value->setStyleSheet(QStringLiteral("color: blue;"));
        selector->setVisible(false);
        value->setVisible(true);
    }
}

// Undoes both ShowRowValues and the mapping preview. It treats mapped and unmapped rows alike, so
// it needs no record of which selectors were hidden, and their chosen entries are kept.
void Upload_Form::HideRowValues()
{
    for (int i = 0; i < kMappingRows; ++i) {
        txtInputFieldList[i]->clear();
        txtInputFieldList[i]->setVisible(false);
        cmbInputFieldList[i]->setVisible(true);
    }
}

void Upload_Form::EnableRunButtons()
{
    setRunCloseButtonsEnabled(true);
}

void Upload_Form::SetLastLogFile(const QString& path)
{
    // Kept for cmdViewLog_Click, which opens its file dialog at this path.
    m_lastLogFile = path;
}

// Switches the buttons that would close the window, store settings or open other programs during a
// run. Run and Stop are not among them: Stop has to work during the run, and m_running turns away
// a second Run.
void Upload_Form::setRunCloseButtonsEnabled(bool on)
{
    for (QPushButton* b : {cmdViewLog, cmdExplorer, cmdOK, cmdApply, cmdCancel})
        b->setEnabled(on);
}

// ---- Running ------------------------------------------------------------------------------

bool Upload_Form::lxStoreData()
{
    // One run at a time: a second press of Run during a run is ignored.
    if (m_running) return false;
    // Puts the flag back on leaving the routine, even when an error passes through, so a failed
    // run does not block the next one.
    const QScopedValueRollback running(m_running, true);
    // Hands the window to the upload code, which reads the controls and reports back through the
    // methods above. An error that is raised counts as an upload that did not succeed.
    return TrapOr(kUploadFormModule, QStringLiteral("lxStoreData"), false,
                  [&] { return Upload_Code::lxStoreData(*this); });
}

// Prepares the status, the stop flag and the shared file name, then runs the upload with the
// closing buttons disabled. The outcome is not told here.
void Upload_Form::cmdRun_Click()
{
    // Tested here as well as in lxStoreData, because the lines below would otherwise wipe the
    // running upload's status and a Stop just asked for.
    if (m_running) return;
    {
        // This pointer's scope ends before the file test below, so the message box does not appear
        // under a busy pointer.
        const ScreenPointer::Scope busy;
        txtStatus->clear();
        // Stop leaves the flag set, so it must be cleared here or an earlier Stop would carry over
        // into this run.
        m_stopRequested = false;
        SetStatus(QStringLiteral("Validating import options..."));
        if (txtInputFile->text().trimmed().isEmpty()) SetStatus(QString());
    }
    if (txtInputFile->text().trimmed().isEmpty()) {
        MsgBox(QStringLiteral("You must select an import file."), MsgBoxStyle::Critical);
        return;
    }
    const ScreenPointer::Scope busy;
    setRunCloseButtonsEnabled(false);
    SetStatus(QStringLiteral("Initialising data..."));
    // The typed name is put into the shared state, since the box can be edited without the state
    // following it.
    UploadState().UploadInputFile = txtInputFile->text();
    DropResult(lxStoreData(), "the run shows its outcome in the status, its log and its boxes");
    // Reached after a failed run too, because lxStoreData traps what the upload raises.
    setRunCloseButtonsEnabled(true);
}

// Runs an upload without the operator, so an unknown type goes to the log and not to a message
// box. False also covers a run already in progress.
bool Upload_Form::RunHidden(const QString& uploadType, const QString& indexFile)
{
    const QString proc = QStringLiteral("RunHidden");
    // Tested first because SelectUploadType returns silently on an unknown name, and the file
    // would then be sent with the type selected before. The comparison ignores case.
    if (cmbUploadTypes->findText(uploadType, Qt::MatchFixedString) < 0) {
        Debug_Code::LogMessage(QStringLiteral("Upload type ") + uploadType +
                                   QStringLiteral(" does not exist; ") + indexFile +
                                   QStringLiteral(" was not uploaded"),
                               Debug_Code::Error);
        return false;
    }
    SelectUploadType(uploadType);
    // Set after the type is loaded, as loading fills the input-file box from the type's own
    // settings.
    txtInputFile->setText(indexFile);
    UploadState().UploadInputFile = indexFile;
    const bool sent = lxStoreData();
    // The box is emptied after success; after a failure it still names the file that was not sent.
    if (sent) txtInputFile->clear();
    return sent;
}

void Upload_Form::cmdReverseFile_Click()
{
    // Works on the file named in the box, whether or not the shared state holds the same name. A
    // raised error is told as a failed reversal.
    const bool reversed = TrapOr(kUploadFormModule, QStringLiteral("lxReverseFile"), false,
                                 [&] { return Upload_Code::lxReverseFile(txtInputFile->text()); });
    if (reversed)
        MsgBox(QStringLiteral("Reversal Of File Contents Completed Successfully!"));
    else
        MsgBox(QStringLiteral("Reverssal Of File Contents Failed!"), MsgBoxStyle::Critical);
}

void Upload_Form::cmdViewLog_Click()
{
    TrapAndGoOn(kUploadFormModule, QStringLiteral("cmdViewLog_Click"), [&] {
        Dialog_Class chooser;
        chooser.setTitle(QStringLiteral("Browse"));
        chooser.setFilePath(m_lastLogFile);
        // Until a log file has been recorded there is no folder to start in, and the dialog is
        // left to its own choice.
        if (!m_lastLogFile.isEmpty()) chooser.setInitialPath(QFileInfo(m_lastLogFile).absolutePath());
        chooser.AddFileType(QStringLiteral("Log Files"), QStringLiteral("*.log"), false);
        chooser.AddFileType(QStringLiteral("Error Files"), QStringLiteral("*.txt"), false);
        chooser.setDefaultExtension(QStringLiteral("log"));
        if (!chooser.OpenFile(this, Dialog_Class::FolderOpenFlags() | OpenFileFlags::FileMustExist)) return;
        DropResult(OpenOnDesktop(chooser.FilePath()), "OpenOnDesktop tells the operator itself");
    });
}

void Upload_Form::cmdExplorer_Click()
{
    TrapAndGoOn(kUploadFormModule, QStringLiteral("cmdExplorer_Click"), [&] {
        QString folder = QDir::homePath();
        // For the archiver the folder comes from the current upload; the other destinations open
        // the home folder.
        if (cmbEDRMSType->currentText() == QLatin1String("Velmora Archiver"))
            if (Upload_Class* upload = RequireSettings().CurrentUpload())
                folder = upload->VelmArchiveDiscPath();
        DropResult(OpenOnDesktop(folder), "OpenOnDesktop tells the operator itself");
    });
}

void Upload_Form::cmdInputBrowse_Click()
{
    TrapAndGoOn(kUploadFormModule, QStringLiteral("cmdInputBrowse_Click"), [&] {
        Dialog_Class chooser;
        chooser.setTitle(QStringLiteral("Browse"));
        chooser.AddFileType(QStringLiteral("TXT Documents"), QStringLiteral("*.txt"), false);
        chooser.setDefaultExtension(QStringLiteral("txt"));
        const QFileInfo box(txtInputFile->text());
        QString start;
        // The start folder is the first that fits: the folder of an existing file, the folder of a
        // name that does not exist yet, the job's output folder, then "Output" under the
        // application data. A missing C:\in\new.txt still starts in C:\in if that folder exists.
        if (!txtInputFile->text().isEmpty() && box.isFile()) {
            chooser.setFilePath(box.absoluteFilePath());
            start = box.absolutePath();
        } else if (!txtInputFile->text().isEmpty() && QFileInfo(box.absolutePath()).isDir()) {
            start = box.absolutePath();
        } else if (JobSettings_Class* job = CurrentJobIfLoaded();
                   job && !job->DefOutputDirectory().isEmpty() &&
                   QFileInfo(job->DefOutputDirectory()).isDir()) {
            start = job->DefOutputDirectory();
        } else {
            start = QDir(RequireUserSettings().ApplicationDataPath()).filePath(QStringLiteral("Output"));
        }
        chooser.setInitialPath(start);
        if (!chooser.OpenFile(this, Dialog_Class::FolderOpenFlags() | OpenFileFlags::FileMustExist)) return;
        txtInputFile->setText(chooser.FilePath());
        // Box and shared state change together, because the preview and the run read the file name
        // from the state.
        UploadState().UploadInputFile = chooser.FilePath();
    });
}

void Upload_Form::CmdViewFile_Click()
{
    TrapAndGoOn(kUploadFormModule, QStringLiteral("CmdViewFile_Click"), [&] {
        // A missing file or a folder is passed over without a message.
        if (QFileInfo(txtInputFile->text()).isFile())
            DropResult(OpenOnDesktop(txtInputFile->text()), "OpenOnDesktop tells the operator itself");
    });
}

void Upload_Form::BrowseDisc_Button_Click()
{
    TrapAndGoOn(kUploadFormModule, QStringLiteral("BrowseDisc_Button_Click"), [&] {
        const QString box = DiscPath_TextBox->text().trimmed();
        const QString start =
            box.isEmpty()
                ? QDir(RequireUserSettings().ApplicationDataPath()).filePath(QStringLiteral("Output"))
                : box;
        Dialog_Class chooser;
        const QString chosen =
            chooser.BrowseForFolder(this, QStringLiteral("Select Output Directory"), start, true);
        // Cancelling gives an empty text and leaves the box alone. A chosen folder goes into the
        // box here and is not stored by this routine.
        if (!chosen.isEmpty()) DiscPath_TextBox->setText(chosen);
    });
}
