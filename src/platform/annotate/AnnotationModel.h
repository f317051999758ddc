#pragma once
// The annotations of one page: an ordered chain of layers, the current layer and the
// items on each layer. This is what the page view, the printing and the off-screen
// annotation controls hold; drawing tools and mouse handling work on it from outside.
//
// Layer ids and item ids are positive, unique within the model and never reused by
// it; 0 means "none". Pointers to layers and items stay valid until the next call
// that adds or removes a layer or an item. The model is a value: copy it to keep a
// snapshot, or save it to bytes (AnnotationStore).

#include "platform/annotate/AnnotationLayer.h"

#include <QList>
#include <QString>

#include <cstdint>

class AnnotationModel
{
public:
    // Layers. A new layer goes to the end of the chain and becomes the current layer.
    int32_t createLayer(const QString& name = QString());
    // Deletes the layer and its items; when it was current there is no current layer.
    [[nodiscard]] bool deleteLayer(int32_t layerId);
    int layerCount() const { return int(m_layers.size()); }
    QList<int32_t> layerIds() const;
    int32_t firstLayerId() const;
    int32_t nextLayerId(int32_t layerId) const;
    AnnotationLayer* layer(int32_t layerId);
    const AnnotationLayer* layer(int32_t layerId) const;

    // The current layer (0 = none). Setting an id the model does not hold fails and
    // leaves the current layer as it was; 0 always succeeds.
    int32_t currentLayerId() const { return m_currentLayer; }
    [[nodiscard]] bool setCurrentLayer(int32_t layerId);
    AnnotationLayer* currentLayer() { return layer(m_currentLayer); }
    const AnnotationLayer* currentLayer() const { return layer(m_currentLayer); }

    // Adds the item at the end (on top) of a layer (0 = the current layer) and returns
    // its new id, or 0 when there is no such layer.
    int32_t append(const Annotation& item, int32_t layerId = 0);
    // The item with that id on any layer (and the id of its layer), or nullptr.
    Annotation* item(int32_t itemId, int32_t* layerId = nullptr);
    const Annotation* item(int32_t itemId, int32_t* layerId = nullptr) const;
    [[nodiscard]] bool removeItem(int32_t itemId);

    // Removes every item of every layer; the layers and the current layer stay.
    void clearAnnotations();
    // Removes everything: no layers, no current layer.
    void reset();
    // True when any layer holds an item.
    [[nodiscard]] bool hasAnnotations() const;
    int annotationCount() const;

    // Unselects every item of a layer (0 = the current layer; no such layer does nothing).
    void unselectAll(int32_t layerId = 0);

private:
    friend class AnnotationStoreReader;

    QList<AnnotationLayer> m_layers;
    int32_t m_currentLayer = 0;
    int32_t m_nextLayerId = 1;
    int32_t m_nextItemId = 1;
};
