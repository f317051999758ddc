#pragma once
// The pages of a PDF from outside, read in the decode helper (platform/system/DecodeWorker)
// with its time and memory limits: a file that makes the PDF libraries hang, eat memory or
// crash costs that file, never the program.
//
// Two jobs run in the helper: "pdf-inspect" opens the file and tells its pages (size and
// largest image), "pdf-render" renders the pages asked for, each into a file of a work
// folder that the parent takes as soon as it is announced.

#include "platform/imaging/PixImage.h"
#include "platform/pdf/PdfPages.h"
#include "platform/system/DecodeWorker.h"

#include <QList>
#include <QSizeF>
#include <QString>

#include <functional>
#include <map>

namespace PdfImport {
struct PageInfo
{
    QSizeF points;             // page size in points; empty for a page without an area
    bool scanned = false;      // the page holds an image
    PdfPages::PageImage image; // its largest image, when scanned
};

struct RenderRequest
{
    int page = 0;
    double dpi = 0;
    bool bilevelScan = false;
};

class Document
{
public:
    explicit Document(const DecodeWorker::Options& options = DecodeWorker::Options());

    // Opens the file in the helper and reads its pages. False with the reason in *error;
    // limitPassed() then says whether the helper was stopped (time, memory, crash) rather
    // than the file refused as not a readable PDF.
    [[nodiscard]] bool open(const QString& path, QString* error = nullptr);
    [[nodiscard]] bool limitPassed() const { return m_limitPassed; }
    int pageCount() const { return int(m_pages.size()); }
    const PageInfo& page(int index) const { return m_pages.at(index); }

    // Renders the pages asked for, handed over in order. Each rendered page is handed to onPage with
    // its request index; a page the helper could not render comes with a null image and
    // the reason. A page too large for the size limits at the resolution asked for is
    // rendered at the largest resolution that fits: it comes with that resolution set and
    // a sentence saying so in problem. onPage returns false to stop. False when the helper failed before every
    // page was handed over (reason in *error, limitPassed() set as for open).
    //
    // Up to `workers` helpers render side by side, each a share of the pages under the
    // limits of its own (fewer when the pages are so large that their memory would pass
    // about 512 MB together). With whileWaiting, the calling thread runs it at least every
    // 20 ms while it waits for the next page (to keep a window's events going); it returns
    // false to stop. Stopped (by onPage or whileWaiting): false, stopped() set, every
    // helper ended and their files gone.
    using PageHandler = std::function<bool(int index, const PixImage& image, const QString& problem)>;
    using WaitHandler = std::function<bool()>;
    [[nodiscard]] bool render(const QList<RenderRequest>& requests, const PageHandler& onPage,
                              QString* error = nullptr, int workers = 1,
                              const WaitHandler& whileWaiting = WaitHandler());
    [[nodiscard]] bool stopped() const { return m_stopped; }
    // The helpers a render of these pages runs with at most `workers`.
    int helpersFor(const QList<RenderRequest>& requests, int workers) const;

private:
    DecodeWorker::Options m_options;
    QString m_path;
    QList<PageInfo> m_pages;
    bool m_limitPassed = false;
    bool m_stopped = false;
};

// The limits a PDF import runs under: each step (opening, each page) within two minutes,
// the helper's address space within 4 GB.
DecodeWorker::Options importOptions();
namespace Testing {
// Replaces the limits of importOptions(); returns the previous ones.
DecodeWorker::Options setImportOptions(const DecodeWorker::Options& options);
} // namespace Testing

// ---- The helper's side
// The jobs above by name, for the helper's job table.
std::map<QString, DecodeWorker::Job> jobs();
} // namespace PdfImport
