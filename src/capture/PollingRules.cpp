/*
 * Answers the questions a polling run of the input queue asks, as plain functions of their
 * arguments: what to do after an empty pickup, which files can be loaded, where to cascade, and
 * whether a run may start. QueueJobFor is the one that touches a job, copying its settings into
 * the record the pickup works from.
 */
#include "capture/PollingRules.h"

#include "capture/IndexFile_Class.h"
#include "platform/system/FileSystem.h"
#include "settings/JobSettings_Class.h"

#include <QStringList>

namespace PollingRules {
EmptyQueueStep AfterEmptyQueue(bool keepPolling, bool useAutoProfiling, bool stopPolling,
                               bool operatorCancelled)
{
    // Cancelling outranks the rest, so a job that does not keep polling also ends quietly here
    // instead of reporting that no work is left.
    if (operatorCancelled) return EmptyQueueStep::Stop;
    if (!keepPolling) return EmptyQueueStep::Report;
    // A stop request counts only together with automatic profiling; without it, stopPolling set to
    // true still gives Wait.
    if (useAutoProfiling && stopPolling) return EmptyQueueStep::Stop;
    return EmptyQueueStep::Wait;
}

bool IsLoadableWorkFile(const QString& name)
{
    static const QStringList kinds = {QStringLiteral("tif"), QStringLiteral("pdf"), QStringLiteral("jpg"),
                                      QStringLiteral("bmp"), QStringLiteral("gif"), QStringLiteral("png")};
    const qsizetype dot = name.lastIndexOf(u'.');
    // A name without a dot is refused. "Scan.PDF" gives "pdf" and is taken; "a.tif/page" gives
    // "tif/page", because the last dot sits in the folder part, and is refused.
    if (dot < 0) return false;
    const QString extension = name.mid(dot + 1).toLower();
    return !extension.contains(u'/') && kinds.contains(extension);
}

QString CascadeTarget(const QString& cascadedJobName)
{
    const QString name = cascadedJobName.trimmed();
    if (name.isEmpty() || name.compare(QStringLiteral("(None)"), Qt::CaseInsensitive) == 0) return QString();
    return name;
}

InputQueueJob QueueJobFor(JobSettings_Class& job, const QString& jobFolder, bool zdxIndexAsXml)
{
    InputQueueJob q;
    q.inputFolder = job.DefInputDirectory();
    q.jobFolder = jobFolder;
    q.maxDepth = job.MaximumFolderImportDepth();
    q.lastImportSubFolder = job.LastImportSubFolder();
    q.filesToImport = job.FilesToImport();
    q.filesToDelete = job.FilesToDelete();
    q.treatUnsupportedAs = job.TreatUnsupportedFilesAs();
    q.pdfImportResolution = job.PDFImportResolution();
    // The extension takes two steps: the job's input source and the ZDX switch choose the index
    // file type, and that type gives the extension.
    q.indexExtension = IndexFile_Class::IndexExtension(
        IndexFile_Class::SourceToIndexFileType(job.InputSource(), zdxIndexAsXml));
    q.importZoneExceptions = job.ImportZoneExceptions();
    q.outputOriginalDocument = job.OutputOriginalDocument();
    q.removeEmptySubDirectories = job.RemoveEmptySubDirectories();
    q.promptForNextSubFolder = job.PromptForNextSubFolder();
    q.promptForNextFile = job.PromptForNextFile();
    q.uncompressedColour = job.UseUncompressedColourTIFS();
    q.lossless = job.UseLosslessCompression();
    return q;
}

bool FetchesFtpFiles(bool importFtpFiles, const QString& server)
{
    const QString name = server.trimmed();
    // The placeholder is compared after trimming and with exact case.
    return importFtpFiles && !name.isEmpty() && name != QLatin1String("<Enter_Servername>");
}

QString QueueRunRefusal(bool pollingEnabled, bool documentLoaded)
{
    if (!pollingEnabled) return QStringLiteral("This option is not currently enabled on the Profiling tab");
    if (documentLoaded)
        return QStringLiteral("This option is inactive when images are displayed!\r\n"
                              "Please process the current documents and then try again");
    return QString();
}

} // namespace PollingRules
