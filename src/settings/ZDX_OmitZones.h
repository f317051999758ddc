#pragma once
// The omit zones of a template page: rectangles recognition leaves out. Every zone stores
// its keys in the page's section as the stem followed by its Index ("OZLeft0", ...); there
// is no defaults section: a missing key reads as the built-in default and every
// assignment while AutoSave is on writes its key, whatever the value. The page's section
// also holds the zone count, "ZoneCount".

#include "foundation/ZoneRect.h"
#include "settings/ZDX_IndexedCollection.h"

class ZDX_TemplatePage_Class;

#define OMIT_ZONE_KEYS(X)                                                                                    \
    X(Boolean, Enabled, "OZEnabled", true, KeyOptions())                                                     \
    X(Long, Left, "OZLeft", 0, KeyOptions())                                                                 \
    X(Long, Top, "OZTop", 0, KeyOptions())                                                                   \
    X(Long, Right, "OZRight", 0, KeyOptions())                                                               \
    X(Long, bottom, "OZBottom", 0, KeyOptions())

class OmitZone_Class : public ZDX_IndexedItem
{
    VELMORA_SETTINGS_KEYS(OmitZone_Class, OMIT_ZONE_KEYS)

public:
    static const SettingsKind& Kind();
    OmitZone_Class() : ZDX_IndexedItem(Kind()) {}

    int32_t Width() { return std::max(0, Right() - Left()); }
    int32_t Height() { return std::max(0, bottom() - Top()); }
    // Left, Top, Right, bottom in that order from the rectangle's sides, and back.
    void SetRect(const ZoneRect& rect);
    ZoneRect GetRect();
};

class OmitZone_Collection : public ZDX_IndexedCollection<OmitZone_Class>
{
public:
    explicit OmitZone_Collection(ZDX_TemplatePage_Class* parent = nullptr);

    ZDX_TemplatePage_Class* Parent() const { return m_parent; }
    // The page's section.
    QString SectionName() const override;
    // "0", "1", ...: the names a page copies its omit zones by.
    QStringList OmitZones() const { return ItemNames(); }

private:
    ZDX_TemplatePage_Class* m_parent;
};
