#include "settings/ZDX_OmitZones.h"

#include "settings/ZDX_RectKeys.h"
#include "settings/ZDX_TemplatePages.h"

namespace {
const ZDX_IndexedKind kOmitZonesKind{QStringLiteral("OmitZone_Collection"), QStringLiteral("ZoneCount"),
                                     QStringLiteral("Saving ZDX Omit Zone settings"),
                                     QStringLiteral("Saving ZDX Omit Zones")};
} // namespace

const SettingsKind& OmitZone_Class::Kind()
{
    // No defaults section; the section is the page's.
    static const SettingsKind kind(QStringLiteral("OmitZone_Class"), QString(), QStringLiteral("_"),
                                   QString(), keyEntries());
    return kind;
}

void OmitZone_Class::SetRect(const ZoneRect& rect)
{
    ZDX_SetRectKeys(*this, rect);
}

ZoneRect OmitZone_Class::GetRect()
{
    return ZDX_RectFromKeys(*this);
}

OmitZone_Collection::OmitZone_Collection(ZDX_TemplatePage_Class* parent)
    : ZDX_IndexedCollection(kOmitZonesKind), m_parent(parent)
{
}

QString OmitZone_Collection::SectionName() const
{
    // A collection made apart from a page has no section: its items stay in memory.
    if (!m_parent) return QString();
    return m_parent->SectionName();
}
