#pragma once
// The main window for the zoom and page-view pointer tests: a window in stand-alone mode
// over fresh settings, message boxes answered, and pages of a chosen size loaded through
// gxLoadImageFile.

#include "foundation/StartupGlobals.h"
#include "mainwindow/Main_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/PageView.h"
#include "support/MainFormTestBase.h"
#include "support/MsgBoxRecorder.h"
#include "support/TestPages.h"

#include <QAction>
#include <QDialog>

#include <gtest/gtest.h>

#include <memory>

class ZoomMouseTest : public MainFormTestBase
{
protected:
    ZoomMouseTest() : MainFormTestBase(MsgBoxResult::OK) {}

    void loadPages(const QList<PixImage>& pages) { loadPageImages(pages); }
    // One text page of that size, loaded; the page is kept in page.
    void loadPage(int width, int height)
    {
        page = TestPages::textPage(width, height);
        loadPages({page});
    }
    // The zoom items that carry a check mark.
    QList<int> checkedZoomItems() const
    {
        QList<int> checked;
        for (int i = 0; i < form->menus->mnuZoomPercentage.size(); ++i)
            if (form->menus->mnuZoomPercentage[i]->isChecked()) checked << i;
        return checked;
    }
    // Shows the window and lets its activation pass.
    void showForm()
    {
        form->show();
        QCoreApplication::processEvents();
    }
    QString zoomPanel() const { return form->statusPanelText(Main_Form::StatusPanel::Zoom); }
    bool undoEnabled() const { return Main_FormMenus::itemEnabled(form->menus->mnuUndo); }
    bool undoAllEnabled() const { return Main_FormMenus::itemEnabled(form->menus->mnuUndoAll); }

    PixImage page;
};
