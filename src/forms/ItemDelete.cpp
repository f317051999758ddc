#include "forms/ItemDelete.h"

#include "foundation/MsgBox.h"
#include "settings/NamedCollection.h"

namespace ItemDelete {

bool ConfirmItemDelete(const QString& kind, const QString& name, bool questionIcon)
{
    if (name.isEmpty()) return false;
    if (name.compare(DefaultItemName, Qt::CaseInsensitive) == 0) {
        MsgBox(QStringLiteral("You are not allowed to delete the default entry from the list"),
               MsgBoxStyle::Exclamation);
        return false;
    }
    return MsgBox(QStringLiteral("Are you sure you want to delete ") + kind + u' ' + name + u'?',
                  MsgBoxStyle::YesNo + (questionIcon ? MsgBoxStyle::Question : 0) + MsgBoxStyle::DefaultButton2) ==
           MsgBoxResult::Yes;
}

} // namespace ItemDelete
