#pragma once
// The names of jobs: the name proposed for a copy, the characters an answer loses, and the
// checks a new name passes before it becomes a job (a section of the settings file, an
// entry of the ";"-separated names list and a workflow folder).

#include <QString>
#include <QStringList>

namespace JobEditorRules {

// "X n" with the first n from 2 up that no job has (names compared without regard to case).
QString ProposeCopyName(const QString& copyFrom, const QStringList& existingNames);

// The typed answer without the characters < > \ / * | ? : and the double quote, trimmed.
QString CleanTypedJobName(const QString& typed);

// Why a cleaned name cannot be a job's name, as the message the operator gets; empty when
// it can. Refused: a name already in use (any case); a name with a character that a section
// name, the names list or a folder name cannot hold ([ ] = ; ' or a control character);
// a name of dots only.
QString JobNameProblem(const QString& name, const QStringList& existingNames);

} // namespace JobEditorRules
