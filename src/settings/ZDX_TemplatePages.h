#pragma once
// The pages of a ZDX's template form. A page records how a document page is aligned with
// the template before the fields' zones are read (0 not at all, 1 by the content margins,
// 2 by registration points), the template page's resolution and margins and how many
// registration points must be found; it owns its registration points and omit zones.
// Page i lies in its own section, the ZDX's section, "_Page" and i (ZDX_Invoice_Page0),
// which also holds its points and omit zones; the ZDX's own section holds the page count,
// "TemplatePageCount". Defaults come from "TEMPLATE PAGE DEFAULTS" under the page keys.

#include "settings/ZDX_IndexedCollection.h"
#include "settings/ZDX_OmitZones.h"
#include "settings/ZDX_RegistrationPoints.h"

class ZDX_Class;

// PageName has no defaults entry: it is "Page " and the Index unless stored, and written
// on every assignment while AutoSave is on. PageOffsetsApplied is a run-time flag that is
// stored all the same.
#define ZDX_TEMPLATE_PAGE_KEYS(X)                                                                            \
    X(String, PageName, "PageName", "", KeyOptions().alwaysStored())                                         \
    X(Long, TemplateAlignmentType, "TemplateAlignmentType", 0, KeyOptions())                                 \
    X(Long, HorizontalResolution, "HR", 0, KeyOptions())                                                     \
    X(Long, VerticalResolution, "VR", 0, KeyOptions())                                                       \
    X(Long, LeftMargin, "LeftMargin", 0, KeyOptions())                                                       \
    X(Long, TopMargin, "TopMargin", 0, KeyOptions())                                                         \
    X(Boolean, UsePageMargins, "UsePageMargins", false, KeyOptions())                                        \
    X(Long, MinimumPoints, "MinimumPoints", 1, KeyOptions())                                                 \
    X(Boolean, PageOffsetsApplied, "PageOffsetsApplied", false, KeyOptions())

class ZDX_TemplatePage_Class : public ZDX_IndexedItem
{
    VELMORA_SETTINGS_KEYS(ZDX_TemplatePage_Class, ZDX_TEMPLATE_PAGE_KEYS)

public:
    // TemplateAlignmentType values.
    static constexpr int32_t AlignNone = 0;
    static constexpr int32_t AlignPageMargins = 1;
    static constexpr int32_t AlignRegistrationPoints = 2;

    static const SettingsKind& Kind();
    ZDX_TemplatePage_Class();
    ~ZDX_TemplatePage_Class() override;

    // The ZDX's section, "_Page" and the Index.
    QString SectionName() const override;
    void setSettingsStore(SettingsStore_Class* store) override;

    ZDX_Point_Collection& points() { return m_points; }
    OmitZone_Collection& OmitZones() { return m_omitZones; }

    // True when any of the page's points is enabled.
    [[nodiscard]] bool UseRegistrationPoints() const;
    // The Index of every field of the ZDX whose zone lies on this page (ZonePageNumber is
    // the page's Index + 1), in field order; omr_zones only those read as OMR zones.
    QList<int32_t> Zones() const;
    QList<int32_t> omr_zones() const;

    // Run time only: the content margins found on the current document page, in template
    // pixels (never stored or copied).
    int32_t PageOffsetX = 0;
    int32_t PageOffsetY = 0;

    // The page's values, then its points and omit zones.
    [[nodiscard]] bool Load() override;
    // Nothing for a page never loaded; else the page's values, points and omit zones.
    [[nodiscard]] bool Save() override;
    // Removes the points and omit zones, then the page's section, and drops the store.
    [[nodiscard]] bool DeleteItem() override;
    // The page's values, then (into another page) its points and omit zones, overwriting.
    using ZDX_IndexedItem::CopyTo;
    [[nodiscard]] bool CopyTo(ZDX_IndexedItem& target, ZDX_ItemOwner* newOwner) override;

protected:
    [[nodiscard]] bool keysCarryIndex() const override { return false; }
    QVariant builtInDefault(int key, int index) const override;

private:
    QList<int32_t> fieldsOnPage(bool omrOnly) const;
    ZDX_Point_Collection m_points;
    OmitZone_Collection m_omitZones;
};

class ZDX_TempPage_Collection : public ZDX_IndexedCollection<ZDX_TemplatePage_Class>
{
public:
    explicit ZDX_TempPage_Collection(ZDX_Class* parent = nullptr);

    ZDX_Class* Parent() const { return m_parent; }
    // The ZDX's own section.
    QString SectionName() const override;
    // "0", "1", ... Count - 1: the names a ZDX copies its pages by.
    QStringList TemplatePages() const { return ItemNames(); }
    // The named pages into the target ZDX's pages (see ZDX_IndexedCollection::CopyItemsTo).
    [[nodiscard]] bool CopyItemsTo(ZDX_Class& target, const QStringList& names, bool overwrite);

protected:
    // The highest i of the sections named after the ZDX's, "_Page" and i.
    int32_t highestStoredIndex() const override;

private:
    ZDX_Class* m_parent;
};
