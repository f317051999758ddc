/*
 * Computes the MD5 digest of a file and puts its text in place of a token. ReplaceWithFileMD5 asks
 * GetFileMD5String for the text, which gets the bytes from GetMD5Hash, which in turn lets
 * CalculateFileHash feed the file into the hash. A failure to open or read is logged there and
 * travels back up as an empty array and then as empty text.
 */
#include "foundation/Crypt_Code.h"

#include "foundation/Debug_Code.h"
#include "platform/system/FileSystem.h"
#include "platform/system/SystemInfo.h"

#include <QFile>

namespace Crypt_Code {
namespace {
const QString kCryptCodeModule = QStringLiteral("Crypt_Code");
}

bool CalculateFileHash(const QString& path, SystemInfo::Md5& hash)
{
    QFile file(FileSystem::toNative(path));
    if (!file.open(QIODevice::ReadOnly)) {
        Debug_Code::LogError(kCryptCodeModule, QStringLiteral("CalculateFileHash"),
                             file.errorString() + QStringLiteral(" - ") + path);
        return false;
    }
    QByteArray block(static_cast<qsizetype>(HashBlockSize), Qt::Uninitialized);
    while (!file.atEnd()) {
        const qint64 n = file.read(block.data(), HashBlockSize);
        if (n < 0) {
            Debug_Code::LogError(kCryptCodeModule, QStringLiteral("CalculateFileHash"),
                                 file.errorString() + QStringLiteral(" - ") + path);
            return false;
        }
        // Ends the loop when a read yields nothing although atEnd has not reported the end.
        if (n == 0) break;
        hash.addData(block.constData(), n);
    }
    return true;
}

QByteArray GetMD5Hash(const QString& path)
{
    Debug_Code::LogMessage(QStringLiteral("Getting MD5 hash value"), Debug_Code::Info);
    SystemInfo::Md5 hash;
    // After a failed read the hash may hold part of the file, so its result is not taken.
    if (!CalculateFileHash(path, hash)) return QByteArray();
    return hash.result();
}

QString ConvertByteArrayToHexString(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex()).toUpper();
}

QString GetFileMD5String(const QString& path)
{
    Debug_Code::LogMessage(QStringLiteral("Using MD5 filepath = ") + path, Debug_Code::Info);
    if (!FileSystem::FileExists(path)) return QString();
    return ConvertByteArrayToHexString(GetMD5Hash(path)).trimmed();
}

QString ReplaceWithFileMD5(const QString& text, const QString& path, const QString& token,
                           CompareMode compare)
{
    // An empty token would match at every position.
    if (token.isEmpty() || !text.contains(token, caseFor(compare))) return text;
    QString out = text;
    return out.replace(token, GetFileMD5String(path), caseFor(compare));
}
} // namespace Crypt_Code
