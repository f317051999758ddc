#pragma once
// Reading the registry values older versions left behind.

#include "platform/registry/Registry.h"

#include <QString>

namespace Registry_Code {
// A text value, cut at its first NUL and trimmed; the default when the value is
// missing or is not a text.
QString GetRegistryValue(Registry::Root root, const QString& keyPath, const QString& valueName,
                         const QString& def);
// Deletes a subkey; nothing is reported.
void DeleteRegistrySubKey(Registry::Root root, const QString& keyPath, const QString& subKeyName);
} // namespace Registry_Code
