/*
 * Builds a new TIFF in the system's form from the pages of another one. WritePagesInSystemForm
 * first decides for each page whether its stored data can be copied or has to be encoded again,
 * and gives these decisions to a PageQueue. The queue's threads claim pages in order, test or
 * encode them and post a result, while the calling thread waits for the results in page order and
 * alone writes the output. Results, claim counter and stop flag are shared under one mutex. The
 * queue has to be ready() before start().
 */
#include "capture/Image_Code_TiffConversion.h"

#include "capture/Image_Code_SystemTiff.h"
#include "capture/Image_Code_TiffPages.h"
#include "capture/Image_Code_WorkFiles.h"
#include "capture/ProgressReport.h"
#include "foundation/Debug_Code.h"
#include "foundation/Trap.h"
#include "platform/imaging/ImageControl.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Image_Code {
namespace {
// TIFF codes of the page descriptions.
constexpr uint16_t kNone = 1, kG4 = 4, kLzw = 5, kJpeg = 7;
constexpr uint16_t kMinIsWhite = 0, kMinIsBlack = 1, kRgb = 2, kYCbCr = 6;

// How far the encoding threads may run ahead of the page being written.
constexpr int kLeadPerWorker = 4;

[[nodiscard]] bool isGrey(uint16_t photometric)
{
    return photometric == kMinIsWhite || photometric == kMinIsBlack;
}

// A page encoded anew by a worker, into its own one-page file.
struct EncodedPage
{
    // wait() sleeps as long as a page is Pending, so a worker has to leave another state for the
    // page it claimed. LoadFailed ends up as BadPage, Failed as a plain failure.
    enum State { Pending, Done, LoadFailed, Failed };
    State state = Pending;
    int loadStatus = 0;
    QString error;
    QString warnings; // the image library's, about a page that loaded
};

// Decodes page of source, brings it into the system's form as convertPage does (without
// logging: it runs on a worker thread) and saves it alone as target.
EncodedPage encodePage(ImageControl& control, const QString& source, int page, const CompressionRule& rule,
                       int32_t forcedX, int32_t forcedY, const QString& fileDate, const QString& target)
{
    EncodedPage done;
    if (!control.load(source, page)) {
        done.state = EncodedPage::LoadFailed;
        done.loadStatus = control.loadStatus();
        done.error = control.lastError();
        // This control also loads the worker's later pages, so the status is copied out first and
        // then cleared.
        control.resetLoadStatus();
        return done;
    }
    done.warnings = control.loadWarnings();
    SetTiffSaveCompression(control, rule.uncompressedColour, rule.lossless);
    const int unit = control.resolutionUnit();
    // The same repairs as NormaliseResolution makes, which logs. They come before the resampling
    // because that refuses a page whose resolution is 0.
    if (unit < 1 || unit > 3) control.setResolutionUnit(2);
    if (control.xResolution() == 0) control.setXResolution(200);
    if (control.yResolution() == 0) control.setYResolution(200);
    if (forcedX > 0 && forcedY > 0 && !ResampleToResolution(control, forcedX, forcedY)) {
        done.state = EncodedPage::Failed;
        done.error = QStringLiteral("Cannot bring page %1 of %2 to %3 x %4 dpi")
                         .arg(page)
                         .arg(source)
                         .arg(forcedX)
                         .arg(forcedY);
        return done;
    }
    const QMap<uint32_t, QByteArray> tags =
        SystemTagsFor(control.tagValue(kSoftwareTag).value_or(QString()),
                      control.tagValue(kDateTimeTag).value_or(QString()), fileDate, false);
    for (auto it = tags.cbegin(); it != tags.cend(); ++it) {
        DropResult(control.deleteTag(it.key()), "a page may carry no such tag yet");
        // A page is never saved without the tags that tell it is in the system's form.
        if (!control.addTag(it.key(), ImageControl::kTagTypeAscii, QString::fromLatin1(it.value()))) {
            done.state = EncodedPage::Failed;
            done.error = QStringLiteral("the tag %1 could not be set: %2").arg(it.key()).arg(control.lastError());
            return done;
        }
    }
    control.setSaveFileType(ImageControl::SaveFileType::Tiff);
    control.setSaveFileName(target);
    control.setAppendOnSave(false);
    if (!control.save()) {
        done.state = EncodedPage::Failed;
        done.error = control.lastError();
        return done;
    }
    done.state = EncodedPage::Done;
    return done;
}

// The pages of the conversion, shared by the worker threads and the writing thread: a
// page carried over is only decoded to find damage (its data is copied as it is stored);
// any other page is encoded anew into its own file.
class PageQueue
{
public:
    // Results and files are indexed like encode, from 0. A page that is carried over keeps a null
    // file pointer; the work files for the others exist before a thread runs.
    PageQueue(const QString& source, const std::vector<bool>& encode, const CompressionRule& rule,
              int32_t forcedX, int32_t forcedY, const QString& fileDate)
        : m_source(source), m_encode(encode), m_rule(rule), m_forcedX(forcedX), m_forcedY(forcedY),
          m_fileDate(fileDate), m_results(encode.size()), m_files(encode.size())
    {
        for (size_t i = 0; i < encode.size(); ++i)
            if (encode[i]) m_files[i] = std::make_unique<WorkFile>(QStringLiteral("tif"));
    }
    // WritePagesInSystemForm can return early with threads still running. Joining them here keeps
    // them from using members that are gone, and destroying a std::thread that is still joinable
    // would end the program.
    ~PageQueue() { stop(); }
    PageQueue(const PageQueue&) = delete;
    PageQueue& operator=(const PageQueue&) = delete;

    [[nodiscard]] bool ready() const
    {
        return std::all_of(m_files.begin(), m_files.end(), [](const auto& f) { return !f || f->ok(); });
    }

    void start(int workers)
    {
        // More threads than pages would find nothing to claim: 8 asked for with 3 pages gives 3.
        // The inner max keeps the bounds valid for a document without pages.
        workers = std::clamp(workers, 1, std::max(1, int(m_encode.size())));
        for (int i = 0; i < workers; ++i)
            m_threads.emplace_back([this, workers] { run(workers); });
    }

    // Workers finish the page they are on and then leave. The flag is set under the mutex, so a
    // worker about to sleep cannot miss it; the lock is released before the joins because a worker
    // needs it to post its last result.
    void stop()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        for (std::thread& t : m_threads)
            t.join();
        m_threads.clear();
    }

    // Waits for the page at index (from 0); while waiting, keeps the window's events
    // flowing when asked to.
    EncodedPage wait(size_t index, bool processEvents)
    {
        std::unique_lock lock(m_mutex);
        m_taken = std::max(m_taken, index);
        m_changed.notify_all();
        while (m_results[index].state == EncodedPage::Pending) {
            if (processEvents) {
                // The lock is given up while events run, so that workers can post results
                // meanwhile. The wait of at most 20 ms brings the loop back to the events even if
                // no page is finished.
                lock.unlock();
                QCoreApplication::processEvents();
                lock.lock();
                m_changed.wait_for(lock, std::chrono::milliseconds(20));
            } else {
                m_changed.wait(lock);
            }
        }
        return m_results[index];
    }

    // The file a page was encoded into.
    QString file(size_t index) const { return m_files[index] ? m_files[index]->path() : QString(); }

private:
    void run(int workers)
    {
        ImageControl control;
        TiffFile::PageChecker checker(m_source);
        for (;;) {
            size_t index = 0;
            {
                std::unique_lock lock(m_mutex);
                // Pages done far ahead of the one being written only take room.
                m_changed.wait(lock, [&] {
                    // With 2 workers the lead is 8 pages: while index 0 is awaited, indexes 0 to 8
                    // may be claimed, and index 9 is held back until wait() asks for index 1.
                    // Having no page left also ends the sleep, so that the thread can finish.
                    return m_stop || m_next >= m_encode.size() ||
                           m_next <= m_taken + size_t(kLeadPerWorker * workers);
                });
                if (m_stop || m_next >= m_encode.size()) return;
                index = m_next++;
            }
            const int page = int(index) + 1;
            EncodedPage done;
            if (m_encode[index]) {
                done = encodePage(control, m_source, page, m_rule, m_forcedX, m_forcedY, m_fileDate,
                                  m_files[index]->path());
            } else if (checker.decodes(page, &done.error)) {
                done.state = EncodedPage::Done;
            } else {
                done.state = EncodedPage::LoadFailed;
                done.loadStatus = ImageControl::kLoadFailed;
            }
            {
                // The result is posted after the page's file is complete; the writing thread opens
                // that file once the state is no longer Pending.
                std::lock_guard lock(m_mutex);
                m_results[index] = done;
            }
            m_changed.notify_all();
        }
    }

    const QString m_source;
    // Not changed after construction, so the threads read it without the lock. The flags of a
    // vector<bool> share storage, so writing even different ones from several threads would be a
    // data race.
    const std::vector<bool> m_encode;
    const CompressionRule m_rule;
    const int32_t m_forcedX, m_forcedY;
    const QString m_fileDate;
    std::vector<EncodedPage> m_results;
    std::vector<std::unique_ptr<WorkFile>> m_files;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    size_t m_next = 0;
    size_t m_taken = 0;
    bool m_stop = false;
};
} // namespace

CompressionRule JobCompressionRule()
{
    CompressionRule rule;
    if (JobSettings_Class* job = CurrentJobIfLoaded()) {
        rule.uncompressedColour = job->UseUncompressedColourTIFS();
        rule.lossless = job->UseLosslessCompression();
    }
    return rule;
}

// Compares the stored form with what SetTiffSaveCompression would choose, so the two have to
// change together. When the answer is false, the page is encoded again.
bool CarriesOverUnchanged(const TiffFile::PageInfo& page, const CompressionRule& rule)
{
    if (page.planarConfig != 1 || page.orientation != 1 || page.extraSamples != 0) return false;
    if (page.bitsPerSample == 1 && page.samplesPerPixel == 1)
        return isGrey(page.photometric) && page.compression == kG4;
    if (page.bitsPerSample != 8) return false;
    // Uncompressed wins over lossless when both are set. With neither, an 8-bit LZW page does not
    // match kJpeg and is encoded again.
    const uint16_t wanted = rule.uncompressedColour ? kNone : rule.lossless ? kLzw : kJpeg;
    if (page.compression != wanted) return false;
    if (page.samplesPerPixel == 1) return isGrey(page.photometric);
    // YCbCr is accepted for JPEG data only; an LZW page in YCbCr is encoded again even when the
    // rule asks for LZW.
    if (page.samplesPerPixel == 3)
        return page.photometric == kRgb || (page.photometric == kYCbCr && wanted == kJpeg);
    return false;
}

TiffFile::PageInfo NormalisedResolution(const TiffFile::PageInfo& page)
{
    TiffFile::PageInfo result = page;
    if (result.resolutionUnit < 1 || result.resolutionUnit > 3) result.resolutionUnit = 2;
    if (!(result.xResolution > 0)) result.xResolution = 200;
    if (!(result.yResolution > 0)) result.yResolution = 200;
    return result;
}

// A value that is 0, negative or not a number is ignored and the core count used. PageQueue::start
// lowers the figure when there are fewer pages.
int ConversionWorkers()
{
    bool set = false;
    const int chosen = qEnvironmentVariableIntValue("VELMORA_CONVERT_WORKERS", &set);
    if (set && chosen > 0) return chosen;
    // The cores this process may use: under taskset or a container's CPU limit, not the machine's.
    return std::max(1, QThread::idealThreadCount());
}

PageConversion WritePagesInSystemForm(const QString& source, const QList<TiffFile::PageInfo>& pages,
                                      const QString& result, int32_t forcedX, int32_t forcedY,
                                      const QString& fileDate, ProgressReport* progress,
                                      const FirstPageReady& firstPageReady)
{
    PageConversion outcome;
    const int count = int(pages.size());
    const CompressionRule rule = JobCompressionRule();
    // Both values are needed. A forced resolution may change the pixels, so then no page is
    // copied, whatever its compression.
    const bool forced = forcedX > 0 && forcedY > 0;
    std::vector<bool> encode(size_t(count), false);
    for (int p = 1; p <= count; ++p)
        encode[size_t(p - 1)] = forced || !CarriesOverUnchanged(pages[p - 1], rule);
    PageQueue queue(source, encode, rule, forcedX, forcedY, fileDate);
    if (!queue.ready()) {
        outcome.error = QStringLiteral("No work files for the pages of %1").arg(source);
        return outcome;
    }
    queue.start(ConversionWorkers());

    const int step = std::max(1, count / 100);
    TiffFile::PageWriter writer;
    if (!writer.open(result, source, count, &outcome.error)) return outcome;
    for (int p = 1; p <= count; ++p) {
        // Tested before the wait, so a click that arrives while wait() processes events takes
        // effect at the next page.
        if (progress && progress->UserCancelled()) {
            outcome.result = PageConversion::Cancelled;
            return outcome;
        }
        const TiffFile::PageInfo& page = pages[p - 1];
        const size_t index = size_t(p - 1);
        const EncodedPage done = queue.wait(index, progress != nullptr);
        // Results are taken in page order, so badPage is the first bad page even if a worker met a
        // later one sooner.
        if (done.state == EncodedPage::LoadFailed) {
            // The page's data cannot be read as it is stored.
            outcome.result = PageConversion::BadPage;
            outcome.badPage = p;
            outcome.loadStatus = done.loadStatus;
            outcome.error = done.error;
            return outcome;
        }
        if (done.state != EncodedPage::Done) {
            outcome.error = done.error;
            return outcome;
        }
        if (!done.warnings.isEmpty())
            Debug_Code::LogMessage(
                QStringLiteral("Page %1 of %2 read with warnings: %3")
                    .arg(p)
                    .arg(source, done.warnings.split(QLatin1Char('\n')).join(QStringLiteral("; "))),
                Debug_Code::Warning);
        // Called for encoded pages too, though their files already carry the tags: encodePage
        // works without logging, and the decisions are logged here in page order.
        const QMap<uint32_t, QByteArray> tags = SystemTagsFor(page.software, page.dateTime, fileDate, true);
        // Page 1 also goes into a file of its own for the caller to show at once.
        const bool preview = p == 1 && count > 1 && firstPageReady;
        std::unique_ptr<WorkFile> firstPage;
        TiffFile::PageWriter firstPageWriter;
        QString error;
        if (preview) {
            firstPage = std::make_unique<WorkFile>(QStringLiteral("tif"));
            if (!firstPage->ok() || !firstPageWriter.open(firstPage->path(), source, 1, &error)) {
                outcome.error =
                    error.isEmpty() ? QStringLiteral("No work file for page 1 of %1").arg(source) : error;
                return outcome;
            }
        }
        if (!encode[index]) {
            const TiffFile::PageInfo resolution = NormalisedResolution(page);
            const bool retagged = resolution.resolutionUnit != page.resolutionUnit ||
                                  resolution.xResolution != page.xResolution ||
                                  resolution.yResolution != page.yResolution;
            if (!writer.addPage(source, p, tags, retagged ? &resolution : nullptr, &error) ||
                (preview &&
                 !firstPageWriter.addPage(source, p, tags, retagged ? &resolution : nullptr, &error))) {
                outcome.result = PageConversion::BadPage;
                outcome.badPage = p;
                outcome.loadStatus = ImageControl::kLoadFailed;
                outcome.error = error;
                return outcome;
            }
        } else {
            // encodePage has set tags and resolution already, so the one page of its file is added
            // without changes.
            if (!writer.addPage(queue.file(index), 1, {}, nullptr, &error) ||
                (preview && !firstPageWriter.addPage(queue.file(index), 1, {}, nullptr, &error))) {
                outcome.error = error;
                return outcome;
            }
            // The page has been added to the output by now. Emptying its file at once keeps the
            // disk room down to the pages the workers are ahead, instead of the whole document.
            QFile::resize(queue.file(index), 0);
        }
        if (preview) {
            if (!firstPageWriter.close(&error)) {
                outcome.error = error;
                return outcome;
            }
            firstPageReady(firstPage->path(), count);
        }
        // A hundred steps at most: each one lets the window draw itself.
        if (progress && p < count && p % step == 0)
            progress->UpdateStatus(QStringLiteral("Page %1 of %2").arg(p).arg(count), p);
    }
    queue.stop();
    if (!writer.close(&outcome.error)) return outcome;
    outcome.result = PageConversion::Done;
    return outcome;
}
} // namespace Image_Code
