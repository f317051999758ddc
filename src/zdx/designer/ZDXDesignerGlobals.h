#pragma once
// What the ZDX designer's windows share with each other and with the upload administrator.

#include <QString>

#include <cstdint>

struct ZDXDesignerGlobals
{
    // The sample image that stands in for the template while zones are drawn and fields
    // tested; emptied each time the ZDX Admin window opens.
    QString DebugImagePath;
    // Set when the ZDX Admin window stored a ZDX: the upload administrator reloads the
    // ZDX's field names when it sees it.
    bool ZDXChangedForUpload = false;
    // True while the ZDX Admin window's "Define Template" has the zone designer open on the
    // template's objects.
    bool TemplateObjectsMode = false;
    // The object type chosen in the zone designer plus 1 (0 none; 1 Data).
    int32_t DesignerObjectType = 0;
};

ZDXDesignerGlobals& ZDXDesigner();

class ZDX_Class;
// The full path of the ZDX's template image in the user's template folder, empty for a ZDX
// without one.
QString ZDXTemplateFullPath(ZDX_Class& zdx);
