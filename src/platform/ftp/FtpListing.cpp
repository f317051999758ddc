/*
 * Turns the text of a folder listing into RemoteEntry values and tells which names can go back to
 * the server. Both parsers take their lines from forEachLine, which applies the byte and line
 * limits, and pass what they recognise to addEntry, the one place that appends, so the entry limit
 * and the dropping of "." and ".." hold for either form. For LIST the Unix reader comes first and
 * the DOS reader sees only the lines it refused. Lines and tokens are views into the listing's
 * bytes, valid only while the listing lives; addEntry copies the name out of them. No state is
 * kept between calls.
 */
#include "platform/ftp/FtpListing.h"

#include "platform/text/TextCodec.h"

#include <QByteArrayView>

#include <functional>

namespace Ftp {

namespace {

using Line = QByteArrayView;

// Calls eachLine for every line of the listing (LF or CR LF ended; a last line without an
// end counts when the listing was not cut), within the limits.
void forEachLine(const QByteArray& listing, const std::function<void(Line)>& eachLine)
{
    const bool cut = listing.size() > kMaxListingBytes;
    const qsizetype size = cut ? kMaxListingBytes : listing.size();
    qsizetype start = 0;
    while (start < size) {
        qsizetype end = listing.indexOf('\n', start);
        // The search runs over the whole listing, so a line end found beyond the limit counts as
        // none.
        if (end < 0 || end >= size) {
            if (cut) return; // the partial line where the listing was cut
            end = size;
        }
        qsizetype lineEnd = end;
        // The test against start keeps an empty line from reading the byte before it. For "a\r\n"
        // end is 2 and lineEnd becomes 1, leaving "a".
        if (lineEnd > start && listing.at(lineEnd - 1) == '\r') --lineEnd;
        // A line that is too long is skipped whole, never shortened, since a shortened one would
        // give a wrong name.
        if (lineEnd - start <= kMaxListingLineBytes)
            eachLine(Line(listing.constData() + start, lineEnd - start));
        start = end + 1;
    }
}

[[nodiscard]] bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

[[nodiscard]] bool allDigits(Line text)
{
    // Without this an empty text would pass, and a "size=" fact with no value would read as 0
    // bytes instead of not given.
    if (text.isEmpty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// A size of decimal digits; -1 when it is none or too large.
int64_t sizeOf(Line text)
{
    // Eighteen digits reach at most 999999999999999999, which fits in int64_t, so the loop below
    // cannot overflow.
    if (!allDigits(text) || text.size() > 18) return -1;
    int64_t v = 0;
    for (char c : text)
        v = v * 10 + (c - '0');
    return v;
}

[[nodiscard]] bool equalsNoCase(Line a, const char* b)
{
    return a.compare(QByteArrayView(b), Qt::CaseInsensitive) == 0;
}

void addEntry(QList<RemoteEntry>& entries, Line rawName, EntryKind kind, int64_t size,
              const QByteArray& modified = QByteArray())
{
    if (entries.size() >= kMaxListingEntries || rawName.isEmpty()) return;
    const QByteArray raw = rawName.toByteArray();
    if (raw == "." || raw == "..") return;
    RemoteEntry e;
    e.rawName = raw;
    e.name = TextCodec::decode(raw);
    e.kind = kind;
    e.size = size;
    e.modified = modified;
    entries.append(e);
}

struct Token
{
    Line text;
    qsizetype end = 0; // position after the token in its line
};

// The blank-separated words of a line, with where each ends; at most max words.
QList<Token> tokens(Line line, int max)
{
    QList<Token> result;
    qsizetype i = 0;
    while (i < line.size() && result.size() < max) {
        while (i < line.size() && isBlank(line[i]))
            ++i;
        const qsizetype start = i;
        while (i < line.size() && !isBlank(line[i]))
            ++i;
        // Blanks at the end of the line leave i equal to start and add no empty word.
        if (i > start) result.append({line.sliced(start, i - start), i});
    }
    return result;
}

[[nodiscard]] bool isMonth(Line t)
{
    static const char* const months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                         "jul", "aug", "sep", "oct", "nov", "dec"};
    if (t.size() != 3) return false;
    for (const char* m : months)
        if (equalsNoCase(t, m)) return true;
    return false;
}

// "10:15" or "9:05".
[[nodiscard]] bool isClock(Line t)
{
    // Without a colon the position is -1 and the first test fails, so first() and sliced() never
    // get a bad length. "9:05" has its colon at 1 and needs size 4; "10:15:30" is refused.
    const qsizetype colon = t.indexOf(':');
    return colon >= 1 && colon <= 2 && t.size() == colon + 3 && allDigits(t.first(colon)) &&
           allDigits(t.sliced(colon + 1));
}

[[nodiscard]] bool isYear(Line t)
{
    return t.size() == 4 && allDigits(t);
}

// "2025-12-14".
[[nodiscard]] bool isIsoDate(Line t)
{
    return t.size() == 10 && t[4] == '-' && t[7] == '-' && allDigits(t.first(4)) &&
           allDigits(t.sliced(5, 2)) && allDigits(t.sliced(8, 2));
}

// "12-14-25" or "12-14-2025" (also with "/").
[[nodiscard]] bool isDosDate(Line t)
{
    // The length is tested first because the fixed positions 2, 5 and 6 are read next; it also
    // limits the year to two or four digits.
    if (t.size() != 8 && t.size() != 10) return false;
    const char sep = t[2];
    return (sep == '-' || sep == '/') && t[5] == sep && allDigits(t.first(2)) && allDigits(t.sliced(3, 2)) &&
           allDigits(t.sliced(6));
}

// "02:15PM", "2:15AM" or "14:15".
[[nodiscard]] bool isDosTime(Line t)
{
    if (t.size() >= 2) {
        // A bare "AM" leaves an empty text, which isClock refuses.
        const Line tail = t.last(2);
        if (equalsNoCase(tail, "AM") || equalsNoCase(tail, "PM")) return isClock(t.chopped(2));
    }
    return isClock(t);
}

// The name after the date words: one blank, then the rest of the line as it stands.
Line nameAfter(Line line, qsizetype end)
{
    if (end >= line.size() || !isBlank(line[end])) return {};
    return line.sliced(end + 1);
}

[[nodiscard]] bool parseUnixLine(Line line, QList<RemoteEntry>& entries)
{
    // The limit of 12 words bounds the search for the date only. The name is later cut from the
    // line itself, so a name of many words stays whole.
    const QList<Token> words = tokens(line, 12);
    // The shortest form accepted has five words, as in "-rw-r--r-- 120 2025-12-14 10:15 a.txt".
    // That is also why the search below starts at word 2: the size must fit between the
    // permissions and the date.
    if (words.size() < 5) return false;
    const Line perms = words[0].text;
    if (perms.size() < 10) return false;
    EntryKind kind;
    switch (perms[0]) {
    case '-':
        kind = EntryKind::File;
        break;
    case 'd':
        kind = EntryKind::Folder;
        break;
    case 'l':
        kind = EntryKind::Link;
        break;
    case 'b':
    case 'c':
    case 'p':
    case 's':
        kind = EntryKind::Other;
        break;
    default:
        return false;
    }
    // The size stands right before the date; owner and group may be missing or hold blanks,
    // so the date is looked for rather than counted to.
    for (qsizetype i = 2; i + 1 < words.size(); ++i) {
        // In "-rw-r--r-- 1 ftp ftp 1234 Dec 14 10:15 a b.txt" the date is found at i = 5, words[4]
        // gives the size 1234, and end lies just after "10:15", so the name is "a b.txt".
        qsizetype end = -1;
        const qsizetype dateStart = words[i].end - words[i].text.size();
        if (isMonth(words[i].text) && i + 2 < words.size() && words[i + 1].text.size() <= 2 &&
            allDigits(words[i + 1].text) && (isClock(words[i + 2].text) || isYear(words[i + 2].text)))
            end = words[i + 2].end;
        else if (isIsoDate(words[i].text) && isClock(words[i + 1].text))
            end = words[i + 1].end;
        if (end < 0) continue;
        const int64_t size = sizeOf(words[i - 1].text);
        // Date-like words with no number before them, such as an owner or group part, are not the
        // date; the search goes on.
        if (size < 0) continue;
        Line name = nameAfter(line, end);
        if (kind == EntryKind::Link) {
            // The listing shows a link as "name -> target"; only the part before the arrow names
            // the entry.
            const qsizetype arrow = name.indexOf(" -> ");
            if (arrow >= 0) name = name.first(arrow);
        }
        if (name.isEmpty()) return false;
        addEntry(entries, name, kind, kind == EntryKind::File ? size : -1,
                 line.sliced(dateStart, end - dateStart).toByteArray());
        // The first match wins, so date-like words inside the file name are never looked at.
        return true;
    }
    return false;
}

[[nodiscard]] bool parseDosLine(Line line, QList<RemoteEntry>& entries)
{
    // The fourth word only proves that a name follows; the name itself is cut from the line,
    // blanks included.
    const QList<Token> words = tokens(line, 4);
    if (words.size() < 4 || !isDosDate(words[0].text) || !isDosTime(words[1].text)) return false;
    qsizetype at = words[2].end;
    if (equalsNoCase(words[2].text, "<DIR>")) {
        // After "<DIR>" the name is set off by a run of padding blanks, so all of them are
        // skipped. A file's name follows its size after one blank, and further blanks there count
        // as part of the name.
        while (at < line.size() && isBlank(line[at]))
            ++at;
        if (at >= line.size()) return false;
        addEntry(entries, line.sliced(at), EntryKind::Folder, -1);
        return true;
    }
    const int64_t size = sizeOf(words[2].text);
    if (size < 0) return false;
    const Line name = nameAfter(line, at);
    if (name.isEmpty()) return false;
    // The date and time are kept with single blanks, "12-14-25  02:15PM" becoming "12-14-25
    // 02:15PM", so column padding makes no difference when they are compared.
    addEntry(entries, name, EntryKind::File, size,
             line.first(words[1].end).toByteArray().simplified());
    return true;
}

} // namespace

QList<RemoteEntry> parseMlsd(const QByteArray& listing)
{
    QList<RemoteEntry> entries;
    forEachLine(listing, [&](Line line) {
        // forEachLine cannot be stopped from here, so once the list is full the remaining lines
        // are passed over without being parsed.
        if (entries.size() >= kMaxListingEntries) return;
        // "fact=value;fact=value; name": the facts end at the first blank.
        const qsizetype blank = line.indexOf(' ');
        if (blank < 0) return;
        const Line name = line.sliced(blank + 1);
        EntryKind kind = EntryKind::Other;
        int64_t size = -1;
        QByteArray modified;
        const QList<QByteArray> facts = line.first(blank).toByteArray().split(';');
        for (const QByteArray& fact : facts) {
            const qsizetype eq = fact.indexOf('=');
            // Also skips the empty piece that split() yields after the last ";".
            if (eq <= 0) continue;
            const Line key = QByteArrayView(fact).first(eq);
            // Lower case lets the startsWith tests below match in any case.
            const QByteArray value = fact.sliced(eq + 1).toLower();
            // The return for "cdir" and "pdir" leaves the lambda, so it drops this line only. A
            // type not named here stays Other.
            if (equalsNoCase(key, "type")) {
                if (equalsNoCase(value, "file"))
                    kind = EntryKind::File;
                else if (equalsNoCase(value, "dir"))
                    kind = EntryKind::Folder;
                else if (equalsNoCase(value, "cdir") || equalsNoCase(value, "pdir"))
                    return; // the folder itself and its parent
                else if (value.startsWith("os.unix=slink") || value.startsWith("os.unix=symlink"))
                    kind = EntryKind::Link;
            } else if (equalsNoCase(key, "size")) {
                size = sizeOf(value);
            } else if (equalsNoCase(key, "modify")) {
                modified = value;
            }
        }
        // Facts may come in any order, so whether the size counts is decided only after all are
        // read.
        addEntry(entries, name, kind, kind == EntryKind::File ? size : -1, modified);
    });
    return entries;
}

QList<RemoteEntry> parseList(const QByteArray& listing)
{
    QList<RemoteEntry> entries;
    forEachLine(listing, [&](Line line) {
        // parseUnixLine adds nothing when it returns false, so a line cannot be entered twice.
        if (entries.size() >= kMaxListingEntries) return;
        // A line of neither form (a total, a banner) is no entry.
        if (!parseUnixLine(line, entries)) static_cast<void>(parseDosLine(line, entries));
    });
    return entries;
}

// The parsers do not apply this test: a listed entry may have a name that fails it, for example
// one with a "/", so it has to be checked before the name is used in a command.
bool isAddressableName(const QByteArray& rawName)
{
    if (rawName.isEmpty() || rawName == "." || rawName == "..") return false;
    for (char c : rawName)
        if (c == '\r' || c == '\n' || c == '\0' || c == '/') return false;
    return true;
}

} // namespace Ftp
