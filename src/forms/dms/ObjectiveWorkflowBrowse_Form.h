#pragma once
// "Insert Objective Workflow Item": the chooser a ZDX field's browse button opens for browse
// type 4 (Objective 7.0 only). The operator picks an object type (the field's
// "Object type(s)", "document" when none is set), one of its autostart workflows, and
// optionally a slip owner, a slip title prefix and a slip comment. Save answers them packed
// into one workflow value: workflow id " || " owner id " || " prefix " || " comment, the
// value the Objective 7.0 upload reads from its RUN WORKFLOW row. The due date and time are
// shown as the window always had them; they are not part of the value.
//
// Shown modally (ShowModal); its place is kept under "ObjectiveWorkflow".

#include <QDialog>
#include <QString>
#include <QStringList>

#include <cstdint>

class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;

class ObjectiveWorkflowBrowse_Form : public QDialog
{
    Q_OBJECT
public:
    explicit ObjectiveWorkflowBrowse_Form(QWidget* parent = nullptr);
    ~ObjectiveWorkflowBrowse_Form() override;

    // Loads the window over owner, shows it for the current ZDX's field and unloads it: the
    // packed workflow value, "" when cancelled or closed.
    static QString Browse(QWidget* owner, int32_t fieldIndex);

    // Places the window, empties the result and sets the pickers to now.
    void Form_Load();
    // Loads the slip owners and the field's object types, then shows the window modally.
    void ShowDialog(int32_t fieldIndex);
    // The users of the server as slip owners (7.0 only).
    void LoadSlipOwners();
    // The field's object types; a single one is chosen at once, which lists its workflows.
    void FillObjectTypesComboBox(int32_t fieldIndex);

    // The autostart workflows of the chosen object type ("..." and a choice of a type).
    void BrowseWorkflows_Button_Click();
    void Save_Button_Click();
    void Cancel_Button_Click();

    // The packed result; "" until Save.
    QString ObjectiveWorkflowObjectID;
    // The ids behind the entries of the workflow list and the owner list, in their order.
    QStringList WorkflowIds;
    QStringList SlipOwnerIds;

    QGroupBox* Object_Frame = nullptr;
    QComboBox* ObjectType_ComboBox = nullptr;
    QGroupBox* Workflow_Frame = nullptr;
    QComboBox* Workflow_Combobox = nullptr;
    QPushButton* BrowseWorkflows_Button = nullptr;
    QGroupBox* SlipOwner_Frame = nullptr;
    QComboBox* SlipOwner_Combobox = nullptr;
    QPushButton* BrowseOwners_Button = nullptr;
    QGroupBox* SlipTitle_Frame = nullptr;
    QLineEdit* SlipTitlePrefix_Textbox = nullptr;
    QGroupBox* SlipComment_Frame = nullptr;
    QLineEdit* SlipComment_Textbox = nullptr;
    QGroupBox* Scheduling_Frame = nullptr;
    QDateTimeEdit* DTPicker1 = nullptr;
    QDateTimeEdit* DTPicker2 = nullptr;
    QPushButton* Save_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;

public Q_SLOTS:
    // Saves the position whichever way the window closes.
    void done(int result) override;

protected:
    [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Enables the slip frames while a workflow is selected.
    void workflowSelectionChanged();
};
