/*
 * Silences Leptonica's messages from a static initialiser, which runs once even when threads race.
 */
#include "platform/imaging/LeptonicaQuiet.h"

#include <leptonica/allheaders.h>

namespace LeptonicaQuiet {
void ensure()
{
    static const bool done = [] {
        setMsgSeverity(L_SEVERITY_NONE);
        return true;
    }();
    (void)done;
}
} // namespace LeptonicaQuiet
