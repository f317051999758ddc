#pragma once
// The log window: one row per logged line, the level and line-cache menus, and a
// status bar with the product, the user, the start time and the three counters.

#include "foundation/Debug_Code.h"

#include <QList>
#include <QMainWindow>

class QAction;
class QLabel;
class QTreeWidget;

class Debug_Form : public QMainWindow, public Debug_Code::LogWindow
{
    Q_OBJECT
public:
    explicit Debug_Form(QWidget* parent = nullptr);

    // Makes the log window whenever the log needs one.
    static void InstallAsLogWindow();

    QWidget* widget() override { return this; }
    void appendLine(const Debug_Code::LogLine& line, const QString& counters) override;
    void trimTo(int32_t limit) override;
    void checkLevelItem(int32_t index) override;
    void checkLineCacheItem(int32_t limit) override;
    void showCloseItem(bool on) override;
    void setStatusPanels(const QString& product, const QString& user, const QString& started,
                         const QString& counters) override;
    void setUserPanel(const QString& text) override;
    // The "Description" column takes the width the other columns leave.
    void ResizeColumns();
    // Restores, and stores, the window's place and size under the key "Debug".
    void PositionForm() override;
    void SavePosition() override;

    QTreeWidget* lstDebug = nullptr;
    QList<QLabel*> StatusPanels;
    QList<QAction*> mnuLogLevel;  // "&1 - Errors" .. "&5 - Information (Detailed)"
    QList<QAction*> mnuLineCache; // "50 Lines" .. "No Limit (Memory Hog)"
    QAction* mnuSep = nullptr;
    QAction* mnuClose = nullptr;
    QAction* mnuStopDebugging = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QSize m_designSize;
    bool m_hadScrollBar = false;
};
