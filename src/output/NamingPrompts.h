#pragma once
// What output naming asks of the windows: the one-line question, the save dialog and the
// state the main window takes when naming gives up. Output owns this interface; the
// windows implement it (forms/NamingPrompts_Dialogs for the two questions) and hand it to
// naming, which therefore never includes a window.

#include <QList>
#include <QPair>
#include <QString>

#include <cstdint>

struct SaveFileRequest
{
    QString title;
    QString initialFolder;
    QString proposedPath;
    QString defaultExtension;               // without the point; "" for none
    QList<QPair<QString, QString>> filters; // description and mask ("TIFF Images", "*.tif")
    int32_t defaultFilter = 0;              // position in filters, from 0
};

class NamingPrompts
{
public:
    virtual ~NamingPrompts() = default;
    // A one-line question; the text typed, or "" when the operator cancelled.
    virtual QString InputBox(const QString& prompt, const QString& title, const QString& defaultAnswer) = 0;
    // A save dialog; false when the operator cancelled, else the chosen path.
    [[nodiscard]] virtual bool SaveFile(const SaveFileRequest& request, QString* chosenPath) = 0;
    // Naming gave up the document for want of a free sub-version: the Profile command is
    // offered again. (Naming itself sets the cross pointer and clears the busy flag.)
    virtual void EnableProfileCommand() {}
    // The output prompt was cancelled: Undo is disabled, Undo All and its toolbar button
    // are enabled.
    virtual void EnableUndoAllAfterCancel() {}
};
