// The main window's commands: the toolbar's dispatcher, the Admin, Options, Run and Help
// menus, the module passwords, and "E&xit".
#include "mainwindow/Main_Form.h"

#include "forms/About_Form.h"
#include "forms/Password_Form.h"
#include "forms/ShortcutKeys_Form.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/StartupGlobals.h"
#include "mainwindow/Main_FormMenus.h"
#include "mainwindow/Main_FormSupport.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/PageView.h"
#include "platform/system/FileSystem.h"
#include "platform/system/Shell.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"

#include <QAction>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QScopedValueRollback>
#include <QScrollBar>

using MainFormSupport::step;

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
        if (key == QLatin1String("PageNumSep")) continue;
        connect(menus->button(key), &QAction::triggered, this, [this, key] { tbrToolbar_ButtonClick(key); });
    }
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
    // "Show Tool Palette" presses or releases the "Tools" button and runs its command.
    connect(menus->mnuShowTool, &QAction::triggered, this, [this] {
        QAction* tools = menus->button(QStringLiteral("Tools"));
        tools->setChecked(!tools->isChecked());
        tbrToolbar_ButtonClick(QStringLiteral("Tools"));
    });

    // The keys of the page view, the thumbnails and the strip's scroll bar reach the
    // window's key handler before those controls use them; keys that other controls leave
    // alone (the page-number box keeps its editing keys) come up to the window itself.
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
    step(proc, [&] {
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
        step(proc, [&] { menus->txtPageNum->setEnabled(false); });
        return;
    }
    doc.IsBusy = true;
    step(proc, [&] { menus->txtPageNum->setEnabled(true); });
    // Releasing the armed drawing tool of the annotation palette comes with annotation.

    step(proc, [&] {
        if (key == QLatin1String("Save")) {
            SaveImage(false);
        } else if (key == QLatin1String("CloseImages")) {
            CloseDocument();
        } else if (key == QLatin1String("Open")) {
            mnuOpenImage_Click();
        } else if (runPageEditRangeButton(key)) {
            // A range command of page editing ran.
        } else if (key == QLatin1String("Tools")) {
            if (menus->button(key)->isChecked() && fraZDX->isVisibleTo(this))
                MsgBox(QStringLiteral("The annotation toolbar is disabled during ZDX Indexing!"),
                       MsgBoxStyle::Exclamation);
            // Opening and closing the annotation palette comes with annotation editing.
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
        // Commands of later parts of the program, by button:
        // - "Print": the print dialog. "Email": profiling and mailing the document.
        // - "Rotate-90", "Rotate+90", "Rotate180", "RemoveBorder", "Deskew",
        //   "DespeckleFine", "DespeckleRough", "Invert", "Mirror": page editing of all
        //   pages, each after forgetting the QA marks of a document open for QA (these
        //   and "UndoAll" ran above).
        // - "QA": marking the document as QA'd.
        // - "OCR": the page OCR windows.
        // The view buttons ("Zoomin", "Zoomout", "NextPage", "PrevPage") acted above.
    });
    // While the index panel is open its own commands end the busy state.
    if (!fraZDX->isVisibleTo(this)) doc.IsBusy = false;
}

bool Main_Form::EnterMultiPasswords(const QString& adminLabel, const QString& adminPassword,
                                    const QString& userLabel, const QString& userPassword, bool adminOnly)
{
    bool granted = false;
    step(QStringLiteral("EnterMultiPasswords"), [&] {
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
bool askModulePassword(Main_Form& form, const ModulePassword& module)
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
        // "&Separator Page": the separator-page configuration window, with the main
        // window disabled while it is open, comes with the batch windows.
        return;
    }
    static const ModulePassword* const kModules[] = {nullptr, &kJobs, &kZdx, &kUpload, &kRouting};
    if (index < 1 || index > 4 || IsProcessingLocked) return;
    IsProcessingLocked = 1;
    bool granted = false;
    step(proc, [&] { granted = askModulePassword(*this, *kModules[index]); });
    if (granted) {
        // The module windows come with their parts of the program: 1 the job window
        // (AdminDialogOpen while it is open), 2 the ZDX window (restricted while a
        // document is loaded), 3 the upload window (restricted likewise), 4 the routing
        // window.
    }
    IsProcessingLocked = 0;
}

void Main_Form::Options_MenuItem_Click(int index)
{
    if (index == 0) {
        // "&Options": the options window comes with job configuration; after it closes
        // the job-button panel comes back (JobButton_Timer) under the job-button interface.
        return;
    }
    if (index != 1) return;
    bool granted = false;
    step(QStringLiteral("Options_MenuItem_Click"), [&] { granted = askModulePassword(*this, kReporting); });
    if (granted) {
        // "&Audit Reporting": the report criteria window comes with the audit reports.
    }
}

void Main_Form::mnuRun_Click(int index)
{
    const QString proc = QStringLiteral("mnuRun_Click");
    if (index < 0 || index > 2) return;
    if (isDocumentLoaded()) {
        step(proc, [&] { MsgBox(kViewerInUse, MsgBoxStyle::Exclamation); });
        return;
    }
    if (index == 0 && JobButtons_Frame->isVisibleTo(this)) {
        step(proc, [&] { MsgBox(kJobButtonsInUse, MsgBoxStyle::Exclamation); });
        return;
    }
    // The restricted job, upload and routing windows come with their parts of the
    // program (upload and routing hide the job-button panel while they are open).
}

void Main_Form::mnuAbout_Click()
{
    step(QStringLiteral("mnuAbout_Click"), [&] {
        About_Form about(this);
        ShowModal(about);
    });
}

void Main_Form::mnuShortcutKeys_Click()
{
    step(QStringLiteral("mnuShortcutKeys_Click"), [&] {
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
    if (!Shell::startOnScreenKeyboard(&error))
        Debug_Code::LogError(QStringLiteral("Main_Form"), QStringLiteral("mnuDisplayOSK_Click"), error);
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
    step(proc, [&] {
        const QString name = UserGuideFileName(index, Startup().IsNoDocsMode);
        if (name.isEmpty()) return;
        const QString path = FileSystem::BuildPath(RequireSettings().ApplicationPath(), name);
        if (!QFileInfo(path).isFile()) {
            MsgBox(QStringLiteral("Error: Unable to locate ") + path, MsgBoxStyle::Critical);
            return;
        }
        QString error;
        if (!Shell::openDocument(path, &error))
            Debug_Code::LogError(QStringLiteral("Main_Form"), proc, error);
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
    if (!Shell::openUrl(QUrl(address), &error))
        Debug_Code::LogError(QStringLiteral("Main_Form"), QStringLiteral("mnuHelpWebsite_Click"), error);
}

void Main_Form::ExportImport_MenuItem_Click(int index)
{
    Q_UNUSED(index)
    // "&Export..." and "&Import...": the settings export and import window comes with the
    // settings transfer, opened with an empty preset file while the main window is disabled.
}

void Main_Form::CopyToDebug_MenuItem_Click()
{
    // "Create &Debug Image": writing the selected pages as a debug image comes with the
    // capture of selected pages.
}

void Main_Form::CopyToTemplate_MenuItem_Click()
{
    // "Create ZDX &Template Image": writing the selected pages as a ZDX template image
    // comes with the capture of selected pages.
}

void Main_Form::mnuFile_Exit_Click()
{
    close();
}
