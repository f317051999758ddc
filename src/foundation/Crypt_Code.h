#pragma once
// MD5 digests of files, as upper-case hexadecimal text.

#include "foundation/CompareMode.h"

#include <QByteArray>
#include <QString>

namespace SystemInfo {
class Md5;
}

namespace Crypt_Code {
// Files are hashed in blocks of this size, so large images never have to fit in memory.
constexpr qint64 HashBlockSize = 1048576;

// The 16-byte digest of the file's contents; empty on failure.
QByteArray GetMD5Hash(const QString& path);
// Feeds every block of the file to the hash; false when the file cannot be read.
[[nodiscard]] bool CalculateFileHash(const QString& path, SystemInfo::Md5& hash);
// Two upper-case hexadecimal digits per byte; "" for an empty array.
QString ConvertByteArrayToHexString(const QByteArray& bytes);
// The digest text (32 characters), or "" when the file does not exist.
QString GetFileMD5String(const QString& path);
// The text with every occurrence of the token replaced by the file's digest text;
// unchanged (and no file read) when the token does not occur.
QString ReplaceWithFileMD5(const QString& text, const QString& path, const QString& token,
                           CompareMode compare);
} // namespace Crypt_Code
