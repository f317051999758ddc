#pragma once
// What the ZDX designer's windows share with each other and with the upload administrator.

#include <QString>

struct ZDXDesignerGlobals
{
    // The sample image that stands in for the template while zones are drawn and fields
    // tested; emptied each time the ZDX Admin window opens.
    QString DebugImagePath;
    // Set when the ZDX Admin window stored a ZDX: the upload administrator reloads the
    // ZDX's field names when it sees it.
    bool ZDXChangedForUpload = false;
};

ZDXDesignerGlobals& ZDXDesigner();
