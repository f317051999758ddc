#pragma once
// The page-by-page part of converting a TIFF from elsewhere into the system's form.
//
// A page whose compression and depth already are what the job's rule would give it is
// carried over as it is: its compressed data and tags copied, the tags 305 and 306 added
// or kept by their rules and a missing or unusable resolution set in its tags. Such a
// page is still decoded once (without keeping its pixels) so that damaged data is found
// as a conversion that decodes every page finds it. The other pages are decoded and
// encoded again. Both happen on worker threads (one image control each); every page is
// written in page order.

#include "capture/Image_Code_SystemTiff.h"
#include "platform/imaging/TiffFile.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <cstdint>

class ProgressReport;

namespace Image_Code {
// The job's compression settings, read once on the calling thread.
struct CompressionRule
{
    bool uncompressedColour = false;
    bool lossless = false;
};
CompressionRule JobCompressionRule();

// True when the page, decoded and saved with the rule (SetTiffSaveCompression), would be
// written with its present compression and depth: a bilevel G4 page, or an 8-bit grey or
// 24-bit colour page stored uncompressed, LZW or JPEG as the rule asks. The page must be
// upright, with its samples together and without extra (alpha) samples.
[[nodiscard]] bool CarriesOverUnchanged(const TiffFile::PageInfo& page, const CompressionRule& rule);

// The resolution a page gets from NormaliseResolution: a unit outside 1 to 3 becomes
// inches, a missing horizontal or vertical resolution 200.
TiffFile::PageInfo NormalisedResolution(const TiffFile::PageInfo& page);

// The text tags a page with these tags 305 and 306 gets (those that change), by the keep
// rules of AddCustomTIFF_Tag: a date already there stays, otherwise fileDate; a software
// text equal to this version's (ignoring case) stays. With log, the decisions are logged
// as AddCustomTIFF_Tag logs them.
QMap<uint32_t, QByteArray> SystemTagsFor(const QString& software, const QString& date,
                                         const QString& fileDate, bool log);

// Threads that encode pages: one per core, or VELMORA_CONVERT_WORKERS when set (for
// timing runs).
int ConversionWorkers();

struct PageConversion
{
    enum Result { Done, BadPage, Failed, Cancelled };
    Result result = Failed;
    int badPage = 0;    // BadPage: the first page that could not be read
    int loadStatus = 0; // BadPage: the image control's load status for it
    QString error;      // Failed: why
};

// Writes every page of source in the system's form as the file result (replacing it).
// forcedX and forcedY (both above 0) resample every page to that resolution. fileDate is
// the tag 306 text for pages without a date. With progress, a step per page is shown and
// Cancel is honoured between pages. firstPageReady (when given, and the file has more
// than one page) gets page 1 as soon as it is converted.
PageConversion WritePagesInSystemForm(const QString& source, const QList<TiffFile::PageInfo>& pages,
                                      const QString& result, int32_t forcedX, int32_t forcedY,
                                      const QString& fileDate, ProgressReport* progress,
                                      const FirstPageReady& firstPageReady = {});
} // namespace Image_Code
