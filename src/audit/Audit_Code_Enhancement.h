#pragma once
// Whether image enhancement is switched on for a capture source.

#include <cstdint>

namespace Audit_Code {
// source: 1 scan, 2 file import, 3 folder import. flags: bit value 4 enables
// enhancement for scanning, 1 for file import, 2 for folder import. Any other
// source gives false.
bool EnhancementEnabledForSource(int32_t source, int32_t flags);
} // namespace Audit_Code
