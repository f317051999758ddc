/*
 * Derives a search area from a registration point's stored rectangle and picks the outermost
 * enabled points of a page. The grown size gives the left and top edges, and these together with
 * the size give the right and bottom edges, cut off at the image. Results are worked out from the
 * current keys on each call, so there is nothing to refresh after a change.
 */
#include "settings/ZDX_RegistrationPoints.h"

#include "settings/ZDX_RectKeys.h"
#include "settings/ZDX_TemplatePages.h"

#include <cmath>

namespace {
const ZDX_IndexedKind kPointsKind{QStringLiteral("ZDX_Point_Collection"), QStringLiteral("PointCount"),
                                  QStringLiteral("Saving ZDX Point settings"),
                                  QStringLiteral("Saving ZDX Points")};

// A size grown by a percentage, to whole pixels with halves to even.
int32_t grown(int32_t size, int32_t percent)
{
    // The percentage is of the whole size, so 100 changes nothing. At 150, a size of 3 gives 4.5
    // and becomes 4, while 5 gives 7.5 and becomes 8.
    return static_cast<int32_t>(std::nearbyint(size * (percent / 100.0)));
}
} // namespace

const SettingsKind& ZDX_Point_Class::Kind()
{
    // Points log only their errors; their section is the page's.
    static const SettingsKind kind(QStringLiteral("ZDX_Point_Class"), QString(), QStringLiteral("_"),
                                   QStringLiteral("ZDX POINT DEFAULTS"), keyEntries());
    return kind;
}

int32_t ZDX_Point_Class::SearchWidth()
{
    return grown(Width(), SearchAreaPercent());
}

int32_t ZDX_Point_Class::SearchHeight()
{
    return grown(Height(), SearchAreaPercent());
}

// Half of the growth goes to the left: Left 100, width 40 and 150 percent give a width of 60 and a
// left edge of 90. Near the border the edge stops at 0.
int32_t ZDX_Point_Class::SearchLeft()
{
    return std::max(0, Left() - (SearchWidth() - Width()) / 2);
}

int32_t ZDX_Point_Class::SearchTop()
{
    return std::max(0, Top() - (SearchHeight() - Height()) / 2);
}

// The last pixel column is the width less one: an edge at 150 in an image 120 wide becomes 119.
int32_t ZDX_Point_Class::CalculateSearchRight(int32_t imageWidth)
{
    return std::min(SearchLeft() + SearchWidth(), imageWidth - 1);
}

int32_t ZDX_Point_Class::CalculateSearchBottom(int32_t imageHeight)
{
    return std::min(SearchTop() + SearchHeight(), imageHeight - 1);
}

void ZDX_Point_Class::SetRect(const ZoneRect& rect)
{
    ZDX_SetRectKeys(*this, rect);
}

ZoneRect ZDX_Point_Class::GetRect()
{
    return ZDX_RectFromKeys(*this);
}

ZDX_Point_Collection::ZDX_Point_Collection(ZDX_TemplatePage_Class* parent)
    : ZDX_IndexedCollection(kPointsKind), m_parent(parent)
{
}

QString ZDX_Point_Collection::SectionName() const
{
    // A collection made apart from a page has no section: its items stay in memory.
    if (!m_parent) return QString();
    return m_parent->SectionName();
}

QList<int32_t> ZDX_Point_Collection::Indexes() const
{
    QList<int32_t> out;
    for (int32_t i = 0; i < Count(); ++i)
        out.push_back(i);
    return out;
}

// Null when no point is enabled. The comparisons passed in are strict, so the earlier point wins a
// tie.
template <typename Better> ZDX_Point_Collection::ItemPtr ZDX_Point_Collection::extreme(Better better) const
{
    ItemPtr best;
    for (const ItemPtr& point : items())
        if (point->PointEnabled() && (!best || better(*point, *best))) best = point;
    return best;
}

ZDX_Point_Collection::ItemPtr ZDX_Point_Collection::TopPoint() const
{
    return extreme([](ZDX_Point_Class& a, ZDX_Point_Class& b) { return a.posY() < b.posY(); });
}

ZDX_Point_Collection::ItemPtr ZDX_Point_Collection::BottomPoint() const
{
    return extreme([](ZDX_Point_Class& a, ZDX_Point_Class& b) { return a.posY() > b.posY(); });
}

ZDX_Point_Collection::ItemPtr ZDX_Point_Collection::LeftPoint() const
{
    return extreme([](ZDX_Point_Class& a, ZDX_Point_Class& b) { return a.posX() < b.posX(); });
}

ZDX_Point_Collection::ItemPtr ZDX_Point_Collection::RightPoint() const
{
    return extreme([](ZDX_Point_Class& a, ZDX_Point_Class& b) { return a.posX() > b.posX(); });
}
