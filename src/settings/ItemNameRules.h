#pragma once
// The names of stored items (jobs, ZDX definitions, uploads, routes and their rules, report
// and barcode definitions): one rule for every window that creates an item and for the
// settings import. A name becomes a section name of the settings file ("[ZDX_North]"), an
// entry of its kind's ";"-separated names list ("ZDXNames=_Default;North") and, for a job,
// the name of its workflow folder; a name one of them cannot hold back is refused.

#include "platform/system/FileSystem.h"

#include <QString>
#include <QStringList>

namespace ItemNameRules {

// "X n" with the first n from 2 up that no item has (names compared without regard to case).
QString ProposeCopyName(const QString& copyFrom, const QStringList& existingNames);

// The typed answer without the characters < > \ / * | ? : and the double quote, trimmed.
QString CleanTypedName(const QString& typed);

// Why the name cannot be stored, as the end of a sentence ("contains a character ..."),
// or empty when it can. Refused: a blank name; blanks before or after it (the settings
// file trims them from section names and list entries); a character that a section name,
// the names list, a quoted value or a folder name cannot hold ([ ] = ; ' " < > \ / * | ? :
// or a control character); a name of dots only ("." and ".." are folders already); a name
// longer than a file name can be (MaxFileNameBytes of UTF-8) once extraBytes, what the
// longest file or folder name made from it adds to it, are counted.
QString UnstorableNameReason(const QString& name, int extraBytes = 0);

// The longest file or folder name, in bytes of UTF-8.
inline constexpr int MaxFileNameBytes = FileSystem::MaxNameBytes;

// Why the name is too long once extraBytes are counted, as the end of a sentence ("is too
// long (at most ... bytes of UTF-8, ...)"), or empty when it fits: the length rule of
// UnstorableNameReason on its own.
QString TooLongReason(const QString& name, int extraBytes);

// Why the name cannot be a new item's, as the message the operator gets, beginning with
// the kind's word ("Job name X is already in use, try another name"); empty when it can.
// Refused: a name already in use (any case) and what UnstorableNameReason refuses.
QString NameProblem(const QString& kindWord, const QString& name, const QStringList& existingNames,
                    int extraBytes = 0);

} // namespace ItemNameRules
