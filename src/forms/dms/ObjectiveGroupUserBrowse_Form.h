#pragma once
// "Select Objective Group:" / "Select Objective User:": the chooser a ZDX field's browse
// button opens for browse types 2 (groups) and 3 (users). A tree under the top node "Groups"
// (key "t0") lists every group; when users are chosen, a double click on a group lists its
// members under it. Select answers the selected group's or user's id ("" for the top node).
//
// Works with both library versions. Shown modally (ShowModal); its place is kept under
// "ObjectiveGroupUserBrowse".

#include <QDialog>
#include <QString>

#include <cstdint>

class QPushButton;
class QTreeWidget;

class ObjectiveGroupUserBrowse_Form : public QDialog
{
    Q_OBJECT
public:
    // version: the ZDX's Objective version, "7.0" or "6.3" (logged on by the caller).
    explicit ObjectiveGroupUserBrowse_Form(const QString& version, QWidget* parent = nullptr);
    ~ObjectiveGroupUserBrowse_Form() override;

    // Loads the window over owner, shows it for the current ZDX's field and unloads it: the
    // chosen id, "" when nothing was chosen.
    static QString Browse(QWidget* owner, int32_t fieldIndex, const QString& version);

    // Places the window and empties the result, so every opening starts without one.
    void Form_Load();
    // Lists the groups for the field (groups for browse type 2, users otherwise) and shows the
    // window modally; the chosen id.
    QString ShowDialog(int32_t fieldIndex);
    // Adds the children of the node with that key: every group under the top node (whose
    // first sibling's text is "Groups"), the members of a group while users are chosen.
    void LoadGroupUserNodes(const QString& key, const QString& firstSiblingText);

    void tvwObjective_Click();
    void tvwObjective_DblClick();
    void cmdSelectGroupUser_Click();
    void cmdClose_Click();

    // The id chosen; "" until Select.
    QString ObjectiveGroupUserObjectID;
    // True while groups are chosen (browse type 2).
    bool ChoosingGroups = false;

    QTreeWidget* tvwObjective = nullptr;
    QPushButton* cmdSelectGroupUser = nullptr;
    QPushButton* cmdClose = nullptr;

public Q_SLOTS:
    // Saves the position whichever way the window closes.
    void done(int result) override;

protected:
    [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_version;
};
