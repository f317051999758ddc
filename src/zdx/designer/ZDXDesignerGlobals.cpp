#include "zdx/designer/ZDXDesignerGlobals.h"

ZDXDesignerGlobals& ZDXDesigner()
{
    static ZDXDesignerGlobals globals;
    return globals;
}
