#pragma once
// A field's value-list import file: plain text, one entry a line. The file comes from
// outside, so it is read only up to a size limit; its bytes are UTF-8, or Windows-1252 when
// they are not valid UTF-8, or UTF-16 after a byte-order mark, with CR LF, LF or CR line ends. Double quotes and ";" are
// removed from the entries (";" separates the entries where the list is stored).

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace ZDX_ValueListFile {

// The largest file that is imported; a larger one is refused whole.
constexpr int64_t kMaxImportBytes = 1024 * 1024;

enum class ReadOutcome { Read, TooLarge, Failed };

// The entries of the file's bytes: every double quote and ";" removed, split at the line
// ends, each entry trimmed; empty entries dropped. Duplicates are kept (the list decides).
QStringList Entries(const QByteArray& bytes);

// Reads the file's entries. TooLarge (nothing read) for a file of more than
// kMaxImportBytes bytes; Failed with the reason in *error when it cannot be read.
ReadOutcome ReadEntries(const QString& path, QStringList* entries, QString* error);

} // namespace ZDX_ValueListFile
