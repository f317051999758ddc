#pragma once
// A fresh folder for one test, removed when the test ends.

#include <QString>
#include <QTemporaryDir>

class TempFolder
{
public:
    TempFolder();
    QString path() const { return m_dir.path(); }
    // Path of a name inside the folder.
    QString file(const QString& name) const { return m_dir.filePath(name); }
    // Writes bytes to a file inside the folder (creating sub-folders) and returns its path.
    QString write(const QString& name, const QByteArray& bytes) const;
    static QByteArray read(const QString& path);

private:
    QTemporaryDir m_dir;
};
