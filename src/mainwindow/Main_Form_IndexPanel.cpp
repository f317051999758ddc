// The main window's side of the index panel: the panel built into fraZDX, the entry points
// that profiling and other windows call, and what the panel asks of the window (the page
// in view, the zone outline, the timers and items it switches).

#include "mainwindow/Main_Form.h"

#include "foundation/Debug_Code.h"
#include "foundation/Trap.h"
#include "mainwindow/Main_FormMenus.h"
#include "mainwindow/Main_FormSupport.h"
#include "output/OutputGlobals.h"
#include "platform/imaging/PageView.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "zdx/designer/DB_Search_Form.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

void Main_Form::buildIndexPanel()
{
    indexPanel = new IndexPanel(*this, *fraZDX, *cmdCollapse, *Load_Timer, *Submit_Timer, fraZDX);
    static_cast<QHBoxLayout*>(fraZDX->layout())->insertWidget(0, indexPanel, 1);
    connectZoneDrawing(); // Main_Form_PanelViewPort.cpp
}

bool Main_Form::SetupZDX(QString& selectedZDXName)
{
    // Pending annotations are burnt in and the annotation tools closed before a document
    // is indexed: at once for jobs that are not ZDX jobs, after the ZDX name's checks for
    // the others.
    JobSettings_Class* job = CurrentJobIfLoaded();
    if (job) {
        const QString name = job->ZDXName();
        const bool zdxJob = job->IntegrationType().toUpper() == QLatin1String("ZDX");
        bool branded = true;
        if (!zdxJob || (!name.isEmpty() && name != QLatin1String("_Bypass")))
            // A step that failed branded nothing.
            if (!MainFormSupport::step(QStringLiteral("SetupZDX"), [&] { branded = BrandAndCloseAnnotationTools(); }))
                branded = false;
        // Pages that should carry their annotations burnt in are not sent out without them.
        if (!branded) return false;
    }
    return indexPanel->SetupZDX(selectedZDXName);
}

void Main_Form::SelectZDX(const QString& zdxName, bool startFirstField)
{
    indexPanel->SelectZDX(zdxName, startFirstField);
}

void Main_Form::ProcessField(int32_t fieldIndex)
{
    indexPanel->ProcessField(fieldIndex);
}

QString Main_Form::FieldValue(int32_t i) const
{
    return indexPanel->FieldValue(i);
}

QString Main_Form::Remove_Output_Characters(const QString& value, int32_t fieldIndex) const
{
    return indexPanel->Remove_Output_Characters(value, fieldIndex);
}

void Main_Form::setFieldValue(int32_t i, const QString& v)
{
    indexPanel->setFieldValue(i, v);
}

QString Main_Form::PartnerFieldValue(int32_t i) const
{
    return indexPanel->PartnerFieldValue(i);
}

void Main_Form::setPartnerFieldValue(int32_t i, const QString& v)
{
    indexPanel->setPartnerFieldValue(i, v);
}

void Main_Form::ImportExisitingZones(const QString& basePath)
{
    indexPanel->ImportExisitingZones(basePath);
}

void Main_Form::RegoInfo_MenuItem_Click()
{
    indexPanel->RegoInfo_MenuItem_Click();
}

// ---- IndexPanelHost ------------------------------------------------------------------------

bool Main_Form::panelDocumentLoaded() const
{
    return isDocumentLoaded();
}

QString Main_Form::panelWorkingFile() const
{
    return doc.mcFileName;
}

int32_t Main_Form::panelViewedPage() const
{
    return doc.mnViewedPage;
}

void Main_Form::panelJumpToPage(int32_t page)
{
    if (page != doc.mnViewedPage) JumpToPage(page, false);
}

QSize Main_Form::panelPageSize() const
{
    const PixImage& page = picImageControl.image();
    return QSize(page.width(), page.height());
}

QPointF Main_Form::panelPageResolution() const
{
    return QPointF(picImageControl.xResolution(), picImageControl.yResolution());
}

void Main_Form::panelShowOutline(const QRect& zone)
{
    picImage->cancelRubberBand();
    showZoneOutline(zone);
    picImage->setScrollPosition(zone.topLeft());
}

bool Main_Form::panelOutline(QRect& zone) const
{
    // The outline shown for the field, where the operator may have moved it; else a
    // rectangle the operator drew for a field without a zone.
    if (zoneOutline(zone)) return true;
    if (!picImage->hasRubberBand()) return false;
    zone = picImage->rubberBandRect();
    return !zone.isEmpty();
}

void Main_Form::panelClearOutline()
{
    picImage->cancelRubberBand();
    removeZoneOutline();
}

ImageControl& Main_Form::panelWorkImage()
{
    return picTMP;
}

bool Main_Form::panelProfileTimerActive() const
{
    return Profile_Timer->isActive();
}

void Main_Form::panelStopProfileTimer()
{
    Profile_Timer->stop();
}

void Main_Form::panelUnlockProcessing()
{
    IsProcessingLocked = 0;
}

bool Main_Form::panelStartProfiling(bool force)
{
    if (IsProcessingLocked) return false;
    StartProfiling(force);
    return true;
}

void Main_Form::panelSaveView()
{
    m_submitZoom = picImage->zoom();
    m_submitScroll = picImage->scrollPosition();
}

void Main_Form::panelRestoreView()
{
    if (!isDocumentLoaded() || m_submitZoom <= 0) return;
    picImage->setZoom(m_submitZoom);
    picImage->setScrollPosition(m_submitScroll);
}

void Main_Form::panelHalted()
{
    doc.IsBusy = false;
    if (QAction* ocr = menus->button(QStringLiteral("OCR"))) ocr->setEnabled(true);
    // Admin items: "&ZDX" follows the visibility of "&Upload", "&Jobs" that of "&ZDX";
    // "&Routing" stays as the panel's set-up left it.
    if (menus->Admin_MenuItem.size() > 3) {
        menus->Admin_MenuItem[2]->setEnabled(menus->Admin_MenuItem[3]->isVisible());
        menus->Admin_MenuItem[1]->setEnabled(menus->Admin_MenuItem[2]->isVisible());
    }
    TrapQuietlyAndGoOn([&] { activateWindow(); });
}

void Main_Form::panelPrint()
{
    QApplication::restoreOverrideCursor();
    ShowPrintDialog();
    QApplication::restoreOverrideCursor();
}

bool Main_Form::panelDatabaseSearch(int32_t fieldIndex, QString& value)
{
    DB_Search_Form search(this);
    if (!search.Search(fieldIndex)) return false;
    value = search.result();
    return true;
}

void Main_Form::panelIndexingStarted()
{
    if (QAction* ocr = menus->button(QStringLiteral("OCR"))) ocr->setEnabled(false);
    if (menus->Admin_MenuItem.size() > 4) menus->Admin_MenuItem[4]->setEnabled(false);
}

void Main_Form::panelSetPrintEnabled(bool on)
{
    menus->mnuPrintImage->setEnabled(on);
    menus->mnuPrintThumball->setEnabled(on);
    if (!menus->mnuPrinter.isEmpty()) menus->mnuPrinter[0]->setEnabled(on && isDocumentLoaded());
}

void Main_Form::panelSetDeleteEnabled(bool on)
{
    menus->mnuDeletePages->setEnabled(on);
    if (QAction* trash = menus->button(QStringLiteral("TrashCan")))
        trash->setEnabled(on && isDocumentLoaded());
}

void Main_Form::panelSetRegistrationInfoEnabled(bool on)
{
    menus->RegoInfo_MenuItem->setEnabled(on);
}

void Main_Form::panelHeightChanged(int32_t heightTwips)
{
    fraZDX->setFixedHeight(std::max(heightTwips / 15, fraZDX->minimumSizeHint().height()));
}

void Main_Form::panelShowWarning(const QString& text)
{
    if (staStatus) staStatus->showMessage(text);
}
