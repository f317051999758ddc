// PLACEHOLDER: "&Audit Reporting".
#include "audit/admin/ReportCriteria_Form.h"
#include "mainwindow/Main_Form.h"
#include "mainwindow/Main_FormMenus.h"

#include <QAction>

void Main_Form::ShowAuditReporting()
{
    CommandNotAvailable(menus->Options_MenuItem.value(1));
}

ReportCriteria_Form* Main_Form::reportWindow() const
{
    return m_reportWindow.data();
}
