#include "foundation/PopCSVFile_Class.h"

#include "foundation/Array_Code.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Debug_Code.h"
#include "platform/system/FileOps.h"
#include "platform/system/FileSystem.h"
#include "platform/text/TextCodec.h"

#include <QFile>

namespace {
const QString kPopCSVFileClassModule = QStringLiteral("PopCSVFile_Class");

[[nodiscard]] bool isBlank(const QString& line)
{
    for (const QChar c : line)
        if (c != u' ') return false;
    return true;
}
} // namespace

PopCSVFile_Class::PopCSVFile_Class() = default;

PopCSVFile_Class::~PopCSVFile_Class()
{
    CloseFile();
}

bool PopCSVFile_Class::OpenFile(const QString& path)
{
    m_readBuffer.clear();
    m_readBytes.clear();
    CloseFile();
    auto file = std::make_unique<QFile>(FileSystem::toNative(path));
    if (!FileSystem::FileExists(path) || !file->open(QIODevice::ReadOnly)) {
        Debug_Code::LogError(kPopCSVFileClassModule, QStringLiteral("OpenFile"),
                             QStringLiteral("cannot open %1: %2").arg(path, file->errorString()));
        return false;
    }
    m_reader = std::move(file);
    m_lastLineEnded = false;
    m_path = path;
    return true;
}

bool PopCSVFile_Class::Read()
{
    m_readBuffer.clear();
    m_readBytes.clear();
    if (!m_reader && !m_path.isEmpty() && FileSystem::FileExists(m_path)) {
        auto file = std::make_unique<QFile>(FileSystem::toNative(m_path));
        if (file->open(QIODevice::ReadOnly)) {
            m_reader = std::move(file);
            m_lastLineEnded = false;
        } else {
            Debug_Code::LogError(kPopCSVFileClassModule, QStringLiteral("Read"),
                                 QStringLiteral("cannot open %1: %2").arg(m_path, file->errorString()));
        }
    }
    if (!m_reader) return false;
    while (!m_reader->atEnd()) {
        QByteArray bytes = m_reader->readLine();
        if (m_reader->error() != QFileDevice::NoError) {
            Debug_Code::LogError(kPopCSVFileClassModule, QStringLiteral("Read"),
                                 QStringLiteral("%1: %2").arg(m_path, m_reader->errorString()));
            m_reader->unsetError();
            if (bytes.isEmpty()) break;
        }
        m_lastLineEnded = bytes.endsWith('\n');
        if (m_lastLineEnded) {
            bytes.chop(1);
            if (bytes.endsWith('\r')) bytes.chop(1);
        }
        const QString line = TextCodec::decode(bytes);
        if (!m_ignoreBlankLines || !isBlank(line)) {
            m_readBuffer = line;
            m_readBytes = bytes;
            return true;
        }
    }
    return false;
}

QStringList PopCSVFile_Class::Data() const
{
    return Array_Code::SplitQuoted(m_readBuffer, m_delimiter, true, -1, TextCompare);
}

bool PopCSVFile_Class::Pop()
{
    if (!m_reader) return false;
    if (m_reader->atEnd() && !m_lastLineEnded) {
        // Nothing, not even a line break, follows the row just read: the queue is done.
        CloseFile();
        Common_Functions::DeleteFileIfExists(m_path);
        if (FileSystem::FileExists(m_path)) {
            Debug_Code::LogError(kPopCSVFileClassModule, QStringLiteral("Pop"),
                                 QStringLiteral("cannot delete %1").arg(m_path));
            return false;
        }
        return true;
    }
    const QByteArray rest = m_reader->readAll();
    const bool readOk = m_reader->error() == QFileDevice::NoError;
    CloseFile();
    if (!readOk) {
        Debug_Code::LogError(kPopCSVFileClassModule, QStringLiteral("Pop"),
                             QStringLiteral("cannot read the rest of %1").arg(m_path));
        return false;
    }
    // The line break added after the rest keeps a last row that had none a row of its own.
    // When blank lines count as rows, a line break after a rest that already ends with
    // one, or an empty rest, would be a blank row that was never in the queue (and the
    // queue would never end): then the rest is written as it is, and nothing left means
    // the queue is done.
    QByteArray content = rest;
    if (m_ignoreBlankLines || (!rest.isEmpty() && !rest.endsWith('\n'))) content += QByteArrayLiteral("\r\n");
    if (content.isEmpty()) {
        Common_Functions::DeleteFileIfExists(m_path);
        if (!FileSystem::FileExists(m_path)) return true;
        Debug_Code::LogError(kPopCSVFileClassModule, QStringLiteral("Pop"), QStringLiteral("cannot delete %1").arg(m_path));
        return false;
    }
    // The rest is copied as it is, so rows keep their bytes whatever their encoding. It
    // replaces the file whole once it is on the disk: a full disk leaves the file as it was.
    QString error;
    if (!FileOps::writeWhole(FileSystem::toNative(m_path), content, &error)) {
        Debug_Code::LogError(kPopCSVFileClassModule, QStringLiteral("Pop"),
                             QStringLiteral("cannot rewrite %1; it still holds the row just read: %2")
                                 .arg(m_path, error));
        return false;
    }
    return true;
}

void PopCSVFile_Class::CloseFile()
{
    m_reader.reset();
}

bool PopCSVFile_Class::EndOfFile() const
{
    return !m_reader || m_reader->atEnd();
}

QString PopCSVFile_Class::Directory() const
{
    return FileSystem::GetParentFolderName(m_path);
}

QString PopCSVFile_Class::name() const
{
    return FileSystem::GetFileName(m_path);
}
