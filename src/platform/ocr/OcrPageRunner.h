#pragma once
// Recognises many pages off the calling thread, in parallel up to the machine's cores
// (one engine per worker, each with Tesseract's own threading off), and hands the results
// back in page order.
//
// Pages come from a loader called on the worker threads (so reading and decoding run in
// parallel too), or as images. pageRecognised is emitted on the runner's thread, for
// page 0, 1, 2 ... in that order, as soon as each page and all before it are done;
// finished follows the last. cancel() stops the pages being read at once and starts no
// more; finished then says cancelled. Deleting the runner cancels and waits.

#include "platform/ocr/OcrEngine.h"

#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class OcrPageRunner : public QObject
{
    Q_OBJECT
public:
    // Fills *page with page index (from 0); false with *error when it cannot.
    using PageLoader = std::function<bool(int index, PixImage* page, QString* error)>;

    explicit OcrPageRunner(QObject* parent = nullptr);
    ~OcrPageRunner() override;

    void setLanguage(const QString& language) { m_language = language; } // default "eng"
    void setOutputMode(int32_t mode) { m_mode = mode; }                  // default page mode
    // Workers to use (default: the machine's cores); never more than pages.
    void setMaxWorkers(int workers) { m_maxWorkers = workers; }
    static int defaultWorkers();

    // Starts; false when a run is still going.
    [[nodiscard]] bool start(int pageCount, PageLoader loader);
    [[nodiscard]] bool start(const QList<PixImage>& pages);
    void cancel();
    [[nodiscard]] bool isRunning() const;
    // Waits for the workers, then delivers what is left (signals included) on this thread.
    void wait();

    // The results so far, in page order (a page not read has ok false).
    QList<Ocr::PageResult> results() const;
    int workersUsed() const { return m_workersUsed; }

    // Runs the pages on this thread's behalf and returns when all are done.
    static QList<Ocr::PageResult> recogniseAll(int pageCount, const PageLoader& loader,
                                               const QString& language, int32_t mode, int maxWorkers = 0);

Q_SIGNALS:
    void pageRecognised(int index, const Ocr::PageResult& result);
    void finished(bool cancelled);

private:
    struct Run;
    void deliver();
    static void work(const std::shared_ptr<Run>& run);

    QString m_language = QStringLiteral("eng");
    int32_t m_mode = Ocr::PageMode;
    int m_maxWorkers = 0;
    int m_workersUsed = 0;
    std::shared_ptr<Run> m_run;
    std::vector<std::thread> m_threads;
    bool m_finishedSent = true;
};
