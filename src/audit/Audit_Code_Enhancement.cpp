#include "audit/Audit_Code_Enhancement.h"

namespace Audit_Code {
namespace {
constexpr int32_t kSourceScan = 1;
constexpr int32_t kSourceFileImport = 2;
constexpr int32_t kSourceFolderImport = 3;
} // namespace

bool EnhancementEnabledForSource(int32_t source, int32_t flags)
{
    switch (source) {
    case kSourceScan:
        return (flags & 4) != 0;
    case kSourceFileImport:
        return (flags & 1) != 0;
    case kSourceFolderImport:
        return (flags & 2) != 0;
    default:
        return false;
    }
}
} // namespace Audit_Code
