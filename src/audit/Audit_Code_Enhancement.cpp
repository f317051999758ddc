/*
 * Picks the flag bit that belongs to a capture source: flags 5 (1 + 4) enable FileImport and Scan
 * but not FolderImport, and unknown numbers give false.
 */
#include "audit/Audit_Code_Enhancement.h"

namespace Audit_Code {
bool EnhancementEnabledForSource(int32_t source, int32_t flags)
{
    switch (static_cast<CaptureSourceType>(source)) {
    case CaptureSourceType::Scan:
        return (flags & EnhanceScan) != 0;
    case CaptureSourceType::FileImport:
        return (flags & EnhanceFileImport) != 0;
    case CaptureSourceType::FolderImport:
        return (flags & EnhanceFolderImport) != 0;
    case CaptureSourceType::None:
        break;
    }
    return false;
}
} // namespace Audit_Code
