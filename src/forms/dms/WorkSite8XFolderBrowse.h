#pragma once
// The WorkSite client's folder-browse window, drawn here for the client stand-in
// (WorkSiteClient.h): the browsed servers' databases with their folders as a tree
// (trvFolders), "OK" (OK_Button, enabled while a folder that may be picked is selected; a
// double click on one does the same) and "Cancel" (Cancel_Button). Shown modally through
// ShowModal, so tests answer it by its controls.

#include "platform/dms/worksite/WorkSiteClient.h"

#include <QDialog>
#include <QList>
#include <QString>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class WorkSite8XFolderBrowse_Dialog : public QDialog
{
    Q_OBJECT
public:
    WorkSite8XFolderBrowse_Dialog(const QString& title, const QList<WorkSite::BrowseEntry>& entries,
                                  QWidget* parent = nullptr);

    // Selects the folder of that id; false when the tree has none.
    [[nodiscard]] bool selectFolder(const QString& id);
    // The id of the selected folder when it may be picked; "" otherwise.
    QString chosenId() const;

    QTreeWidget* trvFolders = nullptr;
    QPushButton* OK_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;
};

// Makes the window above the client's browse window (WorkSite::SetClientWindows).
void InstallWorkSiteClientWindows();
