#pragma once
// Folder listings of an FTP server, taken apart. A listing comes from outside: every line
// is checked, lines that make no sense are skipped, and nothing in a line can make the
// parser read past it or keep more than the limits below.
//
// MLSD (machine-readable, RFC 3659) is preferred; LIST has no fixed form, so its parser
// reads the two forms servers use: the Unix "ls -l" form and the DOS/IIS form.
//
// Names are kept as the server's bytes (rawName) for addressing the file again, and as
// text for people and for local names (UTF-8, or Windows-1252 where the bytes are not
// UTF-8).

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

namespace Ftp {

enum class EntryKind { File, Folder, Link, Other };

struct RemoteEntry
{
    QByteArray rawName;
    QString name;
    EntryKind kind = EntryKind::Other;
    int64_t size = -1; // -1: not given
    // When the file was last changed, as the listing gives it (MLSD's "modify" fact, or the
    // date words of a LIST line); empty when not given. Only compared, never read as a date.
    QByteArray modified;
};

// A listing longer than this is cut there (its last, partial line dropped).
constexpr qsizetype kMaxListingBytes = 64 * 1024 * 1024;
// Lines longer than this are skipped.
constexpr qsizetype kMaxListingLineBytes = 8192;
// Entries after this many are dropped.
constexpr qsizetype kMaxListingEntries = 200000;

QList<RemoteEntry> parseMlsd(const QByteArray& listing);
QList<RemoteEntry> parseList(const QByteArray& listing);

// Whether a listed name can be sent back to the server in a command: not empty, not "."
// or "..", and free of the bytes that end a command line or a path part (CR, LF, NUL, "/").
[[nodiscard]] bool isAddressableName(const QByteArray& rawName);

} // namespace Ftp
