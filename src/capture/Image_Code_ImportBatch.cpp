/*
 * Decides before conversion whether a chosen file can be imported, and words the outcome of a
 * batch for the operator. The reasons from ImportRefusalReason and ConversionFailedReason are
 * phrases without a capital or full stop, because ImportReportText sets them after a file name and
 * a colon.
 */
#include "capture/Image_Code_ImportBatch.h"

#include "platform/imaging/ImageFiles.h"
#include "platform/system/FileSystem.h"

#include <QFile>
#include <QFileInfo>

namespace Image_Code {
namespace {
const QString kCrLf = QStringLiteral("\r\n");
}

QString ImportRefusalReason(const QString& file)
{
    // The checks run from the plainest cause to the least, and the first that applies is the one
    // told: a folder is named as such before its size or content is looked at.
    const QFileInfo info(file);
    if (!info.exists()) return QStringLiteral("the file was not found");
    if (!info.isFile()) return QStringLiteral("it is not a file");
    if (info.size() == 0) return QStringLiteral("the file is empty");
    QFile reading(file);
    if (!reading.open(QIODevice::ReadOnly))
        return QStringLiteral("the file cannot be read (%1)").arg(reading.errorString());
    reading.close();
    if (ImageFiles::kindOf(file) == ImageFiles::Kind::Unknown)
        return QStringLiteral("it is not an image or PDF file");
    return QString();
}

QString ConversionFailedReason()
{
    return QStringLiteral("it is damaged or not in a supported image format");
}

QString ImportReportText(const QList<FileRefusal>& refused, const QStringList& cutShort, qsizetype chosen,
                         bool imported)
{
    QStringList parts;
    if (!refused.isEmpty()) {
        // The chosen count must include the refused files: 2 refused of 5 reads "2 of the 5
        // selected files were", 5 of 5 reads "None of the 5".
        QString text = refused.size() >= chosen
                           ? QStringLiteral("None of the %1 selected files could be imported:").arg(chosen)
                           : QStringLiteral("%1 of the %2 selected files %3 not imported:")
                                 .arg(refused.size())
                                 .arg(chosen)
                                 .arg(refused.size() == 1 ? QStringLiteral("was") : QStringLiteral("were"));
        for (const FileRefusal& r : refused)
            text += kCrLf + FileSystem::GetFileName(r.file) + QStringLiteral(": ") + r.reason;
        parts << text;
    }
    // When nothing was imported, the cut-short files are left out, as their text says that a part
    // went in.
    if (imported)
        for (const QString& file : cutShort)
            parts << FileSystem::GetFileName(file) +
                         QStringLiteral(" was cut short: the part of the picture that the file holds was "
                                        "imported, the rest of its page is left blank.");
    return parts.join(kCrLf + kCrLf);
}
} // namespace Image_Code
