/*
 * Keeps a test's files in a uniquely named folder under the system's temporary path.
 */
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TempFolder::TempFolder() : m_dir(QDir::tempPath() + QStringLiteral("/t-XXXXXX")) {}

QString TempFolder::write(const QString& name, const QByteArray& bytes) const
{
    const QString p = file(name);
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
    return p;
}

QByteArray TempFolder::read(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, like an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
