#pragma once
// "Save To DocuShare": when a ZDX field allows more than one DocuShare action, the operator
// chooses one. Each option is enabled by its field flag; the stored action is preselected
// when it is allowed (otherwise it is forgotten and the first allowed option preselected).
// Next stores the chosen action in the job's LastDocuShareBrowseAction; Cancel, Escape and
// the title-bar button store -1. Its place is kept under "DocuShareBrowse".

#include <QDialog>
#include <QList>

#include <cstdint>

class QLabel;
class QPushButton;
class QRadioButton;

class DocuShareSaveAction_Form : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kActions = 5;

    explicit DocuShareSaveAction_Form(QWidget* parent = nullptr);
    ~DocuShareSaveAction_Form() override;

    // Sets the options by the flags of the current ZDX's field and shows the window
    // modally; the stored action afterwards.
    int32_t ShowDialog(int32_t fieldIndex);
    // The same for the five flags given in action order (0 to 4).
    int32_t ShowDialogFor(const QList<bool>& allowed);

    void Next_Button_Click();
    void Cancel_Button_Click();

    QLabel* lblChoose = nullptr;
    QList<QRadioButton*> SaveAction_OptionButton;
    QPushButton* Next_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;

protected:
    // The title-bar button and Escape: as Cancel.
    void reject() override;

private:
    void storeAction(int32_t action);
    bool m_answered = false;
};
