#pragma once
// Reads a delimited work-queue file one row at a time and takes the rows already handled
// off the file: after a row has been dealt with, Pop rewrites the file so that it holds
// only the rows not yet read, and the next Read opens it again from its start. After an
// interruption the file on disk holds exactly the rows still to be done.
//
// Rows are lines ended by CR LF (LF alone is accepted); lines are decoded as UTF-8, or
// as Windows-1252 when they are not valid UTF-8.

#include <QString>
#include <QStringList>
#include <memory>

class QFile;

class PopCSVFile_Class
{
public:
    PopCSVFile_Class();
    ~PopCSVFile_Class();
    PopCSVFile_Class(const PopCSVFile_Class&) = delete;
    PopCSVFile_Class& operator=(const PopCSVFile_Class&) = delete;

    // Clears ReadBuffer, closes an open file and opens path; false (logged) when it cannot.
    [[nodiscard]] bool OpenFile(const QString& path);
    // The next row into ReadBuffer; false when there is none (or no file).
    [[nodiscard]] bool Read();
    // The fields of ReadBuffer, split at FileDelimiter with quotes removed.
    QStringList Data() const;
    // Rewrites the file with the rows not yet read (or deletes it when nothing at all
    // follows the row just read) and closes it; false when no file was open or the
    // rewrite failed.
    [[nodiscard]] bool Pop();
    void CloseFile();
    [[nodiscard]] bool EndOfFile() const;

    const QString& Path() const { return m_path; }
    QString Directory() const;
    QString name() const;
    const QString& FileDelimiter() const { return m_delimiter; }
    void setFileDelimiter(const QString& delimiter) { m_delimiter = delimiter; }
    [[nodiscard]] bool IgnoreBlankLines() const { return m_ignoreBlankLines; }
    void setIgnoreBlankLines(bool on) { m_ignoreBlankLines = on; }
    const QString& ReadBuffer() const { return m_readBuffer; }
    // The row in ReadBuffer as the file holds it (without its line end).
    const QByteArray& ReadBytes() const { return m_readBytes; }

private:
    QString m_path;
    QString m_delimiter = QStringLiteral(",");
    bool m_ignoreBlankLines = true;
    QString m_readBuffer;
    QByteArray m_readBytes;
    std::unique_ptr<QFile> m_reader;
    // Whether the line last read ended with a line break (so something follows it).
    bool m_lastLineEnded = false;
};
