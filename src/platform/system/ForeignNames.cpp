/*
 * Finds directory entries whose raw bytes do not survive a trip through QString and renames them,
 * and turns such names into readable text. Respell lists the folder as bytes, keeps the names that
 * fail spellable, and builds a new name for each from its decoded stem and extension. The old name
 * stays a QByteArray until the rename, because its QString form would no longer lead to the file.
 * Outcomes go to the caller's two lists, with the old name written by Shown.
 */
#include "platform/system/ForeignNames.h"

#include "platform/system/FileOps.h"
#include "platform/system/FileSystem.h"
#include "platform/text/TextCodec.h"

#include <QFile>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace ForeignNames {
namespace {

// Tests the round trip itself: a lone byte E9 decodes to a replacement character, which encodes to
// other bytes, so the comparison fails.
[[nodiscard]] bool spellable(const QByteArray& name)
{
    return QFile::encodeName(QFile::decodeName(name)) == name;
}

QString errorText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// The readable name's stem and extension (with its point).
void splitName(const QString& name, QString* stem, QString* extension)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    // A leading point starts no extension, so ".profile" is all stem. The extension may have at
    // most 16 characters with its point; a longer tail stays in the stem. "a.tar.gz" gives "a.tar"
    // and ".gz".
    const bool has = dot > 0 && name.size() - dot <= 16;
    *stem = has ? name.left(dot) : name;
    *extension = has ? name.mid(dot) : QString();
}

[[nodiscard]] bool entryExists(const QByteArray& path)
{
    // lstat does not follow links, so a dangling symbolic link also counts as a taken name.
    struct stat st
    {
    };
    return ::lstat(path.constData(), &st) == 0;
}

} // namespace

QString Shown(const QByteArray& name)
{
    QString shown;
    qsizetype i = 0;
    while (i < name.size()) {
        const auto lead = static_cast<unsigned char>(name[i]);
        // The lead byte tells how long its sequence should be; 0 marks a byte that cannot start
        // one, such as a stray continuation byte.
        const int length = lead < 0x80             ? 1
                           : (lead & 0xE0) == 0xC0 ? 2
                           : (lead & 0xF0) == 0xE0 ? 3
                           : (lead & 0xF8) == 0xF0 ? 4
                                                   : 0;
        QString piece;
        if (length > 1 && i + length <= name.size()) {
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            piece = utf8.decode(name.mid(i, length));
            if (utf8.hasError()) piece.clear();
        } else if (length == 1 && lead >= 0x20 && lead != 0x7F) {
            piece = QChar(lead);
        }
        // Just the lead byte is written out and skipped, so the bytes after it get their own
        // reading. In "caf", E9, ".txt" the E9 announces three bytes, E9 2E 74 fails to decode,
        // and the result is "caf<E9>.txt" with the point kept.
        if (piece.isEmpty() || piece == QStringLiteral("<")) {
            shown += u'<' + QString::number(lead, 16).toUpper().rightJustified(2, u'0') + u'>';
            ++i;
            continue;
        }
        shown += piece;
        i += length;
    }
    return shown;
}

QString Shown(const QString& name)
{
    return Shown(QFile::encodeName(name));
}

bool Respell(const QString& folder, QList<Respelled>* respelled, QList<Unspelled>* unspelled, QString* error)
{
    const QByteArray nativeFolder = QFile::encodeName(FileSystem::toNative(folder));
    DIR* dir = ::opendir(nativeFolder.constData());
    if (!dir) {
        if (error) *error = errorText(errno);
        return false;
    }
    // Names are gathered before any rename, since changing a directory while readdir walks it can
    // make entries appear twice or not at all.
    QList<QByteArray> foreign;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..") continue;
        if (!spellable(name)) foreign << name;
    }
    ::closedir(dir);

    const QByteArray prefix = nativeFolder.endsWith('/') ? nativeFolder : nativeFolder + '/';
    for (const QByteArray& name : foreign) {
        const QString shown = Shown(name);
        QString stem, extension;
        splitName(TextCodec::decode(name), &stem, &extension);
        // Starting at EEXIST lets the loop begin. A taken name, found by entryExists or reported
        // by the rename itself, moves on to the next number; any other result ends the loop. After
        // 9999 tries rc is still EEXIST and the entry is reported as unspelled.
        int rc = EEXIST;
        QString target;
        for (int n = 1; rc == EEXIST && n < 10000; ++n) {
            const QString tail = n == 1 ? extension : QStringLiteral(" (%1)").arg(n) + extension;
            target = FileSystem::BuildPath(folder, FileSystem::FitName(stem, tail));
            const QByteArray to = QFile::encodeName(FileSystem::toNative(target));
            if (entryExists(to)) continue;
            rc = FileOps::renameNoReplace(prefix + name, to);
        }
        if (rc == 0) {
            if (respelled) respelled->append({shown, target});
        } else if (unspelled) {
            unspelled->append(
                {shown, QStringLiteral("its name is not UTF-8 and it cannot be renamed: ") + errorText(rc)});
        }
    }
    return true;
}

} // namespace ForeignNames
