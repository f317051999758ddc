// Folder listings as servers write them, taken apart: the names must come out whole (every
// blank, bracket and non-ASCII byte kept), folders and links told apart from files, and lines
// that are not entries skipped.

#include "platform/ftp/FtpListing.h"

#include <gtest/gtest.h>

namespace {

// One listing line and the entry it must give. Where name is nullptr, kind and size are not
// compared; those rows carry Other and -1 as fillers.
struct ListingCase
{
    const char* what;
    const char* line;
    const char* name; // nullptr: the line gives no entry
    Ftp::EntryKind kind;
    // -1 where the entry has no file size to offer, as for folders and links, even if the line
    // shows a number.
    int64_t size;
};

// Compares a parsed listing with a case of at most one entry. A failed ASSERT leaves just this
// helper, so the caller's loop goes on with the next case.
void expectListingCase(const QList<Ftp::RemoteEntry>& got, const ListingCase& c)
{
    if (!c.name) {
        EXPECT_TRUE(got.isEmpty()) << c.what << ": got " << got.value(0).rawName.constData();
        return;
    }
    // Must stop here on a wrong count, since got[0] is read below.
    ASSERT_EQ(got.size(), 1) << c.what;
    EXPECT_EQ(got[0].rawName, QByteArray(c.name)) << c.what;
    EXPECT_EQ(got[0].name, QString::fromUtf8(c.name)) << c.what;
    EXPECT_EQ(got[0].kind, c.kind) << c.what;
    EXPECT_EQ(got[0].size, c.size) << c.what;
}

} // namespace

// The date is the fixed point of a Unix line: the number before it is the size, and what follows
// it after one blank is the name. That makes owners with a blank and a missing group column
// harmless.
TEST(FtpListing, ListLinesOfUnixAndDosServers)
{
    using K = Ftp::EntryKind;
    // After "02:00" one blank is the separator, so in "02:00  two  blanks " the second one belongs
    // to the name, as does the blank at the end. The first date counts, which leaves "Dec 14 02:00
    // x" as a name. A link loses its " -> " target. A size such as "12k", or one of 23 digits that
    // no 64-bit number holds, drops the line instead of giving a wrong size.
    const ListingCase cases[] = {
        {"unix file, time", "-rw-r--r--   1 owner    group        1234 Dec 14 02:00 scan(1).tif",
         "scan(1).tif", K::File, 1234},
        {"unix file, year", "-rw-r--r--   1 owner    group        77 Jan  3  2024 old.pdf", "old.pdf",
         K::File, 77},
        {"blanks kept", "-rw-r--r--   1 owner    group        5 Dec 14 02:00  two  blanks ", " two  blanks ",
         K::File, 5},
        {"name looks like a date", "-rw-r--r--   1 o g 9 Dec 14 02:00 Dec 14 02:00 x", "Dec 14 02:00 x",
         K::File, 9},
        {"no group column", "-rw-r--r-- 1 owner 42 Mar 1 10:15 a b.tif", "a b.tif", K::File, 42},
        {"owner with blank", "-rw-r--r-- 1 John Smith staff 42 Mar 1 10:15 a.tif", "a.tif", K::File, 42},
        {"leading dash and specials", "-rw-r--r-- 1 o g 3 Mar 1 10:15 -[x] #1 50%;.tif", "-[x] #1 50%;.tif",
         K::File, 3},
        {"non-ASCII", "-rw-r--r-- 1 o g 3 Mar 1 10:15 Ärger 東京.tif", "Ärger 東京.tif", K::File, 3},
        {"iso date", "-rw-r--r-- 1 o g 8 2025-12-14 02:00 iso.tif", "iso.tif", K::File, 8},
        {"folder", "drwxr-xr-x   2 owner    group        4096 Dec 14 02:00 in box", "in box", K::Folder, -1},
        {"link", "lrwxrwxrwx   1 o g 7 Dec 14 02:00 latest.tif -> scans/a.tif", "latest.tif", K::Link, -1},
        {"acl marker", "-rw-r--r--+  1 o g 7 Dec 14 02:00 acl.tif", "acl.tif", K::File, 7},
        {"dos file", "12-14-25  02:15PM                 1234 scan (2).tif", "scan (2).tif", K::File, 1234},
        {"dos folder", "12-14-2025  09:05AM       <DIR>          Sub Folder", "Sub Folder", K::Folder, -1},
        {"dos 24h", "12/14/2025  14:15                 10 x.tif", "x.tif", K::File, 10},
        {"total line", "total 12", nullptr, K::Other, -1},
        {"dot entries", "drwxr-xr-x   2 o g 4096 Dec 14 02:00 ..", nullptr, K::Other, -1},
        {"no name", "-rw-r--r--   1 o g 4096 Dec 14 02:00", nullptr, K::Other, -1},
        {"size not a number", "-rw-r--r--   1 o g 12k Dec 14 02:00 a", nullptr, K::Other, -1},
        {"huge size", "-rw-r--r--   1 o g 99999999999999999999999 Dec 14 02:00 a", nullptr, K::Other, -1},
        {"garbage", "550 No files found", nullptr, K::Other, -1},
        {"empty", "", nullptr, K::Other, -1},
    };
    for (const ListingCase& c : cases) {
        // The line end must not become part of the name, which matters because blanks at the end
        // of a name are kept.
        expectListingCase(Ftp::parseList(QByteArray(c.line) + "\r\n"), c);
        expectListingCase(Ftp::parseList(QByteArray(c.line)), c); // last line without an end
    }
}

// An MLSD line is a run of facts, one blank, then the name. The first blank ends the facts, so
// later semicolons, equals signs and blanks all belong to the name.
TEST(FtpListing, MlsdLines)
{
    using K = Ftp::EntryKind;
    // "type=file;size=1; a;b=c;  d " thus gives "a;b=c;  d ". The entries for the current and the
    // parent folder are dropped. A line without a type is kept as Other and its size is not passed
    // on; a line without a blank has no name and is dropped.
    const ListingCase cases[] = {
        {"file", "type=file;size=1234;modify=20251214020000; scan(1).tif", "scan(1).tif", K::File, 1234},
        {"facts in any case and order", "Size=5;Type=File; a.tif", "a.tif", K::File, 5},
        {"name with ; and = and blanks", "type=file;size=1; a;b=c;  d ", "a;b=c;  d ", K::File, 1},
        {"leading blank of a name", "type=file;size=1;  x", " x", K::File, 1},
        {"folder", "type=dir;modify=20251214020000; in box", "in box", K::Folder, -1},
        {"current folder", "type=cdir; .", nullptr, K::Other, -1},
        {"parent folder", "type=pdir; ..", nullptr, K::Other, -1},
        {"unix link", "type=OS.unix=slink:/x;size=3; l.tif", "l.tif", K::Link, -1},
        {"no type", "size=3; what", "what", K::Other, -1},
        {"no facts", " bare", "bare", K::Other, -1},
        {"no blank", "type=file;size=3;x", nullptr, K::Other, -1},
        {"empty name", "type=file;size=3; ", nullptr, K::Other, -1},
    };
    for (const ListingCase& c : cases)
        expectListingCase(Ftp::parseMlsd(QByteArray(c.line) + "\r\n"), c);
}

TEST(FtpListing, ManyLinesLimitsAndEncodings)
{
    // LF or CR LF ends, an overlong line skipped, a Latin-1 name (bytes that are not UTF-8)
    // kept as bytes and shown as Windows-1252.
    QByteArray listing = "type=file;size=1; a.tif\n";
    // The name alone is as long as a whole line may be, so with its facts the line is over the
    // limit. It is skipped without harm to the lines around it.
    listing += "type=file;size=2; " + QByteArray(Ftp::kMaxListingLineBytes, 'x') + "\r\n";
    // The byte E9 would start a three-byte UTF-8 character, but a full stop follows, so the name
    // is not valid UTF-8 and the other decoding must step in.
    listing += "type=file;size=3; caf\xe9.tif\r\n";
    listing += "type=dir; sub\r\n";
    const QList<Ftp::RemoteEntry> got = Ftp::parseMlsd(listing);
    ASSERT_EQ(got.size(), 3);
    EXPECT_EQ(got[0].name, QStringLiteral("a.tif"));
    // The single byte is kept in rawName: the name encoded again as UTF-8 would have two bytes
    // there and would not match the file on the server.
    EXPECT_EQ(got[1].rawName, QByteArray("caf\xe9.tif"));
    EXPECT_EQ(got[1].name, QStringLiteral("café.tif"));
    EXPECT_EQ(got[2].kind, Ftp::EntryKind::Folder);

    // A listing over the size limit is cut at its last whole line.
    QByteArray big;
    const QByteArray line = "type=file;size=1; f.tif\r\n";
    // Stops with the first line that passes the limit, so the text is at most one line of 25 bytes
    // too long.
    while (big.size() <= Ftp::kMaxListingBytes)
        big += line;
    const QList<Ftp::RemoteEntry> many = Ftp::parseMlsd(big);
    // Whole lines that fit, rounded down: a limit of 110 bytes would give 4 lines and drop the 10
    // bytes begun of the fifth. The limit on the number of entries applies as well, so the smaller
    // of the two decides.
    EXPECT_EQ(many.size(), std::min<qsizetype>(Ftp::kMaxListingBytes / line.size(), Ftp::kMaxListingEntries));
}

// The rule behind Failure::Name: a name must fit into one command and mean one entry of the
// current folder. Blanks, brackets, a leading dash and non-ASCII bytes are no reason to refuse it.
TEST(FtpListing, AddressableNames)
{
    for (const char* ok : {"a", "scan(1).tif", "-x", " blank ", "#%[]{}", "\xe6\x9d\xb1"})
        EXPECT_TRUE(Ftp::isAddressableName(ok)) << ok;
    // The length is given for the name with a zero byte, as the text would otherwise end there and
    // be the good name "a".
    for (const QByteArray& bad : {QByteArray(), QByteArray("."), QByteArray(".."), QByteArray("a\r\nDELE b"),
                                  QByteArray("a\nb"), QByteArray("a/b"), QByteArray("a\0b", 3)})
        EXPECT_FALSE(Ftp::isAddressableName(bad)) << bad.constData();
}
