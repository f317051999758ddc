#pragma once
// The image control: one page image in memory, the file and page it came from, how it
// is saved, its TIFF text tags and one level of undo. Pages are numbered from 1.
//
// Windows and procedures hold one control per page view, thumbnail or off-screen image.
// Loading follows the page-then-file order callers use: setPageNumber() chooses the
// page, setFileName() loads it ("" unloads). A failed load leaves the control empty and
// sets loadStatus() until resetLoadStatus().
//
// TIFF compression codes as callers pass them: 0 none, 3 the bilevel compression (CCITT
// G4), 4 LZW, 5 Deflate (lossless, for pages that also get a text layer) and 6 JPEG.
// A code that does not suit the page is mapped to one that keeps every pixel (see
// ImageFiles::SaveOptions).

#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/ImageOps.h"
#include "platform/imaging/PixImage.h"

#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class ImageControl
{
public:
    enum class SaveFileType { Tiff, Jpeg, Bmp, Gif, Png };
    static constexpr int kTiffUncompressed = 0;
    static constexpr int kTiffBilevel = 3;
    static constexpr int kTiffLzw = 4;
    static constexpr int kTiffDeflate = 5;
    static constexpr int kTiffJpeg = 6;
    // TIFF type of a text tag.
    static constexpr int kTagTypeAscii = 2;
    // loadStatus() after a failed load.
    static constexpr int kLoadFailed = 1;

    // --- loading -----------------------------------------------------------------
    QString fileName() const { return m_fileName; }
    int pageNumber() const { return m_page; }
    void setPageNumber(int page) { m_page = page; }
    // Loads pageNumber() of file; "" unloads. False (and loadStatus() set) on failure.
    [[nodiscard]] bool setFileName(const QString& file);
    [[nodiscard]] bool load(const QString& file, int page);
    void unload();
    int loadStatus() const { return m_loadStatus; }
    // Why the last load, save or change of the page that failed did so.
    QString lastError() const { return m_lastError; }
    // The image library's warnings about the last page loaded that did not stop it (a tag
    // it dropped...), one per line; empty when it had none.
    QString loadWarnings() const { return m_loadWarnings; }
    // The last page loaded came from a file cut short: only the part the file holds is
    // the picture, the rest is white paper (ImageFiles::lastReadCutShort).
    [[nodiscard]] bool loadCutShort() const { return m_loadCutShort; }
    void resetLoadStatus();

    // Pages in a file (0 when it cannot be read).
    static int pageCount(const QString& file, QString* error = nullptr);

    // --- the page ----------------------------------------------------------------
    [[nodiscard]] bool hasImage() const { return !m_image.isNull(); }
    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }
    int bitsPerPixel() const { return m_image.bitsPerPixel(); }
    double xResolution() const { return m_image.xResolution(); }
    double yResolution() const { return m_image.yResolution(); }
    int resolutionUnit() const { return m_image.resolutionUnit(); }
    void setXResolution(double dpi) { m_image.setResolution(dpi, m_image.yResolution()); }
    void setYResolution(double dpi) { m_image.setResolution(m_image.xResolution(), dpi); }
    void setResolutionUnit(int unit) { m_image.setResolutionUnit(unit); }

    const PixImage& image() const { return m_image; }
    // Copy of the page ("copy handle").
    PixImage copyImage() const { return m_image; }
    // Replaces the page ("assign handle"); while a merge is started the image is painted
    // into the working area instead.
    void assignImage(const PixImage& image);
    // Replaces the page with a canvas of one colour.
    [[nodiscard]] bool createBlank(int width, int height, int bits, QColor fill);

    // --- changes of the page (in place; false leaves the page as it was) -------------
    // Positive degrees turn the page anticlockwise (the page menu's "-90" passes 90).
    [[nodiscard]] bool negate();
    [[nodiscard]] bool mirror();
    [[nodiscard]] bool rotate(double degrees);
    [[nodiscard]] bool resize(int width, int height);
    [[nodiscard]] bool crop(const QRect& rect);
    // mode 0 white margins, 1 dark scanner edges, 2 both.
    [[nodiscard]] bool autoBorderCrop(double tolerance, int mode);
    // The dark scanner edges painted white, the page keeping its size.
    [[nodiscard]] bool whitenDarkEdges(double tolerance);
    // dither 4 error diffusion, otherwise a mid-grey threshold.
    [[nodiscard]] bool convertTo1Bit(int dither);
    // 1 bit for reading text (ImageOps::reduceForText).
    [[nodiscard]] bool reduceForText();
    // The printed frame taken out of a zone (ImageOps::removeFrame).
    [[nodiscard]] bool removeFrame(ImageOps::FrameFound* found = nullptr);
    // The isolated specks of a zone of text removed (ImageOps::removeIsolatedSpecks).
    [[nodiscard]] bool removeIsolatedSpecks(int maxSide);
    qint64 countColour(const QColor& colour) const;
    [[nodiscard]] bool colourRange(const QColor& low, const QColor& high, const QColor& newColour);
    [[nodiscard]] bool fill(const QRect& rect, const QColor& colour);
    // size 1 fine (1 x 1), 3 rough (3 x 3).
    [[nodiscard]] bool despeckle(int size);
    [[nodiscard]] bool thicken();
    [[nodiscard]] bool thin();
    // type 0 normal pages, 1 fax pages; *angle gets the turn applied (as rotate counts).
    [[nodiscard]] bool deskew(int type, double* angle = nullptr);
    // Pages below 300 dpi brought up to 300 dpi for recognition.
    [[nodiscard]] bool lowResolutionEnhancement();

    // --- saving ------------------------------------------------------------------
    QString saveFileName() const { return m_saveFileName; }
    void setSaveFileName(const QString& file) { m_saveFileName = file; }
    SaveFileType saveFileType() const { return m_saveType; }
    void setSaveFileType(SaveFileType type) { m_saveType = type; }
    int tiffCompression() const { return m_tiffCompression; }
    void setTiffCompression(int code) { m_tiffCompression = code; }
    // Grey pages are always written 8 bits deep; the switch is kept for the callers
    // that set it.
    [[nodiscard]] bool save8Bit() const { return m_save8Bit; }
    void setSave8Bit(bool on) { m_save8Bit = on; }
    // JPEG quantisation factors (lower keeps more detail) and chroma subsampling
    // (0 none, 1 or 2 halved).
    void setJpegFactors(int luminance, int chrominance, int subsampling);
    int jpegLuminance() const { return m_jpegLuminance; }
    int jpegChrominance() const { return m_jpegChrominance; }
    int jpegSubsampling() const { return m_jpegSubsampling; }
    [[nodiscard]] bool appendOnSave() const { return m_appendOnSave; }
    void setAppendOnSave(bool on) { m_appendOnSave = on; }
    // Saves the page as saveFileName(): replacing it, or with appendOnSave() as a new
    // last page of a TIFF. The page's text tags are written with it.
    [[nodiscard]] bool save();

    // --- TIFF text tags of the page (kept from the loaded page, written on save) ---
    std::optional<QString> tagValue(uint32_t tag) const;
    [[nodiscard]] bool deleteTag(uint32_t tag);
    // Only text tags (type 2) can be added; other types are refused.
    [[nodiscard]] bool addTag(uint32_t tag, int type, const QString& text);
    const ImageFiles::PageTags& tags() const { return m_tags; }

    // --- undo --------------------------------------------------------------------
    [[nodiscard]] bool undoEnabled() const { return m_undoEnabled; }
    void setUndoEnabled(bool on);
    [[nodiscard]] bool canUndo() const { return m_undo.has_value(); }
    // Restores the page as it was before the last change; one level.
    [[nodiscard]] bool undo();

    // --- working area and merging ---------------------------------------------------
    void setWorkingArea(const QRect& area) { m_workingArea = area; }
    void clearWorkingArea() { m_workingArea = QRect(); }
    QRect workingArea() const { return m_workingArea; }
    void startMerge() { m_merging = true; }
    void finishMerge() { m_merging = false; }
    [[nodiscard]] bool merging() const { return m_merging; }

    // --- TIFF page files ---------------------------------------------------------
    // Puts page 1 of source into destination at position (later pages move up; a
    // position past the end appends).
    [[nodiscard]] static bool insertPage(const QString& source, const QString& destination, int position,
                                         QString* error = nullptr);
    // Removes page n of file (later pages move down).
    [[nodiscard]] static bool deletePage(const QString& file, int page, QString* error = nullptr);
    // Writes file anew with only its pages, dropping anything else it carried.
    [[nodiscard]] static bool compact(const QString& source, const QString& destination,
                                      QString* error = nullptr);

private:
    // Keeps the page for undo before a change (when undo is on).
    void rememberForUndo();

    ImageFiles::SaveOptions saveOptions() const;
    // Applies a change to the page, keeping the old page for undo when it worked; when it
    // fails, lastError() says "Cannot <what> ..." and which page.
    [[nodiscard]] bool applyChange(const char* what, const std::function<bool(PixImage&)>& op);

    PixImage m_image;
    ImageFiles::PageTags m_tags;
    QString m_fileName;
    int m_page = 1;
    int m_loadStatus = 0;
    QString m_lastError;
    QString m_loadWarnings;
    bool m_loadCutShort = false;

    QString m_saveFileName;
    SaveFileType m_saveType = SaveFileType::Tiff;
    int m_tiffCompression = kTiffBilevel;
    bool m_save8Bit = false;
    int m_jpegLuminance = 24;
    int m_jpegChrominance = 30;
    int m_jpegSubsampling = 2;
    bool m_appendOnSave = false;

    bool m_undoEnabled = false;
    std::optional<PixImage> m_undo;

    QRect m_workingArea;
    bool m_merging = false;
};
