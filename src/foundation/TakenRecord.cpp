/*
 * Keeps a set of keys, with a short state for each, as small files in one folder. The place and
 * the key are turned into SHA-1 names, so an entry is found without an index and any bytes can
 * serve as a key. Nothing is held in memory but the folder's path, so a lookup reads the disk
 * again.
 */
#include "foundation/TakenRecord.h"

#include "platform/system/FileOps.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSet>

namespace {
QByteArray hashOf(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
}
const QString kSuffix = QStringLiteral(".taken");
} // namespace

TakenRecord::TakenRecord(const QString& parent, const QByteArray& place)
    : m_folder(QDir(parent).filePath(QString::fromLatin1(hashOf(place))))
{
}

QString TakenRecord::fileOf(const QByteArray& key) const
{
    return QDir(m_folder).filePath(QString::fromLatin1(hashOf(key)) + kSuffix);
}

bool TakenRecord::read(const QString& path, QByteArray* key, QByteArray* state) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QList<QByteArray> lines = file.read(64 * 1024).split('\n');
    // A file without a state line counts as no entry.
    if (lines.size() < 2 || lines.at(1).trimmed().isEmpty()) return false;
    *key = QByteArray::fromHex(lines.at(0).trimmed());
    *state = lines.at(1).trimmed();
    return true;
}

QByteArray TakenRecord::state(const QByteArray& key) const
{
    QByteArray storedKey, state;
    // The file name is just a hash, so the key stored inside decides whether this is the entry
    // asked for.
    if (!read(fileOf(key), &storedKey, &state) || storedKey != key) return QByteArray();
    return state;
}

bool TakenRecord::put(const QByteArray& key, const QByteArray& state, QString* error)
{
    if (!QDir().mkpath(m_folder)) {
        if (error) *error = QStringLiteral("The folder %1 cannot be made").arg(m_folder);
        return false;
    }
    // Hex keeps a line break in the key from splitting its line, and simplified() does so for the
    // state: "a\nb" is stored as "a b".
    return FileOps::writeWhole(fileOf(key), key.toHex() + '\n' + state.simplified() + '\n', error);
}

void TakenRecord::remove(const QByteArray& key)
{
    QFile::remove(fileOf(key));
}

QList<QByteArray> TakenRecord::keys() const
{
    QList<QByteArray> found;
    for (const QString& name : QDir(m_folder).entryList({QLatin1Char('*') + kSuffix}, QDir::Files)) {
        QByteArray key, state;
        if (read(QDir(m_folder).filePath(name), &key, &state)) found.append(key);
    }
    return found;
}

// An empty list drops every entry that can be read.
void TakenRecord::keepOnly(const QList<QByteArray>& present)
{
    const QSet<QByteArray> listed(present.cbegin(), present.cend());
    for (const QByteArray& key : keys())
        if (!listed.contains(key)) remove(key);
}
