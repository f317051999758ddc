/*
 * Finds placeholder tokens in a text, replaces them with values and converts between the stored
 * and the shown form, driven by the rows of kTable. Expand walks the text in expandAt, where a
 * Reader tries the rows at a "<<" until match() accepts one. ToDisplayForm is an expansion too,
 * with the shown names as values, while ToStoredForm goes the other way through storedForm and
 * storedAt, which compare the text with the names in turn. ToStoredFormKeeping uses both
 * directions to spare the tokens an edit did not touch.
 */
#include "zdx/model/ZDX_Tokens.h"

#include <algorithm>
#include <array>

namespace ZDX_Tokens {
namespace {
using L = QLatin1StringView;

// Rows are tried from top to bottom. In stored form "<<S3(yyyy)>>" fails the System row, which
// wants ">>" after the 3, and goes on to the DateFormat row. In display form the order settles
// clashes: a field named "(Job Name)" comes back as its field token because the Field row stands
// first. Tokens keep a pointer to their row, so the table must outlive them.
const Definition kTable[] = {
    {Kind::Field, L("<<F"), Argument::Number, L(">>"), Subject::Field, L("<<"), L(">>"), 0},
    {Kind::ZoneImage, L("<<Z"), Argument::Number, L(">>"), Subject::Field, L("<<Zone Image - "), L(">>"), 0},
    {Kind::GroupHits, L("<<H"), Argument::Number, L(">>"), Subject::Group, L("<<Group Hits Combined - "),
     L(">>"), 0},
    {Kind::Group, L("<<G"), Argument::Number, L(">>"), Subject::Group, L("<<Group - "), L(">>"), 0},
    {Kind::System, L("<<S"), Argument::Number, L(">>"), Subject::SystemValue, L("<<"), L(">>"), 8},
    {Kind::DateFormat, L("<<S3("), Argument::Format, L(")>>"), Subject::None, L("<<(Date Processed)("),
     L(")>>"), 0},
    {Kind::TimeFormat, L("<<S4("), Argument::Format, L(")>>"), Subject::None, L("<<(Time Processed)("),
     L(")>>"), 0},
    {Kind::Job, L("<<JOB"), Argument::None, L(">>"), Subject::None, L("<<(Job Name)"), L(">>"), 0},
    {Kind::Count, L("<<COUNT"), Argument::None, L(">>"), Subject::None, L("<<(Record Count)"), L(">>"), 0},
    {Kind::Md5, L("<<MD5"), Argument::None, L(">>"), Subject::None, L("<<(File MD5 Hash)"), L(">>"), 0},
    {Kind::PageNumberFormat, L("<<PAGENBR,"), Argument::Format, L(">>"), Subject::None, L(""), L(""), 0},
    {Kind::PageNumber, L("<<PAGENBR"), Argument::None, L(">>"), Subject::None, L(""), L(""), 0},
    {Kind::FileSize, L("<<FILESIZE"), Argument::None, L(">>"), Subject::None, L(""), L(""), 0},
};

// The position is the system number minus 1. The length has to agree with the maximum of 8 in the
// System row, or names would be turned into tokens that match() refuses.
const std::array<L, 8> kSystemValueNames = {
    L("(Output File Name)"), L("(Operator Name)"),    L("(Date Processed)"),   L("(Time Processed)"),
    L("(Pages Processed)"),  L("(Import File Name)"), L("(Import Path Name)"), L("(Computer Name)"),
};

// Numbers above this are no token: they name nothing and would not fit.
constexpr int kMaxNumberDigits = 9;

[[nodiscard]] bool startsAt(QStringView text, qsizetype pos, QStringView mark)
{
    return text.size() - pos >= mark.size() &&
           text.mid(pos, mark.size()).compare(mark, Qt::CaseInsensitive) == 0;
}

[[nodiscard]] bool startsAt(QStringView text, qsizetype pos, L mark)
{
    return text.size() - pos >= mark.size() &&
           text.mid(pos, mark.size()).compare(mark, Qt::CaseInsensitive) == 0;
}

// The argument and length of a token of this definition at pos; closing marks of formats
// are looked up through the finder.
std::optional<Token> match(const Definition& def, QStringView text, qsizetype pos, MarkFinder& closeFinder)
{
    if (!startsAt(text, pos, def.open)) return std::nullopt;
    Token token;
    token.definition = &def;
    token.start = pos;
    qsizetype p = pos + def.open.size();
    switch (def.argument) {
    case Argument::None:
        break;
    case Argument::Number: {
        const qsizetype first = p;
        while (p < text.size() && text[p] >= u'0' && text[p] <= u'9')
            ++p;
        const qsizetype digits = p - first;
        // The digits are counted before text[first] is read, since a text may end right after the
        // opening mark. At most nine digits means at most 999999999, which fits an int32_t.
        if (digits == 0 || digits > kMaxNumberDigits || text[first] == u'0') return std::nullopt;
        token.number = text.mid(first, digits).toInt();
        if (def.maxNumber > 0 && token.number > def.maxNumber) return std::nullopt;
        break;
    }
    case Argument::Format: {
        const qsizetype close = closeFinder.from(p);
        if (close < 0) return std::nullopt;
        token.format = text.mid(p, close - p).toString();
        p = close;
        break;
    }
    }
    // For a format, p already stands on the mark the finder returned; for the other arguments this
    // is the real test, and it turns down "<<F12 >>".
    if (!startsAt(text, p, def.close)) return std::nullopt;
    // The length runs from the first "<": in "<<S3(yyyy)>>" at 0 the format starts at 5, the
    // closing mark is at 9, and the length is 9 + 3 - 0 = 12.
    token.length = p + def.close.size() - pos;
    return token;
}

// The search goes on in the source text and not in out, which is why a value that has been put in
// is not read again.
QString expandAt(QStringView text, const Knows& knows, const Resolver& value, int depth)
{
    QString out;
    out.reserve(text.size());
    Reader reader(text);
    qsizetype pos = 0;
    for (;;) {
        const qsizetype at = text.indexOf(u"<<", pos);
        if (at < 0) {
            out += text.mid(pos);
            return out;
        }
        out += text.mid(pos, at - pos);
        std::optional<Token> token = reader.at(at);
        if (token && knows(*token)) {
            // The depth limit bounds the recursion: at depth 8 the format goes to the resolver as
            // written. The view of the old format stays valid during the call, because the new
            // string is assigned after it returns.
            if (token->definition->argument == Argument::Format && depth < kMaxFormatNesting)
                token->format = expandAt(token->format, knows, value, depth + 1);
            if (std::optional<QString> v = value(*token)) {
                out += *v;
                pos = at + token->length;
                continue;
            }
        }
        // No token here, or one this expansion leaves: a token may still start inside it.
        out += u'<';
        // Moving on by one character matters for "<<<F1>>": no token starts at 0, but one starts
        // at 1, so the result is "<" and the field's value.
        pos = at + 1;
    }
}

// Subject::None gives 0, the same as an empty list, so callers test for that subject before they
// compare a number with the count.
int32_t subjectCount(const Definition& def, const Names& names)
{
    switch (def.subject) {
    case Subject::Field:
        return int32_t(names.fields.size());
    case Subject::Group:
        return int32_t(names.groups.size());
    case Subject::SystemValue:
        return int32_t(kSystemValueNames.size());
    case Subject::None:
        break;
    }
    return 0;
}

// For fields and groups the number must lie between 1 and subjectCount(), as nothing here checks
// it before the list is indexed.
QString subjectName(const Definition& def, const Names& names, int32_t number)
{
    switch (def.subject) {
    case Subject::Field:
        return names.fields[number - 1];
    case Subject::Group:
        return names.groups[number - 1];
    case Subject::SystemValue:
        return SystemValueName(number);
    case Subject::None:
        break;
    }
    return QString();
}

// The stored token a display form at pos stands for, with the length it covers there.
std::optional<std::pair<QString, qsizetype>> storedAt(QStringView text, qsizetype pos, const Names& names,
                                                      int depth, MarkFinder& formatClose);

// The same walk as expandAt, but matching shown names. The finder belongs to this call because a
// nested format is a text of its own, with positions counted from 0. What matches no display form
// is copied, so a "<<F3>>" typed by hand passes through unless a name reads that way.
QString storedForm(QStringView text, const Names& names, int depth)
{
    QString out;
    out.reserve(text.size());
    MarkFinder formatClose(text, L(")>>"));
    qsizetype pos = 0;
    for (;;) {
        const qsizetype at = text.indexOf(u"<<", pos);
        if (at < 0) {
            out += text.mid(pos);
            return out;
        }
        out += text.mid(pos, at - pos);
        if (const auto found = storedAt(text, at, names, depth, formatClose)) {
            out += found->first;
            pos = at + found->second;
            continue;
        }
        out += u'<';
        pos = at + 1;
    }
}

std::optional<std::pair<QString, qsizetype>> storedAt(QStringView text, qsizetype pos, const Names& names,
                                                      int depth, MarkFinder& formatClose)
{
    for (const Definition& def : kTable) {
        // An empty mark would match at any place, and the PageNumber row would then cover 0
        // characters, so storedForm would never move on.
        if (def.displayOpen.isEmpty()) continue;
        if (def.subject != Subject::None) {
            const int32_t count = subjectCount(def, names);
            for (int32_t n = 1; n <= count; ++n) {
                const QString display = def.displayOpen + subjectName(def, names, n) + def.displayClose;
                // The comparison ignores letter case but covers exactly display.size() characters,
                // so that size is also the length to skip. Counting up from 1 gives the lowest
                // number among equal names.
                if (startsAt(text, pos, QStringView(display)))
                    return std::pair(def.open + QString::number(n) + def.close, display.size());
            }
            continue;
        }
        if (!startsAt(text, pos, def.displayOpen)) continue;
        const qsizetype inner = pos + def.displayOpen.size();
        if (def.argument == Argument::Format) {
            const qsizetype close = formatClose.from(inner);
            if (close < 0) continue;
            const QStringView format = text.mid(inner, close - inner);
            const QString stored =
                depth < kMaxFormatNesting ? storedForm(format, names, depth + 1) : format.toString();
            // The length is measured in the shown text, not in the stored one: "<<(Date
            // Processed)(yyyy)>>" at 0 has its closing mark at 23 and covers 26 characters, while
            // the result "<<S3(yyyy)>>" has 12.
            return std::pair(def.open + stored + def.close, close + def.displayClose.size() - pos);
        }
        if (startsAt(text, inner, def.displayClose))
            return std::pair(def.open + def.close, inner + def.displayClose.size() - pos);
    }
    return std::nullopt;
}
} // namespace

std::span<const Definition> Table()
{
    return kTable;
}

QString SystemValueName(int32_t k)
{
    if (k < 1 || k > int32_t(kSystemValueNames.size())) return QString();
    return kSystemValueNames[k - 1];
}

// A mark found at 20 by a search from 5 answers for positions 5 to 20, and 21 starts a new search.
// A result of -1 is kept as well, so many opening marks without a closing one do not scan the rest
// of the text again and again. A position before the last search is still answered correctly, at
// the cost of a new search.
qsizetype MarkFinder::from(qsizetype pos)
{
    // The last search started at or before pos; its answer holds while it is not before pos.
    if (m_searchedFrom < 0 || pos < m_searchedFrom || (m_found >= 0 && m_found < pos)) {
        m_searchedFrom = pos;
        m_found = m_text.indexOf(m_mark, pos);
    }
    return m_found;
}

// The reader and its finders hold views, so the text must stay alive and unchanged while the
// reader is in use.
Reader::Reader(QStringView text) : m_text(text), m_formatClose(text, L(")>>")), m_close(text, L(">>")) {}

std::optional<Token> Reader::at(qsizetype pos)
{
    if (!startsAt(m_text, pos, u"<<")) return std::nullopt;
    for (const Definition& def : kTable) {
        // The finder has to look for the row's own closing mark. A format row with a mark other
        // than these two would need a finder of its own, or match() would test for its mark in the
        // wrong place.
        MarkFinder& finder = def.close == L(")>>") ? m_formatClose : m_close;
        if (std::optional<Token> token = match(def, m_text, pos, finder)) return token;
    }
    return std::nullopt;
}

// Sets up a new reader for a single question; a walk over a whole text should keep one Reader, so
// that its finders remember what they found.
std::optional<Token> TokenAt(QStringView text, qsizetype pos)
{
    return Reader(text).at(pos);
}

QString Expand(QStringView text, const Knows& knows, const Resolver& value)
{
    return expandAt(text, knows, value, 0);
}

namespace {
// Whether a stored token has a display form with these names.
[[nodiscard]] bool displayable(const Token& token, const Names& names)
{
    // A number from the reader is at least 1, so comparing it with the count is enough to make
    // subjectName() valid.
    const Definition& def = *token.definition;
    if (def.displayOpen.isEmpty()) return false;
    return def.subject == Subject::None || token.number <= subjectCount(def, names);
}
} // namespace

// Expand has converted the format before display() sees it, so with a first field named Invoice
// "<<S3(<<F1>>)>>" becomes "<<(Date Processed)(<<Invoice>>)>>".
QString ToDisplayForm(QStringView text, const Names& names)
{
    const auto knows = [&](const Token& token) { return displayable(token, names); };
    const auto display = [&](const Token& token) -> std::optional<QString> {
        const Definition& def = *token.definition;
        if (def.subject != Subject::None)
            return def.displayOpen + subjectName(def, names, token.number) + def.displayClose;
        return def.displayOpen + token.format + def.displayClose;
    };
    return Expand(text, knows, display);
}

QString ToStoredForm(QStringView text, const Names& names)
{
    return storedForm(text, names, 0);
}

// With two fields named Name, "<<F2>> a" is shown as "<<Name>> a". Edited to "<<Name>> b", it
// shares 9 characters at the start, which cover the token's 8, so "<<F2>>" is kept and only " b"
// is read by name. Reading the whole text by name would give "<<F1>> b".
QString ToStoredFormKeeping(QStringView shown, QStringView storedBefore, const Names& names)
{
    // The stored text in pieces as ToDisplayForm walks it: each token it shows by name,
    // and the text between such tokens, with the form each piece is shown in.
    struct Piece
    {
        qsizetype storedStart = 0;
        qsizetype storedEnd = 0;
        qsizetype shownStart = 0;
        qsizetype shownEnd = 0;
        bool token = false;
    };
    QList<Piece> pieces;
    QString before;
    // Pieces are added from left to right without gaps, so before grows into the complete shown
    // text and its size gives the shown positions. Empty stretches are skipped.
    const auto addPiece = [&](qsizetype from, qsizetype to, bool token) {
        if (to <= from) return;
        const QStringView stored = storedBefore.mid(from, to - from);
        const qsizetype shownStart = before.size();
        before += token ? ToDisplayForm(stored, names) : stored.toString();
        pieces.append({from, to, shownStart, before.size(), token});
    };
    Reader reader(storedBefore);
    qsizetype plainFrom = 0;
    for (qsizetype pos = 0;;) {
        const qsizetype at = storedBefore.indexOf(u"<<", pos);
        if (at < 0) break;
        const std::optional<Token> token = reader.at(at);
        if (token && displayable(*token, names)) {
            addPiece(plainFrom, at, false);
            addPiece(at, at + token->length, true);
            // Both positions jump past a shown token. Otherwise only pos moves, so a "<<" that is
            // not shown by name stays in the plain piece around it.
            pos = plainFrom = at + token->length;
        } else {
            pos = at + 1;
        }
    }
    addPiece(plainFrom, storedBefore.size(), false);
    // A text whose pieces do not add up to its shown form is read by name as a whole.
    if (before != ToDisplayForm(storedBefore, names)) return ToStoredForm(shown, names);
    // The comparison is exact, so a change of letter case alone counts as an edit.
    if (shown == before) return storedBefore.toString();

    // The edited stretch lies between the longest unchanged start and end.
    const qsizetype most = std::min(shown.size(), before.size());
    qsizetype same = 0;
    while (same < most && shown[same] == before[same])
        ++same;
    qsizetype sameEnd = 0;
    // The limit most - same keeps the two stretches apart: from "aa" to "aaa" the start takes 2
    // characters and leaves 0 for the end, so no character is counted twice and the length of the
    // middle cannot go negative.
    while (sameEnd < most - same && shown[shown.size() - 1 - sameEnd] == before[before.size() - 1 - sameEnd])
        ++sameEnd;
    // Kept as stored: the pieces up to the last token wholly in the unchanged start, and
    // from the first token wholly in the unchanged end. The text between is read by name.
    qsizetype head = 0; // pieces kept at the start
    // Plain text after the last kept token is not counted in head, because an edit may complete a
    // name that begins there, such as by adding ">>" to "<<Invoice".
    for (qsizetype i = 0; i < pieces.size() && pieces[i].shownEnd <= same; ++i)
        if (pieces[i].token) head = i + 1;
    qsizetype tail = pieces.size(); // first piece kept at the end
    // The mirror image from the end: plain text before the first kept token is read again. With no
    // pieces at all the loop does not run and the shown text is read by name as a whole.
    for (qsizetype i = pieces.size() - 1; i >= head && pieces[i].shownStart >= before.size() - sameEnd; --i)
        if (pieces[i].token) tail = i;
    const qsizetype headShown = head > 0 ? pieces[head - 1].shownEnd : 0;
    const qsizetype headStored = head > 0 ? pieces[head - 1].storedEnd : 0;
    // Tail positions are measured from the end, since the edit may have changed the length. For "y
    // <<Name>>" edited to "x <<Name>>" the token starts at 2 of 10, so 8 characters are kept and
    // "x " is read by name.
    const qsizetype tailShown = tail < pieces.size() ? before.size() - pieces[tail].shownStart : 0;
    const qsizetype tailStored = tail < pieces.size() ? pieces[tail].storedStart : storedBefore.size();
    return storedBefore.left(headStored).toString() +
           ToStoredForm(shown.mid(headShown, shown.size() - tailShown - headShown), names) +
           storedBefore.mid(tailStored).toString();
}

} // namespace ZDX_Tokens
