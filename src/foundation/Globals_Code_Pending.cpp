// TEMPORARY until the shared procedures land.
#include "foundation/Globals_Code.h"
namespace Globals_Code { void ClearCacheOutputFolder() {} void WaitForPreviousInstance() {} }
