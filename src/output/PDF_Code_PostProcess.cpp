/*
 * Alters finished PDF files on disk, and puts single watermark lines on a document the caller
 * holds open. Keywords, the set of watermarks, the bookmark and encryption share one path:
 * editInPlace opens the file, runs a lambda on the editor and writes only when the lambda gives
 * true. Merging and first-page removal build a complete work file in the cache folder and copy it
 * over the target as their last step, so both need loaded user settings. Failed steps go through
 * logPostProcessFailure, whose constant false lets a step be written as "worked || log".
 */
#include "output/PDF_Code_PostProcess.h"

#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/StartupGlobals.h"
#include "platform/pdf/PdfEditor.h"
#include "platform/system/FileSystem.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"

#include <QFile>
#include <QFileInfo>

namespace {
const QString kPDFCodePostProcessModule = QStringLiteral("PDF_Code");

// Logs the failure and gives false, for "return logPostProcessFailure(...)": its result
// never says whether work was done.
bool logPostProcessFailure(const QString& procedure, const QString& reason)
{
    Debug_Code::LogError(kPDFCodePostProcessModule, procedure, reason);
    return false;
}

// The cache folder of the installed user settings; empty (with the reason logged) when
// there are none.
QString cacheFolder(const QString& procedure)
{
    if (UserSettings_Class* user = UserSettingsIfLoaded()) return user->CachePath();
    logPostProcessFailure(procedure, QStringLiteral("The user settings are not loaded, so there is no cache folder"));
    return QString();
}

// Opens the file, lets change() alter it, and writes it back when every step worked.
template <typename Change> bool editInPlace(const QString& procedure, const QString& pdfPath, Change&& change)
{
    // change() must log its own failure: when it gives false, the function returns without a
    // message. The write goes to the path that was opened, so nothing reaches the disk before all
    // changes have been made in memory.
    PdfEditor pdf;
    if (!pdf.open(pdfPath)) return logPostProcessFailure(procedure, pdf.lastError());
    if (!change(pdf)) return false;
    if (!pdf.write(pdfPath)) return logPostProcessFailure(procedure, pdf.lastError());
    return true;
}
} // namespace

namespace PDF_Code {

bool AddPDFKeywords(const QString& pdfPath, const QString& keywords)
{
    const QString procedure = QStringLiteral("AddPDFKeywords");
    return editInPlace(procedure, pdfPath, [&](PdfEditor& pdf) {
        return pdf.setKeywords(keywords) || logPostProcessFailure(procedure, pdf.lastError());
    });
}

// Changes only the open document. The caller has to write it, and should drop it unwritten when
// this gives false.
bool AddPDFWaterMark(PdfEditor& pdf, const QString& text, int32_t y, int32_t size, int32_t rotation)
{
    PdfEditor::Watermark mark;
    mark.text = text;
    mark.yPercent = y;
    mark.fontSize = size;
    mark.rotationDegrees = rotation;
    return pdf.addWatermark(mark) || logPostProcessFailure(QStringLiteral("AddPDFWaterMark"), pdf.lastError());
}

bool AddPDFWaterMarks(const QString& pdfPath, const QString& text)
{
    struct Placement
    {
        int32_t y, size, rotation;
    };
    static constexpr Placement kPlacements[] = {{18, 24, 0}, {34, 36, 45}, {66, 24, 0}};
    return editInPlace(QStringLiteral("AddPDFWaterMarks"), pdfPath, [&](PdfEditor& pdf) {
        // The first placement that fails ends the loop and the edit. If the 45 degree line fails,
        // the one at 18 % is already in the open document, but it is lost too because the file is
        // not written.
        for (const Placement& p : kPlacements)
            if (!AddPDFWaterMark(pdf, text, p.y, p.size, p.rotation)) return false;
        return true;
    });
}

bool AddPDFBookmark(const QString& pdfPath, const QString& title, int32_t page)
{
    const QString procedure = QStringLiteral("AddPDFBookmark");
    return editInPlace(procedure, pdfPath, [&](PdfEditor& pdf) {
        // Callers count pages from 1 and the editor from 0, so page 1 becomes index 0.
        return pdf.addOutlineItem(title, page - 1) || logPostProcessFailure(procedure, pdf.lastError());
    });
}

bool AddPDFEncryption(const QString& pdfPath)
{
    const QString procedure = QStringLiteral("AddPDFEncryption");
    // The job is looked up before the file is opened, so without one the PDF is not touched. An
    // empty owner password, by contrast, is only noted at Info and passed on to setEncryption.
    JobSettings_Class* job = CurrentJobIfLoaded();
    if (!job) return logPostProcessFailure(procedure, QStringLiteral("No job is loaded, so there are no PDF passwords"));
    const QString user = job->PDFUserPassword();
    const QString owner = job->PDFOwnerPassword();
    if (owner.isEmpty())
        Debug_Code::LogMessage(
            QStringLiteral("PDF_Code.AddPDFEncryption: the job has no PDF owner password, so "
                           "the permissions are locked with a random one"),
            Debug_Code::Info);
    // Nothing is allowed without the owner password.
    const PdfEditor::Permissions none;
    return editInPlace(procedure, pdfPath, [&](PdfEditor& pdf) {
        return pdf.setEncryption(user, owner, none) || logPostProcessFailure(procedure, pdf.lastError());
    });
}

bool AppendToPDF(const QString& sourcePdf, const QString& destinationPdf, bool prepend)
{
    const QString procedure = QStringLiteral("AppendToPDF");
    const QString cache = cacheFolder(procedure);
    // The name is fixed, so two merges using the same cache folder must not overlap. Without a
    // cache folder it stays empty, and the steps below are skipped.
    const QString mergeFile =
        cache.isEmpty() ? QString() : FileSystem::BuildPath(cache, QStringLiteral("Velmoratmp_a2p.pdf"));
    bool done = false;
    if (!mergeFile.isEmpty()) {
        PdfEditor destination;
        PdfEditor source;
        // The document that comes first receives the pages of the other. Prepending a 2-page
        // source to a 5-page destination appends the 5 pages to the source in memory, and the
        // 7-page result is later copied over the destination file.
        PdfEditor& first = prepend ? source : destination;
        PdfEditor& second = prepend ? destination : source;
        if (!destination.open(destinationPdf)) {
            logPostProcessFailure(procedure, destination.lastError());
        } else if (!source.open(sourcePdf)) {
            logPostProcessFailure(procedure, source.lastError());
        } else if (!first.appendPages(second)) {
            logPostProcessFailure(procedure, first.lastError());
        } else if (QFile::exists(mergeFile) && !QFile::remove(mergeFile)) {
            logPostProcessFailure(procedure, QStringLiteral("Cannot delete %1").arg(mergeFile));
        } else if (!first.write(mergeFile)) {
            logPostProcessFailure(procedure, first.lastError());
        } else if (QFileInfo(mergeFile).size() <= QFileInfo(destinationPdf).size()) {
            // Equal sizes fail too: a merged file of 40000 bytes does not replace a destination of
            // 40000 bytes.
            logPostProcessFailure(
                procedure,
                QStringLiteral("The merged file %1 is not larger than %2").arg(mergeFile, destinationPdf));
        } else {
            // This is the first step that touches the destination file; the ones before it changed
            // only memory and the work file.
            QString error;
            done =
                PdfEditor::replaceWithCopy(mergeFile, destinationPdf, &error) || logPostProcessFailure(procedure, error);
        }
    }
    // The work file goes after success and failure alike. Its result is ignored, since the next
    // call deletes a leftover before writing.
    if (!mergeFile.isEmpty()) QFile::remove(mergeFile);
    if (!done)
        Debug_Code::LoggedErrorMsgBox(
            (prepend ? QStringLiteral("Prepend") : QStringLiteral("Append")) +
                QStringLiteral(" to PDF failed, the destination file has not been altered"),
            MsgBoxStyle::Critical);
    return done;
}

bool DiscardFirstPdfPage(const QString& pdfPath, QString* reason)
{
    const QString procedure = QStringLiteral("DiscardFirstPdfPage");
    StartupGlobals& globals = Startup();
    const QString cache = cacheFolder(procedure);
    if (cache.isEmpty()) {
        if (reason) *reason = QStringLiteral("there is no cache folder for its work file");
        return false;
    }
    // The number keeps work files of successive calls apart: with the counter at 7 the name is
    // dfp_7.tif. The content is a PDF despite the extension.
    const QString workFile =
        FileSystem::BuildPath(cache, QStringLiteral("dfp_%1.tif").arg(globals.TempPageFileCounter));
    // A failed step is shown (or, unattended, given in *reason), and the steps after it are
    // not taken: the PDF is only ever replaced by a complete work file.
    const auto failed = [&](const QString& step, const QString& why) {
        logPostProcessFailure(procedure, pdfPath + QStringLiteral(": ") + why);
        QString prompt = QStringLiteral("Discard First Page - Error ") + step + QLatin1Char(' ') + workFile;
        // The step word is more than display text: "Copying" is compared here to add the target
        // path, so both places must change together.
        if (step == QLatin1String("Copying")) prompt += QStringLiteral(" to ") + pdfPath;
        if (reason)
            *reason = prompt + QStringLiteral(": ") + why;
        else
            MsgBox(prompt, MsgBoxStyle::OKOnly | MsgBoxStyle::Information);
        return false;
    };

    bool done = true;
    PdfEditor pdf;
    if (!pdf.open(pdfPath)) {
        done = failed(QStringLiteral("Compacting"), pdf.lastError());
    } else if (pdf.pageCount() < 2) {
        // A document with fewer than two pages is no failure: done stays true, no work file is
        // written and the PDF keeps its page.
        pdf.close();
    } else if (!pdf.removeFirstPages(1)) {
        done = failed(QStringLiteral("Compacting"), pdf.lastError());
    } else if (!pdf.write(workFile)) {
        done = failed(QStringLiteral("Deleting"), pdf.lastError());
    } else {
        pdf.close();
        QString error;
        if (!PdfEditor::replaceWithCopy(workFile, pdfPath, &error)) done = failed(QStringLiteral("Copying"), error);
    }
    // Reached from each branch above, also when no work file was written; removing a missing file
    // does no harm. The counter then moves on after failures as well.
    QFile::remove(workFile);
    ++globals.TempPageFileCounter;
    return done;
}

} // namespace PDF_Code
