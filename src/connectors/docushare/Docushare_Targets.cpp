// The target text that says where a document goes (a new version of a document, a new
// document in a collection by handle or by path), and the two lists of the Upload Admin grid.

#include "connectors/docushare/Docushare_Code.h"

#include "connectors/common/ConnectorFieldLists.h"

namespace Docushare_Code {

namespace {

const QString kDestination = QStringLiteral("DocuShare");

struct SwitchRule
{
    const char* text;
    TargetKind kind;
};

// The browse writes its switch last, after a title that may hold switch text of its own
// (" -pf 3" in a server title): the switch that occurs last in the text decides.
constexpr SwitchRule kSwitches[] = {
    {" -pf ", TargetKind::Prepend},
    {" -af ", TargetKind::Append},
    {" -cf ", TargetKind::NewInCollection},
    {" -rf ", TargetKind::Replace},
};

} // namespace

Target ParseTarget(const QString& text)
{
    Target target;
    qsizetype last = -1;
    qsizetype switchSize = 0;
    for (const SwitchRule& rule : kSwitches) {
        const QString sw = QLatin1String(rule.text);
        const qsizetype at = text.lastIndexOf(sw);
        if (at <= last) continue;
        last = at;
        switchSize = sw.size();
        target.kind = rule.kind;
    }
    if (last >= 0) {
        target.name = text.left(last);
        target.handle = text.mid(last + switchSize);
        return target;
    }
    if (text.startsWith(u'\\')) {
        target.kind = TargetKind::CollectionPath;
        target.path = text.mid(1).split(u'\\');
    }
    return target;
}

QString CollectionTarget(const QString& title, int32_t handle)
{
    return title + QStringLiteral(" -cf ") + QString::number(handle);
}

QStringList GetDocuShareFieldTypes()
{
    static const QStringList types = ConnectorFieldLists::FieldTypes(kDestination);
    return types;
}

QStringList GetDocuShareFieldNames()
{
    static const QStringList names = ConnectorFieldLists::FieldNames(kDestination);
    return names;
}

} // namespace Docushare_Code
