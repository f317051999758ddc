/*
 * Turns page ranges of a work TIFF into separate files in two stages. WriteSplitParts saves each
 * non-empty range to a hidden file, then stores the pairs of hidden and final names in a list; up
 * to that point a failure deletes the hidden files and leaves the work TIFF as it was. finishList
 * does the renames from the stored list, not from memory, so a fresh split and
 * FinishInterruptedSplit take the same path. The list and the hidden files on disk are the state
 * the two share.
 */
#include "routing/engine/RoutingSplitParts.h"

#include "capture/Image_Code_TiffPages.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Common_Functions_Paths.h"
#include "foundation/Debug_Code.h"
#include "platform/imaging/ImageControl.h"
#include "platform/system/FileOps.h"
#include "platform/system/FileSystem.h"
#include "routing/engine/RoutingPickup.h"

#include <QDir>
#include <QFile>

namespace Routing_Code {
namespace {
const QString kSplitPartsModule = QStringLiteral("Routing_Code");
// The leading dot matters: FinishInterruptedSplit removes leftovers by that first character alone.
const QString kPartPrefix = QStringLiteral(".split-");

QString listPath(const QString& workFolder)
{
    return FileSystem::BuildPath(FileSystem::BuildPath(workFolder, QStringLiteral("Lock")),
                                 QStringLiteral("split.txt"));
}

// Renames each listed hidden part to its name; a part already named is passed over.
[[nodiscard]] bool finishList(const QString& workFolder)
{
    QFile list(listPath(workFolder));
    if (!list.open(QIODevice::ReadOnly)) return false;
    const QList<QByteArray> lines = list.readAll().split('\n');
    list.close();
    bool ok = true;
    for (const QByteArray& line : lines) {
        // Each line holds the hidden name, a tab and the final name. The empty piece after the
        // last newline has no tab and is dropped by the size check.
        const QList<QByteArray> names = line.trimmed().split('\t');
        if (names.size() != 2) continue;
        const QString part = FileSystem::BuildPath(workFolder, QString::fromUtf8(names[0]));
        const QString target = FileSystem::BuildPath(workFolder, QString::fromUtf8(names[1]));
        // Lets the list be worked through again after a kill between two renames.
        if (!FileSystem::FileExists(part)) continue;
        if (FileOps::renameOrCopy(part, target) != 0) {
            Debug_Code::LogError(kSplitPartsModule, QStringLiteral("WriteSplitParts"),
                                 QStringLiteral("The part ") + part + QStringLiteral(" could not be named ") +
                                     target);
            ok = false;
        }
    }
    // After a failed rename the list stays, so the next run can try the remaining parts again.
    if (ok) Common_Functions::DeleteFileIfExists(listPath(workFolder));
    return ok;
}
} // namespace

bool WriteSplitParts(const QString& tiffPath, const QList<std::pair<int, int>>& ranges,
                     const QString& procedure)
{
    const QString folder = QFileInfo(tiffPath).absolutePath();
    const QString tiffName = FileSystem::GetFileName(tiffPath);
    ImageControl control;
    QStringList parts;
    QByteArray list;
    bool first = true;
    for (qsizetype k = 0; k < ranges.size(); ++k) {
        const auto [a, b] = ranges[k];
        if (a > b) continue;
        // The suffix is the index in ranges, empty ones counted. For 1-0, 2-3 and 5-6 the part 2-3
        // takes the work TIFF's name and 5-6 gets "_2".
        const QString name = first ? tiffName
                                   : FileSystem::GetFileName(Common_Functions::AddFileNameSuffix(
                                         tiffPath, QStringLiteral("_") + QString::number(k)));
        const QString part = FileSystem::BuildPath(folder, kPartPrefix + name);
        if (!Image_Code::SavePages(control, tiffPath, a, b, part) || !FileSystem::FileExists(part)) {
            Debug_Code::LogError(
                kSplitPartsModule, procedure,
                QStringLiteral("Pages %1 to %2 of %3 could not be written").arg(a).arg(b).arg(tiffPath));
            // The part that failed is deleted too, as it may be half written.
            Common_Functions::DeleteFileList(parts << part);
            return false;
        }
        parts << part;
        list += (kPartPrefix + name).toUtf8() + '\t' + name.toUtf8() + '\n';
        first = false;
    }
    // All ranges were empty, as when each page is a separator; the work TIFF stays.
    if (parts.isEmpty()) return true;
    ReachedPickupStep("parts written");
    QString error;
    Common_Functions::MakeDirectoryTree(FileSystem::BuildPath(folder, QStringLiteral("Lock")), true);
    // Written only once all parts exist, because from here on finishList may replace the work TIFF
    // and the pages then live in the parts alone.
    if (!FileOps::writeWhole(listPath(folder), list, &error)) {
        Debug_Code::LogError(kSplitPartsModule, procedure, error);
        Common_Functions::DeleteFileList(parts);
        return false;
    }
    ReachedPickupStep("parts listed");
    return finishList(folder);
}

void FinishInterruptedSplit(const QString& workFolder)
{
    // While a rename is still outstanding, the hidden files are the only copies of their pages, so
    // the sweep below must not run.
    if (FileSystem::FileExists(listPath(workFolder)) && !finishList(workFolder)) return;
    // Without a list: parts of a split cut short before its list, and temporary files of
    // conversions cut short; what they were made from is still whole.
    for (const QString& name : QDir(workFolder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (name.startsWith(u'.'))
            Common_Functions::DeleteFileIfExists(FileSystem::BuildPath(workFolder, name));
}

} // namespace Routing_Code
