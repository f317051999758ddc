#pragma once
// "Group Settings": one OMR group of the current ZDX (its name, valid hits and members, the
// members chosen from every field of the ZDX), or a new group when the index given is the
// group count. "Rename Fields" numbers the selected fields from a start value. Also the
// group dialogs of the zone designer's Defaults: the group defaults and the two creation
// prompts (what happens after a group or a field is drawn).

#include <QDialog>
#include <QList>

#include <cstdint>

class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class ZDX_Form;

class ZDX_OMR_Group_Form : public QDialog
{
    Q_OBJECT
public:
    // admin: the ZDX Admin window whose field grid shows renamed fields (may be null).
    explicit ZDX_OMR_Group_Form(ZDX_Form* admin = nullptr, QWidget* parent = nullptr);

    // The group (0-based); the group count means a new group.
    void SetupForm(int32_t group);
    void ShowDialog();
    [[nodiscard]] bool UserCancelled() const { return m_userCancelled; }

    void Save_Button_Click();
    void RenameFields_Button_Click();

    QLineEdit* GroupName_TextBox = nullptr;
    QLineEdit* ValidHits_TextBox = nullptr;
    QListWidget* GroupMembers_ListBox = nullptr;
    QLineEdit* StartAt_TextBox = nullptr;
    QPushButton* RenameFields_Button = nullptr;
    QPushButton* Save_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;

private:
    ZDX_Form* m_admin;
    int32_t m_group = 0;
    bool m_userCancelled = true;
};

// "Group Default Settings": the ZDX's default group name and valid hits.
class ZDX_GroupDefaults_Form : public QDialog
{
    Q_OBJECT
public:
    explicit ZDX_GroupDefaults_Form(QWidget* parent = nullptr);
    void ShowDialog();
    [[nodiscard]] bool UserCancelled() const { return m_userCancelled; }
    void Save_Button_Click();

    QLineEdit* GroupName_TextBox = nullptr;
    QLineEdit* ValidHits_TextBox = nullptr;
    QPushButton* Save_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;

private:
    bool m_userCancelled = true;
};

// "Group Creation Prompt Options" (captions "Advanced", "Silent") and "Field Creation
// Prompt Options" ("Advanced", "Basic", "Silent"): the ZDX's GroupCreationMode or
// ZoneCreationMode. The field prompt stores a clicked option at once; both store the
// chosen one on Next.
class ZDX_CreationPrompt_Form : public QDialog
{
    Q_OBJECT
public:
    enum class Kind { Group, Zone };
    explicit ZDX_CreationPrompt_Form(Kind kind, QWidget* parent = nullptr);
    void ShowDialog();
    void Next_Button_Click();
    [[nodiscard]] bool UserCancelled() const { return true; }
    // Escape answers as Next does.
    void reject() override { Next_Button_Click(); }

    QList<QRadioButton*> Creation_Mode_Option; // Group_Creation_Mode_Option_n or Zone_Creation_Mode_Option_n
    QPushButton* Next_Button = nullptr;

private:
    int32_t chosen() const;
    void store(int32_t mode);
    Kind m_kind;
};
