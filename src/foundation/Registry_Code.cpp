#include "foundation/Registry_Code.h"

#include "foundation/Common_Functions_Text.h"

namespace Registry_Code {
QString GetRegistryValue(Registry::Root root, const QString& keyPath, const QString& valueName,
                         const QString& def)
{
    const Registry::Value v = Registry::read(root, keyPath, valueName);
    if (v.type != Registry::Type::String) return def;
    return Common_Functions::TrimNullTerminated(v.text, false);
}

void DeleteRegistrySubKey(Registry::Root root, const QString& keyPath, const QString& subKeyName)
{
    Registry::deleteSubKey(root, keyPath, subKeyName);
}
} // namespace Registry_Code
