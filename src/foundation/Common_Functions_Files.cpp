#include "foundation/Common_Functions_Files.h"

#include "foundation/Debug_Code.h"
#include "platform/system/FileSystem.h"

#include <QFile>

namespace Common_Functions {

bool AppendToFile(const QString& path, const QString& line)
{
    QFile f(FileSystem::toNative(path));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) {
        Debug_Code::LogError(QStringLiteral("Common_Functions"), QStringLiteral("AppendToFile"),
                             f.errorString() + QStringLiteral(" - ") + path);
        return false;
    }
    const QByteArray bytes = line.toUtf8() + "\r\n";
    if (f.write(bytes) != bytes.size() || !f.flush()) {
        Debug_Code::LogError(QStringLiteral("Common_Functions"), QStringLiteral("AppendToFile"),
                             f.errorString() + QStringLiteral(" - ") + path);
        return false;
    }
    return true;
}
} // namespace Common_Functions
