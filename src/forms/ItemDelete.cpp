/*
 * Decides, by refusing or asking, whether a named settings item may be deleted; the deleting
 * itself is left to the caller. ConfirmItemDelete() tests for the built-in entry first, so the
 * operator is never asked about an item that cannot go.
 */
#include "forms/ItemDelete.h"

#include "foundation/MsgBox.h"
#include "settings/NamedCollection.h"

namespace ItemDelete {

bool ConfirmItemDelete(const QString& kind, const QString& name, bool questionIcon)
{
    // Without a name there is nothing to delete: false, with no message.
    if (name.isEmpty()) return false;
    if (RefusedAsBuiltIn(name, DefaultItemName, Qt::CaseInsensitive)) return false;
    // DefaultButton2 is No here, so a hasty Enter deletes nothing.
    return MsgBox(QStringLiteral("Are you sure you want to delete ") + kind + u' ' + name + u'?',
                  MsgBoxStyle::YesNo + (questionIcon ? MsgBoxStyle::Question : 0) +
                      MsgBoxStyle::DefaultButton2) == MsgBoxResult::Yes;
}

bool RefusedAsBuiltIn(const QString& name, const QString& builtInName, Qt::CaseSensitivity cs)
{
    if (name.compare(builtInName, cs) != 0) return false;
    MsgBox(QStringLiteral("You are not allowed to delete the default entry from the list"),
           MsgBoxStyle::Exclamation);
    return true;
}

bool ConfirmedWithOk(const QString& question, bool cancelIsDefault)
{
    return MsgBox(question, MsgBoxStyle::OKCancel + MsgBoxStyle::Exclamation +
                                (cancelIsDefault ? MsgBoxStyle::DefaultButton2 : 0)) == MsgBoxResult::OK;
}

} // namespace ItemDelete
