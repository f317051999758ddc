/*
 * Lists and renders the pages of a PDF in helpers run through DecodeWorker, so that a time limit,
 * a memory limit or a crash ends a helper and comes back as a result. The two job functions run in
 * the helper and answer in text lines; the Document methods start them and parse those lines.
 * Rendering spreads the requests over several helpers, each with a thread of its own, which leave
 * pages as raw files in a temporary folder. The calling thread takes the pages strictly in request
 * order and deletes each file, and that deletion lets the helper go on. Job names, line layouts
 * and the raw page layout must stay the same on both sides.
 */
#include "platform/pdf/PdfImport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>

#include <malloc.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace PdfImport {
namespace {
// Rendered pages the helper may keep waiting in the work folder before it waits for the
// parent to take them (a colour page at 300 dpi is about 35 MB).
constexpr int kPagesAhead = 3;
// While it waits for the parent to take its pages, the helper says so this often, so that
// its time limit counts its own work only.
constexpr int kWaitingLineMs = 1000;
// Large page buffers stay with the helper between pages instead of going back to the
// system and coming back page by page (each new page then costs a page fault per 4 KB).
constexpr int kReusedBlockBytes = 256 << 20;
// The helpers at work at once use about this much memory together at most (each holds
// about three copies of its largest page).
constexpr qint64 kHelpersMemoryBytes = qint64(512) << 20;
// First field of every page file; readPage refuses a file that starts with anything else.
const QByteArray kPageMagic = "velmora-page";

// The readers on both sides compare with "1" exactly, so any other text counts as false.
QString flag(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// A rendered page as a file: a text line "velmora-page <width> <height> <QImage format>
// <colours> <colour>..." and the image's lines, raw.
[[nodiscard]] bool writePage(const QImage& image, const QString& path)
{
    // The final name appears only once the file is whole; a write that fails midway leaves just
    // the ".part" file.
    QFile file(path + QStringLiteral(".part"));
    if (!file.open(QIODevice::WriteOnly)) return false;
    // A grey page of 2480 x 3508 pixels without a colour table gives "velmora-page 2480 3508 24
    // 0". The colour count tells readPage how many fields must follow.
    QByteArray header = kPageMagic + ' ' + QByteArray::number(image.width()) + ' ' +
                        QByteArray::number(image.height()) + ' ' + QByteArray::number(int(image.format())) +
                        ' ' + QByteArray::number(image.colorCount());
    for (QRgb c : image.colorTable())
        header += ' ' + QByteArray::number(c);
    header += '\n';
    if (file.write(header) != header.size()) return false;
    // Bytes of one row without the padding QImage adds to reach a multiple of four: a bilevel row
    // of 2481 pixels takes (2481 + 7) / 8 = 311 bytes here, but 312 in memory. Rows are therefore
    // written one by one, not as one block.
    const qsizetype bytes = (qsizetype(image.width()) * image.depth() + 7) / 8;
    for (int y = 0; y < image.height(); ++y)
        if (file.write(reinterpret_cast<const char*>(image.constScanLine(y)), bytes) != bytes) return false;
    file.close();
    // QFile::rename does not overwrite, so an earlier file of that name has to go first.
    QFile::remove(path);
    return QFile::rename(path + QStringLiteral(".part"), path);
}

// Gives a null image for whatever does not match the layout of writePage, including a file that
// ends early; render then reports the page as unreadable.
QImage readPage(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QImage();
    const QList<QByteArray> header = file.readLine(64 * 1024).trimmed().split(' ');
    if (header.size() < 5 || header[0] != kPageMagic) return QImage();
    // Text that is no number becomes 0, which the checks below refuse for width, height and
    // format.
    const int width = header[1].toInt(), height = header[2].toInt(), format = header[3].toInt(),
              colours = header[4].toInt();
    const auto f = QImage::Format(format);
    // The field count must match exactly, so that the colour loop cannot index past the header: a
    // bilevel page with two colours has 5 + 2 = 7 fields.
    if (width < 1 || height < 1 || colours < 0 || header.size() != 5 + colours ||
        (f != QImage::Format_Mono && f != QImage::Format_Grayscale8 && f != QImage::Format_RGB32))
        return QImage();
    QImage image(width, height, f);
    if (image.isNull()) return QImage();
    QList<QRgb> table;
    for (int i = 0; i < colours; ++i)
        table << QRgb(header[5 + i].toUInt());
    if (!table.isEmpty()) image.setColorTable(table);
    // Must stay the same formula as in writePage, or every row after the first would be read
    // shifted.
    const qsizetype bytes = (qsizetype(width) * image.depth() + 7) / 8;
    for (int y = 0; y < height; ++y)
        if (file.read(reinterpret_cast<char*>(image.scanLine(y)), bytes) != bytes) return QImage();
    return image;
}

// Helper side of Document::open: first "pages <count>", then one line for each page, numbered from
// 0, such as "page 0 595 842 1 2480 3508 1" (size in points, scanned, image size in pixels,
// bilevel).
int inspectJob(const QStringList& arguments)
{
    if (arguments.size() != 1) return DecodeWorker::fail(QStringLiteral("pdf-inspect <file>"));
    PdfPages pdf;
    QString error;
    if (!pdf.open(arguments[0], &error)) return DecodeWorker::fail(error);
    DecodeWorker::reportLine(QStringLiteral("pages %1").arg(pdf.pageCount()));
    for (int page = 0; page < pdf.pageCount(); ++page) {
        const QSizeF points = pdf.pageSize(page);
        PdfPages::PageImage image;
        const bool scanned = pdf.largestImage(page, &image);
        // The image fields are sent for a page without an image too, because open accepts only
        // lines of exactly eight fields.
        DecodeWorker::reportLine(QStringLiteral("page %1 %2 %3 %4 %5 %6 %7")
                                     .arg(page)
                                     .arg(points.width())
                                     .arg(points.height())
                                     .arg(flag(scanned))
                                     .arg(image.width)
                                     .arg(image.height)
                                     .arg(flag(image.bilevel)));
    }
    return 0;
}

// Helper side of Helpers::run. Pages are reported by their position in the request list, not by
// their page number in the PDF, and each request ends in one "page" or one "blank" line, in list
// order, unless the job fails.
int renderJob(const QStringList& arguments)
{
    mallopt(M_MMAP_THRESHOLD, kReusedBlockBytes);
    // Twice 256 MB is 536,870,912, which fits the int mallopt takes; with a block size of 1 GB the
    // product would overflow.
    mallopt(M_TRIM_THRESHOLD, 2 * kReusedBlockBytes);
    if (arguments.size() != 3)
        return DecodeWorker::fail(QStringLiteral("pdf-render <file> <folder> <requests>"));
    QFile requestFile(arguments[2]);
    if (!requestFile.open(QIODevice::ReadOnly))
        return DecodeWorker::fail(QStringLiteral("Cannot read %1").arg(arguments[2]));
    QList<RenderRequest> requests;
    while (!requestFile.atEnd()) {
        const QList<QByteArray> parts = requestFile.readLine().trimmed().split(' ');
        // A line without exactly three fields gets no position of its own, so the requests after
        // it move up by one.
        if (parts.size() != 3) continue;
        requests.append({parts[0].toInt(), parts[1].toDouble(), parts[2] == "1"});
    }
    PdfPages pdf;
    QString error;
    if (!pdf.open(arguments[0], &error)) return DecodeWorker::fail(error);
    const QDir folder(arguments[1]);
    // Page files handed over that were still there at the last look; a file that has vanished was
    // taken by the parent.
    QStringList waiting;
    for (qsizetype i = 0; i < requests.size(); ++i) {
        const RenderRequest& r = requests[i];
        // A page too large for the limits at the resolution asked for (a poster) is
        // rendered at the largest resolution that fits, and the parent told so.
        double dpi = r.dpi;
        // Only a page inside the document has a size to ask for; any other index goes to
        // renderImage unchanged.
        if (r.page >= 0 && r.page < pdf.pageCount()) {
            const QSizeF points = pdf.pageSize(r.page);
            const double fitting = PdfPages::fittingDpi(points, r.dpi);
            if (fitting > 0 && fitting < r.dpi) {
                dpi = fitting;
                // Sent ahead of the page's own line, because the parent holds the note until that
                // line comes. The page number is given from 1, for people. An A0 page of 2384 x
                // 3370 points at 600 dpi is named as 19867 x 28083 pixels.
                DecodeWorker::reportLine(
                    QStringLiteral(
                        "note %1 Page %2 is too large to render at %3 dpi (%4 x %5 pixels); it was "
                        "rendered at %6 dpi")
                        .arg(i)
                        .arg(r.page + 1)
                        .arg(r.dpi)
                        .arg(std::round(points.width() / 72.0 * r.dpi))
                        .arg(std::round(points.height() / 72.0 * r.dpi))
                        .arg(dpi));
            }
        }
        const QImage image = pdf.renderImage(r.page, dpi, r.bilevelScan, &error);
        if (image.isNull()) {
            // A page that cannot be rendered does not end the job; the line keeps the count in
            // step, so that the parent moves on to the next request.
            DecodeWorker::reportLine(QStringLiteral("blank %1 %2").arg(i).arg(error));
            continue;
        }
        // The parent takes the files in order and removes them; do not run far ahead.
        waiting.erase(std::remove_if(waiting.begin(), waiting.end(),
                                     [](const QString& f) { return !QFile::exists(f); }),
                      waiting.end());
        // With three files untaken, the page just rendered stays in memory until one of them
        // disappears, so at most three files and one image are held. The folder is looked at every
        // 5 ms.
        for (auto waited = std::chrono::steady_clock::now(); waiting.size() >= kPagesAhead;) {
            QThread::msleep(5);
            if (std::chrono::steady_clock::now() - waited > std::chrono::milliseconds(kWaitingLineMs)) {
                DecodeWorker::reportLine(QStringLiteral("waiting"));
                waited = std::chrono::steady_clock::now();
            }
            waiting.erase(std::remove_if(waiting.begin(), waiting.end(),
                                         [](const QString& f) { return !QFile::exists(f); }),
                          waiting.end());
        }
        const QString path = folder.filePath(QStringLiteral("page%1.raw").arg(i));
        // Unlike a page that does not render, a failed write ends the whole job, and the pages
        // after it are not tried.
        if (!writePage(image, path)) return DecodeWorker::fail(QStringLiteral("Cannot write %1").arg(path));
        waiting << path;
        // Sent only after the rename, so the parent never opens a half-written file. The path
        // comes last because it may contain spaces; the parent takes the rest of the line.
        DecodeWorker::reportLine(QStringLiteral("page %1 %2 %3").arg(i).arg(dpi, 0, 'g', 10).arg(path));
    }
    return 0;
}

// One shared set of limits, made at the first call and handed out by reference, so that
// setImportOptions can replace it.
DecodeWorker::Options& currentOptions()
{
    static DecodeWorker::Options options = [] {
        DecodeWorker::Options o;
        o.timeoutMs = 120000;
        // The cast comes before the shift because 4 << 30 does not fit an int.
        o.memoryLimitBytes = int64_t(4) << 30;
        return o;
    }();
    return options;
}
} // namespace

// Returns a copy, which a later setImportOptions does not change.
DecodeWorker::Options importOptions()
{
    return currentOptions();
}

// Returns the options in force until now, so that a test can put them back afterwards.
DecodeWorker::Options Testing::setImportOptions(const DecodeWorker::Options& options)
{
    const DecodeWorker::Options previous = currentOptions();
    currentOptions() = options;
    return previous;
}

Document::Document(const DecodeWorker::Options& options) : m_options(options) {}

// Forgets the pages of an earlier open first; after any failure the page list is empty.
bool Document::open(const QString& path, QString* error)
{
    m_path = path;
    m_pages.clear();
    m_limitPassed = false;
    // Stays -1 when the helper sends no "pages" line, which the check at the end refuses.
    int count = -1;
    const DecodeWorker::Result result =
        DecodeWorker::run(QStringLiteral("pdf-inspect"), {path}, m_options, [&](const QString& line) {
            const QStringList parts = line.split(QLatin1Char(' '));
            if (parts.size() == 2 && parts[0] == QLatin1String("pages")) {
                count = parts[1].toInt();
            } else if (parts.size() == 8 && parts[0] == QLatin1String("page") &&
                       parts[1].toInt() == m_pages.size()) {
                PageInfo info;
                info.points = QSizeF(parts[2].toDouble(), parts[3].toDouble());
                info.scanned = parts[4] == QLatin1String("1");
                info.image.width = parts[5].toInt();
                info.image.height = parts[6].toInt();
                info.image.bilevel = parts[7] == QLatin1String("1");
                m_pages.append(info);
            }
            return true;
        });
    if (result.outcome != DecodeWorker::Outcome::Done) {
        // Set when the helper was ended by a limit or crashed, not when it reported an error
        // itself.
        m_limitPassed = result.outcome == DecodeWorker::Outcome::TimedOut ||
                        result.outcome == DecodeWorker::Outcome::OutOfMemory ||
                        result.outcome == DecodeWorker::Outcome::Crashed;
        m_pages.clear();
        if (error)
            *error = result.outcome == DecodeWorker::Outcome::Failed
                         ? result.message
                         : DecodeWorker::describe(result, path, m_options);
        return false;
    }
    // A PDF with no pages is refused here as well.
    if (count < 1 || m_pages.size() != count) {
        m_pages.clear();
        if (error) *error = QStringLiteral("%1: the page list could not be read").arg(path);
        return false;
    }
    return true;
}

namespace {
// A page as one helper hands it over.
struct Delivery
{
    // Pending until the helper reports; a Page has a file to read and remove, a Blank has only its
    // problem.
    enum State { Pending, Page, Blank };
    State state = Pending;
    QString file;
    double dpi = 0;
    // For a Blank the reason it has no image; for a Page a note on a lowered resolution, or empty.
    QString problem;
};

// The helpers of one render, each with its share of the pages, and the pages they hand
// over, taken in page order by the calling thread.
class Helpers
{
public:
    // The count must be at least 1, since requests are dealt out by remainder; helpersFor sees to
    // that. Eight requests for three helpers give the shares 0 3 6, 1 4 7 and 2 5.
    Helpers(const QString& path, const QList<RenderRequest>& requests, const DecodeWorker::Options& options,
            int count)
        : m_path(path), m_requests(requests), m_options(options), m_deliveries(size_t(requests.size())),
          m_results(size_t(count)), m_finished(size_t(count), false), m_shares(size_t(count))
    {
        // Points the helpers' cancel flag at the member that stop() sets, in place of one in the
        // options passed in.
        m_options.cancel = &m_cancel;
        // Every helper takes every count-th page, so that they go through the document side
        // by side and the pages come in nearly in order.
        for (qsizetype i = 0; i < requests.size(); ++i)
            m_shares[size_t(i % count)].push_back(int(i));
    }
    // The threads use this object's members and its folder, so they must be joined before those
    // go; destroying a thread not yet joined would also end the program.
    ~Helpers() { stop(); }
    Helpers(const Helpers&) = delete;
    Helpers& operator=(const Helpers&) = delete;

    // May return false with some helpers already running; the destructor stops those.
    [[nodiscard]] bool start(QString* error)
    {
        if (!m_folder.isValid()) {
            if (error) *error = QStringLiteral("No work folder for the pages of %1").arg(m_path);
            return false;
        }
        // Each helper gets its own request file and page folder: all number their files from 0, so
        // in one folder their page0.raw would collide.
        for (size_t w = 0; w < m_shares.size(); ++w) {
            const QString name = m_folder.filePath(QStringLiteral("requests%1").arg(w));
            QFile file(name);
            if (!file.open(QIODevice::WriteOnly)) {
                if (error) *error = QStringLiteral("No work folder for the pages of %1").arg(m_path);
                return false;
            }
            // A list cut short (a full disk) would leave its pages out of the import unseen.
            bool written = true;
            for (int index : m_shares[w]) {
                const RenderRequest& r = m_requests[index];
                const QByteArray line = QStringLiteral("%1 %2 %3\n")
                                            .arg(r.page)
                                            .arg(r.dpi, 0, 'g', 10)
                                            .arg(flag(r.bilevelScan))
                                            .toUtf8();
                // The write stands first so that it runs in any case, while an earlier failure is
                // kept.
                written = file.write(line) == line.size() && written;
            }
            // Flushed before closing because a full disk may show only when the buffered bytes go
            // out.
            written = file.flush() && written;
            file.close();
            if (!written || file.error() != QFileDevice::NoError) {
                if (error)
                    *error = QStringLiteral("The pages of %1 to read cannot be written down: %2")
                                 .arg(m_path, file.errorString());
                return false;
            }
            const QString pages = m_folder.filePath(QStringLiteral("pages%1").arg(w));
            if (!QDir().mkpath(pages)) {
                if (error) *error = QStringLiteral("No work folder for the pages of %1").arg(m_path);
                return false;
            }
            // Started last, when the request file and folder are ready. The names are captured by
            // value, as the loop's variables are gone while the thread still runs.
            m_threads.emplace_back([this, w, name, pages] { run(w, name, pages); });
        }
        return true;
    }

    // Stops every helper (killed at once) and waits for their threads.
    void stop()
    {
        // Set before joining, or the joins would wait for helpers to render all their remaining
        // pages.
        m_cancel = true;
        for (std::thread& t : m_threads)
            t.join();
        // Makes a second call harmless: render stops the helpers itself, and the destructor does
        // so again.
        m_threads.clear();
    }

    // Waits for page index; while waiting, whileWaiting runs at least every 20 ms and
    // stops the render by returning false. False when the page will not come (its helper
    // ended, or the render was stopped).
    [[nodiscard]] bool wait(size_t index, const Document::WaitHandler& whileWaiting, Delivery* delivery)
    {
        // Must match how the constructor dealt the pages out: with three helpers, page 7 belongs
        // to helper 7 % 3 = 1.
        const size_t owner = index % m_shares.size();
        std::unique_lock lock(m_mutex);
        // The end of the owner counts too, since a helper may end without delivering this page.
        while (m_deliveries[index].state == Delivery::Pending && !m_finished[owner]) {
            if (whileWaiting) {
                // Released during the call so that the helpers can store pages however long the
                // handler takes.
                lock.unlock();
                const bool goOn = whileWaiting();
                lock.lock();
                if (!goOn) return false;
                // A notification sent while the handler ran is missed, so the wait needs a time
                // limit; the loop then looks at the state again.
                m_changed.wait_for(lock, std::chrono::milliseconds(20));
            } else {
                // No time limit is needed here: the lock is held from the check until the wait
                // begins, so no notification falls in between.
                m_changed.wait(lock);
            }
        }
        // A page delivered before its helper ended is still handed out; only one still pending is
        // given up.
        if (m_deliveries[index].state == Delivery::Pending) return false;
        *delivery = m_deliveries[index];
        return true;
    }

    // The first helper that failed, by the order of the pages: how it ended.
    const DecodeWorker::Result* failure(size_t index)
    {
        std::lock_guard lock(m_mutex);
        const size_t owner = index % m_shares.size();
        // Null while the owner still runs, which is how render tells a stop by the handler from a
        // helper that ended. Ask before stop(), after which every helper counts as finished. The
        // pointer stays valid as long as this object, as the results are never resized.
        return m_finished[owner] ? &m_results[owner] : nullptr;
    }

private:
    // Body of one helper's thread: runs the job to its end, turns its lines into deliveries and
    // then records how it ended.
    void run(size_t worker, const QString& requestFile, const QString& pages)
    {
        const std::vector<int>& share = m_shares[worker];
        // Position in this helper's share of the page expected next. With three helpers, position
        // 2 of helper 1 is request 1 + 2 * 3 = 7.
        size_t next = 0;
        QString note;
        const DecodeWorker::Result result = DecodeWorker::run(
            QStringLiteral("pdf-render"), {m_path, pages, requestFile}, m_options, [&](const QString& line) {
                const QStringList parts = line.split(QLatin1Char(' '));
                // Passes over lines without a number, such as "waiting", and those for another
                // position than the expected one, so a repeated line cannot overwrite a delivery.
                if (parts.size() < 2 || next >= share.size() || parts[1].toInt() != int(next)) return true;
                Delivery delivery;
                if (parts[0] == QLatin1String("note")) {
                    note = line.section(QLatin1Char(' '), 2);
                    return true;
                }
                if (parts[0] == QLatin1String("page") && parts.size() >= 4) {
                    delivery.state = Delivery::Page;
                    delivery.dpi = parts[2].toDouble();
                    // Everything from the fourth field on, so that a path with spaces stays whole.
                    delivery.file = line.section(QLatin1Char(' '), 3);
                    delivery.problem = note;
                    note.clear();
                } else if (parts[0] == QLatin1String("blank")) {
                    delivery.state = Delivery::Blank;
                    delivery.problem = line.section(QLatin1Char(' '), 2);
                } else {
                    return true;
                }
                {
                    std::lock_guard lock(m_mutex);
                    m_deliveries[size_t(share[next])] = delivery;
                }
                m_changed.notify_all();
                ++next;
                return true;
            });
        {
            // Result and flag change under one lock, so whoever sees the helper finished also sees
            // its complete result.
            std::lock_guard lock(m_mutex);
            m_results[worker] = result;
            m_finished[worker] = true;
        }
        // Wakes a caller waiting for a page that this helper will no longer deliver.
        m_changed.notify_all();
    }

    const QString m_path;
    const QList<RenderRequest> m_requests;
    DecodeWorker::Options m_options;
    // Removed with its contents when this object goes, including pages never taken.
    QTemporaryDir m_folder;
    std::atomic<bool> m_cancel{false};
    // By request index, while the results and finished flags below go by helper; m_mutex guards
    // all three once threads run.
    std::vector<Delivery> m_deliveries;
    std::vector<DecodeWorker::Result> m_results;
    // Needs the lock even though each helper sets only its own entry: vector<bool> packs entries
    // into shared bytes.
    std::vector<bool> m_finished;
    // Filled before the first thread starts and only read afterwards, so it needs no lock.
    std::vector<std::vector<int>> m_shares;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_changed;
};
} // namespace

// The largest page decides for all helpers. An A4 page of 595 x 842 points rendered at 300 dpi
// counts as 2480 x 3509 pixels of 4 bytes, about 35 MB; three copies take 104 MB, so 512 MB allows
// five helpers.
int Document::helpersFor(const QList<RenderRequest>& requests, int workers) const
{
    // Each helper holds a few copies of its largest page (32 bits a pixel as rendered).
    qint64 largest = 1;
    for (const RenderRequest& r : requests) {
        if (r.page < 0 || r.page >= pageCount()) continue;
        const QSizeF points = m_pages[r.page].points;
        // A poster counts at its lowered resolution, not at the one asked for, which would hold
        // back helpers for memory that is never used.
        const double dpi = PdfPages::fittingDpi(points, r.dpi) > 0 ? PdfPages::fittingDpi(points, r.dpi) : r.dpi;
        largest = std::max(largest, qint64(points.width() / 72.0 * dpi + 1) * qint64(points.height() / 72.0 * dpi + 1) * 4);
    }
    // A page of 200 MB would give 512 / 600 = 0, so one helper is always allowed.
    const qint64 byMemory = std::max<qint64>(1, kHelpersMemoryBytes / (3 * largest));
    // Zero or negative workers give one helper, and there are never more helpers than requests.
    // The inner max keeps the bounds of the clamp in order for an empty list.
    return int(std::clamp<qint64>(std::min<qint64>(workers, byMemory), 1, std::max<qsizetype>(1, requests.size())));
}

// Calls onPage on the calling thread with the index into requests, not the PDF page number. A page
// without an image still reaches onPage, as a null image with the problem, and does not end the
// render.
bool Document::render(const QList<RenderRequest>& requests, const PageHandler& onPage, QString* error,
                      int workers, const WaitHandler& whileWaiting)
{
    m_limitPassed = false;
    m_stopped = false;
    if (requests.isEmpty()) return true;
    Helpers helpers(m_path, requests, m_options, helpersFor(requests, workers));
    if (!helpers.start(error)) return false;
    for (qsizetype next = 0; next < requests.size(); ++next) {
        Delivery delivery;
        if (!helpers.wait(size_t(next), whileWaiting, &delivery)) {
            // Fetched before stop(), which would make a helper that was still running look as if
            // it had ended by itself.
            const DecodeWorker::Result* failure = helpers.failure(size_t(next));
            helpers.stop();
            if (!failure) {
                m_stopped = true;
                if (error) *error = QStringLiteral("Reading %1 was stopped").arg(m_path);
                return false;
            }
            m_limitPassed = failure->outcome == DecodeWorker::Outcome::TimedOut ||
                            failure->outcome == DecodeWorker::Outcome::OutOfMemory ||
                            failure->outcome == DecodeWorker::Outcome::Crashed;
            // A helper can end normally and still leave a page undelivered, which has its own
            // message; a failed helper's own words are passed on as they are.
            if (error)
                *error = failure->outcome == DecodeWorker::Outcome::Done
                             ? QStringLiteral("%1: not every page was rendered").arg(m_path)
                         : failure->outcome == DecodeWorker::Outcome::Failed
                             ? failure->message
                             : DecodeWorker::describe(*failure, m_path, m_options);
            return false;
        }
        PixImage image;
        QString problem = delivery.problem;
        double dpi = requests[next].dpi;
        if (delivery.state == Delivery::Page) {
            // The helper may only lower the resolution: asked for 300 and told 180, the image is
            // marked 180 and keeps its true size on paper. A value that is zero, negative or
            // higher is ignored.
            if (delivery.dpi > 0 && delivery.dpi <= dpi) dpi = delivery.dpi;
            const QImage rendered = readPage(delivery.file);
            // Removed even when reading failed, since the helper waits for files to vanish; left
            // in place, three of them would hold it up for good.
            QFile::remove(delivery.file);
            image = PixImage::fromQImage(rendered);
            if (image.isNull()) problem = QStringLiteral("the rendered page could not be read back");
        }
        if (!image.isNull()) {
            image.setResolution(dpi, dpi);
            image.setResolutionUnit(2);
        }
        // A false from onPage ends the render without filling *error; m_stopped tells the caller
        // why.
        if (!onPage(int(next), image, problem)) {
            helpers.stop();
            m_stopped = true;
            return false;
        }
    }
    helpers.stop();
    return true;
}

// The names must equal those that open and Helpers::run pass to DecodeWorker::run.
std::map<QString, DecodeWorker::Job> jobs()
{
    return {{QStringLiteral("pdf-inspect"), inspectJob}, {QStringLiteral("pdf-render"), renderJob}};
}
} // namespace PdfImport
