#pragma once
// The value list of a field ("Display a List of Values"): the entries the operator chooses
// from, stored in the field's Default joined with ";". There are two lists, one kept sorted
// and one in the order entered; the field's "Sort the list" box chooses which one shows, and
// ticking or clearing it moves the entries across.
//
// Below the lists: "Add" and "Delete" for the text typed into the list in use, "Clear",
// "Import" (one entry a line from a text file) and "ODBC..." (the field's lookup-list ODBC
// settings, then, for a list built from a query, the query's rows added to the lists).

#include <QWidget>

#include <cstdint>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class ZDX_Field_Class;

class FieldValueList : public QWidget
{
    Q_OBJECT
public:
    explicit FieldValueList(QWidget* parent = nullptr);

    // The rule editor's boxes the list works with: the maximum length (which grows with a
    // longer entry), the sort box, and "Use sub folder name".
    void setPartners(QLineEdit* maxLengthBox, QCheckBox* sortListBox, QCheckBox* useSubFolderBox);
    // The field being edited, as the index the ZDX Admin window's CurrentIndex gives (-1 the
    // field defaults); asked afresh on every use. "ODBC..." needs it.
    void setFieldSource(std::function<int32_t()> currentIndex);

    // Both lists emptied, then the entries of Default (split at ";") put into the sorted list
    // when sorted is set, else into the unsorted one.
    void Load(const QString& defaultValue, bool sorted);
    // The entries of the list in use, empty ones dropped, joined with ";".
    QString Value() const;
    // The list in use (the sorted one while the sort box is ticked).
    QComboBox* ListInUse() const;

    QComboBox* cmbList[2] = {nullptr, nullptr}; // 0 in the order entered, 1 sorted
    QPushButton* AddList_Button = nullptr;
    QPushButton* DeleteList_Button = nullptr;
    QPushButton* ClearList_Button = nullptr;
    QPushButton* ImportList_Button = nullptr;
    QPushButton* ODBCList_Button = nullptr;

protected:
    [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override;

    QLineEdit* m_maxLengthBox = nullptr;
    QCheckBox* m_sortListBox = nullptr;
    QCheckBox* m_useSubFolderBox = nullptr;

private:
    void showSorted(bool sorted);
    void AddListEntry_Button_Click();
    void DeleteListEntry_Button_Click();
    void commandClearList_Click();
    void ImportListEntry_Button_Click();
    void FromODBC_Button_Click();
    void BuildListFromODBC(ZDX_Field_Class& field);

    // Adds the entries to list that it does not hold yet (compared trimmed and without regard
    // to case, the entries among themselves too) and grows the maximum length box to the
    // longest one added; the number added.
    int addNewEntries(QComboBox& list, const QStringList& entries);
    // Adds the entries as they are: at the end of the unsorted list, in order in the sorted one.
    void appendEntries(QComboBox& list, const QStringList& entries);
    void growMaxLength(qsizetype length);
    ZDX_Field_Class* currentField(int32_t index) const;

    std::function<int32_t()> m_currentIndex;
};
