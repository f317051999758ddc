/*
 * Gathers lines of text about values in a loaded ZDX that no page could have, such as negative
 * margins, resolutions out of range or zones turned inside out. ImplausibleValues first takes over
 * the notes on damaged counts, then goes through the template pages with their points and omit
 * zones, then through the fields. The small helpers each test one rectangle or distance and append
 * to the list they are given, so its order follows the walk. The values themselves are left as
 * they are.
 */
#include "zdx/model/ZDX_Code_Definition.h"

#include "platform/imaging/TiffLimits.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "settings/ZDX_OMRGroups.h"
#include "settings/ZDX_TemplatePages.h"

namespace ZDX_Code {

namespace {
// A place on a page in pixels: from 0 to the widest page the imaging layer reads.
[[nodiscard]] bool onSomePage(int32_t pixels)
{
    // The sign is tested first, so that the cast never meets a negative number; -1 would turn into
    // 4294967295.
    return pixels >= 0 && uint32_t(pixels) <= TiffLimits::kMaxImageSide;
}

// The rectangle's findings: a side off every page, or a rectangle inside out. An
// all-zero rectangle is none.
void checkRectangle(QStringList& out, const QString& where, const char* what, int32_t left, int32_t top,
                    int32_t right, int32_t bottom)
{
    if (left == 0 && top == 0 && right == 0 && bottom == 0) return;
    const QString sides =
        QStringLiteral("left %1, top %2, right %3, bottom %4").arg(left).arg(top).arg(right).arg(bottom);
    const QString thing = where + QStringLiteral(": ") + QLatin1String(what);
    // A side off the page settles the matter, so a rectangle gives at most one line. Equal sides
    // pass: left 10 with right 10 is accepted, left 10 with right 5 is reported.
    if (!onSomePage(left) || !onSomePage(top) || !onSomePage(right) || !onSomePage(bottom))
        out << thing + QStringLiteral(" off any page (") + sides + u')';
    else if (right < left || bottom < top)
        out << thing + QStringLiteral(" of negative size (") + sides + u')';
}

void checkDistance(QStringList& out, const QString& where, const char* what, int32_t pixels)
{
    if (!onSomePage(pixels))
        out << where + QStringLiteral(": ") + QLatin1String(what) + u' ' + QString::number(pixels);
}
} // namespace

bool PlausibleResolution(int32_t dpi)
{
    // Both ends count as plausible: 1 and 9600 pass, 0 and 9601 do not.
    return dpi >= kLeastTemplateDpi && dpi <= kMostTemplateDpi;
}

QStringList ImplausibleValues(ZDX_Class& zdx)
{
    QStringList out;
    // The counts the loader could not use.
    for (const QString& note :
         {zdx.Fields().DamagedCount(), zdx.OMRGroups().DamagedCount(), zdx.TemplatePages().DamagedCount()})
        if (!note.isEmpty()) out << note;

    const bool hasTemplate = !zdx.TemplatePath().isEmpty();
    for (const auto& page : zdx.TemplatePages()) {
        const QString where = QStringLiteral("template page %1").arg(page->Index() + 1);
        for (const QString& note : {page->points().DamagedCount(), page->OmitZones().DamagedCount()})
            if (!note.isEmpty()) out << note;
        if (hasTemplate) {
            const int32_t hr = page->HorizontalResolution(), vr = page->VerticalResolution();
            // One bad direction is enough, and the line then shows both, for example 300 x 0.
            if (!PlausibleResolution(hr) || !PlausibleResolution(vr))
                out << where + QStringLiteral(": a resolution of %1 x %2 dpi").arg(hr).arg(vr);
        }
        checkDistance(out, where, "left margin", page->LeftMargin());
        checkDistance(out, where, "top margin", page->TopMargin());
        if (page->MinimumPoints() < 0)
            out << where + QStringLiteral(": minimum points %1").arg(page->MinimumPoints());
        for (const auto& point : page->points())
            checkRectangle(out, where + QStringLiteral(", registration point %1").arg(point->Index() + 1),
                           "the point", point->Left(), point->Top(), point->Right(), point->bottom());
        for (const auto& zone : page->OmitZones())
            checkRectangle(out, where + QStringLiteral(", omit zone %1").arg(zone->Index() + 1), "the zone",
                           zone->Left(), zone->Top(), zone->Right(), zone->bottom());
    }
    for (const auto& field : zdx.Fields()) {
        // The name is filled in last, so that a name holding a marker such as %1 stays as it is.
        const QString where = QStringLiteral("field %1 (%2)").arg(field->Index() + 1).arg(field->Name());
        checkRectangle(out, where, "the zone", field->ZoneLeft(), field->ZoneTop(), field->ZoneRight(),
                       field->ZoneBottom());
        // These are sizes, not places, but the same range serves for them; 0 passes.
        checkDistance(out, where, "OMR zone width", field->ZoneOMRAdjustedWidth());
        checkDistance(out, where, "OMR zone height", field->ZoneOMRAdjustedHeight());
    }
    return out;
}

} // namespace ZDX_Code
