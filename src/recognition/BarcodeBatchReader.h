#pragma once
// Reads the pages of a file for barcode separation on a pool of worker threads (one per
// core by default), each page through the barcode control's helper process, and hands the
// readings out in page order. Workers read a little ahead of the page last asked for, so a
// search that ends early wastes little. While the calling thread waits for a page it lets
// window events run (on the user-interface thread) and polls the progress window's Cancel.
// Pages read ahead that nobody asks for any more are given up: the reader's end and Cancel
// stop their helper processes at once instead of waiting for their readings.

#include "recognition/BCR_Code.h"
#include "recognition/BarcodeGlobals.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

class ProgressReport;

class BarcodeBatchReader : public BCR_Code::PageSource
{
public:
    // threads 0: one per core. pageLimit above 0 reads at most that many pages.
    BarcodeBatchReader(const QString& file, const BCR_Code::PageReadRequest& request, int threads = 0,
                       int32_t pageLimit = 0);
    // Stops the workers: readings still going on are abandoned (their helpers are stopped),
    // so this returns without waiting for pages nobody asked for.
    ~BarcodeBatchReader() override;
    BarcodeBatchReader(const BarcodeBatchReader&) = delete;
    BarcodeBatchReader& operator=(const BarcodeBatchReader&) = delete;

    // The pages of the file (0 when it cannot be read: pageCountError says why).
    int32_t pageCount() const override { return m_pageCount; }
    const QString& pageCountError() const { return m_pageCountError; }
    int threads() const { return int(m_workers.size()); }

    // Waits for page i (1-based) and returns its reading; nullopt once cancelled.
    std::optional<BCR_Code::PageRead> page(int32_t i) override;

    // "Reading barcodes: page n of m" after each page handed out; its Cancel stops the reading.
    void setProgress(ProgressReport* progress) { m_progress = progress; }
    void cancel();
    [[nodiscard]] bool cancelled() const;

private:
    void work();

    QString m_file;
    BCR_Code::PageReadRequest m_request;
    int32_t m_pageCount = 0;
    QString m_pageCountError;
    ProgressReport* m_progress = nullptr;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int32_t m_nextPage = 1;  // the next page a worker takes
    int32_t m_wanted = 0;    // the highest page asked for
    int32_t m_readAhead = 1; // pages read beyond the one asked for
    bool m_stop = false;
    bool m_cancelled = false;
    // Set when the readings in progress are no longer wanted; the helpers watch it.
    std::atomic<bool> m_abandoned{false};
    std::map<int32_t, BCR_Code::PageRead> m_done;
    std::vector<std::thread> m_workers;
};

namespace BCR_Code {
// One document of a separated batch: its first page in the file, its page count, whether
// separation delimited it (false: page 1 had no barcode and no fixed page count applied)
// and the values the search left.
struct SeparatedDocument
{
    int32_t firstPage = 0;
    int32_t pageCount = 0;
    bool delimited = false;
    BarcodeGlobals values;
};

// Separates the whole batch: the first document as FindDocumentWithBarcode delimits it,
// then again from the page after it, to the last page. Each page is read once. Returns the
// documents in order; empty when cancelled. Leaves Barcodes() as the last search left it.
std::vector<SeparatedDocument> SeparateBatch(BarcodeBatchReader& pages, const SeparationSettings& settings);
} // namespace BCR_Code
