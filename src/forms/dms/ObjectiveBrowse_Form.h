#pragma once
// "Select Objective Folder/File To Store To:": the tree of Objective folders and files a ZDX
// field's browse button opens (browse type 1). The tree starts at the field's parent folder
// ("id || text", the global root folder "fA0" when empty), a double click loads a node's
// folder and file children, and the pop-up menu's "Create Folder (Electronic)" lets the
// operator add a folder under the selected node. Select answers the selected node's id.
//
// Works with both library versions: 7.0 lists a node's children, 6.3 searches for the
// objects whose parent folder is the node. Shown modally (ShowModal); its place is kept under
// "ObjectiveBrowse".

#include <QDialog>
#include <QString>

#include <cstdint>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;

class ObjectiveBrowse_Form : public QDialog
{
    Q_OBJECT
public:
    // version: the ZDX's Objective version, "7.0" or "6.3" (logged on by the caller).
    explicit ObjectiveBrowse_Form(const QString& version, QWidget* parent = nullptr);
    ~ObjectiveBrowse_Form() override;

    // Loads the window over owner, shows it for the current ZDX's field and unloads it: the
    // chosen id, "" when nothing was chosen.
    static QString Browse(QWidget* owner, int32_t fieldIndex, const QString& version);

    // Places the window and empties the result.
    void Form_Load();
    // Builds the tree for the field (browse type 1 only) and shows the window modally; the
    // chosen id.
    QString ShowDialog(int32_t fieldIndex);
    // Adds the folder and file children of the node with that key under it.
    void LoadChildNodes(const QString& key);
    // True when a child of the selected node shows that name (letter case aside).
    [[nodiscard]] bool FolderNameInUse(const QString& name) const;

    void tvwObjective_Click();
    void tvwObjective_DblClick();
    void mnuCreateFolder_Click();
    void cmdCreateFolder_Click();
    void cmdSelectFile_Click();
    void cmdClose_Click();

    // The id chosen; "" until Select.
    QString ObjectiveExplorerObjectID;

    QTreeWidget* tvwObjective = nullptr;
    QPushButton* cmdSelectFile = nullptr;
    QPushButton* cmdClose = nullptr;
    QLabel* lblCreateFolder = nullptr;
    QLineEdit* txtFolderName = nullptr;
    QPushButton* cmdCreateFolder = nullptr;
    QMenu* mnuPopupMenu = nullptr;
    QAction* mnuCreateFolder = nullptr;

public Q_SLOTS:
    // Saves the position whichever way the window closes.
    void done(int result) override;

protected:
    [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The top node from the field's parent-folder text.
    void addTopNode(const QString& parentFolder);
    void loadChildren70(const QString& key);
    void loadChildren63(const QString& key);
    void addChild(const QString& parentKey, const QString& id, const QString& name);
    void loadLikeDoubleClick();

    QString m_version;
};
