/*
 * Hands out one shared state object, built on first use, and joins a ZDX's template file name to
 * the user's template folder.
 */
#include "zdx/designer/ZDXDesignerGlobals.h"

#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/ZDX_Class.h"

#include <QDir>

ZDXDesignerGlobals& ZDXDesigner()
{
    static ZDXDesignerGlobals globals;
    return globals;
}

QString ZDXTemplateFullPath(ZDX_Class& zdx)
{
    const QString file = zdx.TemplatePath();
    if (file.isEmpty()) return QString();
    // A template path that is already absolute comes back unchanged from filePath.
    return QDir(RequireUserSettings().ZDXTemplatePath()).filePath(file);
}
