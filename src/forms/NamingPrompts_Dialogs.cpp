/*
 * Hands a text question straight to the global InputBox, and turns a save request into a freshly
 * set up Dialog_Class whose path comes back through a pointer.
 */
#include "forms/NamingPrompts_Dialogs.h"

#include "forms/Dialog_Class.h"
#include "forms/InputBox_Dialog.h"

QString NamingPrompts_Dialogs::InputBox(const QString& prompt, const QString& title,
                                        const QString& defaultAnswer)
{
    return ::InputBox(m_owner, prompt, title, defaultAnswer);
}

bool NamingPrompts_Dialogs::SaveFile(const SaveFileRequest& request, QString* chosenPath)
{
    Dialog_Class dialog;
    for (const auto& [description, mask] : request.filters)
        dialog.AddFileType(description, mask, true);
    dialog.setDefaultFilter(request.defaultFilter);
    dialog.setDefaultExtension(request.defaultExtension);
    dialog.setTitle(request.title);
    dialog.setInitialPath(request.initialFolder);
    dialog.setFilePath(request.proposedPath);
    // An accepted dialog with an empty path counts as cancelled too, and *chosenPath then keeps
    // its old value.
    if (!dialog.SaveFile(m_owner, false) || dialog.FilePath().isEmpty()) return false;
    if (chosenPath) *chosenPath = dialog.FilePath();
    return true;
}
