// PLACEHOLDER: sending pages to the second viewer.
#include "mainwindow/Main_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "mainwindow/Viewer_2.h"

#include <QAction>

void Main_Form::mnuSendPageTo2ndViewer_Click(int index)
{
    CommandNotAvailable(menus->mnuSendPageTo2ndViewer.value(index));
}

void Main_Form::mnuSendThumbnailToSecondViewer_Click()
{
    CommandNotAvailable(menus->mnuSendThumbnailToSecondViewer);
}

Viewer_2* Main_Form::secondViewer() const
{
    return m_secondViewer.data();
}
