/*
 * Settles the questions a scan session has around the scanning itself: which source is current,
 * where new pages land, how a failed acquisition ends and what the operator reads. The functions
 * hold no state of their own; they work on their arguments, the page file on disk and, for the
 * scanner, the state behind ScanImport_Code. For manual duplex, FirstFrontPage gives the position
 * of the first front, InterleavedPageOrder computes the order from such a position, and
 * InterleaveManualDuplexPages rewrites the file in it.
 */
#include "capture/ScanSessionRules.h"

#include "capture/ScanImport_Code_Configure.h"
#include "capture/ScanImport_Code_Negotiate.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/Trap.h"
#include "platform/imaging/ImageControl.h"
#include "platform/imaging/TiffFile.h"
#include "platform/scan/TwainControl.h"
#include "settings/JobSettings_Class.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace ScanSessionRules {

namespace {
const QString kCrLf = QStringLiteral("\r\n");

[[nodiscard]] bool insertsOrReplaces(const QString& actionName)
{
    // The comparison is case-sensitive, and any other action name is treated like an append.
    return actionName == QLatin1String("INSERT") || actionName == QLatin1String("REPLACE");
}

QString pageWord(int32_t n)
{
    return n == 1 ? QStringLiteral(" Page") : QStringLiteral(" Pages");
}
} // namespace

bool SelectJobScanner(TwainControl& twain, JobSettings_Class& job)
{
    // Read first, because SetScannerName takes the control's current source into the job; this
    // copy is what the job is set back to below.
    const QString wanted = job.Scanner();
    ScanImport_Code::SetScannerName(twain);
    if (ScanImport_Code::GetCurrentScannerName().compare(wanted, Qt::CaseInsensitive) != 0)
        DropResult(ScanImport_Code::SelectTwainSource(twain, wanted),
                   "IsScannerSelected below says whether a scanner is selected");
    if (job.Scanner() != wanted) {
        job.setScanner(wanted);
        // A failed save is logged and shown but does not stop the scan: the result depends on the
        // selected source alone.
        if (!job.Save()) {
            const QString text = QStringLiteral("The scanner ") + wanted +
                                 QStringLiteral(" could not be saved with the job '") + job.name() +
                                 QStringLiteral("'; the job keeps the scanner it had.");
            Debug_Code::LogError(QStringLiteral("ScanSessionRules"), QStringLiteral("SelectJobScanner"), text);
            MsgBox(text, MsgBoxStyle::Exclamation);
        }
    }
    return ScanImport_Code::IsScannerSelected();
}

bool MoveUnstoredPagesAside(const QString& sessionFile, const QDateTime& now, QString* keptAs)
{
    keptAs->clear();
    const QFileInfo info(sessionFile);
    // A file of zero bytes holds no pages to keep, so it counts as nothing to move.
    if (!info.exists() || info.size() == 0) return true;
    const QString stamp = now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString kept =
        info.absolutePath() + QStringLiteral("/Unstored scan pages ") + stamp + QStringLiteral(".tif");
    // Two moves within the same second would share a stamp, so the suffix counts up from -2 until
    // a name is free.
    for (int n = 2; QFileInfo::exists(kept); ++n)
        kept = info.absolutePath() + QStringLiteral("/Unstored scan pages ") + stamp + u'-' +
               QString::number(n) + QStringLiteral(".tif");
    // keptAs is filled only after the rename has succeeded, so on failure it stays empty.
    if (!QFile::rename(sessionFile, kept)) return false;
    *keptAs = kept;
    return true;
}

bool IsManualDuplex(bool scannerHasManualDuplex, bool useManualDuplex, bool useNMFD)
{
    return scannerHasManualDuplex && useManualDuplex && !useNMFD;
}

int32_t FirstFrontPage(const QString& actionName, int32_t start)
{
    // With start 4, INSERT puts the first front at page 4 and APPEND puts it at page 5.
    return insertsOrReplaces(actionName) ? start : start + 1;
}

QList<int> InterleavedPageOrder(int32_t pageCount, int32_t firstFront, int32_t fronts)
{
    // Six pages with firstFront 2 and fronts 2 give lastBack 5 and the order 1, 2, 5, 3, 4, 6.
    const int32_t lastBack = firstFront + 2 * fronts - 1;
    if (fronts < 1 || firstFront < 1 || lastBack > pageCount) return {};
    QList<int> order;
    order.reserve(pageCount);
    for (int page = 1; page < firstFront; ++page)
        order.append(page);
    // The backs came last sheet first: the back of front i stands i - 1 pages before
    // the last back.
    for (int i = 0; i < fronts; ++i) {
        order.append(firstFront + i);
        order.append(lastBack - i);
    }
    for (int page = lastBack + 1; page <= pageCount; ++page)
        order.append(page);
    return order;
}

bool InterleaveManualDuplexPages(const QString& file, int32_t firstFront, int32_t fronts, QString* error)
{
    // A negative page count becomes 0, which cannot hold two passes, so the order comes back empty
    // and the file is left untouched.
    const QList<int> order =
        InterleavedPageOrder(std::max(0, ImageControl::pageCount(file)), firstFront, fronts);
    if (order.isEmpty()) {
        *error = QStringLiteral("the working file does not hold both passes at page %1").arg(firstFront);
        return false;
    }
    return TiffFile::writePages(file, order, file, error);
}

bool RemovePageRange(const QString& file, int32_t first, int32_t count, QString* error)
{
    const int32_t pages = std::max(0, ImageControl::pageCount(file));
    if (count < 1 || pages < 1) return true;
    QList<int> keep;
    // Taking 2 pages from page 3 on out of a file of 5 keeps 1, 2 and 5; a range reaching past the
    // end takes only what is there.
    for (int page = 1; page <= pages; ++page)
        if (page < first || page >= first + count) keep.append(page);
    if (!keep.isEmpty()) return TiffFile::writePages(file, keep, file, error);
    if (QFile::remove(file)) return true;
    *error = QStringLiteral("Unable to delete ") + file;
    return false;
}

int32_t StartPosition(int32_t firstPage, const QString& countPanelText)
{
    if (firstPage != 0) return firstPage;
    const QString text = countPanelText.trimmed();
    if (text.isEmpty()) return 0;
    // Without a blank, lastIndexOf gives -1 and the whole text is taken, so "Count: 12" and "12"
    // both give 12.
    const QString last = text.mid(text.lastIndexOf(u' ') + 1);
    bool number = false;
    const int32_t value = last.toInt(&number);
    return number ? value : 0;
}

int32_t FirstNewPageIndex(const QString& actionName, int32_t start, int32_t shownPageCount)
{
    // INSERT at page 3 gives index 2; a start of 0 would give -1 and is raised to 0.
    return std::max(0, insertsOrReplaces(actionName) ? start - 1 : shownPageCount);
}

AcquireFailure ClassifyAcquireFailure(int32_t conditionCode, int32_t errorNumber, const QString& sourceText)
{
    using ScanImport_Code::ModelRuleApplies;
    using ScanImport_Code::ScannerModelRule;
    // Codes 0 and 5 are passed over only where the model rule applies to the source text, code 11
    // for every scanner; the error number matters only for the remaining codes.
    switch (conditionCode) {
    case 0:
        return ModelRuleApplies(ScannerModelRule::IgnoreConditionCode0, QString(), sourceText)
                   ? AcquireFailure::Ignore
                   : AcquireFailure::EndQuietly;
    case 5:
        return ModelRuleApplies(ScannerModelRule::IgnoreConditionCode5, QString(), sourceText)
                   ? AcquireFailure::IgnoreLogged
                   : AcquireFailure::EndQuietly;
    case 11:
        return AcquireFailure::IgnoreLogged;
    default:
        // A cancel by the operator ends the session without a message.
        return errorNumber == Twain::ErrorTwain ? AcquireFailure::EndQuietly : AcquireFailure::EndWithMessage;
    }
}

QString OvercomeLogText(int32_t conditionCode)
{
    return conditionCode == 5
               ? QStringLiteral(
                     "TWAIN source encountered an error 5 , but it was able to overcome the error itself")
               : QStringLiteral("TWAIN source encountered an error ") + QString::number(conditionCode) +
                     QStringLiteral(", but it was able to overcome the error itself");
}

QString UnableToAcquireText(int32_t conditionCode)
{
    return QStringLiteral("Unable to acquire.  Error code is:") + QString::number(conditionCode);
}

QString OfflineText()
{
    return QStringList{
        QStringLiteral("Scanner is offline! Please fix the scanner problem by:"),
        QString(),
        QStringLiteral("1. Make sure the scanner is plugged in"),
        QStringLiteral("2. Make sure the scanner is turned on"),
        QStringLiteral("3. Then use <SELECT SCANNER> to reselect the scanner"),
        QStringLiteral("4. Then verify that the job settings for ADF, Duplex ,Colour and Pages To "
                       "Scan are correct.       ")}
        .join(kCrLf);
}

QString ScanSummaryText(int32_t scanned, int32_t blankDeleted, int32_t separatorsRemoved)
{
    QString text = QString::number(scanned) + pageWord(scanned) + QStringLiteral(" Scanned. ");
    // A count of -1 drops this line, while 0 still reports that no blank pages were deleted.
    if (blankDeleted != -1)
        text += kCrLf + QString::number(blankDeleted) + QStringLiteral(" Blank") + pageWord(blankDeleted) +
                QStringLiteral(" Deleted. ");
    if (separatorsRemoved > 0)
        text += kCrLf + QString::number(separatorsRemoved) + QStringLiteral(" Duplicate Separator") +
                pageWord(separatorsRemoved) + QStringLiteral(" Deleted. ");
    if (blankDeleted != -1 || separatorsRemoved > 0) {
        // 10 scanned, 2 blank and 1 separator leave 7. The -1 of a session without a blank-page
        // pass must count as 0 here, or it would add a page.
        const int32_t retained = scanned - std::max(blankDeleted, 0) - separatorsRemoved;
        text +=
            kCrLf + kCrLf + QString::number(retained) + pageWord(retained) + QStringLiteral(" Retained. ");
    }
    return text;
}

} // namespace ScanSessionRules
