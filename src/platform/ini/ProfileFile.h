#pragma once
// The profile-string routines over one INI file: section names, whole-section read
// and write, key read, write and delete, section delete.
//
// - Sections and keys are matched without regard to case; a key's value is the text
//   after the first "="; lines without "=" are ignored by every read.
// - Each file is parsed once and kept in memory; it is read again only when it changed
//   on disk (another process wrote it). A change shows in the file's identity, size,
//   modification or change time; for a few seconds after the file's last change, when a
//   second change could still carry the same times, its contents are compared as well.
// - Every write is atomic: the new file is written beside the old one, flushed to disk
//   and renamed over it, so a crash or a full disk never leaves a half-written file.
//   A lock file (".<name>.lock" beside the file) is held around each read-modify-write,
//   and changes are replayed onto the file as it is on disk, so two processes writing
//   different sections of one file do not lose each other's work. Changes that leave the
//   file saying what it says (a value written again unchanged, a section written again
//   with its keys in another order) write nothing: the file stays as it is.
// - Inside a Batch the writes reach memory only and go to disk once, when the
//   outermost Batch ends.
//
// - A damaged file (lines that are not text, lines past kMaxLineLength characters, a
//   file that ends inside a line) is read for what it holds: those lines are left out
//   and named by Damage(). Before such a file is first written over, its contents are
//   kept beside it; a write that cannot keep them fails. Lines past the length are
//   refused on writing too.
//
// Layout of a written file: sections in their order of creation, each "[name]" line
// followed by its "key=value" lines, one blank line between sections, CR LF line ends,
// UTF-8. Files made on Windows (Windows-1252 bytes, CR LF) are read as they are.

#include <QString>
#include <QStringList>

namespace ProfileFile {
// The longest line (key, "=" and value) read or written, in characters.
inline constexpr qsizetype kMaxLineLength = 65536;

// Names of the sections in file order (duplicates as they occur in the file).
QStringList SectionNames(const QString& file);
// The lines of a section that hold "=", as they stand in the file; empty when absent.
QStringList ReadSection(const QString& file, const QString& section);
// True when the file holds the section.
[[nodiscard]] bool HasSection(const QString& file, const QString& section);
// The value of a key with blanks around it and one pair of enclosing quotes removed,
// or the default when the section or key is absent.
QString ReadString(const QString& file, const QString& section, const QString& key, const QString& def);

// What this program found damaged in the file and left out of what it read, one text
// per kind of damage ("not text (control characters): lines 3, 9"); it stays told after
// the file has been written over (its copy holds what was left out). Empty for a file
// that was read sound.
QStringList Damage(const QString& file);
// Keeps a damaged file as it was read, beside it ("<name>.damaged", numbered when that
// name is taken), once; *copy names the copy (empty for a sound file). False when it
// cannot be written.
[[nodiscard]] bool KeepDamagedCopy(const QString& file, QString* copy, QString* error = nullptr);

// Why a value cannot stand in a setting line "key=value" of the file, as the reason
// (empty when it can): a line break or another character the file does not read back as
// text (a control character other than the tab), or a line longer than kMaxLineLength
// characters. The writes refuse exactly these.
QString SettingProblem(const QString& key, const QString& value);

// The writes return false when they fail, with the reason in *error (when given).
//
// Sets a key (replacing it in place, or adding it at the end of its section; a missing
// section is added at the end of the file). Values and names that would break the file's
// lines (line breaks, other control characters; a key holding "=" or starting with "[";
// a section name holding "]") are refused.
[[nodiscard]] bool WriteString(const QString& file, const QString& section, const QString& key,
                               const QString& value, QString* error = nullptr);
// Replaces the whole body of a section with the given "key=value" lines.
[[nodiscard]] bool WriteSection(const QString& file, const QString& section, const QStringList& lines,
                                QString* error = nullptr);
[[nodiscard]] bool DeleteKey(const QString& file, const QString& section, const QString& key,
                             QString* error = nullptr);
[[nodiscard]] bool DeleteSection(const QString& file, const QString& section, QString* error = nullptr);
// Gives a file that does not exist yet the contents of the file `from` (a first start's
// settings from the shipped ones); nothing when it exists. Inside a Batch they reach the
// disk with the batch's other changes, in one write; outside one, or when `from` is
// damaged (so that the damage is found and told of as in any settings file), at once and
// byte for byte.
[[nodiscard]] bool Seed(const QString& file, const QString& from, QString* error = nullptr);

// Defers writes to the file until the outermost Batch on it ends (or commit() is called).
class Batch
{
public:
    explicit Batch(const QString& file);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    // Ends this batch; writes the file when it is the outermost one. False when the write
    // failed, with the reason in *error (when given).
    [[nodiscard]] bool commit(QString* error = nullptr);

private:
    QString m_file;
    bool m_open = true;
};

// Forgets every parsed file (for tests that edit files behind the cache's back).
void DropCache();
} // namespace ProfileFile
