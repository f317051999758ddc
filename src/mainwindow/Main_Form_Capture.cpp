// PLACEHOLDER: debug and template capture of the selected pages.
#include "mainwindow/Main_Form.h"
#include "mainwindow/Main_FormMenus.h"

#include <QAction>

void Main_Form::CaptureSelectedImage(const QString& kind)
{
    CommandNotAvailable(kind == QLatin1String("Debug") ? menus->CopyToDebug_MenuItem
                                                       : menus->CopyToTemplate_MenuItem);
}
