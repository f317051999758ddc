/*
 * Converts between twips and pixels, places windows on the screen or over another window, finds
 * top-level windows by name, and measures or styles widgets. Positions come in as twips, are
 * chosen and centred in twips, and become pixels for the final fit and move. Both placing
 * functions first call settleSize, since centring a window that has not been shown needs the size
 * it will have. The scale is read from the primary screen at each conversion, so a twip value is
 * only as stable as that screen's dpi.
 */
#include "forms/Form_Code.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QFrame>
#include <QLayout>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QVariant>
#include <QWidget>

#include <cmath>

namespace Form_Code {
namespace {
QRect primaryScreenGeometry()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen a fixed size stands in, so the centring arithmetic still has an extent to
    // work with.
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

// A window that is not shown yet gets the size its layout gives it now, as show()
// would, so that it can be centred with its designed size.
void settleSize(QWidget& window)
{
    // WA_Resized marks a window that was given a size explicitly, such as one restored from the
    // settings; adjustSize would overwrite it.
    if (!window.isVisible() && !window.testAttribute(Qt::WA_Resized) && window.layout()) window.adjustSize();
    // A stored size smaller than the controls need grows to them when shown: grown now, the
    // window is placed with the size it will have.
    if (!window.isVisible() && window.layout()) {
        const QSize grown = window.size().expandedTo(window.minimumSizeHint());
        if (grown != window.size()) window.resize(grown);
    }
}
} // namespace

double TwipsPerPixel()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    // An inch has 1440 twips: 96 dpi gives 15 per pixel, 120 dpi gives 12. A dpi of 0 or less
    // counts as 96, which avoids dividing by zero.
    return 1440.0 / (dpi > 0 ? dpi : 96.0);
}

int32_t PixelsToTwips(double pixels)
{
    return static_cast<int32_t>(std::lround(pixels * TwipsPerPixel()));
}

int TwipsToPixels(int32_t twips)
{
    return static_cast<int>(std::lround(twips / TwipsPerPixel()));
}

// A window counts as fixed by its flag, by its layout's constraint or by equal minimum and maximum
// sizes. The answer decides whether its size is saved and restored.
bool IsSizeableWindow(const QWidget& window)
{
    if (window.windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint)) return false;
    if (window.layout() && window.layout()->sizeConstraint() == QLayout::SetFixedSize) return false;
    return window.minimumSize() != window.maximumSize();
}

// Works on one axis, in twips. With an extent of 28800 and one screen, a saved 30000 is off the
// screen and gives way to the centred value; with two screens it stays. The lower bound of 0 keeps
// the top left corner visible when the window is larger than the screen.
int32_t ChooseFormPosition(int32_t saved, int32_t centred, int32_t screenExtent, int32_t screenCount)
{
    if (saved == -1 || (saved > screenExtent && screenCount == 1)) return std::max(centred, 0);
    return saved;
}

void PlaceFormOnScreen(QWidget& window, int32_t left, int32_t top, int32_t state, int32_t screenCount)
{
    settleSize(window);
    const QRect screen = primaryScreenGeometry();
    const QSize outer = window.frameGeometry().size();
    const int32_t screenWidth = PixelsToTwips(screen.width());
    const int32_t screenHeight = PixelsToTwips(screen.height());
    const int32_t x =
        ChooseFormPosition(left, (screenWidth - PixelsToTwips(outer.width())) / 2, screenWidth, screenCount);
    const int32_t y = ChooseFormPosition(top, (screenHeight - PixelsToTwips(outer.height())) / 2,
                                         screenHeight, screenCount);
    int px = TwipsToPixels(x);
    int py = TwipsToPixels(y);
    // On the one screen a window that fits it is shown whole: a place saved when the window
    // was smaller (or the screen larger) must not leave its buttons below or beside it.
    if (screenCount <= 1) {
        // On a screen 1920 wide, a window 800 wide at 1500 would end at 2300, so it moves to 1120.
        // A window wider than the screen is left where it is.
        if (outer.width() <= screen.width() && px + outer.width() > screen.x() + screen.width())
            px = screen.x() + screen.width() - outer.width();
        if (outer.height() <= screen.height() && py + outer.height() > screen.y() + screen.height())
            py = screen.y() + screen.height() - outer.height();
    }
    window.move(px, py);
    // Other states, such as full screen, are kept. Any state but 2 opens the window normal, so it
    // never comes up minimised from here.
    Qt::WindowStates states = window.windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (state == 2) states |= Qt::WindowMaximized;
    window.setWindowState(states);
}

void CentreFormOverForm(QWidget& window, QWidget& mainWindow)
{
    settleSize(window);
    const QRect main = mainWindow.frameGeometry();
    const QSize size = window.frameGeometry().size();
    const QScreen* screen = mainWindow.screen() ? mainWindow.screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : primaryScreenGeometry();

    int left = main.left() + (main.width() - size.width()) / 2;
    int top = main.top() + (main.height() - size.height()) / 2;
    // A window larger than the main one would start above or left of it, so it is set a little
    // inside instead: 73 pixels down and 5 across at 96 dpi.
    if (top < main.top()) top = main.top() + TwipsToPixels(1100);
    if (left < main.left()) left = main.left() + TwipsToPixels(80);
    // Must follow the shift above, which can push the window off the screen. With the main window
    // at top 100 and height 300, a window 500 high is shifted to 173; on a screen 600 high it
    // would end at 673, so it is centred at 50.
    if (top + size.height() > area.top() + area.height())
        top = area.top() + (area.height() - size.height()) / 2;
    if (left + size.width() > area.left() + area.width())
        left = area.left() + (area.width() - size.width()) / 2;
    window.move(left, top);
}

QWidget* LoadedForm(const QString& name)
{
    // Hidden windows are found too, so a form counts as loaded from its creation until it is
    // destroyed.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName().compare(name, Qt::CaseInsensitive) == 0) return w;
    return nullptr;
}

bool IsFormLoaded(const QString& name)
{
    return LoadedForm(name) != nullptr;
}

bool IsFormVisible(const QString& name)
{
    const QWidget* w = LoadedForm(name);
    return w && w->isVisible();
}

void DoEventsTimes(int n)
{
    // Handlers run inside this call, so callers must expect their own state to have changed on
    // return.
    for (int i = 0; i < n; ++i)
        QCoreApplication::processEvents();
}

bool HasVerticalScrollBar(const QWidget& control)
{
    const auto* area = qobject_cast<const QAbstractScrollArea*>(&control);
    // isVisibleTo asks whether the bar would show if the area did, so it also works before the
    // window is shown. A control that is no scroll area gives false.
    return area && area->verticalScrollBar()->isVisibleTo(area);
}

bool HasHorizontalScrollBar(const QWidget& control)
{
    const auto* area = qobject_cast<const QAbstractScrollArea*>(&control);
    return area && area->horizontalScrollBar()->isVisibleTo(area);
}

int32_t GetScrollBarWidth()
{
    return PixelsToTwips(QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

int32_t GetCaptionHeight()
{
    return PixelsToTwips(QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight));
}

void AlignButtonText(QAbstractButton& button, int32_t setBits, int32_t clearBits)
{
    const char* property = "buttonStyleBits";
    const QVariant stored = button.property(property);
    const int32_t before = stored.isValid() ? stored.toInt() : (ButtonStyle::Centre | ButtonStyle::VCentre);
    // The bits live in a property of the button, so successive calls build on each other. Clearing
    // comes before setting: a bit in both arguments ends up set.
    const int32_t bits = (before & ~clearBits) | setBits;
    button.setProperty(property, bits);

    QString horizontal = QStringLiteral("center");
    if ((bits & ButtonStyle::Centre) == ButtonStyle::Left)
        horizontal = QStringLiteral("left");
    else if ((bits & ButtonStyle::Centre) == ButtonStyle::Right)
        horizontal = QStringLiteral("right");
    QString vertical;
    if ((bits & ButtonStyle::VCentre) == ButtonStyle::Top)
        vertical = QStringLiteral(" top");
    else if ((bits & ButtonStyle::VCentre) == ButtonStyle::Bottom)
        vertical = QStringLiteral(" bottom");
    // Replaces any style sheet the button had. Left and top give "text-align: left top;".
    button.setStyleSheet(QStringLiteral("text-align: %1%2;").arg(horizontal, vertical));
    button.update();
}

void SurroundWithShape(const QWidget& control, QFrame& shape)
{
    const int border = shape.lineWidth();
    QPoint origin = control.pos();
    // With different parents the control's position means nothing to the shape, so it is
    // translated through global coordinates.
    if (shape.parentWidget() && control.parentWidget() != shape.parentWidget())
        origin = shape.parentWidget()->mapFromGlobal(control.mapToGlobal(QPoint(0, 0)));
    // The border lies outside the control: at 10, 20 with size 100 by 30 and line width 2, the
    // shape gets 8, 18 and 104 by 34.
    shape.setGeometry(origin.x() - border, origin.y() - border, control.width() + 2 * border,
                      control.height() + 2 * border);
}

QPoint GetFrameScreenOrigin(const QWidget& window, const QWidget& frame)
{
    Q_UNUSED(window);
    const QPoint corner = frame.mapToGlobal(QPoint(0, 0));
    return {PixelsToTwips(corner.x()), PixelsToTwips(corner.y())};
}

bool IsPointInFrame(const QWidget& window, const QWidget& frame, int32_t x, int32_t y)
{
    const QPoint origin = GetFrameScreenOrigin(window, frame);
    const int32_t width = PixelsToTwips(frame.width());
    const int32_t height = PixelsToTwips(frame.height());
    // The point must be in screen twips, like the origin. At 96 dpi a frame 200 pixels wide at
    // screen pixel 100 accepts x from 1500 to 4500.
    return x >= origin.x() && x <= origin.x() + width && y >= origin.y() && y <= origin.y() + height;
}

} // namespace Form_Code
