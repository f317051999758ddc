#pragma once
// File names the program cannot spell. Linux takes any bytes but "/" and NUL in a name; the
// program's texts are Unicode, and a name whose bytes are not UTF-8 (a file made on a
// Windows share, or by a program under another locale) does not come back to the same bytes
// from its text: a listing shows it, but nothing can open, move or delete it by that name.
// Such a file is given a name the program can spell, once, where it lies.

#include <QByteArray>
#include <QList>
#include <QString>

namespace ForeignNames {

// A file that now has a name the program can spell.
struct Respelled
{
    QString shown; // its old name as Shown gives it
    QString path;  // its path now
};

// A file whose name could not be changed, and why.
struct Unspelled
{
    QString shown; // its name as Shown gives it
    QString reason;
    bool operator==(const Unspelled&) const = default;
};

// The name's bytes read as UTF-8, with control characters, "<" and each byte that is not
// UTF-8 written as "<HH>" (no "\", which paths take as a separator): one line of text that
// tells the name exactly.
QString Shown(const QByteArray& name);
// The same for a name or path the program holds.
QString Shown(const QString& name);

// Gives every entry of folder whose name is not UTF-8 the name its bytes spell read as
// Windows-1252 (as a text file made on Windows is read), cut to the longest name the file
// system takes and made free with " (2)", " (3)", ... before its extension; an entry of the
// new name is never replaced. The other entries are left as they are. False when folder
// cannot be listed (reason in *error); the files renamed and those that could not be are
// added to the lists given.
[[nodiscard]] bool Respell(const QString& folder, QList<Respelled>* respelled, QList<Unspelled>* unspelled,
                           QString* error);

} // namespace ForeignNames
