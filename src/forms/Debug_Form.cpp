#include "forms/Debug_Form.h"

#include "forms/FormControls_Code.h"

#include <QActionGroup>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTreeWidget>

namespace {
// Twips at 96 dots per inch.
constexpr int twips(int t)
{
    return t / 15;
}

struct LevelStyle
{
    bool bold;
    QColor colour; // invalid: the window's text colour
    bool highlight;
};

LevelStyle styleFor(int32_t level)
{
    switch (level) {
    case Debug_Code::Error:
        return {true, QColor(255, 0, 0), false};
    case Debug_Code::SevereWarning:
        return {true, QColor(255, 128, 0), false};
    case Debug_Code::Warning:
        return {false, QColor(255, 128, 0), false};
    case Debug_Code::Detail:
        return {false, QColor(), true};
    default:
        return {false, QColor(), false};
    }
}
} // namespace

void Debug_Form::InstallAsLogWindow()
{
    Debug_Code::setLogWindowFactory([]() -> Debug_Code::LogWindow* { return new Debug_Form(); });
}

Debug_Form::Debug_Form(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Debug_Form"));
    setWindowTitle(QStringLiteral("Velmora  - Debug Mode"));
    setAttribute(Qt::WA_DeleteOnClose, false);

    lstDebug = new QTreeWidget(this);
    lstDebug->setObjectName(QStringLiteral("lstDebug"));
    lstDebug->setRootIsDecorated(false);
    lstDebug->setUniformRowHeights(true);
    lstDebug->setHeaderLabels(
        {QStringLiteral("Type"), QStringLiteral("Description"), QStringLiteral("Time")});
    lstDebug->header()->setStretchLastSection(false);
    setCentralWidget(lstDebug);

    QMenu* debugMenu = menuBar()->addMenu(QStringLiteral("&Debug"));
    debugMenu->setObjectName(QStringLiteral("mnuDebug"));
    QMenu* levelMenu = debugMenu->addMenu(QStringLiteral("&Log Level"));
    levelMenu->setObjectName(QStringLiteral("mnuLevel"));
    const QStringList levelNames{QStringLiteral("&1 - Errors"), QStringLiteral("&2 - Warnings (Severe)"),
                                 QStringLiteral("&3 - Warnings"), QStringLiteral("&4 - Information"),
                                 QStringLiteral("&5 - Information (Detailed)")};
    for (int i = 0; i < levelNames.size(); ++i) {
        QAction* a = levelMenu->addAction(levelNames[i]);
        a->setObjectName(QStringLiteral("mnuLogLevel_%1").arg(i));
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [i] { Debug_Code::SetLogLevel(i); });
        mnuLogLevel.push_back(a);
    }
    QMenu* cacheMenu = debugMenu->addMenu(QStringLiteral("Line &Cache"));
    cacheMenu->setObjectName(QStringLiteral("mnuCache"));
    const QList<std::pair<QString, int>> cacheItems{{QStringLiteral("50 Lines"), 50},
                                                    {QStringLiteral("100 Lines"), 100},
                                                    {QStringLiteral("200 Lines"), 200},
                                                    {QStringLiteral("500 Lines"), 500},
                                                    {QStringLiteral("No Limit (Memory Hog)"), 0}};
    for (int i = 0; i < cacheItems.size(); ++i) {
        QAction* a = cacheMenu->addAction(cacheItems[i].first);
        a->setObjectName(QStringLiteral("mnuLineCache_%1").arg(i));
        a->setCheckable(true);
        const int count = cacheItems[i].second;
        connect(a, &QAction::triggered, this, [count] { Debug_Code::SetLineCountMax(count); });
        mnuLineCache.push_back(a);
    }
    mnuSep = debugMenu->addSeparator();
    mnuClose = debugMenu->addAction(QStringLiteral("&Close"));
    mnuClose->setObjectName(QStringLiteral("mnuClose"));
    connect(mnuClose, &QAction::triggered, this, &QWidget::hide);
    showCloseItem(false);

    mnuStopDebugging = menuBar()->addAction(QStringLiteral("&Stop Debugging"));
    mnuStopDebugging->setObjectName(QStringLiteral("mnuStopDebugging"));
    connect(mnuStopDebugging, &QAction::triggered, this, [] { Debug_Code::StopDebugging(); });

    for (int i = 0; i < 4; ++i) {
        auto* panel = new QLabel(this);
        panel->setObjectName(QStringLiteral("StatusPanel_%1").arg(i + 1));
        statusBar()->addWidget(panel, i == 0 ? 1 : 0);
        StatusPanels.push_back(panel);
    }

    resize(640, 300);
    m_designSize = size();
    if (const QScreen* screen = QApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.right() - width(), area.top());
    }
    lstDebug->setColumnWidth(0, twips(900));
    lstDebug->setColumnWidth(2, twips(900));
    ResizeColumns();
}

void Debug_Form::appendLine(const Debug_Code::LogLine& line, const QString& counters)
{
    const LevelStyle style = styleFor(line.level);
    auto* item =
        new QTreeWidgetItem({line.typeWord, line.text, line.time.toString(QStringLiteral("hh:mm:ss"))});
    QFont font = lstDebug->font();
    font.setBold(style.bold);
    const QColor colour = style.highlight          ? palette().color(QPalette::Highlight)
                          : style.colour.isValid() ? style.colour
                                                   : palette().color(QPalette::Text);
    for (int c = 0; c < 3; ++c) {
        item->setFont(c, font);
        item->setForeground(c, colour);
    }
    lstDebug->addTopLevelItem(item);
    if (!counters.isEmpty()) StatusPanels[3]->setText(counters);
    if (!m_hadScrollBar && lstDebug->verticalScrollBar()->isVisible()) {
        m_hadScrollBar = true;
        ResizeColumns();
    }
    lstDebug->scrollToItem(item);
}

void Debug_Form::trimTo(int32_t limit)
{
    if (limit <= 0) return;
    while (lstDebug->topLevelItemCount() > limit)
        delete lstDebug->takeTopLevelItem(0);
}

void Debug_Form::checkLevelItem(int32_t index)
{
    for (int i = 0; i < mnuLogLevel.size(); ++i)
        mnuLogLevel[i]->setChecked(i == index);
}

void Debug_Form::checkLineCacheItem(int32_t limit)
{
    int index = 4;
    if (limit >= 1 && limit <= 50)
        index = 0;
    else if (limit > 50 && limit <= 100)
        index = 1;
    else if (limit > 100 && limit <= 200)
        index = 2;
    else if (limit > 200)
        index = 3;
    for (int i = 0; i < mnuLineCache.size(); ++i)
        mnuLineCache[i]->setChecked(i == index);
}

void Debug_Form::showCloseItem(bool on)
{
    mnuSep->setVisible(on);
    mnuClose->setVisible(on);
    mnuClose->setEnabled(on);
}

void Debug_Form::setStatusPanels(const QString& product, const QString& user, const QString& started,
                                 const QString& counters)
{
    StatusPanels[0]->setText(product);
    StatusPanels[1]->setText(user);
    StatusPanels[2]->setText(started);
    StatusPanels[3]->setText(counters);
}

void Debug_Form::setUserPanel(const QString& text)
{
    StatusPanels[1]->setText(text);
}

void Debug_Form::ResizeColumns()
{
    const int others = lstDebug->columnWidth(0) + lstDebug->columnWidth(2);
    const int width = lstDebug->viewport()->width() - others - twips(75);
    lstDebug->setColumnWidth(1, std::max(width, twips(1000)));
}

void Debug_Form::PositionForm()
{
    FormControls_Code::PositionFormFromSettings(*this, QStringLiteral("Debug"), true);
}

void Debug_Form::SavePosition()
{
    FormControls_Code::SaveFormPosition(*this, QStringLiteral("Debug"));
}

void Debug_Form::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (isMinimized() || !isVisible()) return;
    if (width() < m_designSize.width() || height() < m_designSize.height()) {
        resize(std::max(width(), m_designSize.width()), std::max(height(), m_designSize.height()));
        return;
    }
    ResizeColumns();
}
