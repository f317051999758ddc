#pragma once
// A file as it leaves the program by a road nobody watches (routing's outputs, an upload's
// document, an archive copy, an e-mail's attachment). A TIFF whose pages carry marks that go
// out leaves as the copy TiffAsSeen makes of it, placed under the file's own name in a folder
// of its own, so that whoever receives it finds the name it has here; any other file (a PDF,
// a TIFF without such marks) leaves as it is. The copy goes with the object.

#include "capture/Image_Code_PagesAsSeen.h"
#include "platform/imaging/ImageFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace Image_Code {

class OutgoingFile
{
public:
    explicit OutgoingFile(QString source) : m_source(std::move(source)), m_path(m_source) {}
    OutgoingFile(const OutgoingFile&) = delete;
    OutgoingFile& operator=(const OutgoingFile&) = delete;

    // False with the reason when a TIFF's pages could not be made as they are seen: the file
    // must not leave then. A file that is no TIFF (or is missing) is left to the road.
    [[nodiscard]] bool make(QString* error = nullptr)
    {
        m_path = m_source;
        m_folder.reset();
        if (ImageFiles::kindOf(m_source) != ImageFiles::Kind::Tiff) return true;
        TiffAsSeen seen(m_source);
        QString why;
        if (!seen.make(&why)) {
            if (error) *error = why;
            return false;
        }
        if (seen.path() == m_source) return true;
        auto folder =
            std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("velmora-leaving-XXXXXX")));
        if (!folder->isValid()) {
            if (error)
                *error = QStringLiteral("Cannot make a folder in %1: %2").arg(QDir::tempPath(), folder->errorString());
            return false;
        }
        const QString named = folder->filePath(QFileInfo(m_source).fileName());
        QFile copy(seen.path());
        if (!copy.copy(named)) {
            if (error) *error = QStringLiteral("Cannot copy %1 to %2: %3").arg(seen.path(), named, copy.errorString());
            return false;
        }
        m_folder = std::move(folder);
        m_path = named;
        return true;
    }
    // The file to send: the source itself, or its copy under the source's file name.
    const QString& path() const { return m_path; }
    // True when path() is that copy rather than the source.
    [[nodiscard]] bool isCopy() const { return m_path != m_source; }

private:
    QString m_source;
    QString m_path;
    std::unique_ptr<QTemporaryDir> m_folder;
};

} // namespace Image_Code
