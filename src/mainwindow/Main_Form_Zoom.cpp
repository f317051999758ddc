// Zooming the page view: the step zoom, the zoom submenu with "Other Zoom", and the
// "Zoom" status panel.
#include "mainwindow/Main_Form.h"

#include "forms/InputZoom_Form.h"
#include "foundation/MsgBox.h"
#include "mainwindow/Main_FormMenus.h"
#include "mainwindow/Main_FormSupport.h"
#include "mainwindow/Main_FormZoomRules.h"
#include "platform/imaging/PageView.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"

#include <QAction>

namespace ZoomRules = Main_FormZoomRules;

namespace {
// Zoom submenu items.
constexpr int kOther = 5;
// The separator takes a place in mnuZoomPercentage too, so the fit items after it start at 7.
constexpr int kSeparator = 6;
constexpr int kFitToWidth = 7;
constexpr int kFitToWindow = 8;

// The text mcZoomPercent keeps for a percentage.
QString percentText(double percent)
{
    // Up to 15 significant digits without trailing zeros: 50.0 becomes "50", 43.75 stays "43.75",
    // and a product such as 7.000000000000001 becomes "7".
    return QString::number(percent, 'g', 15);
}
} // namespace

void Main_Form::ZoomIn()
{
    zoomStep(true);
}

void Main_Form::ZoomOut()
{
    zoomStep(false);
}

// Steps from the percentage kept in mcZoomPercent, not from the view. The text, the panel and the
// menu mark change only once the view has taken the new zoom, so a refused step leaves all three
// as they were.
void Main_Form::zoomStep(bool in)
{
    const ScreenPointer::Scope hourglass(ScreenPointer::Hourglass, pagePointer());
    try {
        // An empty text would convert to 0, so the view's own zoom is taken as the starting point.
        if (mcZoomPercent.isEmpty()) zoomPercentFromView();
        const double current = mcZoomPercent.toDouble();
        const double percent = in ? ZoomRules::ZoomInPercent(current) : ZoomRules::ZoomOutPercent(current);
        // Read before the change: ZoomRefused needs the old zoom, the resulting one and the one
        // asked for.
        const double before = picImage->zoom();
        setZoomFactor(percent / 100);
        setUndoEnabled(false);
        if (ZoomRules::ZoomRefused(before, picImage->zoom(), percent / 100)) {
            MsgBox(QStringLiteral("Invalid zoom factor."), MsgBoxStyle::Critical);
            return;
        }
        mcZoomPercent = percentText(percent);
        showZoomPercent(percent);
        checkZoomItem(kOther);
    } catch (...) {
        MsgBox(QStringLiteral("Invalid zoom factor.  Please try again."), MsgBoxStyle::Critical);
    }
}

void Main_Form::mnuZoomPercentage_Click(int index)
{
    static constexpr double kFactors[] = {0.25, 0.5, 0.66, 1.0, 2.0};
    const ScreenPointer::Scope hourglass(ScreenPointer::Hourglass, pagePointer());
    // No item has index -1, so this clears the marks; each branch below sets its own, Other Zoom
    // only after the view has taken the value.
    checkZoomItem(-1);
    // This bound also keeps the index inside kFactors, which has one factor for each item before
    // kOther.
    if (index >= 0 && index < kOther) {
        checkZoomItem(index);
        setZoomFactor(kFactors[index]);
        setUndoEnabled(false);
        mcZoomPercent = ZoomRules::FixedZoomPercent(index);
        showZoomPercent(mcZoomPercent.toDouble());
        return;
    }
    if (index == kOther) {
        try {
            if (mcZoomPercent.isEmpty()) zoomPercentFromView();
            InputZoom_Form dialog(this);
            const QString answer = dialog.gcOtherZoom(float(mcZoomPercent.toDouble()));
            // An empty answer leaves the zoom, mcZoomPercent and the undo state alone.
            if (answer.isEmpty()) return;
            const double percent = answer.toDouble();
            const double before = picImage->zoom();
            setZoomFactor(percent / 100);
            setUndoAllEnabled(false);
            setUndoEnabled(true);
            if (ZoomRules::ZoomRefused(before, picImage->zoom(), percent / 100)) {
                MsgBox(QStringLiteral("Invalid zoom factor."), MsgBoxStyle::Critical);
                return;
            }
            mcZoomPercent = answer;
            showZoomPercent(percent);
            checkZoomItem(kOther);
        } catch (...) {
            MsgBox(QStringLiteral("Invalid value.  Please try again."), MsgBoxStyle::Critical);
        }
        return;
    }
    // The separator's index and unknown ones end here.
    if (index != kFitToWidth && index != kFitToWindow) return;
    checkZoomItem(index);
    const bool width = index == kFitToWidth;
    picImage->setFitMode(width ? PageView::FitMode::Width : PageView::FitMode::Window);
    RequireUserSettings().setZoomToFit(width ? 0 : 2);
    // Must follow setFitMode: the fit determines the zoom, and the next step zoom starts from the
    // percentage read here.
    zoomPercentFromView();
    setUndoEnabled(false);
    picImage->viewport()->update();
}

void Main_Form::setZoomFactor(double factor)
{
    // Setting a zoom leaves the fit modes; the view shows scroll bars as the page needs.
    picImage->setZoom(factor);
}

void Main_Form::checkZoomItem(int checked)
{
    // At most one item ends up checked.
    for (int i = 0; i < menus->mnuZoomPercentage.size(); ++i)
        if (i != kSeparator) menus->mnuZoomPercentage[i]->setChecked(i == checked);
}

void Main_Form::zoomPercentFromView()
{
    // The view holds a factor, the text and the panel a percentage: 0.5 is kept as "50".
    const double percent = picImage->zoom() * 100;
    mcZoomPercent = percentText(percent);
    showZoomPercent(percent);
}

void Main_Form::showZoomPercent(double percent)
{
    setStatusPanelText(StatusPanel::Zoom, ZoomRules::ZoomStatusText(percent));
}

void Main_Form::setUndoEnabled(bool on)
{
    // The menu item and the button are switched together so that they agree.
    menus->mnuUndo->setEnabled(on);
    menus->button(QStringLiteral("Undo"))->setEnabled(on);
}

void Main_Form::setUndoAllEnabled(bool on)
{
    menus->mnuUndoAll->setEnabled(on);
    menus->button(QStringLiteral("UndoAll"))->setEnabled(on);
}
