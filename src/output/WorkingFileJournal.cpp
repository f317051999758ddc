/*
 * Keeps two small text records beside a working file, one for a delivery of its pages and one for
 * an import into it, so that a later run can tell how far either got. The state lives on disk
 * alone, as "name=value" lines. BeginDelivery must come first, as details and the delivered mark
 * are appended to its record. ReadDelivery loads that record, StateOf compares it with the file's
 * present page count and size, and RemoveDeliveredPages does the removal. An import is recorded,
 * read back, tested with ImportLanded and taken out again in the same way.
 */
#include "output/WorkingFileJournal.h"

#include "foundation/Common_Functions_Files.h"
#include "foundation/Common_Functions_Paths.h"
#include "output/Profile_Code_Pages.h"
#include "platform/imaging/TiffFile.h"
#include "platform/system/FileOps.h"
#include "platform/system/FileSystem.h"

#include <QFileInfo>

#include <algorithm>

namespace WorkingFileJournal {
namespace {
const QString kCrLf = QStringLiteral("\r\n");
const QString kDelivered = QStringLiteral("Delivered");

QString beside(const QString& workingFile, const QString& extension)
{
    return Common_Functions::ChangeFileExtension(workingFile, extension);
}

// A missing record reads as an empty list, which callers treat as no record. Dropping blank lines
// keeps the positions that ReadDelivery relies on.
QStringList readLines(const QString& path)
{
    if (!FileSystem::FileExists(path)) return {};
    QStringList lines = Common_Functions::ReadFileToArray(path, kCrLf);
    lines.removeAll(QString());
    return lines;
}

[[nodiscard]] bool writeLines(const QString& path, QStringList lines, QString* error)
{
    // A line break inside a value would split it into two lines, shifting the later ones or
    // passing for a separate entry, so it becomes spaces.
    for (QString& line : lines)
        line.replace(u'\r', u' ').replace(u'\n', u' ');
    QString why;
    if (FileOps::writeWhole(path, (lines.join(kCrLf) + kCrLf).toUtf8(), &why)) return true;
    if (error)
        *error = QStringLiteral("The record ") + path + QStringLiteral(" could not be written: ") + why;
    return false;
}

// "name=value" lines: the value of the first of that name.
QString valueOf(const QStringList& lines, const QString& name)
{
    // The "=" is part of the match, so "Name" does not match "NameX=1". The first hit wins, which
    // keeps a later detail line from overriding a header value.
    const QString prefix = name + u'=';
    for (const QString& line : lines)
        if (line.startsWith(prefix)) return line.mid(prefix.size());
    return {};
}

int64_t sizeOf(const QString& file)
{
    const QFileInfo info(file);
    return info.exists() ? info.size() : -1;
}
} // namespace

QString DeliveryRecordPath(const QString& workingFile)
{
    return beside(workingFile, QStringLiteral("delivery"));
}

QString ImportRecordPath(const QString& workingFile)
{
    return beside(workingFile, QStringLiteral("import"));
}

QStringList RecordFileNames(const QString& workingFile)
{
    return {FileSystem::GetFileName(DeliveryRecordPath(workingFile)),
            FileSystem::GetFileName(ImportRecordPath(workingFile))};
}

QString PageListText(const QList<int32_t>& pages)
{
    QStringList numbers;
    for (const int32_t page : pages)
        numbers << QString::number(page);
    return numbers.join(u',');
}

// Parsing continues past a bad entry: "2,x,5" leaves 2, 0, 5 in the list and returns false, so the
// list is usable only on true. Empty text gives an empty list and true.
bool PageListFromText(const QString& text, QList<int32_t>* pages)
{
    pages->clear();
    bool all = true;
    for (const QString& page : text.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        *pages << page.toInt(&ok);
        all = all && ok;
    }
    return all;
}

bool BeginDelivery(const QString& workingFile, const Delivery& delivery, QString* error)
{
    // An empty page list means the whole file and is written as "all", since ReadDelivery rejects
    // an empty "Removed". These four lines stay first and in this number; ReadDelivery skips
    // exactly four to reach the details.
    const QStringList lines{QStringLiteral("PagesBefore=") + QString::number(delivery.pagesBefore),
                            QStringLiteral("SizeBefore=") + QString::number(delivery.sizeBefore),
                            QStringLiteral("Removed=") + (delivery.removedPages.isEmpty()
                                                              ? QStringLiteral("all")
                                                              : PageListText(delivery.removedPages)),
                            QStringLiteral("Name=") + delivery.outputName};
    return writeLines(DeliveryRecordPath(workingFile), lines, error);
}

bool AddDeliveryDetails(const QString& workingFile, const QStringList& details, QString* error)
{
    const QString path = DeliveryRecordPath(workingFile);
    QStringList lines = readLines(path);
    if (lines.isEmpty()) {
        if (error) *error = QStringLiteral("No delivery is recorded in ") + path;
        return false;
    }
    return writeLines(path, lines + details, error);
}

bool MarkDelivered(const QString& workingFile, QString* error)
{
    return AddDeliveryDetails(workingFile, {kDelivered}, error);
}

// On false the delivery may be partly overwritten, so its fields count only on true. A missing
// record fails here too, because the empty page count does not parse.
bool ReadDelivery(const QString& workingFile, Delivery* delivery)
{
    const QStringList lines = readLines(DeliveryRecordPath(workingFile));
    bool okPages = false, okSize = false;
    delivery->pagesBefore = valueOf(lines, QStringLiteral("PagesBefore")).toInt(&okPages);
    delivery->sizeBefore = valueOf(lines, QStringLiteral("SizeBefore")).toLongLong(&okSize);
    const QString removed = valueOf(lines, QStringLiteral("Removed"));
    if (!okPages || !okSize || removed.isEmpty()) return false;
    delivery->removedPages.clear();
    if (removed != QLatin1String("all") && !PageListFromText(removed, &delivery->removedPages)) return false;
    delivery->outputName = valueOf(lines, QStringLiteral("Name"));
    delivery->delivered = lines.contains(kDelivered);
    delivery->details.clear();
    for (const QString& line : lines.mid(4))
        if (line != kDelivered) delivery->details << line;
    return true;
}

void ClearDelivery(const QString& workingFile)
{
    Common_Functions::DeleteFileIfExists(DeliveryRecordPath(workingFile));
}

// For 5 pages with 2 to remove: 5 pages at the recorded size is AllThere, 3 pages is Gone, 4 is
// Different. A file that no longer exists is Gone if all of it was to go, otherwise Missing.
PagesState StateOf(const QString& workingFile, const Delivery& delivery)
{
    const bool whole =
        delivery.removedPages.isEmpty() || delivery.removedPages.size() >= delivery.pagesBefore;
    if (!FileSystem::FileExists(workingFile)) return whole ? PagesState::Gone : PagesState::Missing;
    const int pages = TiffFile::pageCount(workingFile);
    if (pages == delivery.pagesBefore && sizeOf(workingFile) == delivery.sizeBefore)
        return PagesState::AllThere;
    if (!whole && pages == delivery.pagesBefore - delivery.removedPages.size()) return PagesState::Gone;
    return PagesState::Different;
}

// Page numbers refer to the file before removal; a repeat on the shortened file would hit other
// pages, so StateOf should have given AllThere first. The whole-file test must match the one in
// StateOf.
bool RemoveDeliveredPages(const QString& workingFile, const Delivery& delivery, QString* error)
{
    if (delivery.removedPages.isEmpty() || delivery.removedPages.size() >= delivery.pagesBefore) {
        Common_Functions::DeleteFileIfExists(workingFile);
        // Success is judged by the file's absence, so one that was already gone counts as removed.
        if (!FileSystem::FileExists(workingFile)) return true;
        if (error)
            *error = QStringLiteral("The file ") + workingFile + QStringLiteral(" could not be deleted");
        return false;
    }
    return Profile_Code::RemovePages(workingFile, delivery.removedPages, error);
}

// With no sources the record is still written, but ReadImport will refuse it.
bool RecordImport(const QString& workingFile, const PendingImport& import, QString* error)
{
    QStringList lines{QStringLiteral("PagesBefore=") + QString::number(import.pagesBefore),
                      QStringLiteral("PagesAfter=") + QString::number(import.pagesAfter),
                      QStringLiteral("FirstPage=") + QString::number(import.firstPage)};
    for (const QString& source : import.sources)
        lines << QStringLiteral("Source=") + source;
    return writeLines(ImportRecordPath(workingFile), lines, error);
}

bool ReadImport(const QString& workingFile, PendingImport* import)
{
    const QStringList lines = readLines(ImportRecordPath(workingFile));
    bool okBefore = false, okAfter = false;
    import->pagesBefore = valueOf(lines, QStringLiteral("PagesBefore")).toInt(&okBefore);
    import->pagesAfter = valueOf(lines, QStringLiteral("PagesAfter")).toInt(&okAfter);
    import->firstPage = std::max(1, valueOf(lines, QStringLiteral("FirstPage")).toInt());
    import->sources.clear();
    for (const QString& line : lines)
        if (line.startsWith(QLatin1String("Source="))) import->sources << line.mid(7);
    return okBefore && okAfter && !import->sources.isEmpty();
}

void ClearImport(const QString& workingFile)
{
    Common_Functions::DeleteFileIfExists(ImportRecordPath(workingFile));
}

// A matching page count is not enough: at least one source must still exist. Once all sources are
// gone the answer is false, even though the pages are in.
bool ImportLanded(const QString& workingFile, const PendingImport& import)
{
    if (!FileSystem::FileExists(workingFile) || TiffFile::pageCount(workingFile) != import.pagesAfter)
        return false;
    for (const QString& source : import.sources)
        if (FileSystem::FileExists(source)) return true;
    return false;
}

bool RemoveImportedPages(const QString& workingFile, const PendingImport& import, QString* error)
{
    QList<int32_t> pages;
    // Lists the added pages from last to first: 5 pages before, 8 after and first page 3 gives 5,
    // 4, 3.
    for (int32_t p = import.firstPage + (import.pagesAfter - import.pagesBefore) - 1; p >= import.firstPage;
         --p)
        pages << p;
    return Profile_Code::RemovePages(workingFile, pages, error);
}

} // namespace WorkingFileJournal
