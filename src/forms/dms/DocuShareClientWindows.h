#pragma once
// The DocuShare client's own windows, drawn here for the client stand-in
// (DocuShareClient.h): the server list, where the operator chooses a server and types a user
// and password for it, and the collection chooser, a tree of the server's collections. Both
// are shown modally through ShowModal, so tests answer them by their controls (found by
// objectName; tests/support/DocuShareClientAnswers.h does it as an operator would).

#include "platform/dms/docushare/DocuShareClient.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;

// The server list: one row per server address in lstServers, the user (txtUser) and password
// (txtPassword, shown masked) to log on with, "OK" (OK_Button, enabled while a server is
// selected; a double click on a row does the same) and "Cancel" (Cancel_Button). The title
// and prompt are the caller's.
class DocuShareServerList_Dialog : public QDialog
{
    Q_OBJECT
public:
    DocuShareServerList_Dialog(const QString& title, const QString& prompt, const QStringList& addresses,
                               QWidget* parent = nullptr);

    // Selects the row of that address (ignoring case and a trailing "/"); false when none.
    [[nodiscard]] bool selectServer(const QString& address);
    // The index of the selected row, -1 when none is selected.
    int32_t chosenIndex() const;

    QLabel* lblPrompt = nullptr;
    QListWidget* lstServers = nullptr;
    QLineEdit* txtUser = nullptr;
    QLineEdit* txtPassword = nullptr;
    QPushButton* OK_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;
};

// The collection chooser: the server's collections as a tree (treeCollections, root
// collections at the top, each under its parent), "OK" (OK_Button, enabled while a collection
// is selected; a double click does the same) and "Cancel" (Cancel_Button).
class DocuShareCollectionChooser_Dialog : public QDialog
{
    Q_OBJECT
public:
    DocuShareCollectionChooser_Dialog(const QString& caption, const QList<DocuShare::CollectionNode>& collections,
                                      QWidget* parent = nullptr);

    // Selects the collection at that path of titles from a root collection (ignoring case);
    // false when there is none.
    [[nodiscard]] bool selectPath(const QStringList& titles);
    // The handle of the selected collection, 0 when none is selected.
    int32_t chosenHandle() const;
    // The titles of the root collections, in order.
    QStringList rootTitles() const;

    QTreeWidget* treeCollections = nullptr;
    QPushButton* OK_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;
};

// Makes the windows above the client's windows (DocuShare::SetClientWindows).
void InstallDocuShareClientWindows();
