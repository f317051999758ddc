/*
 * Switches, deletes and searches the layers of an annotation model, and reads or unselects the
 * annotations on them. Layers and items are chains of ids, walked from the first to the next until
 * 0. Where a layer argument is 0, the model's current layer is meant. The changing functions
 * return false after logging a failed step.
 */
#include "capture/Image_Code_Layers.h"

#include "capture/Image_Code_Failure.h"

namespace Image_Code {
namespace {
constexpr int32_t kPointerTool = 4096;

enum class Switch { Active, Visible };

void setSwitch(AnnotationLayer& layer, Switch which, bool on)
{
    if (which == Switch::Active)
        layer.setActive(on);
    else
        layer.setVisible(on);
}

[[nodiscard]] bool getSwitch(const AnnotationLayer& layer, Switch which)
{
    return which == Switch::Active ? layer.active() : layer.visible();
}

[[nodiscard]] bool setAll(AnnotationModel& control, Switch which, bool value, bool exceptCurrent,
                          const QString& procedure)
{
    bool ok = true;
    const int32_t current = control.currentLayerId();
    for (int32_t id = control.firstLayerId(); id != 0; id = control.nextLayerId(id)) {
        AnnotationLayer* layer = control.layer(id);
        if (!layer) {
            ok = failed(procedure, QStringLiteral("Layer %1 is missing from the chain").arg(id));
            continue;
        }
        // The excepted layer is not left alone but gets the opposite value: switching all off with
        // layer 3 current turns layer 3 on.
        setSwitch(*layer, which, exceptCurrent && id == current ? !value : value);
    }
    return ok;
}

// Layers are paired by their place in the chain, not by id. The walk ends with the shorter chain,
// so further target layers keep their switches and the result is still true.
[[nodiscard]] bool setSame(const AnnotationModel& source, AnnotationModel& target, Switch which,
                           const QString& procedure)
{
    bool ok = true;
    int32_t s = source.firstLayerId(), t = target.firstLayerId();
    for (; s != 0 && t != 0; s = source.nextLayerId(s), t = target.nextLayerId(t)) {
        const AnnotationLayer* from = source.layer(s);
        AnnotationLayer* to = target.layer(t);
        if (!from || !to) {
            ok = failed(procedure, QStringLiteral("Layer %1 or %2 is missing from its chain").arg(s).arg(t));
            // The loop header still moves both chains on, so one missing layer does not shift the
            // later pairs.
            continue;
        }
        setSwitch(*to, which, getSwitch(*from, which));
    }
    return ok;
}
} // namespace

bool SetAllLayersActive(AnnotationModel& control, bool active, bool exceptCurrent)
{
    return setAll(control, Switch::Active, active, exceptCurrent, QStringLiteral("SetAllLayersActive"));
}

bool SetAllLayersVisible(AnnotationModel& control, bool visible, bool exceptCurrent)
{
    return setAll(control, Switch::Visible, visible, exceptCurrent, QStringLiteral("SetAllLayersVisible"));
}

bool SetAllLayersActiveAndVisible(AnnotationModel& control, bool value, bool exceptCurrent)
{
    // Both calls are made before the results are joined; joined directly with &&, a failure of the
    // first would leave the visible switches unset.
    const bool active = SetAllLayersActive(control, value, exceptCurrent);
    const bool visible = SetAllLayersVisible(control, value, exceptCurrent);
    return active && visible;
}

bool SetSameLayersActive(const AnnotationModel& source, AnnotationModel& target)
{
    return setSame(source, target, Switch::Active, QStringLiteral("SetSameLayersActive"));
}

bool SetSameLayersVisible(const AnnotationModel& source, AnnotationModel& target)
{
    return setSame(source, target, Switch::Visible, QStringLiteral("SetSameLayersVisible"));
}

bool DeleteAllLayers(AnnotationModel& control)
{
    // The first id is asked for afresh each time, as the one just used is gone. A failure has to
    // end the loop, or the same layer could be tried for ever; layers deleted before it stay
    // deleted.
    while (const int32_t first = control.firstLayerId()) {
        if (!control.deleteLayer(first))
            return failed(QStringLiteral("DeleteAllLayers"),
                          QStringLiteral("Cannot delete layer %1").arg(first));
    }
    return true;
}

int32_t FindExistingLayer(const AnnotationModel& control)
{
    for (int32_t id = control.firstLayerId(); id != 0; id = control.nextLayerId(id)) {
        const AnnotationLayer* layer = control.layer(id);
        // Only a visible layer counts. Hidden layers and ids without a layer are passed over
        // without a log entry, and 0 means none was found.
        if (layer && layer->visible()) return id;
    }
    return 0;
}

int32_t GetLastAnnotationID(const AnnotationModel& control, int32_t layer)
{
    const AnnotationLayer* l = control.layer(layer ? layer : control.currentLayerId());
    if (!l) return 0;
    int32_t last = 0;
    // This gives the end of the item chain, which need not be the highest id; 0 stands for an
    // empty or absent layer.
    for (int32_t id = l->firstItemId(); id != 0; id = l->nextItemId(id))
        last = id;
    return last;
}

bool DeselectAnnotations(AnnotationModel& control, int32_t currentTool, int32_t layer)
{
    // With any other tool the selection is left as it is, and that counts as success.
    if (currentTool != kPointerTool) return true;
    const int32_t id = layer ? layer : control.currentLayerId();
    if (id == 0) return true;
    AnnotationLayer* l = control.layer(id);
    if (!l)
        return failed(QStringLiteral("DeselectAnnotations"), QStringLiteral("There is no layer %1").arg(id));
    // The first selected item is unselected until none is left.
    for (QList<int32_t> selected = l->selectedIds(); !selected.isEmpty(); selected = l->selectedIds()) {
        // Stopping at the first refusal keeps the loop from asking for the same item endlessly;
        // the items after it stay selected.
        if (!l->unselect(selected.first()))
            return failed(QStringLiteral("DeselectAnnotations"),
                          QStringLiteral("Cannot unselect item %1").arg(selected.first()));
    }
    return true;
}

ZoneRect GetAnnotationRect(const AnnotationModel& control, int32_t layer, int32_t annotationId)
{
    const AnnotationLayer* l = control.layer(layer ? layer : control.currentLayerId());
    // An absent layer and an absent item take the same path: a log entry, which shows the layer
    // argument as passed (0 for the current one), and a default rectangle.
    const Annotation* item = l ? l->item(annotationId) : nullptr;
    if (!item) {
        failed(QStringLiteral("GetAnnotationRect"),
               QStringLiteral("Layer %1 holds no annotation %2").arg(layer).arg(annotationId));
        return ZoneRect{};
    }
    ZoneRect r;
    r.Left = item->left();
    r.Top = item->top();
    r.Right = item->right();
    r.Bottom = item->bottom();
    return r;
}

QString NewLayerName(const QDateTime& now, const std::optional<QString>& libraryUserFullName)
{
    const QString date = now.toString(QStringLiteral("dd/MM/yy")) + QStringLiteral(" | ");
    // Without a user name the time tells apart layers made on one day, as in "14:07:09" after the
    // bar. A name that is given but empty is still used, leaving nothing after the bar.
    return date + (libraryUserFullName ? *libraryUserFullName : now.toString(QStringLiteral("hh:mm:ss")));
}
} // namespace Image_Code
