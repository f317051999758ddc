#pragma once
// Where the page view stands while a field is processed: the zoom and scroll that bring the
// field's zone into sight, the ZDX's default position for a field without a zone on
// screen, and the rule that keeps the view still through the fields of one OMR group.
// The panel hands the view over as a ViewPort (the main window's page view); zooms are the
// items of the window's zoom menu.

#include "foundation/ZoneRect.h"

#include <QString>

#include <cstdint>

namespace ViewPositioning {

// Items of the zoom menu.
enum ZoomItem : int32_t { Zoom50 = 1, ZoomFitToWidth = 7, ZoomFitToWindow = 8 };

class ViewPort
{
public:
    virtual ~ViewPort() = default;
    virtual void zoom(int32_t menuIndex) = 0;
    // 1.0 = 100 %.
    virtual double zoomFactor() const = 0;
    // Scroll positions in view units (page pixels x zoom).
    virtual void setScrollX(int32_t x) = 0;
    virtual void setScrollY(int32_t y) = 0;
    virtual int32_t scrollY() const = 0;
    virtual void setVisible(bool on) = 0;
    // The height of the page view in twips.
    virtual int32_t heightTwips() const = 0;
};

struct Field
{
    bool hasZone = false;  // ZoneRight or ZoneBottom (template values) not 0
    bool hideZone = false; // HideZoneFromOperator
    bool useDiscover = false;
    bool showSearchBorder = false;
    int32_t templateLeft = 0; // ZoneLeft
    bool inGroup = false;     // the field belongs to an OMR group
    int32_t groupLeft = 0, groupTop = 0, groupBottom = 0;
};

struct Context
{
    int32_t defaultPosition = 0;     // DefaultViewerImagePosition
    bool fitToWindow = false;        // the user setting FitToWindow
    bool keepViewForReroute = false; // hidden zones with data-exception rerouting on submit
    ZoneRect zone;                   // placed on the page, page pixels
    int32_t pageWidth = 0, pageHeight = 0;
    double resX = 200, resY = 200;
    QString currentGroup;
    QString lastPositionedGroup;
};

struct Result
{
    bool outline = false;        // the zone is outlined
    QString lastPositionedGroup; // to keep for the next field
};


// Whether the field's zone is outlined: it has a zone shown to the operator, the view is
// not kept for rerouting, and a Discover search shows its border.
[[nodiscard]] bool ShowsOutline(const Field& f, const Context& c);
// Positions the view for one field.
Result Position(const Field& f, const Context& c, ViewPort& view);
// The ZDX's default position (fields without a zone on screen).
void ApplyDefaultPosition(int32_t position, bool fitToWindow, int32_t pageWidth, int32_t pageHeight,
                          ViewPort& view);

} // namespace ViewPositioning
