/*
 * Tests a path's file name against each entry of a "|" list in turn and stops at the first match.
 */
#include "capture/ScanImport_Code_FileLists.h"

#include "foundation/Common_Functions_Text.h"
#include "platform/system/FileSystem.h"

#include <QStringList>

namespace ScanImport_Code {
bool MatchesFileList(const QString& path, const QString& patterns)
{
    const QString name = FileSystem::GetFileName(path);
    if (name.isEmpty()) return false;
    const QStringList items = patterns.split(u'|');
    for (const QString& item : items) {
        const QString pattern = item.trimmed();
        // "*.tif||*.jpg" splits into three entries; the empty middle one is skipped here.
        if (pattern.isEmpty()) continue;
        if (Common_Functions::FileNameMatchesWildcard(name, pattern, true)) return true;
    }
    return false;
}
} // namespace ScanImport_Code
