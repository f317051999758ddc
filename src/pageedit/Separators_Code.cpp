#include "pageedit/Separators_Code.h"

#include "capture/Pages_Code.h"
#include "foundation/Trap.h"
#include "platform/imaging/ImageControl.h"
#include "platform/imaging/ImageFiles_ReadTiff.h"
#include "platform/imaging/ImageOps.h"
#include "platform/imaging/TiffFile.h"

#include <QColor>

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
std::optional<double> whiteShareOf(ImageControl& control, const QString& file, int32_t page)
{
    if (!control.load(file, page) || !control.hasImage()) return std::nullopt;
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
    if (!pages.read(page, &image, nullptr)) return whiteShareOf(control, file, page);
    if (image.isNull()) return std::nullopt;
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

QList<int32_t> FindSeparatorPages(const QString& file, int32_t whitePercent, const Progress& progress,
                                  KnownShares* known)
{
    QList<int32_t> separators;
    const int32_t pageCount = ImageControl::pageCount(file);
    if (pageCount < 1) return separators;
    // Without fingerprints (not a TIFF, a damaged one) every page is decoded.
    QList<QByteArray> prints;
    if (known && (!TiffFile::pageFingerprints(file, &prints) || prints.size() != pageCount)) prints.clear();
    KnownShares measured;
    ImageControl control; // one off-screen control for every page
    ImageFiles::TiffPageSequence pages(file);
    for (int32_t page = 1; page <= pageCount; ++page) {
        const QByteArray print = prints.value(page - 1);
        std::optional<double> share;
        if (!print.isEmpty()) {
            if (const auto it = known->constFind(print); it != known->constEnd()) share = *it;
        }
        if (!share) share = whiteShareOf(pages, control, file, page);
        if (share && !print.isEmpty()) measured.insert(print, *share);
        if (share && IsSeparatorShare(*share, whitePercent)) separators.append(page);
        if (progress) progress(page, pageCount);
    }
    if (known) *known = std::move(measured);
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
        TrapQuietly([&] { Pages_Code::AddSeparatorPage(page); });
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
