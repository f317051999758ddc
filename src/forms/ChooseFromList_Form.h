#pragma once
// The list chooser: the operator picks one text (or several) from a list. The window
// has a single-selection list and a multi-selection list; the one shown is the list in
// use. OK and Cancel hide the window, so the answers stay readable until the caller
// deletes it. Its position is kept under its own name.

#include <QDialog>
#include <QList>
#include <QStringList>
#include <cstdint>

class QGroupBox;
class QListWidget;
class QPushButton;

class ChooseFromList_Form : public QDialog
{
    Q_OBJECT
public:
    explicit ChooseFromList_Form(QWidget* parent = nullptr);
    ~ChooseFromList_Form() override;

    // Shows the list modally; true unless the operator cancelled.
    [[nodiscard]] bool ShowDialog(const QString& caption, const QString& listTooltip,
                                  const QStringList& items, const QStringList& preselectedNames,
                                  const QList<int32_t>& preselectedIndexes, bool allowMultiSelect,
                                  const QString& frameCaption = QString());

    [[nodiscard]] bool UserCancelled() const { return m_userCancelled; }
    // The text of the current item of the list in use ("" when there is none).
    QString SelectedValue() const;
    QStringList SelectedNames() const;
    QList<int32_t> SelectedIndexes() const;
    void SelectNames(const QStringList& names);
    void SelectIndexes(const QList<int32_t>& positions);
    QListWidget* ActiveListBox() const;

    QGroupBox* Items_Frame = nullptr;
    QListWidget* SingleSelect_ListBox = nullptr;
    QListWidget* MultiSelect_ListBox = nullptr;
    QPushButton* OK_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;

protected:
    [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void finish(bool ok);

    bool m_userCancelled = true;
    bool m_multiSelect = false;
    bool m_cursorPushed = false;
};
