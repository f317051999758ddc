/*
 * Builds the path of a batch's image and moves image files so that pages outlive a failed write or
 * a row that is not deleted after all. A delete starts with SetAside, which records the hidden
 * name and then renames the image to it; afterwards FinishDeleted serves a row that went and
 * PutBack a row that stays. FinishDeleted falls back on PutBack when the copy fails, and PutBack
 * on KeepUnstoredPages when the image's name is taken. The record on disk ties these steps
 * together: it goes once the image is settled, and LeftAside rebuilds the details from those that
 * remain.
 */
#include "audit/library/BatchImage.h"

#include "foundation/Common_Functions_Files.h"
#include "foundation/Debug_Code.h"
#include "foundation/Trap.h"
#include "output/OutputPaths.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/system/FileOps.h"
#include "platform/system/FileSystem.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>

namespace BatchImage {
namespace {
const QString kModule = QStringLiteral("BatchImage");
const QString kAsideRecordSuffix = QStringLiteral(".aside");

// strerror answers in the locale's encoding, hence the conversion from local 8-bit text.
QString errorText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// The record of an image set aside (FileOps' record folder): the image aside, the image,
// the batch and the folder for its copy, one a line.
[[nodiscard]] bool writeAsideRecord(AsideImage* a, QString* error)
{
    int err = 0;
    a->record = FileOps::newRecordPath(kAsideRecordSuffix, &err);
    // An empty path has two meanings. With an error code the set-aside is refused; with code 0
    // there is no record folder, and the image may move without a record.
    if (a->record.isEmpty()) {
        if (err) *error = QStringLiteral("its record cannot be written: ") + errorText(err);
        return err == 0;
    }
    // LeftAside reads these four lines back by position, so both places must change together.
    const QString text = QStringList{a->aside, a->image, a->batch, a->keepCopyIn}.join(u'\n');
    if (FileOps::writeWhole(a->record, FileOps::recordHead() + text.toUtf8(), error)) return true;
    // Cleared so that the struct never names a record that was not written.
    a->record.clear();
    return false;
}

void dropRecord(const AsideImage& a)
{
    if (!a.record.isEmpty()) QFile::remove(a.record);
}
} // namespace

QString NameRefusal(const QString& batchName)
{
    if (batchName.isEmpty()) return QStringLiteral("it is empty");
    // A name that cleaning would alter is refused rather than repaired, since the altered name
    // could belong to another batch's image.
    if (OutputPaths::CleanComponent(batchName) != batchName)
        return QStringLiteral("a file name cannot hold \"/\", \"\\\", < > : \" | ? *, a control character or "
                              "blanks around it, nor be \".\" or \"..\"");
    return QString();
}

QString NameRefusalMessage(const QString& batchName)
{
    return QStringLiteral("The batch name \"%1\" cannot name the batch's image in the batch folder: %2.")
        .arg(batchName, NameRefusal(batchName));
}

QString Path(const QString& outputFolder, const QString& batchName)
{
    if (!NameRefusal(batchName).isEmpty()) return QString();
    return FileSystem::BuildPath(outputFolder, batchName + QStringLiteral(".tif"));
}

QString CurrentPath(const QString& batchName)
{
    JobSettings_Class* job = RequireSettings().CurrentJob();
    return Path(job ? job->DefOutputDirectory() : QString(), batchName);
}

bool KeepUnstoredPages(const QString& workFile, const QString& batchName, QString* kept)
{
    QString folder;
    TrapQuietlyAndGoOn([&] { folder = RequireUserSettings().DeleteDirectory(); });
    // Without a folder nothing is moved, and the pages stay in the working file.
    if (folder.isEmpty()) return false;
    // The outcome is not tested here: a folder that is still missing shows up as a failed move
    // below.
    TrapQuietlyAndGoOn([&] { Common_Functions::MakeDirectoryTree(folder, true); });
    // An earlier file of the same batch stays as it is.
    // A name that cannot name a file keeps the pages under a clean form of it.
    QString base = OutputPaths::CleanComponent(batchName);
    if (base.isEmpty()) base = QStringLiteral("batch");
    QString target = FileSystem::BuildPath(folder, base + QStringLiteral(".tif"));
    // With "A12.tif" and "A12-2.tif" already there, the pages go to "A12-3.tif".
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = FileSystem::BuildPath(folder, base + u'-' + QString::number(n) + QStringLiteral(".tif"));
    QString reason;
    // Starts as false so that a move ended by a trapped error counts as failed.
    bool moved = false;
    TrapQuietlyAndGoOn([&] { moved = Common_Functions::MoveFileOver(workFile, target, &reason); });
    if (!moved) {
        Debug_Code::LogError(QStringLiteral("BatchImage"), QStringLiteral("KeepUnstoredPages"),
                             QStringLiteral("The pages of the batch ") + batchName +
                                 QStringLiteral(" could not be moved to ") + target + QStringLiteral(": ") +
                                 reason);
        return false;
    }
    Debug_Code::LogMessage(QStringLiteral("The pages of the batch ") + batchName +
                               QStringLiteral(", whose image could not be written, are kept as ") + target,
                           Debug_Code::Warning);
    *kept = target;
    return true;
}

bool SetAside(const QString& image, const QString& batchName, const QString& keepCopyIn, AsideImage* out,
              QString* error)
{
    *out = AsideImage{image, QString(), batchName, keepCopyIn, QString()};
    const QString folder = FileSystem::GetParentFolderName(image);
    for (int attempt = 0; attempt < 20; ++attempt) {
        QString random;
        // bounded(36) gives 0 to 35, which covers the 26 letters and 10 digits and never reaches
        // the string's closing zero.
        for (int i = 0; i < 10; ++i)
            random += QLatin1Char("abcdefghijklmnopqrstuvwxyz0123456789"[QRandomGenerator::system()->bounded(36)]);
        // "A12.tif" becomes, for example, ".~A12.tif.k3x9q0v7mz.deleting". Staying in the image's
        // own folder lets the move be a plain rename, with no data copied.
        out->aside = FileSystem::BuildPath(folder, QStringLiteral(".~") + FileSystem::GetFileName(image) + u'.' +
                                                       random + QStringLiteral(".deleting"));
        // Recorded before the move, so that a kill after it leaves the record.
        if (!writeAsideRecord(out, error)) return false;
        const int err = FileOps::renameNoReplace(image, out->aside);
        if (err == 0) return true;
        // The image did not move under this name, so its record goes too; otherwise LeftAside
        // would report an image that was never aside. The next attempt writes a new record.
        dropRecord(*out);
        out->record.clear();
        // Only a taken name is worth another try. Other errors would come back with a new random
        // name as well, so they end the loop at once.
        if (err != EEXIST) {
            *error = errorText(err);
            out->aside.clear();
            return false;
        }
    }
    *error = QStringLiteral("no free name beside it");
    // An empty aside name tells the caller that the image is still in its old place.
    out->aside.clear();
    return false;
}

bool FinishDeleted(const AsideImage& a, QString* keptCopy, QString* error)
{
    keptCopy->clear();
    const QString folder = FileSystem::GetParentFolderName(a.image);
    if (!a.keepCopyIn.isEmpty() && a.keepCopyIn.compare(folder, Qt::CaseInsensitive) != 0) {
        Common_Functions::MakeDirectoryTree(a.keepCopyIn, true);
        const QString copy = FileSystem::BuildPath(a.keepCopyIn, FileSystem::GetFileName(a.image));
        // The copy is written before the image is removed, so that on failure there is still an
        // image for PutBack to return.
        if (const int err = FileOps::copyOver(a.aside, copy)) {
            *error = QStringLiteral("its copy could not be written to ") + copy + QStringLiteral(": ") +
                     errorText(err);
            // The image that stays aside (PutBack logged why) is named with the reason.
            if (!PutBack(a)) *error += QStringLiteral("; the image stays as ") + a.aside;
            return false;
        }
        *keptCopy = copy;
    }
    // A remove that fails because the file is already gone counts as done; only a file that still
    // exists is a leftover.
    if (!QFile::remove(a.aside) && QFileInfo::exists(a.aside)) {
        Debug_Code::LogError(kModule, QStringLiteral("FinishDeleted"),
                             QStringLiteral("The image of the deleted batch ") + a.batch +
                                 QStringLiteral(" could not be removed: it stays as ") + a.aside);
        // The result is still true, because the row is gone and any copy asked for has been
        // written. The record is kept on this path, so LeftAside can find the leftover image.
        return true;
    }
    dropRecord(a);
    return true;
}

bool PutBack(const AsideImage& a)
{
    const int err = FileOps::renameNoReplace(a.aside, a.image);
    // ENOENT can also mean that the image's folder is missing, so the aside file itself is
    // checked. Only when that is gone is there nothing to put back, and the record can go.
    if (err == 0 || (err == ENOENT && !QFileInfo::exists(a.aside))) {
        dropRecord(a);
        return true;
    }
    // Another batch of the name has its image there by now: this one is kept apart.
    QString kept;
    // This moves the aside file itself, so after success the hidden name is free and its record no
    // longer describes anything.
    if (err == EEXIST && KeepUnstoredPages(a.aside, a.batch, &kept)) {
        Debug_Code::LogMessage(QStringLiteral("The image of the batch ") + a.batch +
                                   QStringLiteral(" was not put back, as a new image of that name is there: "
                                                  "it is kept as ") +
                                   kept,
                               Debug_Code::Warning);
        dropRecord(a);
        return true;
    }
    Debug_Code::LogError(kModule, QStringLiteral("PutBack"),
                         QStringLiteral("The image of the batch ") + a.batch +
                             QStringLiteral(" could not be put back as ") + a.image + QStringLiteral(": ") +
                             errorText(err) + QStringLiteral("; it stays as ") + a.aside);
    return false;
}

QList<AsideImage> LeftAside()
{
    QList<AsideImage> left;
    for (const auto& [record, content] : FileOps::leftRecords(kAsideRecordSuffix)) {
        const QStringList lines = QString::fromUtf8(content).split(u'\n');
        // Written whole or not at all: a record of another form is none of these.
        if (lines.size() != 4 || lines[0].isEmpty() || lines[1].isEmpty()) continue;
        // The record starts with the aside name but AsideImage starts with the image, hence
        // lines[1] before lines[0].
        left.append(AsideImage{lines[1], lines[0], lines[2], lines[3], record});
    }
    return left;
}

bool PagesOpen(const QString& workFile)
{
    // The order matters: pages are counted only once the path is known to be an existing file, not
    // an empty path or a folder.
    return !workFile.isEmpty() && QFileInfo(workFile).isFile() && ImageFiles::pageCount(workFile) >= 1;
}
} // namespace BatchImage
