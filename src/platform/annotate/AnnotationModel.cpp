/*
 * Keeps a page's layers in order and gives layers and items their ids from two counters that only
 * go up. Item calls search the layers in chain order and leave the work inside a layer to
 * AnnotationLayer. The current layer is held as an id rather than a pointer, so it survives
 * changes to the list and copying of the model.
 */
#include "platform/annotate/AnnotationModel.h"

int32_t AnnotationModel::createLayer(const QString& name)
{
    AnnotationLayer l;
    l.m_id = m_nextLayerId++;
    l.m_name = name;
    m_layers.append(l);
    m_currentLayer = l.m_id;
    return l.m_id;
}

bool AnnotationModel::deleteLayer(int32_t layerId)
{
    for (qsizetype i = 0; i < m_layers.size(); ++i) {
        if (m_layers[i].id() == layerId) {
            m_layers.removeAt(i);
            // Keeps m_currentLayer from naming a layer that is gone; until another is set,
            // append() without a layer id returns 0.
            if (m_currentLayer == layerId) m_currentLayer = 0;
            return true;
        }
    }
    return false;
}

QList<int32_t> AnnotationModel::layerIds() const
{
    QList<int32_t> ids;
    for (const AnnotationLayer& l : m_layers)
        ids.append(l.id());
    return ids;
}

int32_t AnnotationModel::firstLayerId() const
{
    return m_layers.isEmpty() ? 0 : m_layers.front().id();
}

int32_t AnnotationModel::nextLayerId(int32_t layerId) const
{
    for (qsizetype i = 0; i + 1 < m_layers.size(); ++i)
        if (m_layers[i].id() == layerId) return m_layers[i + 1].id();
    return 0;
}

AnnotationLayer* AnnotationModel::layer(int32_t layerId)
{
    if (layerId == 0) return nullptr;
    for (AnnotationLayer& l : m_layers)
        if (l.id() == layerId) return &l;
    return nullptr;
}

const AnnotationLayer* AnnotationModel::layer(int32_t layerId) const
{
    if (layerId == 0) return nullptr;
    for (const AnnotationLayer& l : m_layers)
        if (l.id() == layerId) return &l;
    return nullptr;
}

bool AnnotationModel::setCurrentLayer(int32_t layerId)
{
    if (layerId != 0 && !layer(layerId)) return false;
    m_currentLayer = layerId;
    return true;
}

int32_t AnnotationModel::append(const Annotation& item, int32_t layerId)
{
    AnnotationLayer* l = layer(layerId == 0 ? m_currentLayer : layerId);
    if (!l) return 0;
    // The copy gets a fresh id whatever the given item carried, so appending an item already in
    // the model makes a second, separate one. The caller's item is unchanged and learns nothing of
    // the id; use the returned value.
    Annotation copy = item;
    copy.m_id = m_nextItemId++;
    l->m_items.append(copy);
    return copy.m_id;
}

Annotation* AnnotationModel::item(int32_t itemId, int32_t* layerId)
{
    for (AnnotationLayer& l : m_layers) {
        if (Annotation* a = l.item(itemId)) {
            if (layerId) *layerId = l.id();
            return a;
        }
    }
    if (layerId) *layerId = 0;
    return nullptr;
}

const Annotation* AnnotationModel::item(int32_t itemId, int32_t* layerId) const
{
    // Shares the search above, which alters no layer or item; the result is const again on return.
    return const_cast<AnnotationModel*>(this)->item(itemId, layerId);
}

bool AnnotationModel::removeItem(int32_t itemId)
{
    for (AnnotationLayer& l : m_layers)
        if (l.removeItem(itemId)) return true;
    return false;
}

void AnnotationModel::clearAnnotations()
{
    for (AnnotationLayer& l : m_layers)
        l.clear();
}

void AnnotationModel::reset()
{
    // The id counters are left alone: after layers 1 and 2 and a reset, the next layer is 3, so an
    // old id cannot match a new layer.
    m_layers.clear();
    m_currentLayer = 0;
}

bool AnnotationModel::hasAnnotations() const
{
    return annotationCount() > 0;
}

int AnnotationModel::annotationCount() const
{
    int n = 0;
    for (const AnnotationLayer& l : m_layers)
        n += l.count();
    return n;
}

void AnnotationModel::unselectAll(int32_t layerId)
{
    // With 0 and no current layer, layer(0) gives nullptr and nothing happens.
    if (AnnotationLayer* l = layer(layerId == 0 ? m_currentLayer : layerId)) l->unselectAll();
}
