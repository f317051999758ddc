/*
 * Shares the pages of a run out among worker threads and puts their results back into page order.
 * start() builds a Run that the runner and its workers own together; each worker claims page
 * numbers from an atomic counter, stores its results under the lock and posts deliver() calls to
 * the runner's thread. deliver() emits from the front as far as pages are done, and sends finished
 * once the workers have left too. The runner's own members have no lock, so its non-static methods
 * belong on one thread.
 */
#include "platform/ocr/OcrPageRunner.h"

#include "platform/ocr/OcrEnginePool.h"

#include <QMetaObject>
#include <QPointer>
#include <QThread>

struct OcrPageRunner::Run
{
    int pageCount = 0;
    PageLoader loader;
    QString language;
    int32_t mode = Ocr::PageMode;
    std::atomic<int> next{0};
    std::atomic<bool> cancelled{false};
    std::atomic<int> workersLeft{0};
    std::mutex mutex; // guards results, done, delivered
    std::vector<Ocr::PageResult> results;
    // Packs its flags as bits, so neighbouring pages share a byte and even writes for different
    // pages need the lock.
    std::vector<bool> done;
    int delivered = 0;
    // Tells the runner's thread that a page is done (null for recogniseAll).
    std::function<void()> notify;
};

OcrPageRunner::OcrPageRunner(QObject* parent) : QObject(parent) {}

OcrPageRunner::~OcrPageRunner()
{
    // The joins keep the QObject alive for as long as a worker may still post to it. Destroying a
    // std::thread that was not joined would also end the program.
    if (m_run) m_run->cancelled = true;
    for (std::thread& t : m_threads)
        if (t.joinable()) t.join();
}

int OcrPageRunner::defaultWorkers()
{
    return std::max(1, QThread::idealThreadCount());
}

void OcrPageRunner::work(const std::shared_ptr<Run>& run)
{
    QString error;
    OcrEnginePool::Lease engine = OcrEnginePool::instance().acquire(run->language, &error);
    for (;;) {
        const int index = run->next.fetch_add(1);
        if (index >= run->pageCount) break;
        Ocr::PageResult result;
        // Pages left after a cancel are still claimed and marked done, without being loaded.
        // Otherwise deliver() would stop at the first gap and finished would not come.
        if (run->cancelled) {
            result.stopped = true;
            result.error = QStringLiteral("Cancelled.");
        } else if (!engine) {
            result.error = error;
        } else {
            PixImage page;
            QString loadError;
            if (!run->loader(index, &page, &loadError)) {
                result.error =
                    loadError.isEmpty() ? QStringLiteral("The page could not be read.") : loadError;
            } else {
                result = engine->recognise(page, run->mode, [&run](int32_t) { return !run->cancelled; });
            }
        }
        {
            std::lock_guard<std::mutex> lock(run->mutex);
            run->results[size_t(index)] = std::move(result);
            run->done[size_t(index)] = true;
        }
        if (run->notify) run->notify();
    }
    // The engine goes back before the worker signs off, so a run started from finished can find it
    // idle in the pool.
    engine.reset();
    run->workersLeft.fetch_sub(1);
    // The notice for the last page can arrive while workersLeft is still above 0, so deliver()
    // needs this one to send finished.
    if (run->notify) run->notify();
}

bool OcrPageRunner::start(int pageCount, PageLoader loader)
{
    if (isRunning()) return false;
    for (std::thread& t : m_threads)
        if (t.joinable()) t.join();
    m_threads.clear();

    auto run = std::make_shared<Run>();
    run->pageCount = std::max(0, pageCount);
    run->loader = std::move(loader);
    run->language = m_language;
    run->mode = m_mode;
    run->results.resize(size_t(run->pageCount));
    run->done.assign(size_t(run->pageCount), false);
    QPointer<OcrPageRunner> self(this);
    run->notify = [self]() {
        QMetaObject::invokeMethod(
            self.data(),
            [self]() {
                if (self) self->deliver();
            },
            Qt::QueuedConnection);
    };
    m_run = run;
    m_finishedSent = false;
    const int wanted = m_maxWorkers > 0 ? m_maxWorkers : defaultWorkers();
    // With 8 wanted and 3 pages, 3 workers start. With no pages 1 still starts, because its
    // closing notice is what leads to finished.
    m_workersUsed = std::max(1, std::min(wanted, run->pageCount));
    run->workersLeft = m_workersUsed;
    for (int i = 0; i < m_workersUsed; ++i)
        m_threads.emplace_back([run]() { work(run); });
    return true;
}

bool OcrPageRunner::start(const QList<PixImage>& pages)
{
    // The lambda holds its own copy of the list. A null page returns false without an error text,
    // so work() fills in its own message.
    return start(int(pages.size()), [pages](int index, PixImage* page, QString*) {
        *page = pages.at(index);
        return !page->isNull();
    });
}

void OcrPageRunner::cancel()
{
    if (m_run) m_run->cancelled = true;
}

bool OcrPageRunner::isRunning() const
{
    return !m_finishedSent;
}

void OcrPageRunner::wait()
{
    for (std::thread& t : m_threads)
        if (t.joinable()) t.join();
    // Notices still queued after this find m_finishedSent set and do nothing.
    deliver();
}

void OcrPageRunner::deliver()
{
    const std::shared_ptr<Run> run = m_run;
    if (!run || m_finishedSent) return;
    for (;;) {
        Ocr::PageResult result;
        int index = 0;
        {
            std::lock_guard<std::mutex> lock(run->mutex);
            // If page 1 is done before page 0, nothing is emitted yet; the notice for page 0 then
            // sends both.
            if (run->delivered >= run->pageCount || !run->done[size_t(run->delivered)]) break;
            index = run->delivered++;
            result = run->results[size_t(index)];
        }
        // Emitted with the lock released, because a slot may call results(), which takes the same
        // mutex.
        Q_EMIT pageRecognised(index, result);
        if (m_run != run) return; // a slot started another run
    }
    bool allDone = false;
    {
        std::lock_guard<std::mutex> lock(run->mutex);
        allDone = run->delivered >= run->pageCount && run->workersLeft == 0;
    }
    // A slot may have called wait(), whose nested deliver() has already sent finished; the second
    // test keeps it to one.
    if (allDone && !m_finishedSent) {
        m_finishedSent = true;
        Q_EMIT finished(run->cancelled);
    }
}

QList<Ocr::PageResult> OcrPageRunner::results() const
{
    QList<Ocr::PageResult> list;
    if (!m_run) return list;
    std::lock_guard<std::mutex> lock(m_run->mutex);
    for (const Ocr::PageResult& r : m_run->results)
        list.append(r);
    return list;
}

QList<Ocr::PageResult> OcrPageRunner::recogniseAll(int pageCount, const PageLoader& loader,
                                                   const QString& language, int32_t mode, int maxWorkers)
{
    // notify stays empty here, so no signals are involved; after the joins the results can be read
    // without the lock.
    auto run = std::make_shared<Run>();
    run->pageCount = std::max(0, pageCount);
    run->loader = loader;
    run->language = language;
    run->mode = mode;
    run->results.resize(size_t(run->pageCount));
    run->done.assign(size_t(run->pageCount), false);
    const int wanted = maxWorkers > 0 ? maxWorkers : defaultWorkers();
    const int workers = std::max(1, std::min(wanted, run->pageCount));
    run->workersLeft = workers;
    std::vector<std::thread> threads;
    for (int i = 0; i < workers; ++i)
        threads.emplace_back([run]() { work(run); });
    for (std::thread& t : threads)
        t.join();
    return QList<Ocr::PageResult>(run->results.begin(), run->results.end());
}
