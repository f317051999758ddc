#pragma once
// One layer of annotations: an id, a name, the visible and active switches and its
// items in drawing order (first drawn first, the last on top).

#include "platform/annotate/Annotation.h"

#include <QList>
#include <QString>

#include <cstdint>

class AnnotationLayer
{
public:
    int32_t id() const { return m_id; }

    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    // Hidden layers are neither shown nor burnt in.
    [[nodiscard]] bool visible() const { return m_visible; }
    void setVisible(bool on) { m_visible = on; }
    // Inactive layers are kept from editing (the drawing tools look at it).
    [[nodiscard]] bool active() const { return m_active; }
    void setActive(bool on) { m_active = on; }

    int count() const { return int(m_items.size()); }
    const QList<Annotation>& items() const { return m_items; }
    // The item with that id, or nullptr.
    Annotation* item(int32_t id);
    const Annotation* item(int32_t id) const;
    // Id of the first item, of the item after the given one, and of the last; 0 for none.
    int32_t firstItemId() const;
    int32_t nextItemId(int32_t id) const;
    int32_t lastItemId() const;

    [[nodiscard]] bool removeItem(int32_t id);
    void clear() { m_items.clear(); }

    // Selection. select and unselect give false for an id the layer does not hold.
    [[nodiscard]] bool select(int32_t id);
    [[nodiscard]] bool unselect(int32_t id);
    void selectAll();
    void unselectAll();
    QList<int32_t> selectedIds() const;

private:
    friend class AnnotationModel;
    friend class AnnotationStoreReader;

    int32_t m_id = 0;
    QString m_name;
    bool m_visible = true;
    bool m_active = true;
    QList<Annotation> m_items;
};
