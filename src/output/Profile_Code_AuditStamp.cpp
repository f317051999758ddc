/*
 * Burns a text stamp into pages of the working document and swaps the stamped copy in as a whole.
 * ApplyAuditStamp picks the stamp from the job's settings; the basic one checks its starting state
 * with BeginStamp, expands its text and describes the work as a StampPlan of callbacks.
 * StampWorkingFile surrounds that plan with the progress window and undo handling, and
 * WriteStampedFile runs it over the pages into a scratch file. Failures travel back as false with
 * a reason, which StampFailed logs and ApplyAuditStamp shows to the operator.
 */
#include "output/Profile_Code_AuditStamp.h"

#include "capture/Image_Code_Layers.h"
#include "capture/Image_Code_TiffPages.h"
#include "foundation/Common_Functions_Dates.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Common_Functions_Text.h"
#include "foundation/CompareMode.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/StartupGlobals.h"
#include "output/OutputGlobals.h"
#include "pageedit/PageRange_Code.h"
#include "platform/annotate/AnnotationBurn.h"
#include "platform/annotate/AnnotationModel.h"
#include "platform/imaging/ImageControl.h"
#include "platform/system/FileSystem.h"
#include "platform/system/SystemInfo.h"
#include "settings/Globals_Code_Shared.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "zdx/model/ZDX_Code_Tokens.h"

#include <QFile>
#include <QLocale>
#include <QScopedValueRollback>

namespace Profile_Code {

namespace {
const QString kModule = QStringLiteral("Profile_Code");
const QString kStampFailed =
    QStringLiteral("The audit stamp could not be added to the document: %1\r\n"
                   "The document was not profiled and its pages were left as they were.");

// A function-local static, so the hook is constructed before its first use whatever the start-up
// order. It begins empty, which WriteStampedFile takes as no hook.
std::function<bool(int32_t)>& pageWrittenHook()
{
    static std::function<bool(int32_t)> hook;
    return hook;
}

// The import path of the current input file: the file opened directly, else the job's input
// folder with the input sub-folder and file name.
QString importPath()
{
    const StartupGlobals& s = Startup();
    if (!s.OpenedFilePath.isEmpty()) return s.OpenedFilePath;
    JobSettings_Class* job = CurrentJobIfLoaded();
    const QString input = job ? job->DefInputDirectory() : QString();
    return FileSystem::BuildPath(FileSystem::BuildPath(input, s.InputSubFolder), s.InputFileName);
}

// The field tokens of the current ZDX.
QString replaceFieldTokens(const QString& text)
{
    VelmoraSettings_Class* root = SettingsIfLoaded();
    ZDX_Class* zdx = root ? root->CurrentZDX() : nullptr;
    if (!zdx) return text;
    QString out = text;
    const int32_t count = zdx->Fields().Count();
    // Each round works on the text the earlier rounds left, so a value that itself holds a later
    // field's token is expanded too: if field 1 holds "<<F2>>", the second round replaces it. The
    // index runs from 0 while tokens count from 1.
    for (int32_t index = 0; index < count; ++index) {
        const ZDX_Fields_Collection::FieldPtr field = zdx->Fields().item_index(index);
        if (!field) continue;
        const QString n = QString::number(index + 1);
        const QString value = field->ZDXValue();
        // The closing ">>" is part of the search text, which keeps "<<F1>>" from matching the
        // start of "<<F12>>"; the comma does the same for the formatted form below.
        out.replace(QStringLiteral("<<F") + n + QStringLiteral(">>"), value, Qt::CaseInsensitive);
        int32_t number = 0;
        if (Common_Functions::IsWholeNumber(value) && Common_Functions::WholeNumberValue(value, &number))
            out = Common_Functions::ReplaceUserSpecifiedLong(number, out, QStringLiteral("<<F") + n + u',',
                                                             QStringLiteral(">>"), -1, TextCompare);
    }
    return out;
}

} // namespace

namespace AuditStampTesting {
// The hook stays in force for later stamps until it is set again.
void setPageWrittenHook(std::function<bool(int32_t page)> hook)
{
    pageWrittenHook() = std::move(hook);
}
} // namespace AuditStampTesting

// ---- Choice

bool ApplyAuditStamp(QDateTime& documentTime, AuditStampHost& host)
{
    // True here means that profiling may go on, so having nothing to stamp counts as success.
    if (Output().IndexOutcome == IndexOutcomeCode::Delete) return true;
    JobSettings_Class* job = CurrentJobIfLoaded();
    if (!job) return true;
    bool ok = true;
    QString error;
    switch (job->AuditStampType()) {
    case 1:
        // With the system text off, a comment such as "Paid" still gets stamped, alone; only an
        // empty comment as well skips the stamp.
        if (!job->AddAuditStamp() && job->AuditComment().isEmpty()) return true;
        Debug_Code::LogMessage(QStringLiteral("adding audit stamp to the start of the document"),
                               Debug_Code::Info);
        ok = AddBasicAuditStamp(documentTime, host, &error);
        break;
    case 2:
        ok = AddAuditStampToImages_Advanced(documentTime, host, &error);
        break;
    default:
        return true;
    }
    if (!ok) MsgBox(kStampFailed.arg(error), MsgBoxStyle::Exclamation);
    return ok;
}

// ---- Text

QString ExpandAuditStampText(const QString& raw, const QDateTime& documentTime, int32_t pageCount,
                             int32_t pageNumber)
{
    if (raw.isEmpty()) return QString();
    // System tokens are replaced before field values are inserted, so a field value that happens
    // to look like a system token stays as it is.
    const QString system = ZDX_Code::ReplaceSystemVariables(raw, documentTime, Startup().InputFileName,
                                                            pageCount, QString(), pageNumber, importPath());
    return replaceFieldTokens(system);
}

// ---- Basic stamp

AuditStampScale ScaleForImage(int width, int height)
{
    // The factors turn page pixels into reference pixels, so callers divide by them to go the
    // other way. A page of 3300 x 4670 gives 0.5 for both.
    AuditStampScale scale;
    scale.sx = width == 0 ? 1.0 : 1650.0 / width;
    scale.sy = height == 0 ? 1.0 : 2335.0 / height;
    return scale;
}

Annotation BasicAuditStampItem(const QString& text, int width, int height, bool opaque)
{
    const AuditStampScale s = ScaleForImage(width, height);
    using Common_Functions::RoundHalfEven;
    Annotation item(AnnotationKind::Stamp);
    AnnotationStyle& style = item.style();
    style.backStyle = opaque ? BackStyle::Opaque : BackStyle::Transparent;
    style.backColour = Qt::white;
    // At factors of 0.5 the edge values become 2, 2, 1600 and 80, so the box keeps its proportion
    // to the page.
    item.setEdges(RoundHalfEven(1 / s.sx), RoundHalfEven(1 / s.sy), RoundHalfEven(800 / s.sx),
                  RoundHalfEven(40 / s.sy));
    style.penColour = Qt::black;
    style.textColour = Qt::black;
    style.penFill = PenFill::Solid;
    style.font.family = QStringLiteral("Times New Roman");
    style.font.bold = false;
    style.font.italic = false;
    // A font has one size while the two sides may scale differently, hence the mean: 0.5 and 1.0
    // give 12 / 0.75 = 16 points.
    style.font.pointSize = 12 / ((s.sx + s.sy) / 2);
    item.setText(text);
    return item;
}

// The date takes the short format of the system's locale, so its look varies between machines. An
// empty comment leaves three spaces at the end.
QString BasicAuditStampText(bool addSystemText, const QString& userName, const QDateTime& now,
                            const QString& comment)
{
    if (!addSystemText) return comment;
    return QStringLiteral("Scanned By: ") + userName + QStringLiteral("   On: ") +
           QLocale::system().toString(now, QLocale::ShortFormat) + QStringLiteral("   ") + comment;
}

bool AddBasicAuditStamp(QDateTime& documentTime, AuditStampHost& host, QString* error)
{
    const QString proc = QStringLiteral("AddBasicAuditStamp");
    StampStart start;
    if (!BeginStamp(proc, host, start, error)) return false;
    JobSettings_Class* job = start.job;
    const int32_t pageCount = start.pageCount;
    // Read after BeginStamp, which has raised it to at least 1.
    const int32_t offset = host.pageNumberOffset();
    const QString comment = ExpandAuditStampText(job->AuditComment(), documentTime, pageCount, offset);
    // "On:" shows the moment of stamping, whereas date tokens inside the comment were expanded
    // with documentTime.
    const QString text = BasicAuditStampText(job->AddAuditStamp(), SystemInfo::loggedOnUserName(),
                                             QDateTime::currentDateTime(), comment);
    const bool opaque = job->OpaqueAuditStamp();

    StampPlan plan;
    plan.range = PageRange_Code::PageRange{pageCount, 1};
    plan.uncompressedColour = job->UseUncompressedColourTIFS();
    plan.lossless = job->UseLosslessCompression();
    // The callbacks refer to locals of this function, so the plan must not be kept beyond it.
    plan.stampPage = [&](ImageControl& page, int32_t, QString* why) {
        // Runs before the width and height are read, so the stamp is laid out for the page as this
        // step leaves it.
        Image_Code::NormaliseResolution(page);
        if (!BurnStampItems(page, {BasicAuditStampItem(text, page.width(), page.height(), opaque)})) {
            *why = QStringLiteral("The stamp could not be burnt into page 1");
            return false;
        }
        return true;
    };
    plan.pageDone = [&](int32_t) { host.processEvents(); };
    return StampWorkingFile(proc, host, QStringLiteral("Adding Basic Markup ... Please Wait"), 1, plan,
                            error);
}

// ---- Shared

bool StampWorkingFile(const QString& procedure, AuditStampHost& host, const QString& caption, int32_t maximum,
                      const StampPlan& plan, QString* error)
{
    // Raised before window events are let in, and put back to its earlier value on every way out,
    // so a caller that had already raised it finds it unchanged.
    const QScopedValueRollback busy(Startup().IndexingBusy, true);
    host.processEvents();
    host.showProgress(maximum, caption, 1);
    UserSettings_Class& user = RequireUserSettings();
    const QString scratch = user.TempFilePath(2);
    Common_Functions::DeleteFileIfExists(scratch);
    QString why;
    bool stamped = false;
    {
        // Must exist before the working file is replaced, since the undo file has to hold the
        // unstamped document. Without keep() the end of this block puts the previous undo file
        // back.
        Globals_Code::UndoFileScope undo;
        stamped = WriteStampedFile(user.TempFilePath(0), scratch, plan, pageWrittenHook(), &why);
        if (stamped) undo.keep();
    }
    Common_Functions::DeleteFileIfExists(scratch);
    host.setProgress(maximum);
    // Called after a failure too, because this is where the host enables the main window again and
    // unloads the progress window.
    host.stampEnded(stamped);
    return stamped || StampFailed(procedure, why, error);
}

bool StampFailed(const QString& procedure, const QString& reason, QString* error)
{
    Debug_Code::LogError(kModule, procedure, reason);
    if (error) *error = reason;
    return false;
}

bool BeginStamp(const QString& procedure, AuditStampHost& host, StampStart& start, QString* error)
{
    start.job = CurrentJobIfLoaded();
    if (!start.job) return StampFailed(procedure, QStringLiteral("No job is loaded"), error);
    QString why;
    // Counting the pages also proves that the working file can be read.
    start.pageCount = ImageControl::pageCount(RequireUserSettings().TempFilePath(0), &why);
    if (start.pageCount < 1)
        return StampFailed(procedure, why.isEmpty() ? QStringLiteral("No working document") : why, error);
    // A reference into the host, so the raised value remains there after the stamp: 0 becomes 1, 5
    // stays 5.
    int32_t& offset = host.pageNumberOffset();
    if (offset < 1) offset = 1;
    return true;
}
bool WriteStampedFile(const QString& working, const QString& scratch, const StampPlan& plan,
                      const std::function<bool(int32_t page)>& pageWritten, QString* error)
{
    using PageRange_Code::PageEdit;
    ImageControl control;
    QString why;
    // 0 stands for no failure, which works because pages are numbered from 1.
    int32_t failedPage = 0;
    const PageRange_Code::PageOperation operation = [&](ImageControl& page, int32_t number) {
        // Leaves before the burn, so an unwanted page keeps its annotations as they are stored.
        if (plan.wantsPage && !plan.wantsPage(number)) return PageEdit::Unchanged;
        // The page's own annotations are burnt in with the stamp, under it: a black-out
        // stays on the stamped page, and is shrunk or moved with the page by the markup.
        if (!AnnotationBurn::burnPageTag(page, &why) ||
            (plan.stampPage && !plan.stampPage(page, number, &why))) {
            failedPage = number;
            return PageEdit::Failed;
        }
        return PageEdit::Changed;
    };
    bool stopped = false;
    const PageRange_Code::PageDone done = [&](int32_t page) {
        if (plan.pageDone) plan.pageDone(page);
        // The failed page is tested first, so the hook is not asked about it. Returning false
        // tells the rebuild to stop.
        stopped = failedPage != 0 || (pageWritten && !pageWritten(page));
        return !stopped;
    };
    QFile::remove(scratch);
    const PageRange_Code::RebuildOutcome outcome = PageRange_Code::RebuildPages(
        control, working, scratch, plan.range, operation, plan.uncompressedColour, plan.lossless, done);
    // The working file is replaced only when the rebuild reports Done and no page failed. Among
    // the reasons, a failed page has to be tested before stopped, which it also sets; otherwise
    // its number and cause would be lost.
    QString reason;
    if (outcome.result == PageRange_Code::RebuildResult::Done && failedPage == 0) {
        if (Common_Functions::MoveFileOver(scratch, working, &reason)) return true;
        reason = QStringLiteral("The stamped document could not replace %1: %2").arg(working, reason);
    } else if (failedPage != 0) {
        reason = QStringLiteral("Page %1 could not be stamped: %2").arg(failedPage).arg(why);
    } else if (stopped) {
        reason = QStringLiteral("The stamped document was not written whole");
    } else {
        reason = outcome.error.isEmpty() ? QStringLiteral("The stamped document could not be written")
                                         : outcome.error;
    }
    QFile::remove(scratch);
    if (error) *error = reason;
    return false;
}

bool BurnStampItems(ImageControl& page, const QList<Annotation>& items)
{
    if (!page.hasImage()) return false;
    AnnotationModel model;
    // The stamp's own layer, named as every new layer is.
    model.createLayer(Image_Code::NewLayerName(QDateTime::currentDateTime(), std::nullopt));
    for (const Annotation& item : items)
        model.append(item);
    model.unselectAll();
    // Saved before the burn and set again after it, so the page keeps its resolution whatever the
    // burn does to these values.
    const double x = page.xResolution();
    const double y = page.yResolution();
    const int unit = page.resolutionUnit();
    if (!AnnotationBurn::burnInto(model, page)) return false;
    page.setResolutionUnit(unit);
    page.setXResolution(x);
    page.setYResolution(y);
    return true;
}

} // namespace Profile_Code
