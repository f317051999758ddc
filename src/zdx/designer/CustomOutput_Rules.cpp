/*
 * Converts record formats between their stored form and the one shown for editing, and builds the
 * text that goes into them. ZDX_Tokens translates the tokens, while the code here adds the
 * line-break handling, which applies only when dataFormat is set. For an insertion,
 * ExpandInsertItem turns a list entry into names and InsertItems puts those names into the text.
 * The functions keep no state between calls, so each result depends on the arguments and the
 * special field names.
 */
#include "zdx/designer/CustomOutput_Rules.h"

#include "foundation/Application_Constants.h"

namespace CustomOutput_Rules {

namespace {
// The doubled backslash makes this four visible characters, not a control character.
const QString kStoredLineBreak = QStringLiteral("\\013");
const QString kLineBreak = QStringLiteral("\r\n");

QString bracketed(const QString& item)
{
    return QStringLiteral("<<") + item + QStringLiteral(">>");
}
} // namespace

QStringList FieldLists::allFields() const
{
    return Application_Constants::GetSpecialFieldNames() + fields;
}

QString StoredToShown(const QString& stored, const ZDX_Tokens::Names& names, bool dataFormat)
{
    QString shown = ZDX_Tokens::ToDisplayForm(stored, names);
    if (dataFormat) shown.replace(kStoredLineBreak, kLineBreak);
    return shown;
}

namespace {
// A box may give bare line feeds (or carriage returns): each line break is one "\013".
QString storedLineBreaks(QString stored)
{
    // The pair has to go first: replaced singly, its carriage return and line feed would give two
    // marks for one break.
    stored.replace(kLineBreak, kStoredLineBreak);
    stored.replace(u'\n', kStoredLineBreak);
    stored.replace(u'\r', kStoredLineBreak);
    return stored;
}
} // namespace

QString ShownToStored(const QString& shown, const ZDX_Tokens::Names& names, bool dataFormat)
{
    const QString stored = ZDX_Tokens::ToStoredForm(shown, names);
    return dataFormat ? storedLineBreaks(stored) : stored;
}

QString ShownToStored(const QString& shown, const QString& storedBefore, const ZDX_Tokens::Names& names,
                      bool dataFormat)
{
    if (!dataFormat) return ZDX_Tokens::ToStoredFormKeeping(shown, storedBefore, names);
    // Both sides with their line breaks as line feeds, as the box holds them.
    const QString lines = QString(shown).replace(kLineBreak, QStringLiteral("\n")).replace(u'\r', u'\n');
    const QString before = QString(storedBefore).replace(kStoredLineBreak, QStringLiteral("\n"));
    const QString stored = ZDX_Tokens::ToStoredFormKeeping(lines, before, names);
    // Returning storedBefore itself matters when it holds a bare line feed, which storedLineBreaks
    // would turn into the mark although nothing was edited.
    return stored == before ? storedBefore : storedLineBreaks(stored);
}

// Entries match by exact text, case included; anything else comes back as a single item, to be
// inserted as it stands.
QStringList ExpandInsertItem(const QString& item, const FieldLists& lists)
{
    if (item == u"(All Fields)") return lists.allFields();
    if (item == u"(All System Fields)") return Application_Constants::GetSpecialFieldNames();
    if (item == u"(All User Defined Fields)") return lists.fields;
    if (item == u"(All Zone Image Fields)") return lists.zoneImages;
    if (item == u"(All Group Fields)") return lists.groups;
    if (item == u"(All Concatenated Group Fields)") return lists.groupHits;
    return {item};
}

Insertion InsertItems(const QString& text, int32_t selectionStart, int32_t selectionLength,
                      const QStringList& items, const QString& separator)
{
    const int32_t start = std::clamp<int32_t>(selectionStart, 0, int32_t(text.size()));
    // A negative length counts as zero, and a selection past the end is cut: start 8 and length 5
    // in 10 characters give end 10.
    const int32_t end =
        std::clamp<int32_t>(start + std::max<int32_t>(selectionLength, 0), start, int32_t(text.size()));
    const QString before = text.left(start);
    const QString after = text.mid(end);
    QStringList parts;
    for (const QString& item : items)
        parts << bracketed(item);
    QString insert = parts.join(separator);
    // With "<<A>>", the caret at 5, item B and a comma, the insert becomes ",<<B>>" and the caret
    // lands at 5 + 6 = 11.
    if (!before.isEmpty() && !before.endsWith(separator)) insert.prepend(separator);
    if (!after.isEmpty() && !after.startsWith(separator)) insert.append(separator);
    return {before + insert + after, int32_t(before.size() + insert.size())};
}

QString DefaultDataRecord(const QStringList& fieldNames)
{
    const QString joiner = QStringLiteral(">>,<<");
    QString record = QStringLiteral("<<") + Application_Constants::GetSpecialFieldNames().join(joiner);
    record += joiner + fieldNames.join(joiner) + QStringLiteral(">>");
    return record;
}

QString DataColumnHeadings(const QString& dataFormat)
{
    QString headings = dataFormat;
    // Longer marks come first, so "<<(Name)>>" leaves "Name"; removing ">>" before ")>>" would
    // strand the parenthesis.
    for (const char* mark : {")>>", ">>", "<<(", "<<"})
        headings.remove(QLatin1String(mark));
    return headings;
}

bool SeparatorChangeFound(const QString& oldSeparator, const QString& newSeparator,
                          const QStringList& formats)
{
    // An empty separator must stop here, because contains() finds an empty string in every format.
    if (oldSeparator.isEmpty() || oldSeparator == newSeparator) return false;
    // Compared as text: a separator such as "|" or "." is a character, not a pattern.
    for (const QString& format : formats)
        if (format.contains(oldSeparator, Qt::CaseInsensitive)) return true;
    return false;
}

QString StoredExtension(const QString& extension)
{
    QString stored = extension;
    // So ".tar.gz" becomes "targz", while "tar.gz" keeps its stop.
    if (stored.startsWith(u'.')) stored.remove(u'.');
    return stored;
}

} // namespace CustomOutput_Rules
