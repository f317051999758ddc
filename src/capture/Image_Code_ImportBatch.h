#pragma once
// The files of an import batch one by one: a file that cannot be imported is left out
// with the reason, the others go in; the operator is told in one message which files
// were left out and why, and which were cut short (their pages hold only what the file
// holds).

#include <QList>
#include <QString>
#include <QStringList>

namespace Image_Code {
// A chosen file that was not imported, and why, in the operator's words.
struct FileRefusal
{
    QString file;
    QString reason;
};

// Why a file cannot be imported, found without decoding it: it is not there, it is empty
// or cannot be read, or its content is neither an image (TIFF, JPEG, PNG, BMP, GIF) nor
// a PDF. Empty when the file may be tried.
QString ImportRefusalReason(const QString& file);

// The reason of a file whose conversion failed (the details are in the log).
QString ConversionFailedReason();

// What a combination of an import batch did with each file.
struct CombineReport
{
    QStringList added;          // the files whose pages went in, in that order
    QList<FileRefusal> refused; // the files left out, with why
    QStringList cutShort;       // added files that end before their picture does
};

// The message about an import of chosen files: the files left out, each named with its
// reason, and (when the pages went in) the files that were cut short. Empty when there is
// nothing to tell.
QString ImportReportText(const QList<FileRefusal>& refused, const QStringList& cutShort, qsizetype chosen,
                         bool imported);
} // namespace Image_Code
