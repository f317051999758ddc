/*
 * Shares one mutable flags record among all callers.
 */
#include "mainwindow/CurrentDocumentState.h"

DocumentFlags& Document()
{
    // Built on the first call, then kept.
    static DocumentFlags flags;
    return flags;
}
