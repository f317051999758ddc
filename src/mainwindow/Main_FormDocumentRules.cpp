/*
 * Decides what happens when a document is loaded, shown, named or closed, without acting on the
 * decision. The functions take a snapshot of the document state plus mode flags and return a
 * token, an action, a text or a question, so the caller does the prompting, deleting and saving.
 * No state is kept between calls. Both close questions rest on the same test for scanned pages not
 * yet output, which keeps them in agreement.
 */
#include "mainwindow/Main_FormDocumentRules.h"

#include "audit/library/Docs_Code.h"
#include "capture/Image_Code_Files.h"
#include "foundation/MsgBox.h"
#include "platform/system/FileSystem.h"

#include <QFileInfo>

#include <algorithm>

namespace Main_FormDocumentRules {

namespace {
const QString kCrLf = QStringLiteral("\r\n");

QString unprofiledQuestion()
{
    return QStringLiteral("Do you want save these unprofiled scanned pages for reuse later on?") + kCrLf +
           QStringLiteral("Otherwise the images will be discarded and you'll need to rescan them later on.");
}

// Scanned pages that stand-alone mode has not output yet.
// Pages that exist nowhere else (scanned, or imported from files deleted after the import)
// and were never all output.
[[nodiscard]] bool unprofiledScan(const CurrentDocumentState& doc, bool IsNoDocsMode)
{
    // Both flags must be set before the pages count as kept: all pages output but the document not
    // saved still gives true.
    return IsNoDocsMode && (doc.SourceIsScan || doc.SourceFilesDeleted) &&
           !(doc.AllPagesOutput && doc.DocumentSaved);
}
} // namespace

// The first matching test wins, so edit mode outranks a batch name, and a batch name outranks the
// stand-alone choice. A page count of 0 gives NO_IMAGE unless the source is a JPEG. Only the edit
// branch sets mbReadOnly.
LoadMenuDecision LoadMenuState(const CurrentDocumentState& doc, const LoadMenuInputs& in)
{
    LoadMenuDecision d;
    if (in.pageCount < 1 && !in.sourceIsJpeg) {
        d.token = QStringLiteral("NO_IMAGE");
    } else if (in.IsEditMode) {
        d.mbReadOnly = !in.mbEditDocumentRights || in.EditDocumentLocked;
        d.token = QStringLiteral("EDIT_INITIAL");
    } else if (!doc.mcBatchName.isEmpty()) {
        d.token = QStringLiteral("BATCH_INITIAL");
    } else if (!in.IsNoDocsMode) {
        d.token = QStringLiteral("STANDALONE_OPEN");
    } else {
        d.token = QStringLiteral("NODOCS_OPEN_FULL");
    }
    return d;
}

DeleteBatchAction AfterDisplay(const CurrentDocumentState& doc, bool open_only, bool IsNoDocsMode)
{
    // open_only overrides a pending mbDeleteBatch, so merely opening a document deletes nothing.
    if (open_only || !doc.mbDeleteBatch) return DeleteBatchAction::None;
    return IsNoDocsMode ? DeleteBatchAction::CloseDocument : DeleteBatchAction::DeleteBatchAndUnload;
}

bool DeletesInputFile(const QString& InputFilePath)
{
    QString path = InputFilePath;
    // Unifying the separators lets one pattern match both styles: C:\Workflow\a.tif matches, but
    // C:\Workflow2\a.tif does not, because a slash is needed on both sides.
    path.replace(u'\\', u'/');
    return path.contains(QStringLiteral("/Workflow/"), Qt::CaseInsensitive);
}

bool ShowsConversionProgress(int32_t fileType, qint64 fileBytes)
{
    // A PDF qualifies at any size, a TIFF only from kLargeTiffBytes upwards, that size included.
    return fileType == Image_Code::PdfFile ||
           (fileType == Image_Code::TifFile && fileBytes >= kLargeTiffBytes);
}

bool StartsNewQAMarks(const CurrentDocumentState& doc)
{
    return !doc.mbQA || !doc.moPageQAd.has_value();
}

QString ConvertingCountPanelText(int32_t pageCount)
{
    return CountPanelText(pageCount) + QStringLiteral(" (converting)");
}

QString CountPanelText(int32_t pageCount)
{
    // A negative count is shown as 0.
    return QStringLiteral("Pages: ") + QString::number(std::max(pageCount, 0));
}

// Falls back from document name to batch name to original file name; paths are cut to their last
// part.
QString NamePanelText(const CurrentDocumentState& doc)
{
    if (!doc.mcDocName.isEmpty()) return QFileInfo(doc.mcDocName).fileName();
    if (!doc.mcBatchName.isEmpty()) return QStringLiteral("Batch: ") + doc.mcBatchName;
    return QFileInfo(doc.mcOriginalFileName).fileName();
}

CloseQuestion DocumentCloseQuestion(const CurrentDocumentState& doc, const CloseInputs& in)
{
    if (!in.isDocumentLoaded || !unprofiledScan(doc, in.IsNoDocsMode)) return {};
    return {in.UseBatchScanningInterface
                ? unprofiledQuestion()
                : QStringLiteral("Do you want to save the changes you made to this document?"),
            MsgBoxStyle::YesNoCancel};
}

bool WindowClosesDocumentFirst(const CurrentDocumentState& doc, bool UseBatchScanningInterface)
{
    return !UseBatchScanningInterface || doc.SourceIsScan || doc.SourceIsFileImport ||
           doc.SourceIsFolderImport;
}

CloseQuestion WindowCloseQuestion(const CurrentDocumentState& doc, const CloseInputs& in)
{
    // An empty result means there is nothing to ask.
    if (!(in.IsEditMode || in.IsNoDocsMode || doc.mbQA) || !in.isDocumentLoaded) return {};
    const bool scan = unprofiledScan(doc, in.IsNoDocsMode);
    const bool unsaved = (doc.mbChanged || doc.mbDocumentModified) && !in.mbDontPrompt;
    // Tested before the unsaved changes, so mbDontPrompt silences only the general question and
    // never the one about scanned pages.
    if (scan) return {unprofiledQuestion(), MsgBoxStyle::YesNoCancel};
    if (unsaved)
        return {QStringLiteral("Do you want to save the changes you made?"),
                MsgBoxStyle::YesNoCancel + MsgBoxStyle::Information};
    return {};
}

QString EditDocumentName(const QString& editDocumentPath)
{
    return QString::number(Docs_Code::DocumentNumberFromPath(editDocumentPath)) + u'.' +
           Docs_Code::DocumentVersionFromPath(editDocumentPath);
}

QString DiscardedDocumentPath(const QString& deletedFolder, const QDateTime& now,
                              const std::function<bool(const QString&)>& exists)
{
    if (deletedFolder.isEmpty()) return QString();
    const QString stem = FileSystem::BuildPath(
        deletedFolder, QStringLiteral("Discarded pages ") + now.toString(QStringLiteral("yyyyMMdd-HHmmss")));
    QString path = stem + QStringLiteral(".tif");
    // The stamp resolves to seconds, so a second discard within the same second finds the plain
    // name taken and gets "-2", then "-3". The loop ends only once exists returns false.
    for (int n = 2; exists(path); ++n)
        path = stem + u'-' + QString::number(n) + QStringLiteral(".tif");
    return path;
}

} // namespace Main_FormDocumentRules
