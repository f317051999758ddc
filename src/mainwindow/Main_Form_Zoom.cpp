// Zooming the page view.
#include "mainwindow/Main_Form.h"

#include "platform/imaging/PageView.h"

void Main_Form::ZoomIn()
{
    picImage->setZoom(picImage->zoom() * 1.5);
}

void Main_Form::ZoomOut()
{
    picImage->setZoom(picImage->zoom() / 1.5);
}

void Main_Form::mnuZoomPercentage_Click(int index)
{
    static constexpr double kZooms[] = {0.25, 0.5, 0.66, 1.0, 2.0};
    if (index >= 0 && index <= 4) picImage->setZoom(kZooms[index]);
    if (index == 7) picImage->setFitMode(PageView::FitMode::Width);
    if (index == 8) picImage->setFitMode(PageView::FitMode::Window);
}
