/*
 * Holds the one shared record, built on the first call.
 */
#include "indexing/IndexingGlobals.h"

IndexingGlobals& Indexing()
{
    static IndexingGlobals globals;
    return globals;
}
