/*
 * Turns picture files into TIFFs carrying the system's date and software tags, and joins several
 * files into one. ConvertToTif picks the route by file type; a TIFF that already has both tags is
 * copied, another goes through WritePagesInSystemForm, and a page that cannot be read there starts
 * a second, page-by-page pass through the ImageControl. CombineImageFiles sends each file through
 * ConvertToTif and appends the result to a work file. TIFF conversions and combinations are built
 * in work files and moved over the destination last, so a failure before that move leaves it as it
 * was. The caller's ImageControl is working state: its loaded page and save settings change along
 * the way.
 */
#include "capture/Image_Code_SystemTiff.h"

#include "capture/Image_Code_Failure.h"
#include "capture/Image_Code_Files.h"
#include "capture/Image_Code_ImportBatch.h"
#include "capture/Image_Code_TiffConversion.h"
#include "capture/Image_Code_TiffPages.h"
#include "capture/Image_Code_WorkFiles.h"
#include "capture/PDF_Code_PdfToTiff.h"
#include "capture/PDF_Code_Resolution.h"
#include "capture/ProgressReport.h"
#include "foundation/Common_Functions_Dates.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Common_Functions_Paths.h"
#include "foundation/DateTime_Code.h"
#include "foundation/Debug_Code.h"
#include "foundation/Trap.h"
#include "platform/imaging/ImageControl.h"
#include "platform/imaging/TiffFile.h"
#include "platform/system/FileOps.h"
#include "platform/system/FileSystem.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <utility>

namespace Image_Code {
namespace {
// Tenths of a second the progress window stays after a combine completes.
constexpr int32_t kProgressCloseDelay = 10;

// A tag 306 text that is a date: the system's own form, or the TIFF standard form
// "yyyy:mm:dd hh:nn" (with or without seconds).
[[nodiscard]] bool readDateTag(const QString& text, QDateTime* date)
{
    // In these masks mm is the month and nn the minutes. The first mask that fits wins;
    // DateTagText writes the first form, for example 2024/03/05 14:07:09, so the system's own
    // dates must stay readable here.
    static const char* const masks[] = {"yyyy/mm/dd hh:nn:ss", "yyyy/mm/dd hh:nn",    "yyyy/mm/dd",
                                        "yyyy-mm-dd hh:nn:ss", "yyyy:mm:dd hh:nn:ss", "yyyy:mm:dd hh:nn"};
    QDateTime found;
    for (const char* mask : masks)
        if (Common_Functions::ParseDateByFormat(text, QString::fromLatin1(mask), found)) {
            // A null date asks just whether the text is a date. When no mask fits, the caller's
            // value is left untouched.
            if (date) *date = found;
            return true;
        }
    return false;
}

// A missing tag and a blank one both come back as an empty string, so a caller that must tell them
// apart has to ask the control itself. TIFF text values end in a NUL; without the cut, a stored
// software tag would not compare equal to SoftwareTagText.
QString tagText(const ImageControl& control, uint32_t tag)
{
    QString text = control.tagValue(tag).value_or(QString());
    if (const qsizetype nul = text.indexOf(QChar(0)); nul >= 0) text.truncate(nul);
    return text.trimmed();
}

// Moves a file that could not be read into the errors folder; a file of that name
// already there is kept (the new one gets a numbered name).
[[nodiscard]] bool moveToErrors(const QString& file, const QString& folder)
{
    // mkpath also succeeds when the folder is already there, so a false here means it could not be
    // made, and the file stays where it is.
    if (!QDir().mkpath(folder)) return false;
    const QFileInfo info(file);
    QString target = FileSystem::BuildPath(folder, info.fileName());
    // Counts up until a free name is found: with scan.tif and scan (1).tif present, the file
    // becomes scan (2).tif. The complete base name keeps inner dots, so a.b.tif becomes a.b
    // (1).tif.
    for (int n = 1; QFileInfo::exists(target); ++n)
        target = FileSystem::BuildPath(
            folder, QStringLiteral("%1 (%2).%3").arg(info.completeBaseName()).arg(n).arg(info.suffix()));
    return Common_Functions::MoveFileOver(file, target);
}

// One slot for the whole process, built on first use and empty until a PartialLoadReportScope
// fills it. It is returned by reference so that the scope can swap its content; callers must test
// it before calling it.
PartialLoadReport& partialLoadReport()
{
    static PartialLoadReport report;
    return report;
}

// A TIFF that cannot be read goes into the errors folder (when there is one).
void moveCorruptFile(const QString& source, const QString& shownName, const QString& errorsFolder,
                     const QString& procedure)
{
    // Without an errors folder the damaged file stays in place. A failed move is logged and not
    // passed back, because the conversion has failed by then either way.
    if (errorsFolder.isEmpty()) return;
    Debug_Code::LogMessage(QStringLiteral("Moving Corrupt TIFF '%1' to '%2'").arg(shownName, errorsFolder),
                           Debug_Code::Warning);
    if (!moveToErrors(source, errorsFolder))
        failed(procedure, QStringLiteral("Cannot move %1 to %2").arg(source, errorsFolder));
}

// One page of a TIFF conversion: compression, resolution, the two tags, then saved
// (appended after page 1) to the control's save file name.
[[nodiscard]] bool convertPage(ImageControl& control, int32_t forcedX, int32_t forcedY, bool append)
{
    // Compression, resolution and append mode must be set before the last call, which is the one
    // that saves. The date tag is set without saving and the software tag with it, so the page is
    // written once with both. The caller must have set the save file name and file type
    // beforehand.
    SetTiffSaveCompressionForJob(control);
    NormaliseResolution(control);
    if (forcedX > 0 && forcedY > 0 && !ResampleToResolution(control, forcedX, forcedY)) return false;
    control.setAppendOnSave(append);
    return AddCustomTIFF_Tag(control, false, kDateTimeTag, 2, GetImageDateText(control, QString())) &&
           AddSoftwareTiffTag(control, true);
}
} // namespace

// The exchange installs the new report and keeps the old one in a single step. Scopes must end in
// the reverse order of their making, or the destructor puts back the wrong report.
PartialLoadReportScope::PartialLoadReportScope(PartialLoadReport report)
    : m_previous(std::exchange(partialLoadReport(), std::move(report)))
{
}

PartialLoadReportScope::~PartialLoadReportScope()
{
    partialLoadReport() = std::move(m_previous);
}

QString SoftwareTagText()
{
    // isVelmoraTIFF compares this whole text, so a new minor version makes older files go through
    // the conversion again: Velmora 1.0 does not match Velmora 1.1.
    return QStringLiteral("Velmora %1.%2").arg(VELMORA_VERSION_MAJOR).arg(VELMORA_VERSION_MINOR);
}

QString DateTagText(const QDateTime& date)
{
    // In Qt's format MM is the month and mm the minutes, unlike the masks in readDateTag, where mm
    // is the month. A change to this form needs a matching mask there, or isVelmoraTIFF no longer
    // recognises the files written.
    return date.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

bool AddCustomTIFF_Tag(ImageControl& control, bool saveNow, uint32_t tag, int32_t type, const QString& text)
{
    const QString procedure = QStringLiteral("AddCustomTIFF_Tag");
    const QString label = tag == kDateTimeTag   ? QStringLiteral("Date Created Tag")
                          : tag == kSoftwareTag ? QStringLiteral("Software Tag")
                                                : QStringLiteral("Custom Tag");
    const QString present = tagText(control, tag);
    // A readable date is kept even when it differs from text, so a page keeps its own date through
    // repeated conversions. The software tag is kept only when it equals text, which replaces
    // another program's or version's name. Other tags are replaced in every case.
    const bool keep = (tag == kDateTimeTag && readDateTag(present, nullptr)) ||
                      (tag == kSoftwareTag && present.compare(text, Qt::CaseInsensitive) == 0);
    if (keep) {
        Debug_Code::LogMessage(QStringLiteral("Ignoring existing '") + text + QStringLiteral("' ") + label,
                               Debug_Code::Detail);
    } else {
        // Asks the control again instead of testing present, since a tag holding only blanks reads
        // as empty there and still has to be deleted before the new one is added.
        if (control.tagValue(tag)) {
            Debug_Code::LogMessage(QStringLiteral("Deleting Existing ") + label, Debug_Code::Detail);
            DropResult(control.deleteTag(tag), "the tag is there (just read); addTag below says whether its new text went in");
        }
        Debug_Code::LogMessage(QStringLiteral("Adding '") + text + QStringLiteral("' ") + label,
                               Debug_Code::Detail);
        if (!control.addTag(tag, type, text)) return failed(procedure, control.lastError());
    }
    // With saveNow false the change stays in the control, which lets a caller set several tags and
    // write the page once.
    if (saveNow && !control.save()) return failed(procedure, control.lastError());
    return true;
}

bool AddSoftwareTiffTag(ImageControl& control, bool saveNow)
{
    // Type 2 is ASCII text in the TIFF standard.
    return AddCustomTIFF_Tag(control, saveNow, kSoftwareTag, 2, SoftwareTagText());
}

// Makes the same decisions as AddCustomTIFF_Tag for pages that do not pass through an
// ImageControl, so the two must be changed together. The map holds just the tags to write: a page
// with this version's software tag and a readable date gives an empty map, and one with another
// program's name and a readable date gives tag 305 alone. log changes the log lines, not the
// result.
QMap<uint32_t, QByteArray> SystemTagsFor(const QString& software, const QString& date,
                                         const QString& fileDate, bool log)
{
    QMap<uint32_t, QByteArray> tags;
    const auto decide = [&](uint32_t tag, const QString& present, const QString& text, bool keep,
                            const QString& label) {
        if (keep) {
            if (log)
                Debug_Code::LogMessage(QStringLiteral("Ignoring existing '") + text + QStringLiteral("' ") +
                                           label,
                                       Debug_Code::Detail);
            return;
        }
        if (log && !present.isEmpty())
            Debug_Code::LogMessage(QStringLiteral("Deleting Existing ") + label, Debug_Code::Detail);
        if (log)
            Debug_Code::LogMessage(QStringLiteral("Adding '") + text + QStringLiteral("' ") + label,
                                   Debug_Code::Detail);
        tags.insert(tag, text.toLatin1());
    };
    // The same cut and trim as tagText, so that a value is judged alike on both routes.
    const auto clean = [](QString text) {
        if (const qsizetype nul = text.indexOf(QChar(0)); nul >= 0) text.truncate(nul);
        return text.trimmed();
    };
    const QString presentDate = clean(date), presentSoftware = clean(software);
    decide(kDateTimeTag, presentDate, fileDate, readDateTag(presentDate, nullptr),
           QStringLiteral("Date Created Tag"));
    decide(kSoftwareTag, presentSoftware, SoftwareTagText(),
           presentSoftware.compare(SoftwareTagText(), Qt::CaseInsensitive) == 0,
           QStringLiteral("Software Tag"));
    return tags;
}

// With an existing path to a TIFF this loads page 1 into the control and so replaces the page held
// there. Callers in the middle of a page, such as convertPage, pass an empty path to read the page
// already loaded.
QDateTime GetImageDate(ImageControl& control, const QString& path, int32_t fileType)
{
    QString file = path;
    ImageFileType type = ImageFileTypeOf(fileType, QString());
    if (!path.isEmpty() && QFileInfo::exists(path)) {
        type = ImageFileTypeOf(fileType, path);
        // A failed load is logged and does not end the search; the steps below still supply a
        // date.
        if (type == TifFile && !control.load(path, 1))
            Debug_Code::LogError(kModule, QStringLiteral("GetImageDate"), control.lastError());
    } else {
        file = control.fileName();
    }
    QDateTime date;
    // The tag comes before the file's creation date because copying a file can change the latter.
    if (type == TifFile && readDateTag(tagText(control, kDateTimeTag), &date)) return date;
    if (!file.isEmpty() && QFileInfo::exists(file)) return Common_Functions::GetFileCreationDate(file);
    return QDateTime::currentDateTime();
}

QString GetImageDateText(ImageControl& control, const QString& path, int32_t fileType)
{
    return DateTagText(GetImageDate(control, path, fileType));
}

bool isVelmoraTIFF(const QString& file, ImageControl& control)
{
    // A file whose pages cannot be read is not in the system's form: it must go through
    // the conversion, which finds it damaged, rather than be copied on as a good file.
    const int pages = ImageControl::pageCount(file);
    // The tags of page 1 stand for the whole file; later pages are not checked for them. The
    // control holds page 1 afterwards.
    if (pages < 1 || !control.load(file, 1)) return false;
    bool ours = false;
    if (tagText(control, kSoftwareTag).compare(SoftwareTagText(), Qt::CaseInsensitive) == 0) {
        Debug_Code::LogMessage(QStringLiteral("This TIF contains the Velmora SOFTWARE tag"),
                               Debug_Code::Info);
        const QString date = tagText(control, kDateTimeTag);
        QDateTime parsed;
        // Both date branches accept the file; the format test decides only whether the log line is
        // written. A date such as 2024:03:05 10:20 is accepted without it.
        if (readDateTag(date, &parsed) &&
            !Common_Functions::IsDateInFormat(date, QStringLiteral("yyyy:mm:dd hh:nn"))) {
            Debug_Code::LogMessage(QStringLiteral("This TIF contains the Velmora DATETIME tag"),
                                   Debug_Code::Info);
            ours = true;
        } else if (readDateTag(date, nullptr)) {
            ours = true;
        } else {
            Debug_Code::LogMessage(QStringLiteral("This TIF is missing the Velmora DATETIME tag"),
                                   Debug_Code::Info);
        }
    } else {
        Debug_Code::LogMessage(QStringLiteral("This TIF is missing the Velmora SOFTWARE tag"),
                               Debug_Code::Info);
    }
    if (ours) {
        Debug_Code::LogMessage(QStringLiteral("File: %1 - Page: 1 is a TIFF Created by Velmora").arg(file),
                               Debug_Code::Detail);
        return true;
    }
    // The resolutions come from the pages' tags: no page's pixels are read for them.
    QList<TiffFile::PageInfo> infos;
    DropResult(TiffFile::pageInfos(file, &infos),
               "only the log lines below read them; the file goes through the conversion whatever they say");
    for (int page = 1; page <= int(infos.size()); ++page) {
        const TiffFile::PageInfo& info = infos[page - 1];
        const int unit = info.resolutionUnit;
        // The TIFF resolution units are 1 for none, 2 for inch and 3 for centimetre. Logging stops
        // at the first page whose values fall outside these rules; the return value is false
        // whatever the loop finds.
        const bool valid = info.xResolution > 0 && info.yResolution > 0 && unit >= 1 && unit <= 3;
        const QString line = QStringLiteral("%1 - Page: %2 - Res Unit: %3 - Res X: %4 - Res Y: %5")
                                 .arg(file)
                                 .arg(page)
                                 .arg(unit)
                                 .arg(info.xResolution)
                                 .arg(info.yResolution);
        if (!valid) {
            Debug_Code::LogMessage(QStringLiteral("Invalid resolution values in file: ") + line,
                                   Debug_Code::Warning);
            break;
        }
        Debug_Code::LogMessage(QStringLiteral("File: ") + line, Debug_Code::Detail);
    }
    return false;
}

bool ConvertToTif(const QString& input, const QString& output, int32_t importResolution,
                  ImageControl& control, int32_t fileType, const QString& errorsFolder,
                  const QString& displayName, ProgressReport* progress, ConversionNotes* notes,
                  const FirstPageReady& firstPageReady)
{
    // Not every argument reaches every route. importResolution is not used for a TIFF, which is
    // converted with no forced resolution; notes are filled for pictures only; and errorsFolder is
    // not passed on for pictures, so one that cannot be read stays where it is.
    switch (ImageFileTypeOf(fileType, input)) {
    case TifFile:
        return ConvertTIFFtoVelmoraTIFF(input, output, control, 0, 0, errorsFolder, displayName, progress,
                                        firstPageReady);
    case JpgFile:
    case BmpFile:
    case GifFile:
    case PngFile:
        return ConvertImageToTIFF(input, output, control, importResolution, notes);
    case PdfFile:
        return PDF_Code::ConvertPdfToTiff(input, output, importResolution, progress, errorsFolder,
                                          displayName);
    default:
        return failed(QStringLiteral("ConvertToTif"),
                      QStringLiteral("%1 is not a file type that can be converted").arg(input));
    }
}

bool ConvertImageToTIFF(const QString& imageFile, const QString& tiffFile, ImageControl& control,
                        int32_t importResolution, ConversionNotes* notes)
{
    const QString procedure = QStringLiteral("ConvertImageToTIFF");
    if (!control.load(imageFile, 1)) return failed(procedure, control.lastError());
    // A load can succeed on a picture that ends early, so this is tested apart from the load
    // result. The conversion goes on, and notes is how the caller learns of it.
    if (control.loadCutShort()) {
        Debug_Code::LogMessage(
            QStringLiteral("%1 was cut short: only the part of the picture it holds was read").arg(imageFile),
            Debug_Code::SevereWarning);
        if (notes) notes->cutShort = true;
    }
    SetTiffSaveCompressionByDepth(control);
    // One missing axis is enough to replace both: a picture with 300 across and 0 down gets the
    // same new value for each.
    if (control.xResolution() == 0 || control.yResolution() == 0) {
        // The import setting comes first, then an estimate from the picture's size, then 200. With
        // a setting of 0 and an estimate of 0 the page is given 200 dpi.
        int32_t dpi = importResolution;
        if (dpi <= 0) dpi = PDF_Code::EstimateImageResolution(control.height(), control.width());
        if (dpi <= 0) {
            Debug_Code::LogMessage(
                QStringLiteral(
                    "Unable to determine the resolution of the imported image! Using 200 dpi for now. "
                    "Please setup the Velmora PDF Import Resolution setting to match that of the device "
                    "that created the images (i.e. your scanner or photocopier)"),
                Debug_Code::Error);
            dpi = 200;
        }
        control.setXResolution(dpi);
        control.setYResolution(dpi);
        // Unit 2 is the inch, which makes the two values above dots per inch.
        control.setResolutionUnit(2);
    }
    // These three settings must come before the tag calls, because the second of those performs
    // the save. They stay set in the control afterwards.
    control.setSaveFileType(ImageControl::SaveFileType::Tiff);
    control.setSaveFileName(tiffFile);
    control.setAppendOnSave(false);
    // The date offered is the time of conversion, not the file's creation date; a readable date
    // tag already in the control is still kept.
    if (!AddCustomTIFF_Tag(control, false, kDateTimeTag, 2, DateTagText(QDateTime::currentDateTime())) ||
        !AddSoftwareTiffTag(control, true))
        return false;
    // A save that reports success is not enough: the file must also be there.
    return QFileInfo::exists(tiffFile) ||
           failed(procedure, QStringLiteral("%1 was not written").arg(tiffFile));
}

bool ConvertTIFFtoVelmoraTIFF(const QString& source, const QString& destination, ImageControl& control,
                              int32_t forcedX, int32_t forcedY, const QString& errorsFolder,
                              const QString& displayName, ProgressReport* progress,
                              const FirstPageReady& firstPageReady)
{
    const QString procedure = QStringLiteral("ConvertTIFFtoVelmoraTIFF");
    const QString shownName = displayName.isEmpty() ? source : displayName;
    // Both values must be above 0; one alone is ignored. Forcing also skips the copy below, since
    // a file already in the system's form would otherwise keep its old resolution.
    const bool forced = forcedX > 0 && forcedY > 0;
    if (!forced && isVelmoraTIFF(source, control)) {
        Debug_Code::LogMessage(QStringLiteral("Copying TIF ") + source, Debug_Code::Info);
        // Source and destination are the same file and it is already in the system's form, so
        // there is nothing to do.
        if (Common_Functions::IsSamePath(source, destination, BinaryCompare)) return true;
        // Copied by the exact path: a destination named like the source in other letter
        // case is another file here.
        return FileOps::copyOver(source, destination) == 0 ||
               failed(procedure, QStringLiteral("Cannot copy %1 to %2").arg(source, destination));
    }
    Debug_Code::LogMessage(QStringLiteral("Cleaning TIF ") + source, Debug_Code::Info);
    QString readError;
    // No readable page count means that no page can be tried. The source then goes to the errors
    // folder, and the destination has not been touched.
    const int pages = ImageControl::pageCount(source, &readError);
    if (pages < 1) {
        failed(procedure, readError);
        moveCorruptFile(source, source, errorsFolder, procedure);
        return false;
    }
    // The result is built in a working file and replaces the destination (which may be
    // the source) only when every page was written.
    WorkFile result(QStringLiteral("tif"));
    // Used by the second method alone, which saves one page at a time here before putting it into
    // result.
    WorkFile page(QStringLiteral("tif"));
    if (!result.ok() || !page.ok()) return false;
    if (progress)
        progress->ShowDialog(QStringLiteral("Converting TIFF"), true,
                             QStringLiteral("Converting ") + shownName, true, pages, false, 0, false);
    // Closes the progress window with the outcome and hands ok back, so it can wrap a return. It
    // does not log a reason; the caller must have done that.
    const auto finish = [progress](bool ok) {
        if (progress)
            progress->Complete(ok ? QStringLiteral("TIFF Converted")
                                  : QStringLiteral("TIFF Conversion Failed"));
        return ok;
    };
    const auto cancelled = [&] {
        // The destination is untouched: the pages written so far are in the working file.
        failed(procedure, QStringLiteral("Conversion of %1 cancelled").arg(shownName));
        return false;
    };
    // The source file's creation date is the date of pages that carry none.
    const QString fileDate = DateTagText(Common_Functions::GetFileCreationDate(source));
    QList<TiffFile::PageInfo> infos;
    QString infoError;
    PageConversion first;
    // The first method needs details for every page. If there are fewer than the page count, the
    // outcome is set by hand to a bad page, which leads to the second method: with details for 3
    // of 5 pages, page 4 is named as the bad one.
    if (TiffFile::pageInfos(source, &infos, &infoError) && infos.size() == pages) {
        first = WritePagesInSystemForm(source, infos, result.path(), forcedX, forcedY, fileDate, progress,
                                       firstPageReady);
    } else {
        first.result = PageConversion::BadPage;
        first.badPage = int(infos.size()) + 1;
        first.loadStatus = ImageControl::kLoadFailed;
        first.error = infoError;
    }
    // Cancelled and Failed end the conversion here. A bad page alone earns the second method, and
    // after full success result already holds the pages and goes straight to the move at the end.
    if (first.result == PageConversion::Cancelled) return cancelled();
    if (first.result == PageConversion::Failed) {
        failed(procedure, first.error);
        return finish(false);
    }
    // convertPage changes the append setting, so each way out below this line must put the
    // caller's value back.
    const bool append = control.appendOnSave();
    control.setSaveFileType(ImageControl::SaveFileType::Tiff);
    bool ok = true;
    if (first.result == PageConversion::BadPage) {
        // Second method: the pages from the last to the first, each saved alone and put in
        // front of those done so far.
        Debug_Code::LogMessage(
            QStringLiteral("Error %1 loading page number %2, retrying load uisng another method")
                .arg(first.loadStatus)
                .arg(first.badPage),
            Debug_Code::SevereWarning);
        if (!first.error.isEmpty()) Debug_Code::LogMessage(first.error, Debug_Code::SevereWarning);
        // Drops whatever the first method had written, because the second starts again from the
        // last page.
        QFile::resize(result.path(), 0);
        control.setSaveFileName(page.path());
        for (int p = pages; ok && p >= 1; --p) {
            if (progress && progress->UserCancelled()) {
                control.setAppendOnSave(append);
                return cancelled();
            }
            if (!control.load(source, p)) {
                // The code is taken before the status is reset, since the messages below still
                // need it.
                const int code = control.loadStatus();
                control.resetLoadStatus();
                QString prompt =
                    QStringLiteral(
                        "Fatal Error %1 loading page number %2, a partial image load has occured.\r\n\r\n")
                        .arg(code)
                        .arg(p);
                if (!errorsFolder.isEmpty())
                    prompt +=
                        QStringLiteral("Moving image: %1 to Errors folder: %2").arg(shownName, errorsFolder);
                Debug_Code::LoggedMsgBox(prompt, 0, QStringLiteral("Corrupt Image Load Error"));
                failed(procedure,
                       QStringLiteral("Error %1 loading page number %2, a partial image load has occured")
                           .arg(code)
                           .arg(p));
                moveCorruptFile(source, shownName, errorsFolder, procedure);
                // The line to record says that the file is moved to the errors folder, so nothing
                // is reported when there is no such folder.
                if (!errorsFolder.isEmpty() && partialLoadReport())
                    partialLoadReport()(
                        shownName, QStringLiteral("Error %1 loading page number %2, a partial image load "
                                                  "has occured. Moving image: %3 to Errors folder: %4")
                                       .arg(code)
                                       .arg(p)
                                       .arg(shownName, errorsFolder));
                control.setAppendOnSave(append);
                // One unreadable page fails the whole file. The pages already gathered in result
                // do not reach the destination.
                return finish(false);
            }
            // Warnings do not stop the page. Their lines are joined with semicolons to keep them
            // in one log entry.
            if (!control.loadWarnings().isEmpty())
                Debug_Code::LogMessage(
                    QStringLiteral("Page %1 of %2 read with warnings: %3")
                        .arg(p)
                        .arg(source,
                             control.loadWarnings().split(QLatin1Char('\n')).join(QStringLiteral("; "))),
                    Debug_Code::Warning);
            // With append off, each page replaces the one before it in the page file, which
            // therefore holds exactly one page when it is copied or inserted.
            ok = convertPage(control, forcedX, forcedY, false);
            if (ok) {
                QString error;
                // The last page becomes the start of result, and each earlier page goes in at
                // position 1. For three pages, result holds 3, then 2 and 3, then 1, 2 and 3.
                ok = p == pages ? Common_Functions::CopyFileOver(page.path(), result.path())
                                : ImageControl::insertPage(page.path(), result.path(), 1, &error);
                if (!ok) failed(procedure, error);
            }
        }
    }
    control.setAppendOnSave(append);
    if (!ok) return finish(false);
    // The only step that replaces the destination after a conversion. When the destination is the
    // source, the source has to stay readable until here, which is why the pages were gathered
    // elsewhere.
    return finish(Common_Functions::MoveFileOver(result.path(), destination) ||
                  failed(procedure, QStringLiteral("Cannot replace %1").arg(destination)));
}

bool CombineImageFiles(const QStringList& files, int32_t importResolution, const QString& outputFolder,
                       ImageControl& control, bool uncompressedColour, bool lossless,
                       const QString& outputName, ProgressReport* progress, int32_t defaultFileType,
                       CombineReport* report)
{
    const QString procedure = QStringLiteral("CombineImageFiles");
    if (files.isEmpty()) return failed(procedure, QStringLiteral("No files to combine"));
    const QStringList sorted = DateTime_Code::SortFilesByDate(files, true);
    // The default name comes from the first file after sorting, not the first in the caller's
    // list. The complete base name keeps inner dots: a.b.jpg gives a.b.tif.
    const QString name = outputName.isEmpty()
                             ? QFileInfo(sorted.first()).completeBaseName() + QStringLiteral(".tif")
                             : outputName;
    const QString output = FileSystem::BuildPath(outputFolder, name);
    if (progress)
        progress->ShowDialog(QStringLiteral("Combining Files"), true, QString(), false,
                             static_cast<int32_t>(sorted.size()), false, kProgressCloseDelay, true);
    const auto status = [progress](const QString& text, qsizetype step) {
        if (progress) progress->UpdateStatus(text, static_cast<int32_t>(step));
    };
    // On failure the window is closed first and why is logged; on success why is ignored.
    const auto finish = [progress, &procedure](bool ok, const QString& why) {
        if (progress)
            progress->Complete(ok ? QStringLiteral("Combine Succeeded") : QStringLiteral("Combine Failed"));
        return ok || failed(procedure, why);
    };
    // The combined file is built apart and replaces the output only when every file was
    // added (or, with a report, left out with its reason). An existing output is appended to, unless it is
    // one of the files being combined (it would then hold its own pages twice).
    WorkFile combined(QStringLiteral("tif"));
    if (!combined.ok()) return finish(false, QStringLiteral("No work file"));
    // Compared as files, not as text, since the same file can be named by different paths. Each
    // input is checked because one match is enough to rule out appending to the old output.
    bool outputIsInput = false;
    for (const QString& file : sorted)
        outputIsInput = outputIsInput || FileSystem::IsSameFile(file, output);
    if (QFileInfo::exists(output) && !outputIsInput &&
        !Common_Functions::CopyFileOver(output, combined.path()))
        return finish(false, QStringLiteral("Cannot read %1").arg(output));
    // Starts from an empty file when there is no old output or when its pages will come in as one
    // of the inputs.
    if (!QFileInfo::exists(output) || outputIsInput) QFile::resize(combined.path(), 0);
    // With a report, a file that cannot be converted is left out; one that was converted
    // but cannot be appended fails the whole combination (the output is what is broken).
    const auto refuse = [&](const QString& file, const QString& reason) {
        // Uses report without testing it, so it may be called only where report is set.
        Debug_Code::LogMessage(QStringLiteral("Leaving %1 out of %2: %3").arg(file, output, reason),
                               Debug_Code::SevereWarning);
        report->refused.append({file, reason});
    };
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        const QString& file = sorted[i];
        if (report) {
            // A file known to be unsuitable is left out before any conversion is tried. Without a
            // report this check is skipped, and the conversion itself decides.
            if (const QString why = ImportRefusalReason(file); !why.isEmpty()) {
                refuse(file, why);
                continue;
            }
        }
        int32_t type = GetImageFileType(file);
        if (type == UnknownFile) type = defaultFileType;
        status(QStringLiteral("Processing ") + file, i);
        // A fresh work file for each input, so that no pages of the one before can be appended
        // again.
        WorkFile converted(QStringLiteral("tif"));
        if (!converted.ok()) return finish(false, QStringLiteral("No work file for %1").arg(file));
        ConversionNotes notes;
        // The empty errors folder keeps an unreadable TIFF or PDF where it is. No progress window
        // is passed on, since this one counts files and a conversion would open it anew to count
        // pages.
        if (!ConvertToTif(file, converted.path(), importResolution, control, type, QString(), QString(),
                          nullptr, &notes)) {
            if (!report) return finish(false, QStringLiteral("Cannot add %1 to %2").arg(file, output));
            failed(procedure, QStringLiteral("Cannot add %1 to %2").arg(file, output));
            refuse(file, ConversionFailedReason());
            continue;
        }
        status(QStringLiteral("Appending ") + file, i);
        if (!AppendTiffToTiff(combined.path(), converted.path(), control, uncompressedColour, lossless))
            return finish(false, QStringLiteral("Cannot add %1 to %2").arg(file, output));
        if (report) {
            report->added << file;
            if (notes.cutShort) report->cutShort << file;
        }
    }
    // Checked before the move, so when every file was refused an existing output is left as it
    // was, even though its pages are already in combined.
    if (report && report->added.isEmpty())
        return finish(false, QStringLiteral("None of the files could be added to %1").arg(output));
    return finish(Common_Functions::MoveFileOver(combined.path(), output),
                  QStringLiteral("Cannot write %1").arg(output));
}
} // namespace Image_Code
