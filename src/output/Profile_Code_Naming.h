#pragma once
// Output naming of a profiled document: its file name (OutputFileName), its sub-folder
// below the output folder, and for barcode-separated documents its barcode text.
//
// The procedures work over the job's settings and the shared records: Output() (the output
// name and folder, ProfileAborted, IndexOutcome), Barcodes() (the current document's
// barcode values) and Startup() (the current input file). Questions go through the
// NamingPrompts the caller hands in.
//
// Every file and folder name taken from a barcode, an input file, the job's base name or
// an operator's answer is cleaned by OutputPaths::CleanComponent; a value that cleans to
// nothing is refused with a message, and the settled name and sub-folder pass
// OutputPaths::CheckOutputPath (they must stay inside the output folder) before naming
// reports success. Sub-folders are written as "/level/level" (see OutputPaths).

#include "output/NamingPrompts.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>

class JobSettings_Class;
struct CurrentDocumentState;

namespace Profile_Code {

// The default name of a document without a number, and the proposal when the operator
// will be asked for the name.
inline const QString kNoNameFile = QStringLiteral("Velm_no_name.tif");
inline const QString kEnterNameFile = QStringLiteral("Enter_the_filename.tif");
// Sub-versions are numbered 1 to this.
constexpr int32_t kSubVersionLimit = 999;

struct NamingContext
{
    JobSettings_Class& job;
    NamingPrompts& prompts;
    QString userBarcodeText;                  // the user setting BarcodeText
    CurrentDocumentState* document = nullptr; // its IsBusy is cleared when naming gives up
};

// Documents are named by barcode: the job separates documents by barcode (FixedPageCount
// -1) with one of the four document-barcode name or sub-folder switches on, and, for
// naming outside an automatic run, a barcode type other than "NONE".
[[nodiscard]] bool BarcodeNamingApplies(JobSettings_Class& job, bool nonAutomatic);

// Naming in an automatic run. False stops the document.
[[nodiscard]] bool ProcessAutoProfiling(NamingContext& context, QString& barcodeText,
                                        const QDateTime& documentTime, const QString& workFilePath,
                                        QString& subFolder, const QString& cacheOutputFolder);
// Naming in every other run, with the output prompt. False stops the document (prompt
// cancelled, barcode not given, overwrite cancelled, no safe name).
[[nodiscard]] bool ProcessNonAutoProfiling(NamingContext& context, QString& barcodeText,
                                           const QDateTime& documentTime, QString& chosenFolder,
                                           QString& chosenFileName, const QString& workFilePath,
                                           QString& subFolder, const QString& cacheOutputFolder);

// The job's numbered base file name: the base name (its system tokens expanded for the
// document time, with the work file for "<<MD5>>", when expandTokens is set) and ImageBaseNumber zero-filled
// to ImageBaseNumberFillZeros digits, + ".tif"; with ImageBaseNumber 0 or less the base alone ("__" made
// "_"), or kNoNameFile (kEnterNameFile with operatorNames) for an empty base. With setBarcodeValue
// FoundBarcodeValue becomes the numbered name's base. "" when the base name holds nothing a file name may
// hold.
QString BuildImageBaseFileName(NamingContext& context, const QDateTime& documentTime, bool setBarcodeValue,
                               const QString& workFilePath, bool operatorNames, bool expandTokens);

// The file name (without folder) of the first of path's sub-versions "(1)" to "(999)"
// that is not in use; "" with the message "Unable to create sub version, ..." when all
// are, and then with resetOnFailure the cross pointer, the Profile command and a clear
// busy flag.
QString NameSubVersion(NamingContext& context, const QString& path, bool showMessage, bool resetOnFailure);

// The first of a file name's sub-versions "(1)" to "(999)" ("Doc_008.tif" gives
// "Doc_008(1).tif") for which taken answers false; "" when all are taken. Every free
// sub-version name is found here; taken says what "in use" means for the caller.
QString FirstFreeSubVersion(const QString& fileName,
                            const std::function<bool(const QString& candidate)>& taken);

// path, its PDF twin, or (one file per page) the page-1 name of either exists. Names are
// compared without regard to case.
[[nodiscard]] bool OutputNameInUse(JobSettings_Class& job, const QString& path);

// With AutoCreateSubVersions and path in use, OutputFileName becomes path's first free
// sub-version. False when none is free (OutputFileName is then empty).
[[nodiscard]] bool ApplyAutoSubVersion(NamingContext& context, const QString& path);

// The page number formatted by format added to the base name: "Doc.tif", 3, "000" gives
// "Doc003.tif".
QString AddPageNumberSuffix(const QString& name, int32_t page, const QString& format);

// The sub-folder of a retained input sub-folder (RetainImportSubdirectory): the input
// sub-folder below the job's input folder, or the given sub-folder when nothing is
// retained. Written as "/level/level".
QString RetainedSubFolder(JobSettings_Class& job, const QString& subFolder, const QString& inputSubFolder);

// Asks for a barcode the scanner did not read, and sets subFolder from the barcode
// sub-folder switches (creating the folder). False when the operator gave no value or a
// barcode value cannot be a folder name.
[[nodiscard]] bool CheckBarcodeText(NamingContext& context, QString& subFolder);

// Settles a collision of the output name in the output folder and subFolder: a free
// sub-version with AutoCreateSubVersions, else the operator's choice of overwriting, a
// sub-version or stopping. False when the operator stops or no sub-version is free.
[[nodiscard]] bool CheckBarcodeOverwrite(NamingContext& context, const QString& barcodeText,
                                         const QString& subFolder);

// The path a destination writes: path itself when it is free; its first free sub-version
// with createSubVersions; else the name the operator chooses in a save dialog ("" when
// the operator cancels or the name cannot be made safe).
QString GetOutputFileName(NamingContext& context, const QString& path, bool createSubVersions, int32_t limit);

// The folder a numeric index value goes to by a sub-directory range list ("0000-4999;
// 5000-9999"): the text of the first range low-high that holds the value, cleaned as a
// folder name; "" when none does. A range counts only when it splits at "-" into exactly
// two texts. Numbers are compared as numbers (5 lies in "1-10"); a value or a range whose
// bounds do not read as numbers is compared as text in character-code order.
QString SubDirectoryRangeFolder(const QString& value, const QString& ranges);

// The part of value from column start to column end (1-based, both included).
QString BarcodeMaskPart(const QString& value, int32_t start, int32_t end);

// True when the job's output file type is PDF.
[[nodiscard]] bool IsPdfOutputJob(JobSettings_Class& job);
} // namespace Profile_Code
