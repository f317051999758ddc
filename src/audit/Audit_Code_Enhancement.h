#pragma once
// Whether image enhancement is switched on for a capture source.

#include "capture/CaptureGlobals.h"

#include <cstdint>

namespace Audit_Code {
// The bits of a job's ImageEnhancementEnabled: the capture sources whose pages are
// cleaned up as they are captured.
enum EnhancementSourceBit : int32_t {
    EnhanceFileImport = 1,
    EnhanceFolderImport = 2,
    EnhanceScan = 4,
};

// source: a CaptureSourceType as its number. flags: EnhancementSourceBit values. Any
// other source gives false.
[[nodiscard]] bool EnhancementEnabledForSource(int32_t source, int32_t flags);
[[nodiscard]] inline bool EnhancementEnabledForSource(CaptureSourceType source, int32_t flags)
{
    return EnhancementEnabledForSource(static_cast<int32_t>(source), flags);
}
} // namespace Audit_Code
