// The main window as a frame: its controls, load, activation and layout.
#include "mainwindow/Main_Form.h"
#include "recognition/OCR_Code_Page.h"
#include "zdx/designer/DefineZones_Form.h"

#include "audit/library/DocsGlobals.h"
#include "audit/library/UserTable_Class.h"
#include "capture/InputQueue_Pickup.h"
#include "forms/FormControls_Code.h"
#include "forms/Form_Code.h"
#include "foundation/AppError.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/StartupGlobals.h"
#include "mainwindow/Main_FormAnnotationMenus.h"
#include "mainwindow/Main_FormDocumentRules.h"
#include "mainwindow/Main_FormMenus.h"
#include "mainwindow/Main_FormSupport.h"
#include "platform/annotate/AnnotationView.h"
#include "platform/imaging/PageView.h"
#include "recognition/OCR_Code_PageHandlers.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/Routing_Collection.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Class.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

using MainFormSupport::stepAndGoOn;

namespace {
QPointer<Main_Form> g_mainForm;

struct StatusPanelLayout
{
    Main_Form::StatusPanel panel;
    const char* key;
    const char* toolTip;
};
constexpr StatusPanelLayout kStatusPanels[Main_Form::StatusPanelCount] = {
    {Main_Form::StatusPanel::Name, "Name", "Batch Name"},
    {Main_Form::StatusPanel::Count, "Count", "Page Count"},
    {Main_Form::StatusPanel::Zoom, "Zoom", "Zoom Factor"},
    {Main_Form::StatusPanel::Source, "Source", "Source"},
    {Main_Form::StatusPanel::Annotate, "Annotate", "Annotation"},
};

// The ROUTE start routes the route it names, and only that one: a name that is no route
// (a typing error on the command line) is refused and logged, so that no other route runs
// unattended and the route last used stays the last route. No name routes "_Default".
[[nodiscard]] bool startRouteExists(VelmoraSettings_Class& root)
{
    const QString name = root.AutoStartRouteModeJobType.trimmed();
    if (name.isEmpty() || root.UserSettings().Routes().Contains(name)) return true;
    Debug_Code::LogError(
        QStringLiteral("Main_Form"), QStringLiteral("Form_Load"),
        QStringLiteral("The route \"") + name +
            QStringLiteral("\" named on the command line does not exist; nothing is routed"));
    return false;
}

} // namespace

Main_Form::Main_Form(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Main_Form"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    g_mainForm = this;
    buildControls();
    // Ad-hoc OCR zones of a working page are drawn in the zone designer.
    DefineZones_Form::Install();
    connectSpellingDictionaries();
    // The batch windows reach the window through its host interface.
    BatchWindows::SetHost(this);
    Form_Load();
}

Main_Form::~Main_Form()
{
    if (BatchWindows::Host() == static_cast<BatchWindowHost*>(this)) BatchWindows::SetHost(nullptr);
    if (g_mainForm == this) {
        disconnectSpellingDictionaries();
        g_mainForm = nullptr;
    }
    // The corrections dialog goes with the window that installed it.
    OCR_Code::SetCorrectionsDialog({});
    OCR_Code::SetZoneDesigner({});
}

Main_Form* Main_Form::instance()
{
    return g_mainForm.data();
}

void Main_Form::buildControls()
{
    menus = new Main_FormMenus(this);
    connectSeparatorCommands();
    connectPageDeleteCommands();
    connectProfileCommands();
    connectFileCommands();
    connectPageEditRangeCommands();
    connect(menus->mnuProperties, &QAction::triggered, this, [this] { ShowPageProperties(); });
    connect(menus->mnuProperties1, &QAction::triggered, this, [this] { ShowPageProperties(); });
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("Main_Client"));
    setCentralWidget(central);
    auto* columns = new QHBoxLayout(central);
    columns->setContentsMargins(4, 4, 4, 4);

    // Thumbnails on the left: five boxes with their page labels, and the strip's scroll bar.
    fraThumb = new QGroupBox(QStringLiteral("Thumbnail Views"), central);
    fraThumb->setObjectName(QStringLiteral("fraThumb"));
    auto* thumbGrid = new QGridLayout(fraThumb);
    thumbGrid->setContentsMargins(4, 4, 4, 4);
    thumbGrid->setSpacing(2);
    buildThumbnailBoxes(thumbGrid);
    vscThumb = new QScrollBar(Qt::Vertical, fraThumb);
    vscThumb->setObjectName(QStringLiteral("vscThumb"));
    vscThumb->hide();
    thumbGrid->addWidget(vscThumb, 0, 1, 10, 1);
    PageNumberBorder_Shape = new QFrame(fraThumb);
    PageNumberBorder_Shape->setObjectName(QStringLiteral("PageNumberBorder_Shape"));
    PageNumberBorder_Shape->setFrameShape(QFrame::Box);
    PageNumberBorder_Shape->hide();
    fraThumb->setFixedWidth(150);
    columns->addWidget(fraThumb);

    fraCoverup = new QGroupBox(QStringLiteral("Thumbnail Views"), central);
    fraCoverup->setObjectName(QStringLiteral("fraCoverup"));
    fraCoverup->hide();

    // The page view, with the index panel below it.
    auto* right = new QVBoxLayout;
    fraView = new QGroupBox(QStringLiteral("Page View of Selected Thumbnail"), central);
    fraView->setObjectName(QStringLiteral("fraView"));
    auto* viewLayout = new QVBoxLayout(fraView);
    viewLayout->setContentsMargins(4, 4, 4, 4);
    picImage = new PageView(fraView);
    picImage->setObjectName(QStringLiteral("picImage"));
    picImage->setFitMode(PageView::FitMode::Window);
    notNotate = new AnnotationView(picImage);
    notNotate->setObjectName(QStringLiteral("notNotate"));
    viewLayout->addWidget(picImage);
    right->addWidget(fraView, 1);
    fraZDX = new QGroupBox(central);
    fraZDX->setObjectName(QStringLiteral("fraZDX"));
    auto* zdxLayout = new QHBoxLayout(fraZDX);
    cmdCollapse = new QPushButton(QStringLiteral("&Minimise"), fraZDX);
    cmdCollapse->setObjectName(QStringLiteral("cmdCollapse"));
    zdxLayout->addStretch(1);
    zdxLayout->addWidget(cmdCollapse);
    fraZDX->hide();
    right->addWidget(fraZDX);
    columns->addLayout(right, 1);

    // The job-button panel lies over the whole client area while it is shown.
    JobButtons_Frame = new QGroupBox(QStringLiteral("Job Buttons"), central);
    JobButtons_Frame->setObjectName(QStringLiteral("JobButtons_Frame"));
    // It hides what lies beneath it: the thumbnails and page view never show through.
    JobButtons_Frame->setAutoFillBackground(true);
    for (int i = 0; i < 14; ++i) {
        Job_Button[i] = new QPushButton(JobButtons_Frame);
        Job_Button[i]->setObjectName(QStringLiteral("Job_Button_%1").arg(i));
        Job_Button[i]->hide();
    }
    buildJobButtonControls();
    JobButtons_Frame->hide();

    staStatus = new QStatusBar(this);
    staStatus->setObjectName(QStringLiteral("staStatus"));
    setStatusBar(staStatus);
    for (const StatusPanelLayout& p : kStatusPanels) {
        auto* panel = new QLabel(staStatus);
        panel->setObjectName(QStringLiteral("staStatus_") + QLatin1StringView(p.key));
        panel->setToolTip(QLatin1StringView(p.toolTip));
        // Wide enough for the longest text the panel shows in normal use.
        const QString widest = p.panel == StatusPanel::Zoom    ? QStringLiteral("Zoom factor: 1000.00%")
                               : p.panel == StatusPanel::Count ? QStringLiteral("Pages: 00000")
                                                               : QString();
        panel->setMinimumWidth(std::max(120, panel->fontMetrics().horizontalAdvance(widest) + 12));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        staStatus->addPermanentWidget(panel, p.panel == StatusPanel::Name ? 2 : 1);
        m_statusPanels[static_cast<size_t>(p.panel)] = panel;
    }

    auto makeTimer = [this](const char* name, int interval) {
        auto* timer = new QTimer(this);
        timer->setObjectName(QLatin1StringView(name));
        timer->setInterval(interval);
        return timer;
    };
    JobButton_Timer = makeTimer("JobButton_Timer", 50);
    Load_Timer = makeTimer("Load_Timer", 25);
    Submit_Timer = makeTimer("Submit_Timer", 100);
    Profile_Timer = makeTimer("Profile_Timer", 10000);
    buildIndexPanel();
    connectPolling();
    connectZoomAndMouse();
    buildAnnotationPalette();
    connectAnnotationLayers();
    connectCommands();
    connectThumbnailStrip();
    connectJobButtons();
    connectPageEditPage();
    connectScanSession();
    connectImportCommands();
}

QString Main_Form::statusPanelText(StatusPanel panel) const
{
    return m_statusPanels[static_cast<size_t>(panel)]->text();
}

void Main_Form::setStatusPanelText(StatusPanel panel, const QString& text)
{
    m_statusPanels[static_cast<size_t>(panel)]->setText(text);
}

void Main_Form::Form_Load()
{
    const QString proc = QStringLiteral("Form_Load");
    const QString title = QApplication::applicationName();
    stepAndGoOn(proc, [&] {
        JobButtons_Frame->move(0, 0);
        Profile_Timer->stop();
        Profile_Timer->setInterval(10000);
    });
    stepAndGoOn(proc, [&] {
        doc.mbScanningMode = false;
        IsProcessingLocked = 0;
    });
    stepAndGoOn(proc, [&] {
        setWindowTitle(title + QStringLiteral(" - Viewer"));
        FormControls_Code::PositionFormFromSettings(*this, QStringLiteral("Main"), true);
    });
    stepAndGoOn(proc, [&] {
        Debug_Code::LogMessage(QStringLiteral("Commencing loading ") + title +
                                   QStringLiteral(" Viewer Window"),
                               Debug_Code::Info);
    });
    // No Windows XP here: the height correction is always 0.
    stepAndGoOn(proc, [&] { m_xpHeightOffset = 0; });
    stepAndGoOn(proc, [&] {
        // "Email" only where mail can go out: with the batch-scanning interface SMTP must
        // be set up.
        UserSettings_Class& user = RequireUserSettings();
        menus->button(QStringLiteral("Email"))
            ->setVisible(!(user.UseBatchScanningInterface() && !user.SMTPConfigured()));
    });
    stepAndGoOn(proc, [&] {
        // The user guides beside the program; each item only when its file is there.
        const QString folder = RequireSettings().ApplicationPath();
        const char* guides[] = {"Velmora_UG_ZDX.PDF", "Velmora_UG_UPLOAD.PDF", "Velmora_UG_ROUTING.PDF"};
        for (int i = 0; i < 3; ++i)
            menus->mnuUserGuide[i + 1]->setVisible(
                QFileInfo::exists(folder + u'/' + QLatin1StringView(guides[i])));
        menus->mnuUserGuide[4]->setVisible(
            QFileInfo::exists(folder + QStringLiteral("/Velmora_Custom_User_Guide.PDF")));
    });
    stepAndGoOn(proc, [&] {
        JobSettings_Class* job = RequireSettings().CurrentJob();
        if (job && job->IntegrationType() == QStringLiteral("ZDX"))
            menus->button(QStringLiteral("Email"))->setEnabled(false);
    });
    stepAndGoOn(proc, [&] {
        menus->button(QStringLiteral("OCR"))->setVisible(true);
        menus->button(QStringLiteral("OCR"))->setEnabled(false);
    });
    stepAndGoOn(proc, [&] { SetMousePointerToHourglass(); });
    stepAndGoOn(proc, [&] {
        mbFontFudged = mbStickyFontFudged = mbTextFontFudged = mbRubberStampFontFudged = true;
        mbZoomMode = true;
        doc.mbDontUnlock = false;
    });
    stepAndGoOn(proc, [&] {
        // Annotation editing belongs to EDIT mode.
        const bool edit = Startup().IsEditMode;
        menus->mnuAnnotate->menuAction()->setVisible(edit);
        menus->button(QStringLiteral("Tools"))->setEnabled(edit);
    });
    stepAndGoOn(proc, [&] {
        const bool other = Startup().IsNoDocsMode || Startup().ShowRotateOther;
        menus->mnuRotate[3]->setVisible(other);
        menus->RotateDocument_MenuItem[4]->setVisible(other);
    });
    stepAndGoOn(proc, [&] {
        picImage->setCursor(Qt::CrossCursor);
        const QScopedValueRollback resizing(mbResizing, true);
        setMinimumSize(Form_Code::TwipsToPixels(kMinimumWidth), Form_Code::TwipsToPixels(DefaultHeight()));
        resize(Form_Code::TwipsToPixels(kMinimumWidth), Form_Code::TwipsToPixels(DefaultHeight()));
    });
    stepAndGoOn(proc, [&] {
        // Stand-alone mode starts in the nothing-loaded state with or without a document;
        // the library modes start on the edited document, or with no image.
        const StartupGlobals& s = Startup();
        if (!s.IsBatchMode && !s.IsEditMode)
            lxSetMenus(s.IsNoDocsMode ? QStringLiteral("NODOCS_INITIAL")
                                      : QStringLiteral("STANDALONE_INITIAL"));
        else
            lxSetMenus(s.IsEditMode && !s.EditDocumentPath.isEmpty() ? QStringLiteral("EDIT_INITIAL")
                                                                     : QStringLiteral("NO_IMAGE"));
    });
    stepAndGoOn(proc, [&] {
        // EDIT mode opens the edited library document as the working document, named by
        // its number and version.
        const StartupGlobals& s = Startup();
        if (!s.IsEditMode || s.EditDocumentPath.isEmpty()) return;
        mcDocName = Main_FormDocumentRules::EditDocumentName(s.EditDocumentPath);
        gxLoadImageFile(s.EditDocumentPath, QString(), 1, false, false);
        update();
    });
    stepAndGoOn(proc, [&] {
        // A document named for printing or viewing outside the library modes opens with
        // its print items guarded.
        const StartupGlobals& s = Startup();
        if (!s.IsEditMode && !s.IsBatchMode && !s.EditDocumentPath.isEmpty()) {
            gxLoadImageFile(s.EditDocumentPath, QString(), 1, true, false);
            ScreenPointer::set(ScreenPointer::Default);
        }
    });
    stepAndGoOn(proc, [&] {
        // Starts that begin work at once, each with the window shown first. SCAN and IMPORT
        // run New Document; the job the start names decides in the job window whether it
        // scans or imports. UPLOAD opens the Upload Admin window (after the upload
        // module's password), whose load runs the start's upload type. ROUTE opens the
        // Routing Admin window the same way, whose load starts routing the start's route.
        VelmoraSettings_Class& root = RequireSettings();
        if (root.ScanMode) {
            show();
            mnuScan_Click(0);
        }
        if (root.ImportMode) {
            show();
            mnuScan_Click(0);
        }
        if (root.UploadMode) {
            show();
            Admin_MenuItem_Click(3);
        }
        if (root.RouteMode) {
            show();
            if (startRouteExists(root))
                Admin_MenuItem_Click(4);
            else
                root.RouteMode = false;
        }
    });
    stepAndGoOn(proc, [&] { LayoutJobButtons(); });
    stepAndGoOn(proc, [&] {
        // The job-button panel, or the button the "BUTTON" start names, once the window runs.
        const VelmoraSettings_Class& root = RequireSettings();
        if (RequireUserSettings().UseJobButtonInterface() ||
            (root.ButtonMode && root.AutoStartButtonModeNumber > 0))
            JobButton_Timer->start();
    });
    stepAndGoOn(proc, [&] {
        FormControls_Code::PositionFormFromSettings(*this, QStringLiteral("Main"), true);
        Debug_Code::LogMessage(QStringLiteral("Velmora Viewer Window initialisation completed"),
                               Debug_Code::Info);
        ScreenPointer::set(ScreenPointer::Default);
    });
}

void Main_Form::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow())
            Form_Activate();
        else
            Form_Deactivate();
    } else if (event->type() == QEvent::WindowStateChange) {
        TrapQuietlyAndGoOn([this] { followCompanionWindows(); });
        ResizeControls();
    }
}

void Main_Form::Form_Activate()
{
    Form_Code::HookMouseWheel(*this);
    TrapQuietlyAndGoOn([this] {
        StartupGlobals& s = Startup();
        if (!s.MainWindowActivated) {
            s.MainWindowActivated = true;
            if (isDocumentLoaded()) showPage(doc.mnViewedPage > 0 ? doc.mnViewedPage : 1);
        }
    });
}

void Main_Form::Form_Deactivate()
{
    Form_Code::UnhookMouseWheel(*this);
}

void Main_Form::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    ResizeControls();
}

void Main_Form::ResizeControls()
{
    if (mbResizing) return;
    const QScopedValueRollback resizing(mbResizing, true);
    const ScreenPointer::Scope hourglass(ScreenPointer::Hourglass, pagePointer());
    stepAndGoOn(QStringLiteral("ResizeControls"), [&] {
        if (isMinimized()) return;
        // The window never goes below its designed size.
        const QSize least(Form_Code::TwipsToPixels(kMinimumWidth), Form_Code::TwipsToPixels(DefaultHeight()));
        if (width() < least.width() || height() < least.height())
            resize(std::max(width(), least.width()), std::max(height(), least.height()));
        fraCoverup->setGeometry(fraThumb->geometry());
        // The job-button panel covers the client area.
        if (QWidget* client = centralWidget())
            JobButtons_Frame->setGeometry(QRect(QPoint(0, 0), client->size()));
        if (JobButtons_Frame->isVisible()) JobButton_Frame_Resize();
    });
}

ScreenPointer::Follower Main_Form::pagePointer()
{
    return [this](int32_t pointer) {
        if (!picImage) return;
        if (pointer != ScreenPointer::Hourglass)
            picImage->viewport()->setCursor(Qt::CrossCursor);
        else if (isVisible())
            picImage->viewport()->setCursor(Qt::WaitCursor);
    };
}

void Main_Form::SetMousePointerToHourglass()
{
    ScreenPointer::set(ScreenPointer::Hourglass);
    pagePointer()(ScreenPointer::Hourglass);
}

void Main_Form::SetMousePointerToCross(int32_t pointer)
{
    pagePointer()(pointer);
    ScreenPointer::set(pointer);
}

void Main_Form::lxSetMenus(const QString& token)
{
    MenuStateInputs in;
    if (JobSettings_Class* job = CurrentJobIfLoaded()) {
        in.hasCurrentJob = true;
        in.DisablePrint = job->DisablePrint();
        in.DisableDelete = job->DisableDelete();
        in.DisableSave = job->DisableSave();
        in.EnableInputQueuePolling = job->EnableInputQueuePolling();
        in.IntegrationType = job->IntegrationType();
        in.UseBatchScanning = job->UseBatchScanning();
        in.FixedPageCount = job->FixedPageCount();
    }
    if (VelmoraSettings_Class* root = SettingsIfLoaded()) {
        in.UseBatchScanningInterface = root->UserSettings().UseBatchScanningInterface();
        if (ZDX_Class* zdx = root->CurrentZDX()) in.DisableZDXPrint = zdx->DisableZDXPrint();
    }
    // The library user's groups; outside the document-management modes nobody is a
    // library user.
    if (const UserTable_Class* users = Docs().UserTable.get()) {
        in.IsScanUser = users->IsScanUser();
        in.IsAdministrator = users->IsAdministrator();
    }
    const StartupGlobals& s = Startup();
    in.IsNoDocsMode = s.IsNoDocsMode;
    in.DocsRestrictedMode = s.DocsRestrictedMode;
    in.mbProfile = doc.mbProfile;
    in.mbQA = doc.mbQA;
    in.mbViewing = doc.mbViewing;
    in.mbReadOnly = doc.mbReadOnly;
    in.SourcePanelText = statusPanelText(StatusPanel::Source);
    in.isDocumentLoaded = isDocumentLoaded();
    // The permission of the thumbnail popup is one value: the window's, which the table
    // may change.
    menus->mbThumbPopupAllowed = mbThumbMenuAllowed;
    menus->lxSetMenus(token, in);
    mbThumbMenuAllowed = menus->mbThumbPopupAllowed;
}

void Main_Form::setPrintItemsEnabled(bool on)
{
    for (QAction* item : std::as_const(menus->mnuPrinter))
        item->setEnabled(on);
}

void Main_Form::setPageButtonsEnabled(bool on)
{
    menus->button(QStringLiteral("PrevPage"))->setEnabled(on);
    menus->button(QStringLiteral("NextPage"))->setEnabled(on);
}

void Main_Form::setPageNumberText(const QString& text)
{
    menus->txtPageNum->setText(text);
}

void Main_Form::saveWindowPosition()
{
    FormControls_Code::SaveFormPosition(*this, QStringLiteral("Main"));
}
