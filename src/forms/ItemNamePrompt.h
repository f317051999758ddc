#pragma once
// The name prompt of the windows that create named settings (job types, upload types,
// routes, routing rules): the operator is asked until the name is one the collection can
// take (ItemNameRules), each refusal shown and the refused name offered again.

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace ItemNamePrompt {

// Asks with prompt and title, offering proposal first. The answer is cleaned of the
// characters a typed name loses (ItemNameRules::CleanTypedName); a name in use or one the
// settings file cannot hold is refused with the message of ItemNameRules::NameProblem
// (exclamation icon), and extraRefusal, when given, may refuse a name too (it shows its own
// message and returns true). extraBytes is what the longest file name made from the name
// adds to it (ItemNameRules::UnstorableNameReason). Returns the accepted name, or empty on
// Cancel or an empty answer.
QString AskNewItemName(QWidget* parent, const QString& prompt, const QString& title, const QString& proposal,
                       const QString& kindWord, const QStringList& existingNames,
                       const std::function<bool(const QString&)>& extraRefusal = {}, int extraBytes = 0);

} // namespace ItemNamePrompt
