#pragma once
// The value list of a field ("Display a List of Values"): the entries the operator chooses
// from, stored in the field's Default joined with ";". There are two lists, one kept sorted
// and one in the order entered; the field's "Sort the list" box chooses which one shows, and
// ticking or clearing it moves the entries across.

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;

class FieldValueList : public QWidget
{
    Q_OBJECT
public:
    explicit FieldValueList(QWidget* parent = nullptr);

    // The rule editor's boxes the list works with: the maximum length (which grows with a
    // longer entry), the sort box, and "Use sub folder name".
    void setPartners(QLineEdit* maxLengthBox, QCheckBox* sortListBox, QCheckBox* useSubFolderBox);

    // Both lists emptied, then the entries of Default (split at ";") put into the sorted list
    // when sorted is set, else into the unsorted one.
    void Load(const QString& defaultValue, bool sorted);
    // The entries of the list in use, empty ones dropped, joined with ";".
    QString Value() const;
    // The list in use (the sorted one while the sort box is ticked).
    QComboBox* ListInUse() const;

    QComboBox* cmbList[2] = {nullptr, nullptr}; // 0 in the order entered, 1 sorted

protected:
    QLineEdit* m_maxLengthBox = nullptr;
    QCheckBox* m_sortListBox = nullptr;
    QCheckBox* m_useSubFolderBox = nullptr;

private:
    void showSorted(bool sorted);
};
