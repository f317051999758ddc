// "&Audit Reporting": the "Report Criteria" window beside the main window.
#include "audit/admin/ReportCriteria_Form.h"
#include "mainwindow/Main_Form.h"

void Main_Form::ShowAuditReporting()
{
    // One window at a time: a second choice brings the open one to the front.
    if (!m_reportWindow) {
        auto* window = new ReportCriteria_Form(this);
        window->setAttribute(Qt::WA_DeleteOnClose);
        m_reportWindow = window;
    }
    ReportCriteria_Form* window = m_reportWindow.data();
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

ReportCriteria_Form* Main_Form::reportWindow() const
{
    return m_reportWindow.data();
}
