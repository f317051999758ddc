/*
 * Finds, removes and selects the items of one layer by walking m_items and comparing ids. The list
 * order is the drawing order, so the first, next and last ids step from the bottom item to the top
 * one, with 0 ending the walk.
 */
#include "platform/annotate/AnnotationLayer.h"

Annotation* AnnotationLayer::item(int32_t id)
{
    for (Annotation& a : m_items)
        if (a.id() == id) return &a;
    return nullptr;
}

const Annotation* AnnotationLayer::item(int32_t id) const
{
    for (const Annotation& a : m_items)
        if (a.id() == id) return &a;
    return nullptr;
}

int32_t AnnotationLayer::firstItemId() const
{
    return m_items.isEmpty() ? 0 : m_items.front().id();
}

int32_t AnnotationLayer::nextItemId(int32_t id) const
{
    // Stops one short of the end so that i + 1 stays valid; the last item and an unknown id both
    // fall through to 0.
    for (qsizetype i = 0; i + 1 < m_items.size(); ++i)
        if (m_items[i].id() == id) return m_items[i + 1].id();
    return 0;
}

int32_t AnnotationLayer::lastItemId() const
{
    return m_items.isEmpty() ? 0 : m_items.back().id();
}

bool AnnotationLayer::removeItem(int32_t id)
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items[i].id() == id) {
            // Items above the removed one move down a place, so pointers from item() must not be
            // kept across this call.
            m_items.removeAt(i);
            return true;
        }
    }
    return false;
}

bool AnnotationLayer::select(int32_t id)
{
    Annotation* a = item(id);
    if (!a) return false;
    a->setSelected(true);
    return true;
}

bool AnnotationLayer::unselect(int32_t id)
{
    Annotation* a = item(id);
    if (!a) return false;
    a->setSelected(false);
    return true;
}

void AnnotationLayer::selectAll()
{
    for (Annotation& a : m_items)
        a.setSelected(true);
}

void AnnotationLayer::unselectAll()
{
    for (Annotation& a : m_items)
        a.setSelected(false);
}

QList<int32_t> AnnotationLayer::selectedIds() const
{
    QList<int32_t> ids;
    // The ids come out in drawing order, not in the order of selection.
    for (const Annotation& a : m_items)
        if (a.selected()) ids.append(a.id());
    return ids;
}
