/*
 * Keeps the shared record in a function-local static, built on first use.
 */
#include "output/OutputGlobals.h"

OutputGlobals& Output()
{
    static OutputGlobals globals;
    return globals;
}
