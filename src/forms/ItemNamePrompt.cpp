/*
 * Repeats an input box until a name passes the common rules and the caller's own check, or until
 * the operator gives up.
 */
#include "forms/ItemNamePrompt.h"

#include "forms/InputBox_Dialog.h"
#include "foundation/MsgBox.h"
#include "settings/ItemNameRules.h"

namespace ItemNamePrompt {

QString AskNewItemName(QWidget* parent, const QString& prompt, const QString& title, const QString& proposal,
                       const QString& kindWord, const QStringList& existingNames,
                       const std::function<bool(const QString&)>& extraRefusal, int extraBytes)
{
    QString offer = proposal;
    for (;;) {
        const QString name = ItemNameRules::CleanTypedName(InputBox(parent, prompt, title, offer));
        // Tested after the cleaning, so an answer made only of characters that are stripped ends
        // the prompt just as Cancel does.
        if (name.isEmpty()) return QString();
        offer = name;
        if (const QString problem = ItemNameRules::NameProblem(kindWord, name, existingNames, extraBytes);
            !problem.isEmpty()) {
            MsgBox(problem, MsgBoxStyle::Exclamation);
            continue;
        }
        if (extraRefusal && extraRefusal(name)) continue;
        return name;
    }
}

} // namespace ItemNamePrompt
