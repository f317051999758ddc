#include "pageedit/Separators_Code.h"

#include "capture/Image_Code_PagesAsSeen.h"
#include "capture/Image_Code_TiffConversion.h"
#include "capture/Pages_Code.h"
#include "foundation/Trap.h"
#include "platform/annotate/AnnotationTag.h"
#include "platform/imaging/ImageControl.h"
#include "platform/imaging/ImageFiles_ReadTiff.h"
#include "platform/imaging/ImageOps.h"
#include "platform/imaging/TiffFile.h"

#include <QColor>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace Separators_Code {

namespace {
// The image control's reduction to 1 bit by a threshold at mid grey (no dithering): a
// light grey or coloured sheet becomes white, a dark one black.
constexpr int kThresholdDither = 3;

QString keyOf(int32_t page)
{
    return QString::number(page);
}

void setSelectedPages(int32_t last)
{
    Collection selected;
    for (int32_t p = 1; p <= last; ++p)
        selected.Add(p, keyOf(p));
    Pages_Code::SetSelectedPages(std::move(selected));
}
} // namespace

bool UseBlackSeparator(int32_t whitePercent)
{
    return whitePercent < kBlackSeparatorLimit;
}

bool IsSeparatorShare(double sharePercent, int32_t whitePercent)
{
    const double threshold = whitePercent / 100.0;
    return UseBlackSeparator(whitePercent) ? sharePercent <= threshold : sharePercent >= threshold;
}

namespace {
// A page is measured as the operator sees it: a black-out is dark, so a page carrying one
// is no white sheet. A page whose marks cannot be read is passed over, as one that cannot
// be read.
constexpr Image_Code::OutgoingMarks kSeenMarks = Image_Code::OutgoingMarks::BlackOuts;

std::optional<double> whiteShareOf(ImageControl& control, const QString& file, int32_t page)
{
    if (!Image_Code::LoadPageAsSeen(control, file, page, kSeenMarks) || !control.hasImage())
        return std::nullopt;
    if (control.bitsPerPixel() > 1 && !control.convertTo1Bit(kThresholdDither)) return std::nullopt;
    const qint64 area = qint64(control.width()) * control.height();
    if (area <= 0) return std::nullopt;
    const qint64 white = control.countColour(QColor(255, 255, 255));
    return double(white) / double(area) * 100.0;
}

// The same measure for pages read one after another from a TIFF kept open; a page the
// sequence cannot give (a file of another kind) is loaded on its own.
std::optional<double> whiteShareOf(ImageFiles::TiffPageSequence& pages, ImageControl& control,
                                   const QString& file, int32_t page)
{
    PixImage image;
    ImageFiles::PageTags tags;
    if (!pages.read(page, &image, &tags)) return whiteShareOf(control, file, page);
    if (image.isNull() || !Image_Code::PageAsSeen(image, tags, kSeenMarks)) return std::nullopt;
    if (image.bitsPerPixel() > 1 && !ImageOps::convertTo1Bit(image, kThresholdDither)) return std::nullopt;
    const qint64 area = qint64(image.width()) * image.height();
    if (area <= 0) return std::nullopt;
    const qint64 white = ImageOps::countColour(image, QColor(255, 255, 255));
    return double(white) / double(area) * 100.0;
}
} // namespace

std::optional<double> WhiteShare(const QString& file, int32_t page)
{
    ImageControl control;
    return whiteShareOf(control, file, page);
}

bool isSeparatorPage(const QString& file, int32_t page, double thresholdPercent)
{
    const std::optional<double> share = WhiteShare(file, page);
    if (!share) return false;
    return thresholdPercent < 50 ? *share <= thresholdPercent : *share >= thresholdPercent;
}

namespace {
// Measures the given pages (ascending) of file on `workers` threads, each over its own
// run of consecutive pages with its own reader, so that every reader goes from one page
// to the next. The calling thread waits and is told, in page order, how many of the
// pages are done (done(n): the first n are), so that it can report progress and keep the
// window's events flowing.
std::vector<std::optional<double>> measurePages(const QString& file, const std::vector<int32_t>& pages,
                                                int workers, const std::function<void(size_t)>& done)
{
    std::vector<std::optional<double>> shares(pages.size());
    const size_t count = pages.size();
    if (workers <= 1 || count < 2) {
        ImageControl control; // one off-screen control for every page
        ImageFiles::TiffPageSequence sequence(file);
        for (size_t i = 0; i < count; ++i) {
            shares[i] = whiteShareOf(sequence, control, file, pages[i]);
            done(i + 1);
        }
        return shares;
    }
    workers = int(std::min<size_t>(size_t(workers), count));
    std::vector<char> finished(count, 0);
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::thread> threads;
    threads.reserve(size_t(workers));
    // Joined on every way out, also when the caller's progress throws.
    struct JoinAll
    {
        std::vector<std::thread>& threads;
        ~JoinAll()
        {
            for (std::thread& t : threads)
                if (t.joinable()) t.join();
        }
    } const joinAll{threads};
    for (int w = 0; w < workers; ++w) {
        const size_t first = count * size_t(w) / size_t(workers);
        const size_t end = count * size_t(w + 1) / size_t(workers);
        threads.emplace_back([&, first, end] {
            ImageControl control;
            ImageFiles::TiffPageSequence sequence(file);
            for (size_t i = first; i < end; ++i) {
                std::optional<double> share;
                try {
                    share = whiteShareOf(sequence, control, file, pages[i]);
                } catch (...) {
                    // A page that cannot be measured is passed over, as one that cannot be read.
                }
                {
                    std::lock_guard lock(mutex);
                    shares[i] = share;
                    finished[i] = 1;
                }
                changed.notify_all();
            }
        });
    }
    size_t told = 0;
    while (told < count) {
        size_t ready = told;
        {
            std::unique_lock lock(mutex);
            changed.wait_for(lock, std::chrono::milliseconds(20), [&] { return finished[told] != 0; });
            while (ready < count && finished[ready]) ++ready;
        }
        if (ready > told) {
            told = ready;
            done(told);
        }
    }
    return shares;
}
} // namespace

QList<int32_t> FindSeparatorPages(const QString& file, int32_t whitePercent, const Progress& progress,
                                  KnownShares* known, int workers)
{
    QList<int32_t> separators;
    const int32_t pageCount = ImageControl::pageCount(file);
    if (pageCount < 1) return separators;
    // Without fingerprints (not a TIFF, a damaged one) every page is decoded.
    QList<QByteArray> prints;
    // A page is known by its pixels and the marks of its annotation tag, as it is measured.
    if (known && (!TiffFile::pageFingerprints(file, &prints, nullptr, AnnotationTag::kTiffTag) ||
                  prints.size() != pageCount))
        prints.clear();
    std::vector<std::optional<double>> shares(static_cast<size_t>(pageCount));
    std::vector<int32_t> toMeasure;
    for (int32_t page = 1; page <= pageCount; ++page) {
        const QByteArray print = prints.value(page - 1);
        if (!print.isEmpty()) {
            if (const auto it = known->constFind(print); it != known->constEnd()) {
                shares[size_t(page - 1)] = *it;
                continue;
            }
        }
        toMeasure.push_back(page);
    }
    // Progress goes page by page: a page is reported once it and every page before it
    // have their share.
    int32_t reported = 0;
    const auto reportUpTo = [&](int32_t last) {
        for (; reported < last; ++reported)
            if (progress) progress(reported + 1, pageCount);
    };
    // Pages known before the first page still to be measured are done at once.
    const auto reportBefore = [&](size_t next) {
        reportUpTo(next < toMeasure.size() ? toMeasure[next] - 1 : pageCount);
    };
    reportBefore(0);
    const int threads = workers > 0 ? workers : Image_Code::ConversionWorkers();
    const std::vector<std::optional<double>> measured =
        measurePages(file, toMeasure, threads, [&](size_t done) { reportBefore(done); });
    for (size_t i = 0; i < toMeasure.size(); ++i)
        shares[size_t(toMeasure[i] - 1)] = measured[i];
    reportUpTo(pageCount);

    KnownShares kept;
    for (int32_t page = 1; page <= pageCount; ++page) {
        const std::optional<double>& share = shares[size_t(page - 1)];
        const QByteArray print = prints.value(page - 1);
        if (share && !print.isEmpty()) kept.insert(print, *share);
        if (share && IsSeparatorShare(*share, whitePercent)) separators.append(page);
    }
    if (known) *known = std::move(kept);
    return separators;
}

SearchStart DecideSearchStart(const SearchFlags& flags)
{
    if (!flags.useBatchScanning || flags.manualSeparatorPages || flags.ignoreFieldSeparators)
        return SearchStart::LeaveList;
    if (flags.useFixedPageCount) return SearchStart::FixedPageCount;
    if (flags.keepSeparator) return SearchStart::KeepOnce;
    return SearchStart::Search;
}

AllSeparators DecideAllSeparators(const QList<int32_t>& separators, int32_t pageCount,
                                  bool removeExtraSeparators)
{
    if (pageCount < 1 || separators.isEmpty() || separators.first() != 1 || separators.size() != pageCount)
        return AllSeparators::No;
    return removeExtraSeparators ? AllSeparators::DeleteBatch : AllSeparators::AskDeleteBatch;
}

void RecordSeparators(const QList<int32_t>& separators)
{
    Pages_Code::SetSeparatorPages(Collection());
    Collection& selected = Pages_Code::SelectedPages();
    for (const int32_t page : separators) {
        TrapQuietlyAndGoOn([&] { Pages_Code::AddSeparatorPage(page); });
        if (selected.HasKey(keyOf(page))) selected.Remove(keyOf(page));
    }
}

DeletePrompt ConfirmDeleteSeparator(int32_t first, int32_t last, const QString& action, bool trashCanDeleting)
{
    const QString module = QStringLiteral("Main_Form");
    const QString procedure = QStringLiteral("ConfirmDeleteSeparator");
    DeletePrompt prompt;
    // An entry that is not a page number makes the first-page test fail; the range test
    // below still runs.
    const int32_t firstSeparator =
        TrapOr(module, procedure, -1, [] { return Pages_Code::FirstSeparatorPage(); });
    if (firstSeparator == 0 || trashCanDeleting) return prompt;
    const Collection& separators = Pages_Code::SeparatorPages();
    bool hit = false;
    for (int32_t i = 1; i <= separators.Count() && !hit; ++i) {
        bool isNumber = false;
        const int32_t page = separators.Item(i).toInt(&isNumber);
        hit = isNumber && page >= first && page <= last;
    }
    if (!hit) return prompt;
    prompt.ask = true;
    prompt.text = QStringLiteral("WARNING: One (or more) of the pages that you have selected to ") + action +
                  QStringLiteral(" is a separator page - this will merge 2 (or more) documents - Continue?");
    return prompt;
}

void MakeSeparator(int32_t page)
{
    Collection separators;
    separators.Add(page, keyOf(page));
    Pages_Code::SetSeparatorPages(std::move(separators));
    setSelectedPages(page - 1);
}

void ClearSeparator(int32_t page)
{
    Collection& separators = Pages_Code::SeparatorPages();
    if (separators.HasKey(keyOf(page))) separators.Remove(keyOf(page));
    setSelectedPages(page);
}

} // namespace Separators_Code
