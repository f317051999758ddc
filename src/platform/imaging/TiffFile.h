#pragma once
// Page operations on multi-page TIFF files, pages numbered from 1.
//
// Pages that an operation does not change are copied without decoding: their tags are
// set again and their compressed strips copied byte for byte. Every write goes to a new
// file beside the target that replaces it only when complete, so a failed operation
// leaves the target as it was. Failures return false with a message in *error (library
// messages included); nothing is written to standard error.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace TiffFile {
struct PageInfo
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t bitsPerSample = 0;
    uint16_t samplesPerPixel = 0;
    int bitsPerPixel() const { return bitsPerSample * samplesPerPixel; }
    double xResolution = 0; // 0 when the page has none
    double yResolution = 0;
    uint16_t resolutionUnit = 0; // TIFF code: 1 none, 2 inch, 3 centimetre
    uint16_t compression = 0;    // TIFF code: 1 none, 4 CCITT G4, 5 LZW, ...
    uint16_t photometric = 0;
    uint16_t planarConfig = 1; // 1 samples together, 2 in separate planes
    uint16_t orientation = 1;  // TIFF code: 1 top left (upright)
    uint16_t extraSamples = 0; // alpha and other samples beyond the colour ones
    bool tiled = false;
    // Text tags Software (305) and DateTime (306), empty when the page has none.
    QString software;
    QString dateTime;
};

// The compressed data of a bilevel page that is one CCITT G4 strip written most
// significant bit first: the data a PDF carries unchanged under /CCITTFaxDecode /K -1.
struct FaxStrip
{
    QByteArray data;
    uint32_t width = 0;
    uint32_t height = 0;
    bool blackIsZero = false; // photometric MinIsBlack: the coded white runs are black
};
// False with *error empty when the page is not such a strip (another compression,
// several strips, another bit order, an orientation tag other than upright): the caller
// decodes it instead.
[[nodiscard]] bool readFaxStrip(const QString& file, int page, FaxStrip* strip, QString* error = nullptr);

// Number of pages; 0 (with *error set) when the file cannot be read as a TIFF.
int pageCount(const QString& file, QString* error = nullptr);

[[nodiscard]] bool pageInfo(const QString& file, int page, PageInfo* info, QString* error = nullptr);
// The information of every page, reading the file's directories once (no pixels).
[[nodiscard]] bool pageInfos(const QString& file, QList<PageInfo>* infos, QString* error = nullptr);

// A fingerprint of each page's pixels as stored: its compressed strips (or tiles) and
// the tags that say how they decode, hashed with a seed drawn once per process. A page
// and a byte-for-byte copy of it (every page operation here) have the same
// fingerprint, so what was measured on the one holds for the other. A page whose data
// cannot be read, or whose form is one this does not vouch for, has an empty one.
// Reads the directories once, in order, and every strip's bytes; no pixels are decoded.
// With textTag (an ASCII tag, 0 for none), the text of that tag is part of the
// fingerprint of a page that has it (one without it keeps its pixels' fingerprint): the
// fingerprint of what a page shows with the marks its tag carries.
[[nodiscard]] bool pageFingerprints(const QString& file, QList<QByteArray>* prints, QString* error = nullptr,
                                    uint32_t textTag = 0);

// The compressed strips (or tiles) of a page, byte for byte as stored.
[[nodiscard]] bool readRawStrips(const QString& file, int page, QList<QByteArray>* strips,
                                 QString* error = nullptr);

// Decodes pages of one file only to find damage: a page whose compressed data the
// library cannot decode without an error. The file stays open between pages; one
// checker per thread.
class PageChecker
{
public:
    explicit PageChecker(const QString& file);
    ~PageChecker();
    PageChecker(const PageChecker&) = delete;
    PageChecker& operator=(const PageChecker&) = delete;
    [[nodiscard]] bool decodes(int page, QString* error = nullptr);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Builds a TIFF page by page from pages of other TIFFs, each copied without decoding.
// The sources stay open between pages, so copying many pages of one file reads its
// directories once.
class PageWriter
{
public:
    PageWriter();
    ~PageWriter();
    PageWriter(const PageWriter&) = delete;
    PageWriter& operator=(const PageWriter&) = delete;

    // Starts destination (replacing it) in the byte order and the classic or BigTIFF
    // form of like; pageCount is the number of pages that will be added.
    [[nodiscard]] bool open(const QString& destination, const QString& like, int pageCount,
                            QString* error = nullptr);
    // Adds a page of source as the next page. Text tags in tags (Latin-1) replace the
    // page's own; resolution, when given, replaces its resolution tags. A failure leaves
    // the destination unusable: the caller abandons it.
    [[nodiscard]] bool addPage(const QString& source, int page, const QMap<uint32_t, QByteArray>& tags,
                               const PageInfo* resolution, QString* error = nullptr);
    // Finishes the file.
    [[nodiscard]] bool close(QString* error = nullptr);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// ASCII tag of a page (Software 305, DateTime 306, ...), cut at its first NUL and read
// as Latin-1. False with *error empty when the page lacks the tag.
[[nodiscard]] bool readTag(const QString& file, int page, uint32_t tag, QString* value,
                           QString* error = nullptr);

// Sets an ASCII tag of a page (written as Latin-1, cut at a NUL), replacing its value;
// the page's data and the other pages are unchanged. The tags that can be written are
// the text tags a page copy carries: 269-272, 285, 305, 306, 315, 316 and 33432.
[[nodiscard]] bool writeTag(const QString& file, int page, uint32_t tag, const QString& value,
                            QString* error = nullptr);

// Writes the given pages of source, in that order (repeats allowed), as destination.
// destination may be source (the file is then re-ordered in place).
[[nodiscard]] bool writePages(const QString& source, const QList<int>& pages, const QString& destination,
                              QString* error = nullptr);

// Removes page n; the later pages move down by one. The only page cannot be removed.
[[nodiscard]] bool deletePage(const QString& file, int page, QString* error = nullptr);

// Puts page 1 of source into destination so that it becomes page position; a position
// after the last page appends. A missing destination is created from that page.
[[nodiscard]] bool insertPage(const QString& source, const QString& destination, int position,
                              QString* error = nullptr);

// Puts every page of source into destination so that the first of them becomes page
// position, in their order; a position after the last page appends. A missing or empty
// destination becomes a copy of source's pages. The destination is replaced only by the
// complete new file.
[[nodiscard]] bool insertPages(const QString& source, const QString& destination, int position,
                               QString* error = nullptr);

// Adds page 1 of source as the new last page of destination (created when missing).
// The destination's existing pages and their bytes stay where they are.
[[nodiscard]] bool appendPage(const QString& source, const QString& destination, QString* error = nullptr);

// Adds page 1 of source at the end of an existing destination in place: only the new
// page's bytes are written and the last page's link to it. For files being built page
// by page; the page comes from a complete one-page file, so nothing but the file system
// can fail half-way.
[[nodiscard]] bool appendPageInPlace(const QString& source, const QString& destination,
                                     QString* error = nullptr);

// Writes pages first..last of source as destination (a new file, not source); with
// removeFromSource those pages are then taken out of source. When taking them out
// fails, destination is removed again and source is unchanged.
// Writes every page of the files, file after file, as destination (which may be one of
// them). Pages are copied without decoding.
[[nodiscard]] bool combine(const QStringList& files, const QString& destination, QString* error = nullptr);

[[nodiscard]] bool splitPages(const QString& source, int first, int last, const QString& destination,
                              bool removeFromSource, QString* error = nullptr);
} // namespace TiffFile
