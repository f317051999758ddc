/*
 * Turns job pages and slots into button numbers, captions and page steps, and works out the focus,
 * the panel geometry and the first step of a job from the arguments alone. Nothing is stored
 * between calls: FocusButton hands a changed index back through its pointer, and the geometry
 * passes from RecordDesign to LayOut in a PanelDesign, so RecordDesign has to run first.
 * ButtonCaption writes the separator that JobNameFromCaption searches for, so the two must change
 * together.
 */
#include "mainwindow/Main_FormJobButtonRules.h"

#include <algorithm>

namespace Main_FormJobButtonRules {

int32_t GlobalButtonIndex(int32_t page, int32_t slot)
{
    // Pages count from 1 and slots from 0: page 2, slot 3 gives 14 + 3 = 17. Page 0 would go
    // negative, so ButtonNumber handles it apart.
    return kButtonsPerPage * (page - 1) + slot;
}

int32_t FirstGroupIndex(int32_t page)
{
    // Two names per page, side by side: page 1 has indexes 0 and 1, page 3 has 4 and 5.
    return 2 * page - 2;
}

int32_t SecondGroupIndex(int32_t page)
{
    return 2 * page - 1;
}

int32_t ButtonNumber(int32_t page, int32_t slot)
{
    return page > 0 ? GlobalButtonIndex(page, slot) + 1 : slot + 1;
}

QString ButtonCaption(int32_t number, const QString& text)
{
    return u' ' + QString::number(number) + QStringLiteral(".  ") + text;
}

QString JobNameFromCaption(const QString& caption)
{
    const qsizetype at = caption.indexOf(QStringLiteral(".  "));
    if (at < 0) return QString();
    // Skips the three characters of the separator. Only the first one counts, so " 5.  A.  B"
    // gives "A.  B".
    return caption.mid(at + 3).trimmed();
}

QString MenuButtonText(const QString& firstGroup, const QString& secondGroup)
{
    if (secondGroup.trimmed().isEmpty()) return firstGroup;
    return firstGroup + QStringLiteral(" - ") + secondGroup;
}

int32_t LowestPage(bool menuPage)
{
    return menuPage ? 0 : 1;
}

int32_t NextPage(int32_t page, bool menuPage)
{
    // Wraps after page 14 to page 0 with the menu page, else to page 1.
    return page < kPages ? page + 1 : LowestPage(menuPage);
}

int32_t PreviousPage(int32_t page, bool menuPage)
{
    return page > LowestPage(menuPage) ? page - 1 : kPages;
}

namespace {
int32_t firstEnabled(const std::array<bool, kButtonsPerPage>& enabled)
{
    const auto it = std::find(enabled.begin(), enabled.end(), true);
    return it == enabled.end() ? -1 : static_cast<int32_t>(it - enabled.begin());
}
} // namespace

int32_t FocusButton(int32_t k, const std::array<bool, kButtonsPerPage>& enabled, bool moveToNext,
                    int32_t* storedIndex)
{
    if (k < 0 || k >= kButtonsPerPage) return firstEnabled(enabled);
    if (moveToNext) {
        // Past the last slot the search starts over, and *storedIndex stays as it was.
        if (k + 1 >= kButtonsPerPage) return firstEnabled(enabled);
        // With slots 3 to 5 enabled, k = 4 moves on to 5, while k = 5 goes back to 3.
        if (enabled[static_cast<size_t>(k + 1)]) {
            ++k;
        } else {
            // Back to the first button of the unbroken run of jobs that ends at k.
            while (k > 0 && enabled[static_cast<size_t>(k - 1)])
                --k;
        }
        if (storedIndex) *storedIndex = k;
    }
    return enabled[static_cast<size_t>(k)] ? k : firstEnabled(enabled);
}

bool PlaceOfButtonNumber(int32_t number, int32_t* page, int32_t* slot)
{
    if (number < 1 || number > kPages * kButtonsPerPage) return false;
    // Taking 1 off first keeps number 14 on page 1, slot 13; number 15 is page 2, slot 0.
    if (page) *page = (number - 1) / kButtonsPerPage + 1;
    if (slot) *slot = (number - 1) % kButtonsPerPage;
    return true;
}

PanelDesign RecordDesign(const std::array<QRect, kButtonsPerPage>& buttons, QSize closeSize)
{
    PanelDesign d;
    d.buttons = buttons;
    d.closeSize = closeSize;
    const QRect& b0 = buttons[0];
    const QRect& b13 = buttons[13];
    d.verticalGap = buttons[1].top() - (b0.top() + b0.height());
    d.horizontalGap = b13.left() - (b0.left() + b0.width());
    d.closePosition =
        QPoint(b13.left() + b13.width() - closeSize.width(), b13.top() + b13.height() + d.verticalGap);
    d.naturalHeight = kRows * b0.height() + 9 * d.verticalGap + closeSize.height() + 16;
    d.naturalWidth = 2 * b0.width() + 3 * d.horizontalGap;
    return d;
}

PanelLayout LayOut(const PanelDesign& design, int32_t frameHeight, int32_t windowWidth, bool logoLoaded,
                   int32_t logoHeight, int32_t groupBoxHeight, int32_t windowMargin)
{
    PanelLayout out;
    const int32_t height = std::max(frameHeight, design.naturalHeight);
    // Half the spare height, never negative because height is at least the natural height. With
    // 100 spare, a gap of 10 and a logo of 60, 100 > 70 holds and v grows from 50 to 80. A loaded
    // logo that does not fit still leaves the group captions their chance.
    int32_t v = (height - design.naturalHeight) / 2;
    const int32_t g = design.verticalGap;
    if (2 * v > g + logoHeight && logoLoaded) {
        v += logoHeight / 2;
        out.showLogo = true;
    } else if (2 * v > g + groupBoxHeight) {
        v += groupBoxHeight / 2;
        out.showGroups = true;
    }
    out.verticalOffset = v;
    const int32_t usable = windowWidth - windowMargin;
    const int32_t natural = std::max(design.naturalWidth, 1);
    // Scales the design width: 200 in a natural 450 becomes 400 for a usable 900. The lower bounds
    // of 1 prevent a division by zero and an empty button.
    const int32_t width = std::max<int32_t>(1, design.buttons[0].width() * usable / natural);
    for (int i = 0; i < kButtonsPerPage; ++i) {
        const QRect& d = design.buttons[static_cast<size_t>(i)];
        const int32_t left =
            i < kRows ? (usable / 2 - width) / 2 : usable / 2 + (windowWidth / 2 - width) / 2;
        out.buttons[static_cast<size_t>(i)] = QRect(left, d.top() + v, width, d.height());
    }
    const QRect& b13 = out.buttons[13];
    out.closePosition =
        QPoint(b13.left() + b13.width() - design.closeSize.width(), design.closePosition.y() + v);
    return out;
}

JobActionChoice ChooseJobAction(const JobActionInputs& job)
{
    if (job.EnableScannerProcessing) {
        if (job.Scanner.compare(QStringLiteral("NONE"), Qt::CaseInsensitive) == 0 || job.Scanner.isEmpty())
            return {JobAction::ScannerMissing, 0, false};
        // Read only on the Scan results; with UseADF set it stays false even for a changed
        // scanner.
        const bool detect = !job.UseADF && job.ScannerChanged;
        if (!job.UseADF && !job.UseNMFD) return {JobAction::Scan, 1, detect};
        // A page count of 0 or less still scans one page.
        return {JobAction::Scan, std::max<int32_t>(1, job.PagesToScan), detect};
    }
    if (job.EnableImportFileProcessing) return {JobAction::FileImport, 0, false};
    if (job.EnableInputQueuePolling) return {JobAction::FolderImport, 0, false};
    if (job.OutputCommitDocument) return {JobAction::Commit, 0, false};
    return {JobAction::None, 0, false};
}

bool DateBaseRestartsNumber(const QString& storedBase, const QString& todayBase, const QString& actionName)
{
    return !storedBase.isEmpty() && storedBase != todayBase && actionName != QStringLiteral("DELETE");
}

} // namespace Main_FormJobButtonRules
