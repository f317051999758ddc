/*
 * Wraps two registry calls so that callers need no error handling: a failed read becomes the
 * default, and a failed delete becomes a warning in the log.
 */
#include "foundation/Registry_Code.h"

#include "foundation/Common_Functions_Text.h"
#include "foundation/Debug_Code.h"

namespace Registry_Code {
QString GetRegistryValue(Registry::Root root, const QString& keyPath, const QString& valueName,
                         const QString& def)
{
    const Registry::Value v = Registry::read(root, keyPath, valueName);
    // Only the type decides: a text value that is empty is returned as empty, not replaced by the
    // default.
    if (v.type != Registry::Type::String) return def;
    return Common_Functions::TrimNullTerminated(v.text, false);
}

void DeleteRegistrySubKey(Registry::Root root, const QString& keyPath, const QString& subKeyName)
{
    // The caller goes on whatever happens; the log keeps why a subkey stayed.
    QString why;
    if (!Registry::deleteSubKey(root, keyPath, subKeyName, &why))
        Debug_Code::LogMessage(QStringLiteral("Registry_Code.DeleteRegistrySubKey: ") + why,
                               Debug_Code::Warning);
}
} // namespace Registry_Code
