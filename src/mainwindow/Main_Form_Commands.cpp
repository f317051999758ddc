// The main window's commands: the toolbar's dispatcher, the Admin, Options, Run and Help
// menus, the module passwords, "E&xit", scanner selection, and the commands whose parts of
// the program are not built yet (each says so through CommandNotAvailable).
#include "mainwindow/Main_Form.h"

#include "audit/admin/Batch_Form.h"
#include "audit/admin/Configuration_Form.h"
#include "capture/Image_Code_PagesAsSeen.h"
#include "capture/ScanImport_Code_Configure.h"
#include "capture/ScanImport_Code_Negotiate.h"
#include "forms/About_Form.h"
#include "forms/ImportExport_Form.h"
#include "forms/InternalOCR_Form.h"
#include "forms/OmniPageOCR_Form.h"
#include "forms/Option_Form.h"
#include "forms/Password_Form.h"
#include "forms/PrintBarcode_Form.h"
#include "forms/Print_Dialog.h"
#include "forms/SendEmail_Form.h"
#include "forms/ShortcutKeys_Form.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/StartupGlobals.h"
#include "mainwindow/Main_FormMenus.h"
#include "mainwindow/Main_FormSupport.h"
#include "output/PDF_Code_TiffToText.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/PageView.h"
#include "platform/print/PagePrinter.h"
#include "platform/system/FileSystem.h"
#include "platform/system/Shell.h"
#include "routing/admin/Route_Form.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "upload/admin/Upload_Form.h"
#include "zdx/designer/ZDX_Form.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPointer>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QScrollBar>

using MainFormSupport::step;
using MainFormSupport::stepAndGoOn;

namespace {

const QString kAdminLabel = QStringLiteral("Admin");

// A module protected by its own password or the administrator's.
struct ModulePassword
{
    const char* userLabel;
    QString (*password)(UserSettings_Class& user);
    int32_t adminOnlyBit; // of UserSettings_Class::ModuleState
};

// Admin items 1 to 4, and the reporting module of the Options menu.
const ModulePassword kJobs{"Job User", [](UserSettings_Class& u) { return u.ScanPassword(); }, 1};
const ModulePassword kZdx{"ZDX User", [](UserSettings_Class& u) { return u.ZDXPassword(); }, 4};
const ModulePassword kUpload{"Upload User", [](UserSettings_Class& u) { return u.UploadPassword(); }, 16};
const ModulePassword kRouting{"Routing User", [](UserSettings_Class& u) { return u.RoutingPassword(); }, 64};
const ModulePassword kReporting{"Reporting User", [](UserSettings_Class& u) { return u.ReportingPassword(); },
                                256};

const QString kViewerInUse =
    QStringLiteral("Functionality only available when viewer is not displaying documents");
const QString kJobButtonsInUse =
    QStringLiteral("Functionality only available when job buttons are not in use");

} // namespace

void Main_Form::connectCommands()
{
    for (const QString& key : Main_FormMenus::buttonKeys()) {
        if (key == QLatin1String("PageNumSep") || key == QLatin1String("Tools")) continue;
        connect(menus->button(key), &QAction::triggered, this, [this, key] { tbrToolbar_ButtonClick(key); });
    }
    // "Tools" opens the annotation palette while pressed and closes it when let go ("Show
    // Tool Palette" flips it, with the palette).
    connect(menus->button(QStringLiteral("Tools")), &QAction::triggered, this,
            [this] { tbrToolbar_ButtonClick(QStringLiteral("Tools")); });
    auto connectArray = [this](const QList<QAction*>& items, void (Main_Form::*handler)(int)) {
        for (int i = 0; i < items.size(); ++i)
            connect(items.at(i), &QAction::triggered, this, [this, handler, i] { (this->*handler)(i); });
    };
    connectArray(menus->Admin_MenuItem, &Main_Form::Admin_MenuItem_Click);
    connectArray(menus->Options_MenuItem, &Main_Form::Options_MenuItem_Click);
    connectArray(menus->mnuRun, &Main_Form::mnuRun_Click);
    connectArray(menus->mnuUserGuide, &Main_Form::mnuUserGuide_Click);
    connectArray(menus->mnuHelpWebsite, &Main_Form::mnuHelpWebsite_Click);
    connectArray(menus->ExportImport_MenuItem, &Main_Form::ExportImport_MenuItem_Click);
    connect(menus->mnuAbout, &QAction::triggered, this, &Main_Form::mnuAbout_Click);
    connect(menus->mnuShortcutKeys, &QAction::triggered, this, &Main_Form::mnuShortcutKeys_Click);
    connect(menus->mnuDisplayOSK, &QAction::triggered, this, &Main_Form::mnuDisplayOSK_Click);
    connect(menus->CopyToDebug_MenuItem, &QAction::triggered, this, &Main_Form::CopyToDebug_MenuItem_Click);
    connect(menus->CopyToTemplate_MenuItem, &QAction::triggered, this,
            &Main_Form::CopyToTemplate_MenuItem_Click);
    connect(menus->mnuFile_Exit, &QAction::triggered, this, &Main_Form::mnuFile_Exit_Click);
    connect(menus->mnuSelectScanner, &QAction::triggered, this, &Main_Form::mnuSelectScanner_Click);
    connect(menus->mnuMarkAsQAd, &QAction::triggered, this, &Main_Form::mnuMarkAsQAd_Click);
    connectArray(menus->mnuPrinter, &Main_Form::mnuPrinter_Click);
    connect(menus->mnuPrintImage, &QAction::triggered, this, &Main_Form::mnuPrintImage_Click);
    connect(menus->mnuPrintThumball, &QAction::triggered, this, &Main_Form::mnuPrintThumball_Click);
    connectArray(menus->mnuSendPageTo2ndViewer, &Main_Form::mnuSendPageTo2ndViewer_Click);
    connect(menus->mnuSendThumbnailToSecondViewer, &QAction::triggered, this,
            &Main_Form::mnuSendThumbnailToSecondViewer_Click);
    connect(menus->RegoInfo_MenuItem, &QAction::triggered, this, [this] { RegoInfo_MenuItem_Click(); });
    // "&Distribute" has no command of its own.
    connect(menus->mnuFile_Distribute, &QAction::triggered, this,
            [this] { CommandNotAvailable(menus->mnuFile_Distribute); });

    // The keys of the page view, the thumbnails and the strip's scroll bar reach the
    // window's key handler before those controls use them (the page-number box's are
    // added with the strip); keys that other controls leave alone come up to the window
    // itself.
    installEventFilter(this);
    picImage->installEventFilter(this);
    vscThumb->installEventFilter(this);
    for (PageView* thumb : picThumb)
        thumb->installEventFilter(this);
}

void Main_Form::tbrToolbar_ButtonClick(const QString& key)
{
    const QString proc = QStringLiteral("tbrToolbar_ButtonClick");
    // The view buttons act even while another command runs.
    stepAndGoOn(proc, [&] {
        const int32_t page = doc.mnViewedPage;
        if (key == QLatin1String("Zoomin")) {
            ZoomIn();
        } else if (key == QLatin1String("Zoomout")) {
            ZoomOut();
        } else if (key == QLatin1String("NextPage")) {
            if (isDocumentLoaded() && page >= 1) JumpToPage(page + 1, false);
        } else if (key == QLatin1String("PrevPage")) {
            if (isDocumentLoaded() && page >= 2) JumpToPage(page - 1, true);
        }
    });
    if (doc.IsBusy) {
        // Refused: the disabled page-number box shows that a command still runs.
        stepAndGoOn(proc, [&] { menus->txtPageNum->setEnabled(false); });
        return;
    }
    doc.IsBusy = true;
    stepAndGoOn(proc, [&] { menus->txtPageNum->setEnabled(true); });
    // No drawing tool of the annotation palette stays armed.
    if (paletteOpen()) stepAndGoOn(proc, [&] { tbrToolbar1_ButtonClick(QStringLiteral("Select")); });

    // Each command traps its own steps and tells the operator what it did not do.
    DropResult(step(proc, [&] {
        if (key == QLatin1String("Save")) {
            SaveImage(false);
        } else if (key == QLatin1String("CloseImages")) {
            DropResult(CloseDocument(), "false: the operator cancelled, or a failed save was told; the document stays");
        } else if (key == QLatin1String("Open")) {
            mnuOpenImage_Click();
        } else if (runPageEditRangeButton(key)) {
            // A range command of page editing ran.
        } else if (key == QLatin1String("Tools")) {
            if (menus->button(key)->isChecked())
                toolsButtonPressed();
            else
                toolsButtonReleased();
        } else if (key == QLatin1String("Undo")) {
            mnuUndo_Click();
        } else if (key == QLatin1String("UndoAll")) {
            // Every page may change: a document open for QA forgets its QA marks first.
            resetQAMarksForRangeCommand();
            mnuUndoAll_Click();
        } else if (key == QLatin1String("ScanNew")) {
            mnuScan_Click(0);
        } else if (key == QLatin1String("ScanAppend")) {
            mnuAppendSelection_Click();
        } else if (key == QLatin1String("ScanInsert")) {
            mnuInsertSelected_Click();
        } else if (key == QLatin1String("ScanReplace")) {
            mnuReplaceSelected_Click();
        } else if (key == QLatin1String("Profile")) {
            StartProfiling(false);
        } else if (key == QLatin1String("Print")) {
            ShowPrintDialog();
        } else if (key == QLatin1String("QA")) {
            mnuMarkAsQAd_Click();
        } else if (key == QLatin1String("Email")) {
            SendDocument();
        } else if (key == QLatin1String("OCR")) {
            OCRDocument();
        } else if (key == QLatin1String("TrashCan")) {
            // The first document's pages go without the separator warning.
            const QScopedValueRollback trashing(Startup().TrashCanDeleting, true);
            const QString range = Trash_Which_Documents();
            if (range.startsWith(u'0')) {
                MsgBox(QStringLiteral("Please select which document you want to send to the trash can!"),
                       MsgBoxStyle::Exclamation);
            } else {
                mnTrashCanStartPage = range.section(u'-', 0, 0).toInt();
                mnTrashCanPageCount = range.section(u'-', 1, 1).toInt();
                DeletePages(mnTrashCanStartPage, mnTrashCanPageCount, ImageFiles::pageCount(doc.mcFileName));
            }
        }
        // The range buttons ("Rotate-90", "Rotate+90", "Rotate180", "RemoveBorder", "Deskew",
        // "DespeckleFine", "DespeckleRough", "Invert", "Mirror") ran above, each after
        // forgetting the QA marks of a document open for QA. The view buttons ("Zoomin",
        // "Zoomout", "NextPage", "PrevPage") acted before the busy check.
    }), "each command tells its own failure");
    // While the index panel is open its own commands end the busy state.
    if (!fraZDX->isVisibleTo(this)) doc.IsBusy = false;
}

bool Main_Form::EnterMultiPasswords(const QString& adminLabel, const QString& adminPassword,
                                    const QString& userLabel, const QString& userPassword, bool adminOnly)
{
    bool granted = false;
    stepAndGoOn(QStringLiteral("EnterMultiPasswords"), [&] {
        QStringList users, passwords;
        if (!adminOnly) {
            users << userLabel;
            passwords << userPassword;
        }
        users << adminLabel;
        passwords << adminPassword;
        Password_Form form(this);
        granted = form.EnterPasswords(users, passwords, QStringLiteral("Enter Password"), 3);
    });
    return granted;
}

namespace {
// The module password check of one module, from the user settings.
[[nodiscard]] bool askModulePassword(Main_Form& form, const ModulePassword& module)
{
    UserSettings_Class& user = RequireUserSettings();
    return form.EnterMultiPasswords(kAdminLabel, user.AdminPassword(), QString::fromLatin1(module.userLabel),
                                    module.password(user), (user.ModuleState() & module.adminOnlyBit) != 0);
}
} // namespace

void Main_Form::Admin_MenuItem_Click(int index)
{
    const QString proc = QStringLiteral("Admin_MenuItem_Click");
    if (index == 0) {
        // "&Separator Page", without a password: the separator settings of the current job,
        // with this window disabled until they close. The dialog has no owner, so that
        // disabling this window leaves it usable; it enables this window when it closes.
        if (!step(proc, [&] {
                setEnabled(false);
                Configuration_Form form;
                ShowModal(form);
            }))
            setEnabled(true); // the dialog that gives this window back did not close normally
        return;
    }
    static const ModulePassword* const kModules[] = {nullptr, &kJobs, &kZdx, &kUpload, &kRouting};
    if (index < 1 || index > 4 || IsProcessingLocked) return;
    IsProcessingLocked = 1;
    bool granted = false;
    stepAndGoOn(proc, [&] { granted = askModulePassword(*this, *kModules[index]); });
    if (granted) {
        if (index == 1) {
            // The job window for the administrator: every job and setting, no restriction.
            // Polling and the job-button panel hold off while it is open.
            stepAndGoOn(proc, [&] {
                const QScopedValueRollback admin(Startup().AdminDialogOpen, true);
                showJobWindow(QString(), 1, 0, true);
            });
        } else if (index == 2) {
            // The ZDX Admin window, restricted to the current ZDX while a document is
            // displayed.
            stepAndGoOn(proc, [&] {
                ZDX_Form window(this);
                window.ShowRestricted(isDocumentLoaded() ? 0 : -1);
            });
        } else if (index == 3) {
            // The Upload Admin window, restricted to the current upload type while a
            // document is displayed.
            stepAndGoOn(proc, [&] {
                Upload_Form window(this);
                window.ShowRestricted(isDocumentLoaded() ? 0 : -1);
            });
        } else {
            // The Routing Admin window, unrestricted.
            stepAndGoOn(proc, [&] {
                Route_Form window(this);
                window.ShowRestricted(-1);
            });
        }
    }
    IsProcessingLocked = 0;
}

void Main_Form::Options_MenuItem_Click(int index)
{
    const QString proc = QStringLiteral("Options_MenuItem_Click");
    if (index == 0) {
        // "&Options"; after it closes the job-button panel comes back under the job-button
        // interface.
        stepAndGoOn(proc, [&] {
            Option_Form::MainWindowLink link;
            link.document = &doc;
            link.reloadDocument = [this](const QString& file, const QString& batchName) {
                setEnabled(true);
                gxLoadImageFile(file, batchName, 1, false, false);
            };
            link.setEmailButtonVisible = [this](bool on) {
                if (QAction* email = menus->button(QStringLiteral("Email"))) email->setVisible(on);
            };
            Option_Form options(std::move(link), this);
            ShowModal(options);
        });
        stepAndGoOn(proc, [&] {
            if (RequireUserSettings().UseJobButtonInterface()) JobButton_Timer->start();
        });
        return;
    }
    if (index != 1) return;
    bool granted = false;
    stepAndGoOn(proc, [&] { granted = askModulePassword(*this, kReporting); });
    if (granted) {
        stepAndGoOn(proc, [&] { ShowAuditReporting(); });
    }
}

void Main_Form::mnuRun_Click(int index)
{
    const QString proc = QStringLiteral("mnuRun_Click");
    if (index < 0 || index > 2) return;
    if (isDocumentLoaded()) {
        stepAndGoOn(proc, [&] { MsgBox(kViewerInUse, MsgBoxStyle::Exclamation); });
        return;
    }
    if (index == 0 && JobButtons_Frame->isVisibleTo(this)) {
        stepAndGoOn(proc, [&] { MsgBox(kJobButtonsInUse, MsgBoxStyle::Exclamation); });
        return;
    }
    if (index == 1) {
        // "Run &Upload": the Upload Admin window to run an upload type, nothing edited; the
        // job-button panel makes way for it and comes back after.
        const bool panelShown = JobButtons_Frame && JobButtons_Frame->isVisible();
        if (panelShown) {
            JobButtons_Frame->hide();
            menus->mnuAdmin->menuAction()->setEnabled(true);
        }
        stepAndGoOn(proc, [&] {
            Upload_Form window(this);
            window.ShowRestricted(2);
        });
        if (panelShown && !isDocumentLoaded()) {
            JobButtons_Frame->show();
            menus->mnuAdmin->menuAction()->setEnabled(false);
        }
        return;
    }
    if (index == 2) {
        // "Run &Routing": the Routing Admin window to run a route, nothing edited; the
        // job-button panel makes way for it and comes back after.
        const bool panelShown = JobButtons_Frame && JobButtons_Frame->isVisible();
        if (panelShown) {
            JobButtons_Frame->hide();
            menus->mnuAdmin->menuAction()->setEnabled(true);
        }
        stepAndGoOn(proc, [&] {
            Route_Form window(this);
            window.ShowRestricted(2);
        });
        if (panelShown && !isDocumentLoaded()) {
            JobButtons_Frame->show();
            menus->mnuAdmin->menuAction()->setEnabled(false);
        }
        return;
    }
    stepAndGoOn(proc, [&] {
        // "Run &Jobs": the job window, to run the current job.
        JobSettings_Class* job = RequireSettings().CurrentJob();
        showJobWindow(QString(), 0, job ? job->PagesToScan() : 1, true);
    });
}

void Main_Form::mnuAbout_Click()
{
    stepAndGoOn(QStringLiteral("mnuAbout_Click"), [&] {
        About_Form about(this);
        ShowModal(about);
    });
}

void Main_Form::mnuShortcutKeys_Click()
{
    stepAndGoOn(QStringLiteral("mnuShortcutKeys_Click"), [&] {
        // The window deletes itself when its Close button is pressed.
        QPointer<ShortcutKeys_Form> keys = new ShortcutKeys_Form(this);
        keys->setWindowFlag(Qt::Window);
        ShowModal(*keys);
        delete keys.data();
    });
}

void Main_Form::mnuDisplayOSK_Click()
{
    QString error;
    if (!Shell::startOnScreenKeyboard(&error)) {
        Debug_Code::LogError(QStringLiteral("Main_Form"), QStringLiteral("mnuDisplayOSK_Click"), error);
        MsgBox(QStringLiteral("The on-screen keyboard could not be started: ") + error,
               MsgBoxStyle::Exclamation);
    }
}

QString Main_Form::UserGuideFileName(int index, bool noDocsMode)
{
    switch (index) {
    case 0:
        return noDocsMode ? QStringLiteral("Velmora_QVX_User_Guide.PDF") : QStringLiteral("UserGuide.PDF");
    case 1:
        return QStringLiteral("Velmora_UG_ZDX.PDF");
    case 2:
        return QStringLiteral("Velmora_UG_UPLOAD.PDF");
    case 3:
        return QStringLiteral("Velmora_UG_ROUTING.PDF");
    case 4:
        return QStringLiteral("Velmora_Custom_User_Guide.PDF");
    default:
        return QString();
    }
}

void Main_Form::mnuUserGuide_Click(int index)
{
    const QString proc = QStringLiteral("mnuUserGuide_Click");
    stepAndGoOn(proc, [&] {
        const QString name = UserGuideFileName(index, Startup().IsNoDocsMode);
        if (name.isEmpty()) return;
        const QString path = FileSystem::BuildPath(RequireSettings().ApplicationPath(), name);
        if (!QFileInfo(path).isFile()) {
            MsgBox(QStringLiteral("Error: Unable to locate ") + path, MsgBoxStyle::Critical);
            return;
        }
        QString error;
        if (!Shell::openDocument(path, &error)) {
            Debug_Code::LogError(QStringLiteral("Main_Form"), proc, error);
            MsgBox(QStringLiteral("The user guide ") + path + QStringLiteral(" could not be opened: ") +
                       error,
                   MsgBoxStyle::Exclamation);
        }
    });
}

QString Main_Form::HelpWebsiteAddress(int index)
{
    switch (index) {
    case 0:
        return QStringLiteral("https://www.pellinor.example/velmora/downloads");
    case 1:
        return QStringLiteral("https://www.pellinor.example/velmora/faq");
    default:
        return QString();
    }
}

void Main_Form::mnuHelpWebsite_Click(int index)
{
    const QString address = HelpWebsiteAddress(index);
    if (address.isEmpty()) return;
    QString error;
    if (!Shell::openUrl(QUrl(address), &error)) {
        Debug_Code::LogError(QStringLiteral("Main_Form"), QStringLiteral("mnuHelpWebsite_Click"), error);
        MsgBox(QStringLiteral("The web page ") + address + QStringLiteral(" could not be opened: ") + error,
               MsgBoxStyle::Exclamation);
    }
}

void Main_Form::ExportImport_MenuItem_Click(int index)
{
    // "&Export..." and "&Import...": the settings export and import window, with no path
    // chosen yet; the main window waits while it is open (it is modal).
    if (index != 0 && index != 1) return;
    stepAndGoOn(QStringLiteral("ExportImport_MenuItem_Click"), [&] {
        ImportExport_Form window(this);
        if (index == 0)
            window.ShowExportMode(QString());
        else
            window.ShowImportMode(QString());
    });
}

void Main_Form::CopyToDebug_MenuItem_Click()
{
    CaptureSelectedImage(QStringLiteral("Debug"));
}

void Main_Form::CopyToTemplate_MenuItem_Click()
{
    CaptureSelectedImage(QStringLiteral("Template"));
}

void Main_Form::mnuFile_Exit_Click()
{
    close();
}

void Main_Form::mnuSelectScanner_Click()
{
    const ScreenPointer::Scope hourglass(ScreenPointer::Hourglass, pagePointer());
    stepAndGoOn(QStringLiteral("mnuSelectScanner_Click"), [&] {
        Startup().ScannerChanged = true;
        if (!ScanImport_Code::SelectScanner(twnTwain())) return;
        menus->mnuScan.value(0)->setEnabled(true);
        setStatusPanelText(StatusPanel::Source, ScanImport_Code::SourceText());
        if (Startup().BatchFormLoaded)
            if (Batch_Form* batch = Batch_Form::instance())
                batch->setSourcePanel(ScanImport_Code::SourceText());
        if (!ScanImport_Code::IsScannerSelected()) return;
        if (Startup().IsNoDocsMode || doc.mbQA) {
            JobSettings_Class* job = CurrentJobIfLoaded();
            if (!job || !job->DisableDelete()) menus->mnuDeletePages->setEnabled(true);
            for (QAction* item :
                 {menus->mnuInsertSelected, menus->mnuReplaceSelected, menus->mnuAppendSelection})
                item->setEnabled(true);
        }
        menus->button(QStringLiteral("ScanNew"))->setEnabled(true);
    });
}

void Main_Form::OCRDocument()
{
    if (!SaveAnyChangesOrTell(QStringLiteral("the document was not read"))) return;
    // The internal engine's window for engine 0, the second engine's for the others.
    JobSettings_Class* job = CurrentJobIfLoaded();
    if (job && job->OCREngine() != 0) {
        OmniPageOCR_Form form(doc.mcFileName, this);
        form.Show();
        return;
    }
    InternalOCR_Form form(doc.mcFileName, this);
    form.Show();
}

void Main_Form::SendDocument()
{
    UserSettings_Class& user = RequireUserSettings();
    if (!user.UseBatchScanningInterface()) {
        const QString proc = QStringLiteral("SendDocument");
        // A document never saved is still the working copy: the operator names it first. A
        // save that is cancelled still sends the file the document is known by.
        if (QFileInfo(doc.mcOriginalFileName)
                .fileName()
                .compare(QStringLiteral("Velmoratmp.tif"), Qt::CaseInsensitive) == 0)
            DropResult(step(proc, [&] { SaveImage(true); }),
                       "the save tells its own failure; an unsaved document is sent as it is known");
        if (!SaveAnyChangesOrTell(QStringLiteral("the document was not sent"))) return;
        const QString file = doc.mcOriginalFileName;
        // The e-mail window stands in for the desktop's mail client: a new message with the
        // document attached, addressed by the operator (never sent by itself to the current
        // job's recipients). It tells the operator itself why a send failed, and false from
        // it may also mean that the operator cancelled; a file that is not there cannot be
        // handed over at all.
        auto tell = [&](const QString& reason) {
            Debug_Code::LogError(QStringLiteral("Main_Form"), proc, reason);
            MsgBox(QStringLiteral("Error sending email.\r\n\r\n\t") + reason, MsgBoxStyle::Critical,
                   QStringLiteral("Velmora"));
        };
        if (!QFileInfo(file).isFile()) {
            tell(QStringLiteral("The file ") + file + QStringLiteral(" cannot be found."));
            return;
        }
        // What goes out is what the operator sees: the pages as they are now (marks drawn and
        // pages turned since the last save included), written under the document's name.
        QString attachment, error;
        if (!writeMailCopy(file, &attachment, &error)) {
            tell(QStringLiteral("The document could not be prepared for sending: ") + error);
            return;
        }
        if (!step(proc, [&] {
                DropResult(SendEmail_Form::SendToChosenRecipients(attachment),
                           "the dialog tells why a send failed; false may be the operator's cancel");
            }))
            tell(QStringLiteral("The e-mail window failed: ") + Err::current().description);
        QFile::remove(attachment);
        return;
    }
    if (user.UseSMTPEmail() && !user.SMTPConfigured()) {
        Startup().EmailAfterProfile = false;
        MsgBox(QStringLiteral("Please configure your Admin->Options form Email tab settings first"));
        return;
    }
    // The profiling run mails the profiled document instead of storing it.
    Startup().EmailAfterProfile = true;
    DropResult(step(QStringLiteral("SendDocument"), [&] { StartProfiling(false); }),
               "the profiling run traps, tells and sets aside its own failures");
    Startup().EmailAfterProfile = false;
}

bool Main_Form::writeMailCopy(const QString& document, QString* copy, QString* error)
{
    // In a folder of its own, so that the file keeps the document's name.
    const QString folder = FileSystem::BuildPath(RequireUserSettings().CachePath(), QStringLiteral("Mail"));
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("Cannot make the folder ") + folder;
        return false;
    }
    const QFileInfo info(document);
    const bool pdf = info.suffix().compare(QStringLiteral("pdf"), Qt::CaseInsensitive) == 0;
    *copy = FileSystem::BuildPath(folder, pdf ? info.fileName() : info.completeBaseName() + QStringLiteral(".tif"));
    QFile::remove(*copy);
    if (pdf) {
        PdfImageWriter::Options options;
        options.title = info.completeBaseName();
        return PDF_Code::WriteImagePdf(doc.mcFileName, *copy, options, error);
    }
    // The mail's reader does not know the program's annotation tag: the black-outs go burnt
    // into the pages (the tag stays, so that the program shows every mark as it was).
    Image_Code::TiffAsSeen seen(doc.mcFileName);
    if (!seen.make(error)) return false;
    if (!Common_Functions::CopyFileOver(seen.path(), *copy)) {
        *error = QStringLiteral("Cannot copy ") + doc.mcFileName + QStringLiteral(" to ") + *copy;
        return false;
    }
    return true;
}

void Main_Form::mnuPrinter_Click(int index)
{
    // Errors of the print commands are not the operator's concern beyond the log.
    if (index == 0) {
        ShowPrintDialog();
    } else if (index == 2) {
        stepAndGoOn(QStringLiteral("mnuPrinter_Click"), [&] {
            QPageSetupDialog setup(&PagePrinter::printer(), this);
            ShowModal(setup);
        });
    } else if (index == 1) {
        stepAndGoOn(QStringLiteral("mnuPrinter_Click"), [&] {
            PrintBarcode_Form sheets(this);
            ShowModal(sheets);
        });
    }
    QCoreApplication::processEvents();
}

void Main_Form::mnuPrintImage_Click()
{
    ShowPrintDialog(Print_Dialog::CurrentPage);
}

void Main_Form::mnuPrintThumball_Click()
{
    ShowPrintDialog(Print_Dialog::AllPages);
}

bool Main_Form::ShowPrintDialog(int rangeOption)
{
    // The pages print from the working file: the page in view is written into it first, so
    // that it prints as it is shown (its edits and the annotations drawn on it).
    if (!SaveAnyChangesOrTell(QStringLiteral("nothing was printed"))) return false;
    bool printed = false;
    stepAndGoOn(QStringLiteral("ShowPrintDialog"), [&] {
        PrintDialogLink link;
        link.document = &doc;
        link.workingFile = RequireUserSettings().TempFilePath(0);
        link.viewerHasImage = isDocumentLoaded();
        link.view.zoom = picImage->zoom();
        link.view.scroll = picImage->scrollPosition();
        link.view.viewport = picImage->viewport()->size();
        link.annotations = [this](int32_t page, bool displayed) { return printAnnotations(page, displayed); };
        Print_Dialog dialog(std::move(link), this);
        if (rangeOption >= 0) dialog.SelectRange(rangeOption);
        printed = ShowModal(dialog) == QDialog::Accepted;
    });
    return printed;
}

QString Main_Form::NotAvailableText(const QString& command)
{
    return command + QStringLiteral(" is not available yet.");
}

QString Main_Form::CommandName(const QAction* item)
{
    if (!item) return QString();
    const bool button = item->objectName().startsWith(QLatin1String("tbr_"));
    QString name = button ? item->toolTip() : item->text();
    // A button's key in brackets ("Scan New Document (F2)"), a menu item's after a tab.
    if (button) name.remove(QRegularExpression(QStringLiteral("\\s*\\([^)]*\\)$")));
    name = name.section(u'\t', 0, 0);
    // Access keys of a caption: "&&" stands for one "&", a lone "&" marks the letter after it.
    if (!button) {
        name.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
        name.remove(u'&');
        name.replace(u'\x01', u'&');
    }
    name = name.simplified();
    if (name.endsWith(QLatin1String("..."))) name.chop(3);
    return name;
}

void Main_Form::CommandNotAvailable(const QAction* item)
{
    CommandNotAvailable(CommandName(item));
}

void Main_Form::CommandNotAvailable(const QString& command)
{
    Debug_Code::LogMessage(QStringLiteral("Main_Form: ") + NotAvailableText(command), Debug_Code::Warning);
    MsgBox(NotAvailableText(command), MsgBoxStyle::Information);
}
