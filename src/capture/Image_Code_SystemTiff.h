#pragma once
// The system's own TIFF form and its two tags: every page saved again with the job's
// compression, a usable resolution, tag 306 (DateTime, "yyyy/MM/dd hh:mm:ss") and tag
// 305 (Software, "Velmora" and the program's major and minor version). A TIFF that
// already carries this version's software tag and a date is copied unchanged. Files of
// other kinds (JPEG, BMP, GIF, PNG, PDF) are converted into that form.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class ImageControl;
class ProgressReport;

namespace Image_Code {
struct CombineReport;

// What a conversion found out about its input besides success.
struct ConversionNotes
{
    // The input ends before its picture does (a JPEG or GIF cut short): what it holds was
    // converted and the rest of its page is white paper.
    bool cutShort = false;
};

inline constexpr uint32_t kSoftwareTag = 305;
inline constexpr uint32_t kDateTimeTag = 306;

// "Velmora 1.0" for this program.
QString SoftwareTagText();
// The date of tag 306 as the system writes it.
QString DateTagText(const QDateTime& date);

// Sets a text tag of the page in the control. An existing tag 306 holding a date and an
// existing tag 305 equal to text (ignoring case) are kept. With saveNow the page is then
// saved to the control's save file name.
[[nodiscard]] bool AddCustomTIFF_Tag(ImageControl& control, bool saveNow, uint32_t tag, int32_t type,
                                     const QString& text);
[[nodiscard]] bool AddSoftwareTiffTag(ImageControl& control, bool saveNow);

// The page's date: tag 306 of page 1 of a TIFF when it holds one, else the file's
// creation date; now when neither can be had. An empty or missing path reads the
// control's file with the given type.
QDateTime GetImageDate(ImageControl& control, const QString& path, int32_t fileType = 0);
QString GetImageDateText(ImageControl& control, const QString& path, int32_t fileType = 0);

// Called on the converting thread once page 1 of a TIFF is in the system's form, with a
// one-page file holding just that page (removed when the conversion ends: copy it to keep
// it). The other pages go on converting on worker threads meanwhile.
using FirstPageReady = std::function<void(const QString& onePageFile, int pageCount)>;

// Told when a TIFF is moved into the errors folder because one of its pages could not be
// read part-way through the conversion: the display name and the line to record ("Error
// <code> loading page number <page>, a partial image load has occured. Moving image:
// <display name> to Errors folder: <folder>"). The routing pickup installs one for its
// conversions, so that the routing logs list the file.
using PartialLoadReport = std::function<void(const QString& shownName, const QString& line)>;
// Installs report for as long as it lives; the one before comes back after.
class PartialLoadReportScope
{
public:
    explicit PartialLoadReportScope(PartialLoadReport report);
    ~PartialLoadReportScope();
    PartialLoadReportScope(const PartialLoadReportScope&) = delete;
    PartialLoadReportScope& operator=(const PartialLoadReportScope&) = delete;

private:
    PartialLoadReport m_previous;
};

// True for a file in the system's form; false for one whose pages cannot be read.
[[nodiscard]] bool isVelmoraTIFF(const QString& file, ImageControl& control);

// Any input file into a TIFF in the system's form, by its type (0: from the extension).
// A PDF's or a TIFF's conversion shows its pages in the progress window when one is given.
// notes (when given) receives what the conversion found out about the input.
// firstPageReady is passed on to a TIFF's conversion (ConvertTIFFtoVelmoraTIFF).
[[nodiscard]] bool ConvertToTif(const QString& input, const QString& output, int32_t importResolution,
                                ImageControl& control, int32_t fileType = 0,
                                const QString& errorsFolder = QString(),
                                const QString& displayName = QString(), ProgressReport* progress = nullptr,
                                ConversionNotes* notes = nullptr, const FirstPageReady& firstPageReady = {});
// Page 1 of a JPEG, BMP, GIF or PNG into a one-page TIFF. A file cut short is converted
// with what it holds, logged as a severe warning and noted in notes.
[[nodiscard]] bool ConvertImageToTIFF(const QString& imageFile, const QString& tiffFile,
                                      ImageControl& control, int32_t importResolution,
                                      ConversionNotes* notes = nullptr);
// A TIFF into the system's form; forced resolutions (both above 0) resample every page.
// Pages whose compression and depth already suit the job are carried over as they are
// (tags 305 and 306 added); the others are encoded anew, on all cores. A file with a page
// that cannot be read is moved into errorsFolder (when given). With a progress window the
// pages are counted off and Cancel stops the conversion (false, destination untouched).
// firstPageReady, when given, gets page 1 of a file of several pages that is converted
// as soon as that page is done (not for a file copied as it is, nor one that takes the
// second method after a damaged page).
[[nodiscard]] bool ConvertTIFFtoVelmoraTIFF(const QString& source, const QString& destination,
                                            ImageControl& control, int32_t forcedX = 0, int32_t forcedY = 0,
                                            const QString& errorsFolder = QString(),
                                            const QString& displayName = QString(),
                                            ProgressReport* progress = nullptr,
                                            const FirstPageReady& firstPageReady = {});
// Converts every file and appends it to outputFolder/outputName (empty: the first file's
// name with the extension "tif"), oldest file first. An existing output is appended to.
// With a progress window it shows "Combining Files" with a step per file ("Processing "
// and "Appending " with the file) and ends with "Combine Succeeded" or "Combine Failed".
// defaultFileType stands for extensions without a type of their own.
// Without report, a file that cannot be converted fails the whole combination. With
// report, such a file is left out and listed in report->refused with its reason (the
// files that went in and those cut short are listed too); the combination then fails
// only when no file could be added or the output cannot be written.
[[nodiscard]] bool CombineImageFiles(const QStringList& files, int32_t importResolution,
                                     const QString& outputFolder, ImageControl& control,
                                     bool uncompressedColour, bool lossless,
                                     const QString& outputName = QString(),
                                     ProgressReport* progress = nullptr, int32_t defaultFileType = 1,
                                     CombineReport* report = nullptr);
} // namespace Image_Code
