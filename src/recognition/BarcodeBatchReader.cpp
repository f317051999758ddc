/*
 * Worker threads read pages ahead into m_done while page() hands them out by number, both sides
 * waiting on m_changed under m_mutex. Raising m_wanted lets the workers take further pages, and
 * storing a reading wakes the caller. m_stop and m_cancelled end the workers' loops, while
 * m_abandoned reaches the readings already under way. SeparateBatch runs one search after another
 * over the same reader, each through a view that starts at the next document.
 */
#include "recognition/BarcodeBatchReader.h"

#include "capture/Pages_Code.h"
#include "capture/ProgressReport.h"
#include "platform/imaging/ImageFiles.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>

BarcodeBatchReader::BarcodeBatchReader(const QString& file, const BCR_Code::PageReadRequest& request,
                                       int threads, int32_t pageLimit)
    : m_file(file), m_request(request)
{
    // The request points into this object, which works because the reader cannot be copied and
    // joins its workers before it goes.
    m_request.options.cancel = &m_abandoned;
    m_pageCount = std::max(0, ImageFiles::pageCount(file, &m_pageCountError));
    if (pageLimit > 0) m_pageCount = std::min(m_pageCount, pageLimit);
    const int n = threads > 0 ? threads : std::max(1, QThread::idealThreadCount());
    // No more workers than pages: 8 threads for 3 pages give 3 workers and a read-ahead of 6.
    const int workers = std::max(1, std::min(n, int(m_pageCount)));
    // Each worker has a page in hand and one more waiting, so no core idles between pages.
    m_readAhead = 2 * workers;
    if (m_pageCount < 1) return;
    m_workers.reserve(size_t(workers));
    for (int i = 0; i < workers; ++i)
        m_workers.emplace_back([this] { work(); });
}

BarcodeBatchReader::~BarcodeBatchReader()
{
    {
        // Set under the lock, or a worker between its check and its wait could miss the
        // notification and the join would hang.
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_abandoned = true;
    m_changed.notify_all();
    for (std::thread& t : m_workers)
        t.join();
}

void BarcodeBatchReader::work()
{
    for (;;) {
        int32_t page = 0;
        {
            std::unique_lock lock(m_mutex);
            // With 4 workers and nothing asked for yet, pages 1 to 8 may be taken; page(1) then
            // opens page 9.
            m_changed.wait(lock, [this] {
                return m_stop || m_cancelled || m_nextPage > m_pageCount ||
                       m_nextPage <= m_wanted + m_readAhead;
            });
            if (m_stop || m_cancelled || m_nextPage > m_pageCount) return;
            page = m_nextPage++;
        }
        // Read without the lock, so the other workers and page() can go on meanwhile.
        BCR_Code::PageRead read = BCR_Code::ReadPageForSeparation(m_file, page, m_request);
        {
            const std::lock_guard lock(m_mutex);
            m_done.emplace(page, std::move(read));
        }
        m_changed.notify_all();
    }
}

std::optional<BCR_Code::PageRead> BarcodeBatchReader::page(int32_t i)
{
    const bool uiThread =
        QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    std::optional<BCR_Code::PageRead> read;
    {
        std::unique_lock lock(m_mutex);
        if (i < 1 || i > m_pageCount) return std::nullopt;
        if (i > m_wanted) {
            m_wanted = i;
            m_changed.notify_all();
        }
        for (;;) {
            if (m_cancelled) return std::nullopt;
            const auto done = m_done.find(i);
            if (done != m_done.end()) {
                // Copied rather than moved, so a later search can ask for the same page without a
                // new reading.
                read = done->second;
                break;
            }
            if (!uiThread) {
                m_changed.wait(lock);
                continue;
            }
            // The window stays alive while the workers read: its events run between short waits.
            m_changed.wait_for(lock, std::chrono::milliseconds(30));
            // Handlers run by processEvents may call cancel() or cancelled(), which take this same
            // non-recursive mutex.
            lock.unlock();
            QCoreApplication::processEvents();
            const bool cancelledThere = m_progress && m_progress->UserCancelled();
            lock.lock();
            if (cancelledThere) {
                m_cancelled = true;
                m_abandoned = true;
            }
        }
    }
    if (m_progress) {
        m_progress->UpdateStatus(QStringLiteral("Reading barcodes: page %1 of %2").arg(i).arg(m_pageCount),
                                 i);
        if (m_progress->UserCancelled()) cancel();
    }
    // A Cancel noticed just now discards even the reading already in hand.
    if (cancelled()) return std::nullopt;
    return read;
}

void BarcodeBatchReader::cancel()
{
    {
        const std::lock_guard lock(m_mutex);
        m_cancelled = true;
    }
    m_abandoned = true;
    m_changed.notify_all();
}

bool BarcodeBatchReader::cancelled() const
{
    const std::lock_guard lock(m_mutex);
    return m_cancelled;
}

namespace BCR_Code {
namespace {
// The pages of the batch from first on, numbered from 1.
class PagesFrom : public PageSource
{
public:
    PagesFrom(BarcodeBatchReader& pages, int32_t first) : m_pages(pages), m_first(first) {}
    // With 10 pages and first 4, the view has 7 pages and its page 1 is page 4 of the file.
    int32_t pageCount() const override { return m_pages.pageCount() - m_first + 1; }
    std::optional<PageRead> page(int32_t i) override { return m_pages.page(m_first + i - 1); }

private:
    BarcodeBatchReader& m_pages;
    int32_t m_first;
};
} // namespace

std::vector<SeparatedDocument> SeparateBatch(BarcodeBatchReader& pages, const SeparationSettings& settings)
{
    std::vector<SeparatedDocument> documents;
    int32_t first = 1;
    while (first <= pages.pageCount()) {
        PagesFrom rest(pages, first);
        SeparatedDocument d;
        d.firstPage = first;
        d.delimited = FindDocumentWithBarcode(rest, settings);
        if (pages.cancelled()) return {};
        d.values = Barcodes();
        // At least one page, so the loop moves on even when the search leaves a count of 0.
        d.pageCount = std::max(1, d.values.BarcodeDocumentPageCount);
        first += d.pageCount;
        documents.push_back(d);
    }
    return documents;
}
} // namespace BCR_Code
