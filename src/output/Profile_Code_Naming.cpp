/*
 * Decides the file name and sub-folder under which a document is output. ProcessAutoProfiling and
 * ProcessNonAutoProfiling pick the source of the name (barcode, digest, input file, job base name
 * or operator), deal with names already in use and finish in settle. Their result is not returned
 * but left in the shared Output().OutputFileName and the caller's subFolder; the bool only says
 * whether to go on. CheckBarcodeText has to run before nameFromBarcodes, because a typed barcode
 * fills the mask values read there. GetOutputFileName works apart from them, on a finished path,
 * and returns a full path.
 */
#include "output/Profile_Code_Naming.h"

#include "foundation/Common_Functions_Files.h"
#include "foundation/Common_Functions_Paths.h"
#include "foundation/Common_Functions_Text.h"
#include "foundation/Crypt_Code.h"
#include "foundation/CurrentDocumentState.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/StartupGlobals.h"
#include "foundation/Trap.h"
#include "output/OutputGlobals.h"
#include "output/OutputPaths.h"
#include "platform/text/FormatText.h"
#include "recognition/BarcodeGlobals.h"
#include "settings/JobSettings_Class.h"
#include "zdx/model/ZDX_Code_Tokens.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace Profile_Code {

namespace {

const QString kProfileCodeNamingModule = QStringLiteral("Profile_Code");
const QString kTif = QStringLiteral(".tif");

// The names of a folder's entries in lower case, read once for a run of in-use tests.
QSet<QString> folderNames(const QString& folder)
{
    QSet<QString> names;
    const QDir dir(folder);
    // A missing folder gives an empty set, so any name in it counts as free.
    if (!dir.exists()) return names;
    // Hidden and system entries and sub-folders are listed too, since each of them occupies its
    // name just as a visible file does.
    for (const QString& name :
         dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        names.insert(name.toLower());
    return names;
}

// Tests a name against a set from folderNames, which must be in lower case. The name also counts
// as taken when its PDF twin exists: "Scan.tif" is in use if the folder holds "scan.pdf", so a
// document is not named like another one stored in the other format.
[[nodiscard]] bool nameInUse(JobSettings_Class& job, const QString& fileName, const QSet<QString>& names)
{
    const QString pdf = Common_Functions::ChangeFileExtension(fileName, QStringLiteral("pdf"));
    if (names.contains(fileName.toLower()) || names.contains(pdf.toLower())) return true;
    // A job that is not multi-page is also tested with the suffix of page 1, because its output
    // may exist only under page-numbered names while the plain name looks free.
    if (job.MultiPage()) return false;
    const QString format = job.PageNumberFormat();
    return names.contains(AddPageNumberSuffix(fileName, 1, format).toLower()) ||
           names.contains(AddPageNumberSuffix(pdf, 1, format).toLower());
}

// Tells the operator why a name cannot be used; the document is not output.
void refuse(const QString& reason)
{
    Debug_Code::LogMessage(QStringLiteral("Output naming refused: ") + reason, 2);
    // Set together with the message, so a caller that gets false from a refusing helper has
    // nothing more to report and just returns.
    Output().ProfileAborted = true;
    MsgBox(reason, MsgBoxStyle::Critical);
}

// Quotes a value for a message and puts "?" in place of each control character, so a tab between a
// and b shows as "a?b" and a line break in a barcode cannot split the message.
QString shown(const QString& text)
{
    QString result;
    for (QChar c : text)
        result += c.category() == QChar::Other_Control ? QChar(u'?') : c;
    return QStringLiteral("\"") + result + QStringLiteral("\"");
}

// The file name base + extension with base cleaned; false (refused, with what the value
// was) when nothing of base is left.
[[nodiscard]] bool nameFrom(const QString& base, const QString& extension, const QString& what, QString* name)
{
    // Only base is cleaned and the extension is added afterwards. Cleaning both together would
    // turn a base of nothing but forbidden characters into ".tif", which is not empty and would
    // slip past the test below.
    const QString clean = OutputPaths::CleanComponent(base);
    if (clean.isEmpty()) {
        refuse(what + QStringLiteral(" ") + shown(base) +
               QStringLiteral(" cannot name the output file: nothing is left of it once folder separators, "
                              "control characters and the characters < > : \" | ? * are removed."));
        return false;
    }
    *name = clean + extension;
    return true;
}

// The job's base name (as expanded) holds nothing a file name may hold.
[[nodiscard]] bool refuseBaseName(JobSettings_Class& job)
{
    // The message shows the base name as set in the job, before its tokens are expanded. The
    // result is false in every case, so that callers can write the refusal and their own return as
    // one statement.
    refuse(
        QStringLiteral("The job's image base name ") + shown(job.ImageBaseFilename()) +
        QStringLiteral(" cannot name the output file: nothing is left of it once folder separators, control "
                       "characters and the characters < > : \" | ? * are removed."));
    return false;
}

// subFolder with every level cleaned; false (refused) when a level cleans to nothing.
[[nodiscard]] bool cleanSubFolder(QString& subFolder)
{
    QString reason;
    // subFolder is both the input and the output here, so the caller goes on with the cleaned
    // levels.
    if (!OutputPaths::CleanSubFolder(subFolder, &subFolder, &reason)) {
        refuse(reason);
        return false;
    }
    return true;
}

// The last check of every name naming settles: the output name and sub-folder are clean
// and stay inside folder.
[[nodiscard]] bool settle(const QString& folder, QString& subFolder)
{
    // The sub-folder is cleaned first because the path check below has to see the same levels that
    // the caller will use afterwards.
    if (!cleanSubFolder(subFolder)) return false;
    QString reason;
    if (!OutputPaths::CheckOutputPath(folder, subFolder, Output().OutputFileName, nullptr, &reason)) {
        refuse(reason);
        return false;
    }
    return true;
}

QString expandBase(NamingContext& context, const QDateTime& documentTime, const QString& workFilePath)
{
    // No import file name, page count or page number: those tokens stay as written.
    return ZDX_Code::ReplaceSystemVariables(context.job.ImageBaseFilename(), documentTime, QString(), -1,
                                            workFilePath, -1, QString());
}

// The input file's name with ".tif"; false (refused) when it holds nothing usable.
[[nodiscard]] bool inputFileName(QString* name)
{
    return nameFrom(Startup().InputFileBaseName, kTif, QStringLiteral("The input file name"), name);
}

// Steps of barcode naming that name the file from barcode values: the first-mask values
// when a first-mask file-name switch is on, else the second-mask values. False when no
// file-name switch is on (nothing named). refused is set when a value cannot be a name.
[[nodiscard]] bool nameFromBarcodes(JobSettings_Class& job, QString& barcodeText, bool* refused)
{
    const BarcodeGlobals& barcodes = Barcodes();
    // Joins the chosen values with an underscore: header "A12" and document "77" give
    // "A12_77.tif". barcodeText takes the document value even when the header alone names the
    // file. On a refusal OutputFileName keeps its earlier content.
    auto build = [&](bool header, bool document, const QString& headerValue, const QString& documentValue) {
        QString base;
        if (header) base += headerValue;
        if (header && document) base += u'_';
        if (document) base += documentValue;
        barcodeText = documentValue;
        QString name;
        *refused = !nameFrom(base, kTif, QStringLiteral("The barcode value"), &name);
        if (!*refused) Output().OutputFileName = name;
        // True says that a file-name switch was on, not that a name was made; the caller has to
        // look at refused as well.
        return true;
    };
    // The first mask wins: when one of its switches is on, the second mask's switches are not
    // looked at.
    if (job.UseBarcodeAsFileName() || job.BatchHeaderUseBarcodeAsFileName())
        return build(job.BatchHeaderUseBarcodeAsFileName(), job.UseBarcodeAsFileName(),
                     barcodes.FoundBatchHeaderBarcodeMaskValue, barcodes.FoundBarcodeMaskValue);
    if (job.UseBarcodeAsFileName2() || job.BatchHeaderUseBarcodeAsFileName2())
        return build(job.BatchHeaderUseBarcodeAsFileName2(), job.UseBarcodeAsFileName2(),
                     barcodes.FoundBatchHeaderBarcodeMask2Value, barcodes.FoundBarcodeMask2Value);
    return false;
}

// The MD5 name: with text output the work file's own name (renamed to its digest after
// conversion), else the work file's digest + ".tif".
[[nodiscard]] bool nameFromMd5(JobSettings_Class& job, const QString& workFilePath)
{
    // The work file's name is taken over as it is, extension included, and without cleaning here;
    // settle checks it later with the other names.
    if (job.CreateText()) {
        Output().OutputFileName = QFileInfo(workFilePath).fileName();
        return true;
    }
    QString name;
    if (!nameFrom(Crypt_Code::GetFileMD5String(workFilePath), kTif,
                  QStringLiteral("The MD5 digest of the work file"), &name))
        return false;
    Output().OutputFileName = name;
    return true;
}

[[nodiscard]] bool isSeparator(QChar c)
{
    return c == u'/' || c == u'\\';
}

// text begins with the folder prefix (without regard to case) at a level boundary.
[[nodiscard]] bool startsWithFolder(const QString& text, const QString& prefix)
{
    // "C:/in" matches "C:/in/a" but not "C:/input", where the character after the prefix is no
    // separator. An empty prefix matches nothing, otherwise every path would seem to lie in an
    // unset input folder.
    if (prefix.isEmpty() || !text.startsWith(prefix, Qt::CaseInsensitive)) return false;
    // The equal-length case has to come first: it keeps text.at(prefix.size()) from reading past
    // the end.
    return text.size() == prefix.size() || isSeparator(prefix.back()) || isSeparator(text.at(prefix.size()));
}

// Gives the screen back to the operator after a run has failed: pointer, profile command and the
// document's busy mark. The document may be null, the prompts may not.
void resetAfterFailedRun(NamingContext& context)
{
    ScreenPointer::set(ScreenPointer::Cross);
    context.prompts.EnableProfileCommand();
    if (context.document) context.document->IsBusy = false;
}

// The base file name with its own collision rule of an automatic run.
[[nodiscard]] bool nameFromBaseWithSubVersion(NamingContext& context, const QDateTime& documentTime,
                                              const QString& workFilePath)
{
    JobSettings_Class& job = context.job;
    const QString base = expandBase(context, documentTime, workFilePath);
    OutputGlobals& output = Output();
    // A numbered name gets no in-use test and no sub version here. The fill count becomes a
    // pattern of as many zeros, so 4 gives "0000"; without a fill the pattern is a single "0".
    if (job.ImageBaseNumber() >= 1) {
        const int32_t fill = job.ImageBaseNumberFillZeros();
        const QString number = FormatText::formatNumber(job.ImageBaseNumber(),
                                                        fill > 0 ? QString(fill, u'0') : QStringLiteral("0"));
        return nameFrom(base + number, kTif, QStringLiteral("The job's image base name"),
                        &output.OutputFileName);
    }
    // With neither number nor base name the fixed placeholder name is used, again without a sub
    // version.
    if (base.isEmpty()) {
        output.OutputFileName = kNoNameFile;
        return true;
    }
    QString name;
    // Double underscores are merged in a single pass, so "A__B" becomes "A_B" but four in a row
    // still leave two. The numbered name above keeps its underscores as they are.
    if (!nameFrom(QString(base).replace(QStringLiteral("__"), QStringLiteral("_")), kTif,
                  QStringLiteral("The job's image base name"), &name))
        return false;
    // The suffix is added even when the plain name is free, because NameSubVersion starts its
    // search at (1): "SCAN.tif" becomes "SCAN(1).tif" in an empty folder.
    output.OutputFileName =
        NameSubVersion(context, OutputPaths::Join(job.DefOutputDirectory(), QString(), name), false, true);
    return !output.OutputFileName.isEmpty();
}

// The output prompt: the save dialog in the output folder proposing the last name.
[[nodiscard]] bool askOutputFile(NamingContext& context, QString& chosenFolder, QString& chosenFileName,
                                 const QString& cacheOutputFolder)
{
    JobSettings_Class& job = context.job;
    OutputGlobals& output = Output();
    const QString folder = job.DefOutputDirectory();
    const QString fileType = job.ProfileFileType().toUpper();
    SaveFileRequest request;
    request.initialFolder = folder;
    // The last name is proposed without a pdf or tif ending, which leaves the ending to the
    // dialog's default extension. Any other ending is taken as part of the name: "report.tif" is
    // proposed as "report", but "plan v1.2" stays whole.
    if (!output.OutputFileName.isEmpty()) {
        const QFileInfo last(output.OutputFileName);
        const QString extension = last.suffix().toLower();
        request.proposedPath = OutputPaths::Join(
            folder, QString(),
            extension == QStringLiteral("pdf") || extension == QStringLiteral("tif") ? last.completeBaseName()
                                                                                     : last.fileName());
    } else {
        output.OutputFileName = QStringLiteral("NEW DOCUMENT.") + fileType;
        // Clears a file left under the default name in the cache folder; the output folder is not
        // touched. With text output the TIF of that name goes as well.
        Common_Functions::DeleteFileIfExists(
            OutputPaths::Join(cacheOutputFolder, QString(), output.OutputFileName));
        if (job.CreateText())
            Common_Functions::DeleteFileIfExists(
                OutputPaths::Join(cacheOutputFolder, QString(), QStringLiteral("NEW DOCUMENT.TIF")));
        request.proposedPath = OutputPaths::Join(folder, QString(), output.OutputFileName);
    }
    // Any file type other than PDF, an empty one included, is offered as TIFF.
    if (fileType == QStringLiteral("PDF")) {
        request.defaultExtension = QStringLiteral("pdf");
        request.filters = {{QStringLiteral("PDF Documents"), QStringLiteral("*.pdf")}};
    } else {
        request.defaultExtension = QStringLiteral("tif");
        request.filters = {{QStringLiteral("TIFF Images"), QStringLiteral("*.tif")}};
    }
    request.title = QStringLiteral("Please enter the filename");

    // Repeats until the operator gives a usable name or cancels. A cancel restores the pointer,
    // enables the undo command and returns false without setting the chosen folder and name.
    for (;;) {
        QString chosen;
        if (!context.prompts.SaveFile(request, &chosen)) {
            ScreenPointer::set(ScreenPointer::Cross);
            context.prompts.EnableUndoAllAfterCancel();
            return false;
        }
        const QFileInfo info(chosen);
        const QString name = OutputPaths::CleanComponent(info.fileName());
        // A name such as ".pdf" is refused because nothing stands before its extension, and an
        // existing folder is refused because it cannot be written as a file.
        if (name.isEmpty() || QFileInfo(name).completeBaseName().isEmpty() || info.isDir()) {
            MsgBox(QStringLiteral("The file name ") + shown(info.fileName()) +
                       QStringLiteral(
                           " cannot be used: a file name needs a name before its extension and may not "
                           "hold folder separators, control characters or < > : \" | ? *."),
                   MsgBoxStyle::Exclamation);
            request.proposedPath = chosen;
            continue;
        }
        // The two results differ in their extension: for a choice of "letter.pdf", OutputFileName
        // gets "letter.tif" while chosenFileName keeps "letter.pdf". The folder is the one chosen
        // in the dialog, which need not be the job's.
        output.OutputFileName = Common_Functions::ChangeFileExtension(name, QStringLiteral("tif"));
        output.OutputDirectory = info.absolutePath();
        chosenFolder = output.OutputDirectory;
        chosenFileName = name;
        return true;
    }
}

// The filename input box: asks until it gets an answer that makes a file name.
void askFileName(NamingContext& context)
{
    OutputGlobals& output = Output();
    for (;;) {
        const QString answer =
            context.prompts.InputBox(QStringLiteral("Enter the filename:"), QStringLiteral("Velmora"),
                                     QFileInfo(output.OutputFileName).completeBaseName());
        // An empty answer asks again, so this prompt does not end the run, unlike the barcode
        // prompt in CheckBarcodeText.
        if (answer.isEmpty()) continue;
        const QString clean = OutputPaths::CleanComponent(answer);
        const QString name = Common_Functions::ChangeFileExtension(clean, QStringLiteral("tif"));
        // Both tests are needed: the first catches an answer that cleans to nothing, the second
        // one such as ".x", which has only an extension.
        if (clean.isEmpty() || QFileInfo(name).completeBaseName().isEmpty()) {
            MsgBox(QStringLiteral("The file name ") + shown(answer) +
                       QStringLiteral(
                           " cannot be used: a file name needs a name before its extension and may not "
                           "hold folder separators, control characters or < > : \" | ? *."),
                   MsgBoxStyle::Exclamation);
            continue;
        }
        output.OutputFileName = name;
        output.OutputDirectory = context.job.DefOutputDirectory();
        return;
    }
}

} // namespace

// Returns the first range in a list like "1-99;100-199" that holds value, bounds included, as a
// folder name: 150 gives "100-199". Where ranges overlap the earlier one wins, and a value outside
// all of them gives an empty string.
QString SubDirectoryRangeFolder(const QString& value, const QString& ranges)
{
    double number = 0;
    const bool numericValue = Common_Functions::StoredNumberValue(value, &number);
    for (const QString& range : ranges.split(u';', Qt::SkipEmptyParts)) {
        const QStringList bounds = range.split(u'-');
        // A range needs exactly one dash. "-5-10" splits into three parts and is skipped, so
        // negative bounds cannot be used.
        if (bounds.size() != 2) continue;
        double low = 0;
        double high = 0;
        bool inside = false;
        // Numbers are compared as numbers only when the value and both bounds are numeric, so that
        // 9 lies outside 10-20. Otherwise the comparison is by text and case: "M" lies in "A-Z",
        // "m" does not.
        if (numericValue && Common_Functions::StoredNumberValue(bounds[0], &low) &&
            Common_Functions::StoredNumberValue(bounds[1], &high))
            inside = low <= number && number <= high;
        else
            inside = QString::compare(bounds[0], value, Qt::CaseSensitive) <= 0 &&
                     QString::compare(value, bounds[1], Qt::CaseSensitive) <= 0;
        if (inside) return OutputPaths::CleanComponent(range);
    }
    return QString();
}

// Cuts out the columns start to end, counted from 1 with both ends included: columns 4 to 6 of
// "ABC12345" are "123". A start below 1 counts as 1, an end before the start gives an empty
// string, and an end past the text takes what is there.
QString BarcodeMaskPart(const QString& value, int32_t start, int32_t end)
{
    if (start < 1) start = 1;
    if (end < start) return QString();
    return value.mid(start - 1, end - start + 1);
}

// Barcode naming needs a fixed page count of -1 and at least one of the document barcode switches.
// The batch header switches do not turn it on by themselves; they only add to the name or folder
// once it applies. Runs that are not automatic also need a barcode type other than "NONE".
bool BarcodeNamingApplies(JobSettings_Class& job, bool nonAutomatic)
{
    if (job.FixedPageCount() != -1) return false;
    if (!(job.UseBarcodeAsFileName() || job.UseBarcodeAsSubDirectoryName() || job.UseBarcodeAsFileName2() ||
          job.UseBarcodeAsSubDirectoryName2()))
        return false;
    return !nonAutomatic || job.BarcodeType().toUpper() != QStringLiteral("NONE");
}

QString AddPageNumberSuffix(const QString& name, int32_t page, const QString& format)
{
    return Common_Functions::AddFileNameSuffix(name, FormatText::formatNumber(page, format));
}

// Lists the folder anew on each call, which suits a single test. For a series of candidates read
// folderNames once and call nameInUse, as NameSubVersion does.
bool OutputNameInUse(JobSettings_Class& job, const QString& path)
{
    const QFileInfo info(path);
    return nameInUse(job, info.fileName(), folderNames(info.absolutePath()));
}

// Returns a bare file name without its folder, so callers join it to the folder again; empty means
// that no name was found. It does not ask whether the name in path is itself free: callers who
// want to keep a free name have to test that first.
QString NameSubVersion(NamingContext& context, const QString& path, bool showMessage, bool resetOnFailure)
{
    return TrapOr(kProfileCodeNamingModule, QStringLiteral("NameSubVersion"), QString(), [&]() -> QString {
        const QFileInfo info(path);
        const QString name = OutputPaths::CleanComponent(info.fileName());
        if (name.isEmpty()) return QString();
        const QSet<QString> names = folderNames(info.absolutePath());
        // Candidates go through the same test as the plain name, so a number is skipped when its
        // PDF twin or first page exists too.
        const QString candidate =
            FirstFreeSubVersion(name, [&](const QString& c) { return nameInUse(context.job, c, names); });
        if (!candidate.isEmpty()) {
            if (showMessage)
                MsgBox(QStringLiteral("Creating sub version ") + QFileInfo(candidate).completeBaseName(),
                       MsgBoxStyle::Information);
            return candidate;
        }
        Output().ProfileAborted = true;
        MsgBox(QStringLiteral("Unable to create sub version, all 999 are already in use!"),
               MsgBoxStyle::Critical);
        // Callers that pass false keep the screen state as it is and deal with the empty result
        // themselves.
        if (resetOnFailure) resetAfterFailedRun(context);
        return QString();
    });
}

// Puts the number before the last extension: "a.b.tif" gives "a.b(1).tif", then "a.b(2).tif". The
// first candidate that taken does not claim is returned, so gaps left by deleted files are filled
// again. An empty string means that every number up to and including kSubVersionLimit is taken.
QString FirstFreeSubVersion(const QString& fileName,
                            const std::function<bool(const QString& candidate)>& taken)
{
    const QFileInfo name(fileName);
    const QString base = name.completeBaseName();
    const QString extension = name.suffix().isEmpty() ? QString() : u'.' + name.suffix();
    for (int32_t i = 1; i <= kSubVersionLimit; ++i) {
        const QString candidate = base + u'(' + QString::number(i) + u')' + extension;
        if (!taken(candidate)) return candidate;
    }
    return QString();
}

bool ApplyAutoSubVersion(NamingContext& context, const QString& path)
{
    return TrapOr(kProfileCodeNamingModule, QStringLiteral("ApplyAutoSubVersion"), false, [&] {
        // True also covers a taken name in a job that makes no sub versions: the name then stays
        // as it is, so true does not mean that the name is free.
        if (!context.job.AutoCreateSubVersions() || !OutputNameInUse(context.job, path)) return true;
        Output().OutputFileName = NameSubVersion(context, path, false, true);
        return !Output().OutputFileName.isEmpty();
    });
}

// Gives the sub-folder that mirrors where the input file lay. For a path under the input folder
// only the rest counts: "C:/in/A/B" with input folder "C:/in" leaves "/A/B". The result takes the
// place of subFolder and is not added to it. Callers clean it afterwards, since it comes straight
// from the input path.
QString RetainedSubFolder(JobSettings_Class& job, const QString& subFolder, const QString& inputSubFolder)
{
    if (inputSubFolder.isEmpty() || !job.RetainImportSubdirectory()) return subFolder;
    const QString inputFolder = job.DefInputDirectory();
    if (startsWithFolder(inputSubFolder, inputFolder))
        return OutputPaths::Join(QString(), inputSubFolder.mid(inputFolder.size()));
    // An input path outside the input folder is used only when subFolder is empty or starts with a
    // separator, as the levels built by CheckBarcodeText do; any other subFolder is kept.
    if (subFolder.isEmpty() || isSeparator(subFolder.front()))
        return OutputPaths::Join(QString(), inputSubFolder);
    return subFolder;
}

// Builds a name from the job's base name and number without looking for collisions; those are left
// to the caller. An empty result means that cleaning left nothing usable, and callers answer it
// with refuseBaseName.
QString BuildImageBaseFileName(NamingContext& context, const QDateTime& documentTime, bool setBarcodeValue,
                               const QString& workFilePath, bool operatorNames, bool expandTokens)
{
    return TrapOr(kProfileCodeNamingModule, QStringLiteral("BuildImageBaseFileName"), QString(), [&]() -> QString {
        JobSettings_Class& job = context.job;
        const QString base =
            expandTokens ? expandBase(context, documentTime, workFilePath) : job.ImageBaseFilename();
        QString name;
        if (job.ImageBaseNumber() <= 0) {
            // A missing base name is not an error: a placeholder stands in, and operatorNames
            // selects which of the two.
            if (base.isEmpty()) return operatorNames ? kEnterNameFile : kNoNameFile;
            name = QString(base).replace(QStringLiteral("__"), QStringLiteral("_")) + kTif;
        } else {
            const int32_t fill = job.ImageBaseNumberFillZeros();
            // The base may be empty here, in which case the number alone names the file.
            name = base +
                   FormatText::formatNumber(job.ImageBaseNumber(),
                                            fill > 0 ? QString(fill, u'0') : QStringLiteral("0")) +
                   kTif;
        }
        name = OutputPaths::CleanComponent(name);
        // Here the extension was cleaned together with the base, so an unusable base shows up as a
        // bare ".tif"; hence the test on the part before the extension.
        if (QFileInfo(name).completeBaseName().isEmpty()) return QString();
        // A numbered name also serves as the document's barcode value, without its extension.
        // Callers that need the value that was read have to copy it before this call.
        if (setBarcodeValue && job.ImageBaseNumber() >= 1)
            Barcodes().FoundBarcodeValue = QFileInfo(name).completeBaseName();
        return name;
    });
}

bool CheckBarcodeText(NamingContext& context, QString& subFolder)
{
    return TrapOr(kProfileCodeNamingModule, QStringLiteral("CheckBarcodeText"), false, [&] {
        JobSettings_Class& job = context.job;
        BarcodeGlobals& barcodes = Barcodes();
        // Only input source 0 brings up the prompt; with other sources an empty barcode goes on
        // and simply adds no folder level.
        if (barcodes.FoundBarcodeValue.isEmpty() && job.InputSource() == 0) {
            const QString answer = context.prompts.InputBox(
                QStringLiteral("Please enter the barcode value:"),
                QStringLiteral("Barcode Value Was Not Read From This Page!"), QString());
            // Returns before any barcode value is changed, so an aborted prompt leaves them as
            // they were.
            if (answer.isEmpty()) {
                Output().ProfileAborted = true;
                return false;
            }
            barcodes.FoundBarcodeValue = answer;
            // The typed value has to be split by the masks here, because names and folders are
            // made from the mask values and not from FoundBarcodeValue. Clearing first keeps parts
            // of an earlier barcode out. Without masks the whole answer becomes the first mask
            // value and the second stays empty.
            barcodes.FoundBarcodeMaskValue.clear();
            barcodes.FoundBarcodeMask2Value.clear();
            if (!job.UseBarcodeMask() && !job.UseBarcodeMask2()) barcodes.FoundBarcodeMaskValue = answer;
            if (job.UseBarcodeMask())
                barcodes.FoundBarcodeMaskValue =
                    BarcodeMaskPart(answer, job.BarcodeMaskStartingColumn(), job.BarcodeMaskEndingColumn());
            if (job.UseBarcodeMask2())
                barcodes.FoundBarcodeMask2Value =
                    BarcodeMaskPart(answer, job.BarcodeMaskStartingColumn2(), job.BarcodeMaskEndingColumn2());
        }

        // One folder level per barcode value; an empty value adds no level.
        QString levels;
        bool refused = false;
        auto addLevel = [&](const QString& value) {
            // After one refusal further values are ignored, so the operator sees a single message.
            if (refused || value.isEmpty()) return;
            const QString clean = OutputPaths::CleanComponent(value);
            if (clean.isEmpty()) {
                refuse(QStringLiteral("The barcode value ") + shown(value) +
                       QStringLiteral(" cannot name an output sub-folder: nothing is left of it once folder "
                                      "separators, control characters and the characters < > : \" | ? * are "
                                      "removed."));
                refused = true;
                return;
            }
            // Each level brings its own leading slash: header "H1" and document "77" give
            // "/H1/77". RetainedSubFolder looks for that leading separator.
            levels += u'/' + clean;
        };
        if (job.UseBarcodeAsSubDirectoryName() || job.BatchHeaderUseBarcodeAsSubDirectoryName()) {
            if (job.BatchHeaderUseBarcodeAsSubDirectoryName())
                addLevel(barcodes.FoundBatchHeaderBarcodeMaskValue);
            if (job.UseBarcodeAsSubDirectoryName()) addLevel(barcodes.FoundBarcodeMaskValue);
        } else if (job.UseBarcodeAsSubDirectoryName2() || job.BatchHeaderUseBarcodeAsSubDirectoryName2()) {
            if (job.BatchHeaderUseBarcodeAsSubDirectoryName2())
                addLevel(barcodes.FoundBatchHeaderBarcodeMask2Value);
            if (job.UseBarcodeAsSubDirectoryName2()) addLevel(barcodes.FoundBarcodeMask2Value);
        }
        if (refused) return false;

        const QString folder = job.DefOutputDirectory();
        const QString target = OutputPaths::Join(folder, levels);
        // Checked before anything is created, so that no folder is made outside the output folder.
        if (!levels.isEmpty() && !OutputPaths::StaysInside(folder, target)) {
            refuse(QStringLiteral("The output sub-folder ") + shown(target) +
                   QStringLiteral(" would lie outside the output folder ") + shown(folder) +
                   QStringLiteral("; nothing is written there."));
            return false;
        }
        // Replaces whatever the caller passed in, with an empty string when there are no levels.
        // On the failing paths above subFolder is unchanged.
        subFolder = levels;
        // The folder is made before the name is settled, so it can remain empty when a later step
        // refuses or the operator cancels.
        if (!target.isEmpty()) Common_Functions::MakeDirectoryTree(target, true);
        return true;
    });
}

bool CheckBarcodeOverwrite(NamingContext& context, const QString& barcodeText, const QString& subFolder)
{
    return TrapOr(kProfileCodeNamingModule, QStringLiteral("CheckBarcodeOverwrite"), false, [&] {
        JobSettings_Class& job = context.job;
        OutputGlobals& output = Output();
        // Works on a copy: the caller's sub-folder is not altered here and is cleaned by settle
        // afterwards.
        QString folder = subFolder;
        if (!cleanSubFolder(folder)) return false;
        // The collision is tested on the name the document is given, so that a name made of
        // the batch header and the document barcode is protected as well as a plain one.
        const QString path = OutputPaths::Join(job.DefOutputDirectory(), folder, output.OutputFileName);
        if (output.OutputFileName.isEmpty() || !OutputNameInUse(job, path)) return true;
        // Automatic sub versions come before the question, so such a job runs on without asking.
        // If no number is free the empty name makes the result false.
        if (job.AutoCreateSubVersions()) {
            output.OutputFileName = NameSubVersion(context, path, false, false);
            return !output.OutputFileName.isEmpty();
        }
        // Cleaned for the message only; the file name is not taken from this text.
        const QString text = OutputPaths::CleanComponent(barcodeText);
        const QString crlf = QStringLiteral("\r\n");
        const int answer = MsgBox(QStringLiteral("An existing barcoded output image already exists") + crlf +
                                      QStringLiteral("with barcode file number ") + text + u'.' + crlf +
                                      crlf + QStringLiteral("(Yes) to overwrite it?") + crlf +
                                      QStringLiteral("(No) to create sub version?") + crlf +
                                      QStringLiteral("(Cancel) to stop processing?"),
                                  MsgBoxStyle::YesNoCancel);
        // Yes leaves OutputFileName as it is, and with it the path of the existing file. Any
        // answer other than Yes or No counts as a cancel.
        if (answer == MsgBoxResult::Yes) return true;
        if (answer != MsgBoxResult::No) return false;
        output.OutputFileName = NameSubVersion(context, path, true, false);
        return !output.OutputFileName.isEmpty();
    });
}

// Names a document without a save dialog. The first source that applies is used: barcode, then MD5
// digest, then the retained input name or folder, then the job's base name with a sub version. The
// last three branches leave barcodeText alone.
bool ProcessAutoProfiling(NamingContext& context, QString& barcodeText, const QDateTime& documentTime,
                          const QString& workFilePath, QString& subFolder, const QString& cacheOutputFolder)
{
    Q_UNUSED(cacheOutputFolder);
    return TrapOr(kProfileCodeNamingModule, QStringLiteral("ProcessAutoProfiling"), false, [&] {
        JobSettings_Class& job = context.job;
        OutputGlobals& output = Output();
        const QString outputFolder = job.DefOutputDirectory();
        // With an empty job base name this selects kEnterNameFile instead of kNoNameFile.
        const bool operatorNames = output.IndexOutcome == IndexOutcomeCode::Email;

        if (BarcodeNamingApplies(job, false)) {
            if (!CheckBarcodeText(context, subFolder)) return false;
            bool refused = false;
            if (!nameFromBarcodes(job, barcodeText, &refused)) {
                // Reached when barcodes only make folders and the name has to come from elsewhere.
                // The copy has to be taken before BuildImageBaseFileName, which may overwrite
                // FoundBarcodeValue with the numbered name.
                barcodeText = Barcodes().FoundBarcodeValue;
                if (job.RetainImportFilename()) {
                    if (!inputFileName(&output.OutputFileName)) return false;
                    // The sub-folder has to be final before the in-use test, which looks in the
                    // folder that the document goes to.
                    subFolder = RetainedSubFolder(job, subFolder, Startup().InputSubFolder);
                    if (!cleanSubFolder(subFolder)) return false;
                    if (!ApplyAutoSubVersion(
                            context, OutputPaths::Join(outputFolder, subFolder, output.OutputFileName)))
                        return false;
                } else {
                    output.OutputFileName = BuildImageBaseFileName(context, documentTime, true, workFilePath,
                                                                   operatorNames, true);
                    if (output.OutputFileName.isEmpty()) return refuseBaseName(job);
                }
            } else if (refused) {
                return false;
            }
            // A name that has just received a sub version is free and passes without a question;
            // the others get the overwrite check here.
            if (!CheckBarcodeOverwrite(context, barcodeText, subFolder)) return false;
            return settle(outputFolder, subFolder);
        }

        // A digest name is neither tested for collisions nor given a sub version, and subFolder
        // stays as passed in.
        if (job.UseAutoNaming() && job.UseMD5_AsFilename()) {
            if (!nameFromMd5(job, workFilePath)) return false;
        } else if (job.UseAutoNaming() && (job.RetainImportFilename() || job.RetainImportSubdirectory())) {
            // Either retain switch leads here. RetainedSubFolder tests its own switch, so with
            // only the file name retained the sub-folder is unchanged; with only the folder
            // retained the name comes from the job's base name.
            subFolder = RetainedSubFolder(job, subFolder, Startup().InputSubFolder);
            if (!cleanSubFolder(subFolder)) return false;
            if (job.RetainImportFilename()) {
                if (!inputFileName(&output.OutputFileName)) return false;
            } else {
                output.OutputFileName =
                    BuildImageBaseFileName(context, documentTime, true, workFilePath, operatorNames, true);
                if (output.OutputFileName.isEmpty()) return refuseBaseName(job);
            }
            // The name the document is given is the one tested for a collision.
            if (!ApplyAutoSubVersion(context,
                                     OutputPaths::Join(outputFolder, subFolder, output.OutputFileName)))
                return false;
        } else if (!nameFromBaseWithSubVersion(context, documentTime, workFilePath)) {
            return false;
        }
        return settle(outputFolder, subFolder);
    });
}

// The counterpart of ProcessAutoProfiling for runs with an operator: when automatic naming is off,
// the name is asked for. chosenFolder and chosenFileName are set only by the save dialog; in the
// other branches they keep what the caller put in.
bool ProcessNonAutoProfiling(NamingContext& context, QString& barcodeText, const QDateTime& documentTime,
                             QString& chosenFolder, QString& chosenFileName, const QString& workFilePath,
                             QString& subFolder, const QString& cacheOutputFolder)
{
    return TrapOr(kProfileCodeNamingModule, QStringLiteral("ProcessNonAutoProfiling"), false, [&] {
        JobSettings_Class& job = context.job;
        OutputGlobals& output = Output();
        const QString outputFolder = job.DefOutputDirectory();
        const bool operatorNames = output.IndexOutcome == IndexOutcomeCode::Email;

        if (BarcodeNamingApplies(job, true)) {
            if (!CheckBarcodeText(context, subFolder)) return false;
            bool refused = false;
            if (!nameFromBarcodes(job, barcodeText, &refused)) {
                // The text comes from the context here, not from the barcode read as in
                // ProcessAutoProfiling.
                barcodeText = context.userBarcodeText;
                if (job.UseAutoNaming() && !job.RetainImportFilename()) {
                    output.OutputFileName = BuildImageBaseFileName(context, documentTime, true, workFilePath,
                                                                   operatorNames, true);
                    if (output.OutputFileName.isEmpty()) return refuseBaseName(job);
                } else if (job.UseAutoNaming()) {
                    if (!inputFileName(&output.OutputFileName)) return false;
                    if (!ApplyAutoSubVersion(
                            context, OutputPaths::Join(outputFolder, subFolder, output.OutputFileName)))
                        return false;
                } else {
                    // With barcode naming only the name is asked for; the folder remains the job's
                    // output folder plus the barcode levels.
                    askFileName(context);
                }
            } else if (refused) {
                return false;
            }
            if (!CheckBarcodeOverwrite(context, barcodeText, subFolder)) return false;
            return settle(outputFolder, subFolder);
        }

        if (job.UseAutoNaming() && job.UseMD5_AsFilename()) {
            if (!nameFromMd5(job, workFilePath)) return false;
        } else if (job.UseAutoNaming() && !job.RetainImportFilename()) {
            // Passing false keeps FoundBarcodeValue from being replaced by the numbered name. This
            // branch makes no collision test.
            output.OutputFileName =
                BuildImageBaseFileName(context, documentTime, false, workFilePath, operatorNames, true);
            if (output.OutputFileName.isEmpty()) return refuseBaseName(job);
        } else if (job.UseAutoNaming()) {
            if (!inputFileName(&output.OutputFileName)) return false;
            subFolder = RetainedSubFolder(job, subFolder, Startup().InputSubFolder);
            if (!cleanSubFolder(subFolder)) return false;
            if (!ApplyAutoSubVersion(context,
                                     OutputPaths::Join(outputFolder, subFolder, output.OutputFileName)))
                return false;
        } else {
            if (!askOutputFile(context, chosenFolder, chosenFileName, cacheOutputFolder)) return false;
            // Checked against the folder picked in the dialog, not against the job's output
            // folder, as the operator may have chosen a place outside it.
            return settle(output.OutputDirectory, subFolder);
        }
        return settle(outputFolder, subFolder);
    });
}

// Turns a wanted path into one that can be used: the path itself when free, else a sub version if
// allowed, else the operator's choice. Empty means refused or cancelled. limit appears only in the
// dialog title and does not change how many numbers are tried.
QString GetOutputFileName(NamingContext& context, const QString& path, bool createSubVersions, int32_t limit)
{
    return TrapOr(kProfileCodeNamingModule, QStringLiteral("GetOutputFileName"), QString(), [&]() -> QString {
        const QFileInfo info(path);
        const QString folder = info.absolutePath();
        QString name;
        if (!nameFrom(info.completeBaseName(), info.suffix().isEmpty() ? QString() : u'.' + info.suffix(),
                      QStringLiteral("The output file name"), &name))
            return QString();
        QString full;
        QString reason;
        if (!OutputPaths::CheckOutputPath(folder, QString(), name, &full, &reason)) {
            refuse(reason);
            return QString();
        }
        if (!OutputNameInUse(context.job, full)) return full;
        if (createSubVersions) {
            const QString subVersion = NameSubVersion(context, full, false, false);
            // When no sub version is left the code goes on to the dialog instead of failing.
            if (!subVersion.isEmpty()) return OutputPaths::Join(folder, QString(), subVersion);
        }

        const QString extension = QFileInfo(name).suffix();
        SaveFileRequest request;
        request.title = QStringLiteral("Velmora - ") +
                        (createSubVersions
                             ? QString::number(limit) +
                                   QStringLiteral(" subversions already in use please choose a new filename")
                             : QStringLiteral("Filename already in use, please enter a new filename"));
        request.initialFolder = folder;
        request.proposedPath = full;
        if (extension.toUpper() == QStringLiteral("TIF"))
            request.filters = {{QStringLiteral("TIFF Images"), QStringLiteral("*.TIF")}};
        else
            request.filters = {
                {extension.toUpper() + QStringLiteral(" Document"), QStringLiteral("*.") + extension}};
        request.defaultFilter = 0;
        // The operator's choice is checked as a path but not tested again for being in use, so an
        // existing file picked here is returned as it is. The folder may also differ from that of
        // path.
        for (;;) {
            QString chosen;
            if (!context.prompts.SaveFile(request, &chosen)) return QString();
            const QFileInfo choice(chosen);
            QString chosenPath;
            if (choice.isDir()) {
                MsgBox(QStringLiteral("The folder ") + shown(chosen) +
                           QStringLiteral(" cannot be used as the output file: please choose a file name."),
                       MsgBoxStyle::Exclamation);
                // After a folder was picked the dialog starts again from the original path; after
                // a bad file name, below, it starts from what was chosen so that it can be
                // corrected.
                request.proposedPath = full;
                continue;
            }
            if (OutputPaths::CheckOutputPath(choice.absolutePath(), QString(),
                                             OutputPaths::CleanComponent(choice.fileName()), &chosenPath,
                                             &reason))
                return chosenPath;
            MsgBox(reason, MsgBoxStyle::Exclamation);
            request.proposedPath = chosen;
        }
    });
}


// Ignores case and surrounding blanks, so " pdf " counts as PDF; an empty type does not.
bool IsPdfOutputJob(JobSettings_Class& job)
{
    return job.ProfileFileType().trimmed().compare(QLatin1String("PDF"), Qt::CaseInsensitive) == 0;
}
} // namespace Profile_Code
