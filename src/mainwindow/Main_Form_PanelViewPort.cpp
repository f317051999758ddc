// The page view as the index panel positions it on a field's zone: zooms through the zoom
// menu, scroll positions in view units (page pixels x zoom), and painting held back while
// the view is arranged.

#include "indexing/ViewPositioning.h"
#include "mainwindow/Main_Form.h"
#include "platform/imaging/PageView.h"
#include "zdx/entry/IndexPanel.h"

#include <QGroupBox>

#include <cmath>

namespace {

class MainFormPanelViewPort : public QObject, public ViewPositioning::ViewPort
{
public:
    MainFormPanelViewPort(Main_Form& form, PageView& view) : QObject(&form), m_form(form), m_view(view) {}
    void zoom(int32_t menuIndex) override { m_form.mnuZoomPercentage_Click(menuIndex); }
    double zoomFactor() const override { return m_view.zoom(); }
    void setScrollX(int32_t x) override
    {
        m_view.setScrollPosition(QPoint(toImage(x), m_view.scrollPosition().y()));
    }
    void setScrollY(int32_t y) override
    {
        m_view.setScrollPosition(QPoint(m_view.scrollPosition().x(), toImage(y)));
    }
    int32_t scrollY() const override
    {
        return static_cast<int32_t>(std::nearbyint(m_view.scrollPosition().y() * m_view.zoom()));
    }
    void setVisible(bool on) override { m_view.setUpdatesEnabled(on); }
    int32_t heightTwips() const override { return m_view.height() * 15; }

private:
    int toImage(int32_t viewUnits) const
    {
        const double z = m_view.zoom() > 0 ? m_view.zoom() : 1.0;
        return static_cast<int>(std::nearbyint(std::max(0, viewUnits) / z));
    }
    Main_Form& m_form;
    PageView& m_view;
};

} // namespace

ViewPositioning::ViewPort* Main_Form::panelViewPort()
{
    if (!picImage) return nullptr;
    // Made once, owned by the window.
    if (!m_panelViewPort) m_panelViewPort = new MainFormPanelViewPort(*this, *picImage);
    return m_panelViewPort;
}

void Main_Form::panelStartZoneDrawing()
{
    picImage->setRubberBandOnDrag(true);
}

void Main_Form::connectZoneDrawing()
{
    // The end of a rectangle drawn while the index panel is open reads it into the field.
    connect(picImage, &PageView::rubberBandFinished, this, [this] {
        if (!fraZDX->isVisibleTo(this)) {
            picImage->setRubberBandOnDrag(false); // indexing has ended: no more zones to draw
            return;
        }
        if (indexPanel->CmdDoOCR->isEnabled()) indexPanel->CmdDoOCR_Click();
    });
}
