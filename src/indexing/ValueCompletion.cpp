/*
 * Works out the texts that go into an index field's value from what the caller passes in, and
 * keeps nothing between calls. The barcode, date, lookup and folder functions stand alone.
 * ExtractValue is the long path: it takes a text from its source, then normalises zeros, picks an
 * item, cuts columns and trims at markers, each step working on what the step before left in the
 * result. Its sources share the item and delimiter helpers, while BrowsedSubFolder leaves the
 * final say on a folder to OutputPaths.
 */
#include "indexing/ValueCompletion.h"

#include "foundation/Common_Functions_Text.h"
#include "output/OutputPaths.h"

#include <QLocale>

namespace ValueCompletion {

namespace {

// Splits a path at "/" and "\" into its components, leaving out empty ones and ".".
QStringList completionPathComponents(const QString& path)
{
    // ".." stays in as a component, so BrowsedSubFolder still passes it on to the output naming
    // rule. "/out//a/./b/" gives out, a, b.
    QStringList parts;
    QString part;
    auto flush = [&] {
        if (!part.isEmpty() && part != QLatin1String(".")) parts << part;
        part.clear();
    };
    for (QChar c : path) {
        if (c == u'/' || c == u'\\')
            flush();
        else
            part += c;
    }
    // The last component has no separator after it, so it is added here.
    flush();
    return parts;
}

// The source splits paths: a path delimiter splits at "/" and "\" alike.
QStringList completionSplitPath(const QString& text, const QString& delimiter)
{
    if (delimiter == QLatin1String("\\") || delimiter == QLatin1String("/")) {
        QString unified = text;
        unified.replace(u'/', u'\\');
        // Empty parts are kept and counted: "\x.tif" has "" as item 1 and "x.tif" as item 2.
        return unified.split(u'\\');
    }
    return text.split(delimiter);
}

QString completionItem(const QStringList& parts, int32_t n)
{
    return n >= 1 && n <= parts.size() ? parts[n - 1] : QString();
}

// The selectors of the string-extraction and window-title sources on text.
QString completionSelect(const QString& text, const QString& delimiter, int32_t selector, bool pathLike)
{
    // With path-like text both the text and a path delimiter are turned to "\", so "/" and "\"
    // match each other and the cut text comes back with "\". For "/in/a/x.tif" cut at "/",
    // selector -2 gives "\in", -4 gives "x.tif" and 3 gives "a", because the leading separator
    // makes item 1 empty. Selector 0 and negatives below -4 return the text unchanged.
    if (delimiter.isEmpty()) return text;
    QString unified = text;
    QString d = delimiter;
    if (pathLike && (d == QLatin1String("\\") || d == QLatin1String("/"))) {
        unified.replace(u'/', u'\\');
        d = QStringLiteral("\\");
    }
    switch (selector) {
    case -1:
        return TextBeforeOccurrence(unified, d, 1);
    case -2:
        return TextBeforeOccurrence(unified, d, 2);
    case -3:
        return TextBeforeOccurrence(unified, d, 3);
    case -4:
        return TextAfterLast(unified, d);
    default:
        break;
    }
    // 99 means the last part and must be tested before the general item branch, which would look
    // for a 99th part.
    if (selector == 99) {
        const QStringList parts = unified.split(d);
        return parts.back();
    }
    if (selector >= 1) return ItemOf(unified, d, selector);
    return text;
}

} // namespace

bool BarcodeDerivedValue(const BarcodeBinding& b, const FoundBarcodeValues& found, QString* value)
{
    const std::pair<bool, const QString*> order[] = {
        {b.useBarcode, &found.doc1},
        {b.useBarcode2, &found.doc1Mask2},
        {b.useDoc2Barcode, &found.doc2},
        {b.useDoc2Barcode2, &found.doc2Mask2},
        {b.useBatchHeaderBarcode, &found.batch},
        {b.useBatchHeaderBarcode2, &found.batchMask2},
    };
    // The first set flag decides even when its text is empty; no later barcode is tried in its
    // place. With no flag set, *value is left untouched.
    for (const auto& [use, text] : order) {
        if (!use) continue;
        *value = *text;
        return true;
    }
    return false;
}

QString FormatWithDateMask(const QString& mask, const QDateTime& now)
{
    // Lower-casing takes in the literal characters too: a "T" in the mask comes out as "t".
    const QString m = mask.toLower();
    const QLocale c = QLocale::c();
    const QDate date = now.date();
    const QTime time = now.time();
    QString out;
    bool afterHour = false;
    // Each turn takes a whole run of one character, and the run's length picks the form:
    // "d-mmm-yy" on 5 March 2024 is read as d, -, mmm, -, yy and gives "5-Mar-24".
    for (int i = 0; i < m.size();) {
        const QChar ch = m[i];
        int run = 1;
        while (i + run < m.size() && m[i + run] == ch)
            ++run;
        auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
        bool hour = false;
        switch (ch.unicode()) {
        case 'd':
            out += run == 1   ? QString::number(date.day())
                   : run == 2 ? two(date.day())
                   : run == 3 ? c.dayName(date.dayOfWeek(), QLocale::ShortFormat)
                              : c.dayName(date.dayOfWeek(), QLocale::LongFormat);
            break;
        case 'm':
            // Only one or two m after an hour code are minutes; mmm and longer stay month names
            // even there.
            if (afterHour && run <= 2)
                out += run == 1 ? QString::number(time.minute()) : two(time.minute());
            else
                out += run == 1   ? QString::number(date.month())
                       : run == 2 ? two(date.month())
                       : run == 3 ? c.monthName(date.month(), QLocale::ShortFormat)
                                  : c.monthName(date.month(), QLocale::LongFormat);
            break;
        case 'y':
            out += run <= 2 ? two(date.year() % 100) : QString::number(date.year());
            break;
        case 'h':
            out += run == 1 ? QString::number(time.hour()) : two(time.hour());
            hour = true;
            break;
        case 'n':
            out += run == 1 ? QString::number(time.minute()) : two(time.minute());
            break;
        case 's':
            out += run == 1 ? QString::number(time.second()) : two(time.second());
            break;
        default:
            out += QString(run, ch);
            // A separator between hours and minutes keeps "m" a minute code.
            i += run;
            continue;
        }
        // Any code but h ends the hour's reach, so in "hh:mm:mm" the first mm is the minute and
        // the second the month.
        afterHour = hour;
        i += run;
    }
    return out;
}

QString CurrentTimeText(const QTime& now)
{
    return now.toString(QStringLiteral("HH:mm"));
}

QStringList LookupListItems(const QStringList& rows)
{
    QStringList items;
    for (const QString& row : rows)
        if (!row.isEmpty()) items << row;
    return items;
}

int RetainedItemIndex(const QStringList& items, const QString& retained)
{
    if (retained.isEmpty()) return -1;
    // Both sides are trimmed and upper-cased for the comparison only; the index refers to the list
    // as given, and with duplicates the first one wins.
    const QString wanted = retained.trimmed().toUpper();
    for (int k = 0; k < items.size(); ++k)
        if (items[k].trimmed().toUpper() == wanted) return k;
    return -1;
}

QString ItemOf(const QString& text, const QString& delimiter, int32_t n)
{
    if (delimiter.isEmpty()) return n == 1 ? text : QString();
    return completionItem(text.split(delimiter), n);
}

QString TextBeforeOccurrence(const QString& text, const QString& delimiter, int32_t n)
{
    if (delimiter.isEmpty()) return text;
    qsizetype at = -1;
    for (int32_t k = 0; k < std::max(1, n); ++k) {
        // The search resumes behind the delimiter just found, so occurrences do not overlap. In
        // "a-b-c" with n = 2 it finds 1, then 3, and the text before is "a-b".
        at = text.indexOf(delimiter, at < 0 ? 0 : at + delimiter.size());
        if (at < 0) return text;
    }
    return text.left(at);
}

QString TextAfterLast(const QString& text, const QString& delimiter)
{
    if (delimiter.isEmpty()) return text;
    const qsizetype at = text.lastIndexOf(delimiter);
    return at < 0 ? text : text.mid(at + delimiter.size());
}

// The steps run in a fixed order and each can be switched off by its settings. The column cut
// counts from 1 with both ends included: columns 5 to 8 of "INV-2024" become mid(4, 4), "2024". A
// start or end of 0, or an end before the start, skips the cut. Callers should look at failed
// first, since validate is set only when every step was passed.
ExtractionResult ExtractValue(const ExtractionSettings& s, const QString& currentValue,
                              const ExtractionContext& c)
{
    ExtractionResult r;
    // Starting from the current value means a source whose branch does not apply, such as a window
    // title without a pattern, sends the field's own value through the later steps.
    r.value = currentValue;
    const int32_t source = s.previousValueField;
    const QString& d = s.splitDelimiter;
    bool selected = false; // the source chose its item itself

    // 1. The source.
    if (source >= 1) {
        // Field numbers count from 1, so a number equal to the size is still the last field.
        if (source > c.fieldValues.size()) {
            r.failed = true;
            r.error = QStringLiteral("field %1 named as the source does not exist").arg(source);
            return r;
        }
        r.value = c.fieldValues[source - 1];
    } else if (source == SourceFileBaseName) {
        r.value = c.inputFileBaseName;
    } else if ((source == SourceRelativePath || source == SourceFullPath) && !d.isEmpty()) {
        selected = true;
        QString sub = c.inputSubFolder;
        sub.replace(u'/', u'\\');
        // At the top of the input folder the sub-folder is empty and this becomes "\x.tif", so the
        // file name is item 2 there, not item 1.
        const QString rel = sub + u'\\' + c.inputFileName;
        const bool full = source == SourceFullPath;
        // Joins with exactly one "/" whatever the two sides bring along: "/jobs/in/" and "\x.tif"
        // give "/jobs/in/x.tif".
        auto joined = [&](const QString& tail) {
            QString base = c.defInputDirectory;
            QString rest = tail;
            rest.replace(u'\\', u'/');
            while (base.endsWith(u'/') || base.endsWith(u'\\'))
                base.chop(1);
            while (rest.startsWith(u'/'))
                rest.remove(0, 1);
            return rest.isEmpty() ? base : base + u'/' + rest;
        };
        switch (s.extractItem) {
        case -3:
            r.value = full ? joined(rel) : rel;
            break;
        case -2:
            r.value = full ? joined(c.inputSubFolder) : c.inputSubFolder;
            break;
        case -1:
            r.value = c.inputFileName;
            break;
        default:
            if (s.extractItem >= 1) r.value = completionItem(completionSplitPath(rel, d), s.extractItem);
            break;
        }
    } else if (source == SourceStringExtraction) {
        // The opened file's path, cut by the selectors.
        r.value = completionSelect(c.openedFilePath, d, s.extractItem, true);
        selected = true;
    } else if (source == SourceWindowTitle && !s.windowTitle.isEmpty()) {
        QString pattern = s.windowTitle;
        pattern.replace(u'%', u'*');
        // Without a search function the title counts as empty.
        r.value = c.findWindowTitle ? c.findWindowTitle(pattern) : QString();
        r.value = completionSelect(r.value, d, s.extractItem, false);
        selected = true;
    }

    // 2. Zero normalisation.
    if (s.fillZeros && Common_Functions::IsWholeNumber(r.value)) {
        // Writing the number back drops leading zeros: 0042 becomes 42. A number that does not fit
        // ends the extraction with the value as it was read. This runs before the check for no
        // source, so a field without one is normalised as well.
        int32_t n = 0;
        if (!Common_Functions::WholeNumberValue(r.value, &n)) {
            r.failed = true;
            r.error = QStringLiteral("the value %1 is too large for zero normalisation").arg(r.value);
            return r;
        }
        r.value = QString::number(n);
    }
    // 3. No source: nothing more.
    if (source == SourceNone) return r;
    // 4. Item selection.
    if (!d.isEmpty() && s.extractItem > 0 && !selected) {
        // Skipped when the source already chose its item, because a second split would look for
        // item n inside the item just taken.
        const QStringList parts = r.value.split(d);
        r.value = s.extractItem == 99 ? parts.back() : completionItem(parts, s.extractItem);
        r.clearValidationError = true;
    }
    if (selected && s.extractItem > 0 && !d.isEmpty()) r.clearValidationError = true;
    // 5. Column cut.
    if (s.maskStartColumn != 0 && s.maskEndColumn != 0 && s.maskEndColumn >= s.maskStartColumn &&
        s.maskStartColumn >= 1)
        r.value = r.value.mid(s.maskStartColumn - 1, s.maskEndColumn - s.maskStartColumn + 1);
    // 6. and 7. Markers; a marker that does not occur leaves the value as it is.
    if (!s.keepLeftOf.isEmpty() && !r.value.isEmpty()) {
        // The left marker is sought from the end and the right marker from the start, in that
        // order. With "-" for both, "AB-12-X" becomes "AB-12" and then "12".
        const qsizetype at = r.value.lastIndexOf(s.keepLeftOf);
        if (at >= 0) r.value = r.value.left(at).trimmed();
    }
    if (!s.keepRightOf.isEmpty() && !r.value.isEmpty()) {
        const qsizetype at = r.value.indexOf(s.keepRightOf);
        if (at >= 0) r.value = r.value.mid(at + s.keepRightOf.size()).trimmed();
    }
    // 8. The field's corrections follow.
    r.validate = true;
    return r;
}

bool BrowsedSubFolder(const QString& outputFolder, const QString& chosen, QString* value, QString* reason)
{
    // Cleared first, so every early return and every refusal leaves an empty value.
    value->clear();
    const QStringList base = completionPathComponents(outputFolder);
    const QStringList path = completionPathComponents(chosen);
    // A blank output folder has no components and would otherwise count as the parent of any path.
    if (outputFolder.trimmed().isEmpty() || path.size() < base.size()) return true;
    // Compared as the file system compares names: letter case counts.
    for (int k = 0; k < base.size(); ++k)
        if (base[k].compare(path[k], Qt::CaseSensitive) != 0) return true;
    // Whole components were compared, so "/out/batch2" does not count as lying below "/out/batch".
    const QString rest = path.mid(base.size()).join(u'/');
    if (rest.isEmpty()) return true;
    QString cleaned;
    // Used as a check only: the cleaned form is dropped and the part is returned as the operator
    // chose it.
    if (!OutputPaths::CleanSubFolder(rest, &cleaned, reason)) return false;
    // The name rule sees only the text; this second check is on the joined path against the output
    // folder.
    if (!OutputPaths::StaysInside(outputFolder, OutputPaths::Join(outputFolder, rest))) {
        if (reason)
            *reason = QStringLiteral("The output sub-folder \"") + rest +
                      QStringLiteral("\" cannot be used: it would lie outside the output folder \"") +
                      outputFolder + QStringLiteral("\".");
        return false;
    }
    *value = rest;
    return true;
}

} // namespace ValueCompletion
