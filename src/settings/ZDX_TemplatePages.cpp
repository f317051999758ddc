/*
 * Keeps one template page together with the registration points and omit zones it owns, and the
 * collection of pages a ZDX holds. Loading, saving and copying handle the page's own values first
 * and then both child collections; deleting goes the other way round. A failure in one child
 * collection does not keep the other from being processed, but it makes the result false. The page
 * finds its fields by going up through its owner to the ZDX.
 */
#include "settings/ZDX_TemplatePages.h"

#include "foundation/Trap.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"

namespace {
const QString kZDXTemplatePagesModule = QStringLiteral("ZDX_TemplatePage_Class");
const ZDX_IndexedKind kPagesKind{
    QStringLiteral("ZDX_TemplatePage_Collection"), QStringLiteral("TemplatePageCount"),
    QStringLiteral("Saving ZDX Template Page settings"), QStringLiteral("Saving ZDX Template Pages")};
} // namespace

const SettingsKind& ZDX_TemplatePage_Class::Kind()
{
    static const SettingsKind kind(kZDXTemplatePagesModule, QString(), QStringLiteral("_Page"),
                                   QStringLiteral("TEMPLATE PAGE DEFAULTS"), keyEntries());
    return kind;
}

ZDX_TemplatePage_Class::ZDX_TemplatePage_Class() : ZDX_IndexedItem(Kind()), m_points(this), m_omitZones(this)
{
}

ZDX_TemplatePage_Class::~ZDX_TemplatePage_Class() = default;

QString ZDX_TemplatePage_Class::SectionName() const
{
    // highestStoredIndex looks for this same "_Page" and number form, so the two must change
    // together.
    return ZDX_IndexedItem::SectionName() + QStringLiteral("_Page") + QString::number(Index());
}

void ZDX_TemplatePage_Class::setSettingsStore(SettingsStore_Class* store)
{
    ZDX_IndexedItem::setSettingsStore(store);
    m_points.setSettingsStore(store);
    m_omitZones.setSettingsStore(store);
}

QVariant ZDX_TemplatePage_Class::builtInDefault(int key, int index) const
{
    // This default depends on the Index, so the key table cannot hold it; the page with Index 0 is
    // "Page 0".
    if (key == Key_PageName) return QStringLiteral("Page ") + QString::number(Index());
    return ZDX_IndexedItem::builtInDefault(key, index);
}

bool ZDX_TemplatePage_Class::UseRegistrationPoints() const
{
    for (const auto& point : m_points)
        if (point->PointEnabled()) return true;
    return false;
}

QList<int32_t> ZDX_TemplatePage_Class::fieldsOnPage(bool omrOnly) const
{
    QList<int32_t> out;
    // A page without an owner, or whose collection has no ZDX, gives an empty list.
    const auto* pages = dynamic_cast<ZDX_TempPage_Collection*>(Owner());
    ZDX_Class* zdx = pages ? pages->Parent() : nullptr;
    if (!zdx) return out;
    for (const auto& field : zdx->Fields())
        if (field->ZonePageNumber() == Index() + 1 && (!omrOnly || field->UseZoneAsOMRZone()))
            out.push_back(field->Index());
    return out;
}

QList<int32_t> ZDX_TemplatePage_Class::Zones() const
{
    return fieldsOnPage(false);
}

QList<int32_t> ZDX_TemplatePage_Class::omr_zones() const
{
    return fieldsOnPage(true);
}

bool ZDX_TemplatePage_Class::Load()
{
    return TrapOr(kZDXTemplatePagesModule, QStringLiteral("Load"), false, [&] {
        if (!ZDX_IndexedItem::Load()) return false;
        // The result is held in a local so that the omit zones are still loaded when the points
        // fail.
        const bool pointsLoaded = m_points.Load();
        return m_omitZones.Load() && pointsLoaded;
    });
}

bool ZDX_TemplatePage_Class::Save()
{
    // A page that was never loaded reports success without writing, so values never read cannot
    // replace stored ones.
    if (!isLoaded()) return true;
    return TrapOr(kZDXTemplatePagesModule, QStringLiteral("Save"), false, [&] {
        if (!ZDX_IndexedItem::Save()) return false;
        const bool pointsSaved = m_points.Save(true);
        return m_omitZones.Save(true) && pointsSaved;
    });
}

bool ZDX_TemplatePage_Class::DeleteItem()
{
    // The children go first, while the page still has its store.
    bool ok = m_points.RemoveAll(true);
    ok = m_omitZones.RemoveAll(true) && ok;
    return SettingsObject::Delete() && ok;
}

bool ZDX_TemplatePage_Class::CopyTo(ZDX_IndexedItem& targetItem, ZDX_ItemOwner* newOwner)
{
    bool ok = ZDX_IndexedItem::CopyTo(targetItem, newOwner);
    auto* target = dynamic_cast<ZDX_TemplatePage_Class*>(&targetItem);
    // The base copy has already run here, so false does not mean that nothing was copied.
    if (!target) return false;
    // A copy onto itself stops before the collections, which would otherwise be overwritten from
    // themselves.
    if (target == this) return ok;
    ok = m_points.CopyItemsTo(target->m_points, m_points.names(), true) && ok;
    return m_omitZones.CopyItemsTo(target->m_omitZones, m_omitZones.OmitZones(), true) && ok;
}

ZDX_TempPage_Collection::ZDX_TempPage_Collection(ZDX_Class* parent)
    : ZDX_IndexedCollection(kPagesKind), m_parent(parent)
{
}

QString ZDX_TempPage_Collection::SectionName() const
{
    if (!m_parent)
        Err::raise(Err::RefusedOperation, QStringLiteral("ZDX_TempPage_Collection"),
                   QStringLiteral("The template pages belong to no ZDX"));
    return m_parent->SectionName();
}

bool ZDX_TempPage_Collection::CopyItemsTo(ZDX_Class& target, const QStringList& names, bool overwrite)
{
    return ZDX_IndexedCollection::CopyItemsTo(target.TemplatePages(), names, overwrite);
}

int32_t ZDX_TempPage_Collection::highestStoredIndex() const
{
    const QString prefix = SectionName() + QStringLiteral("_Page");
    // Stays -1 when no page section is stored. With the prefix "ZDX_Invoice_Page", the sections
    // ending in 0 and 12 give 12, whatever the gap between them.
    int32_t highest = -1;
    for (const QString& section : SettingsStore()->INIFile().SectionNames()) {
        if (!section.startsWith(prefix, Qt::CaseInsensitive)) continue;
        int32_t index = 0;
        if (ZDX_IndexSuffix(section.mid(prefix.size()), &index)) highest = std::max(highest, index);
    }
    return highest;
}
