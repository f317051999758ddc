#include "settings/RouteRule_Class.h"

#include "foundation/AppError.h"
#include "foundation/Array_Code.h"
#include "platform/system/FileSystem.h"
#include "settings/RouteRules_Collection.h"
#include "settings/Route_Class.h"

const SettingsKind& RouteRule_Class::Kind()
{
    // No log word: rules log only their errors. The section prefix joins the route's
    // section and the rule name.
    static const SettingsKind kind(QStringLiteral("RouteRule_Class"), QString(), QStringLiteral("_"),
                                   QStringLiteral("ROUTE RULE DEFAULTS"), keyEntries());
    return kind;
}

RouteRule_Class::RouteRule_Class(const QString& name) : SettingsObject(Kind(), name) {}

RouteRule_Class::~RouteRule_Class() = default;

RouteRules_Collection* RouteRule_Class::Parent() const
{
    return m_parent.data();
}

void RouteRule_Class::setParent(RouteRules_Collection* parent)
{
    m_parent = parent;
}

QString RouteRule_Class::SectionName() const
{
    if (!m_parent)
        Err::raise(Err::RefusedOperation, QStringLiteral("SectionName"),
                   QStringLiteral("The rule %1 belongs to no route").arg(name()));
    return m_parent->SectionName() + kind().sectionPrefix() + name();
}

bool RouteRule_Class::CopyTo(RouteRule_Class& target, RouteRules_Collection* parent)
{
    if (parent) target.setParent(parent);
    return SettingsObject::CopyTo(target);
}

QVariant RouteRule_Class::builtInDefault(int key, int index) const
{
    switch (key) {
    case Key_TargetPath:
        return FileSystem::BuildPath(Route_Class::RoutingFolder(SettingsStore()), QStringLiteral("Output"));
    case Key_OutputOption:
        // Only the first output (the copy to TargetPath) is on by default.
        if (index > 0) return false;
        break;
    default:
        break;
    }
    return SettingsObject::builtInDefault(key, index);
}

void RouteRule_Class::adjustAccess(KeyAccess& access)
{
    // A keyword list read from the store drops its empty keywords.
    if (access.step != KeyAccess::AfterRead || !access.fromStore) return;
    if (access.key != Key_IncludeKeyWords && access.key != Key_ExcludeKeyWords) return;
    const QStringList words = Array_Code::RemoveEmptyItems(
        Array_Code::SplitToArray(access.value.toString(), QStringLiteral(";")), false);
    access.value = words.join(u';');
}
