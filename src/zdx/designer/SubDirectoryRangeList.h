#pragma once
// The sub-folder ranges of a field used as a sub-folder name (its SubDirectoryRange): a
// range box and the list of ranges, stored joined with ";". Enter in the box adds the range
// typed ("1000-1999"), or selects it when the list holds it already; the box takes digits and
// "-" only; a double click on a range moves it back into the box for editing.

#include <QWidget>

class QLineEdit;
class QListWidget;
class QListWidgetItem;

class SubDirectoryRangeList : public QWidget
{
    Q_OBJECT
public:
    explicit SubDirectoryRangeList(QWidget* parent = nullptr);

    // The list emptied, then the stored ranges split at ";" with empty items dropped.
    void Load(const QString& ranges);
    // The ranges of the list joined with ";".
    QString Value() const;

    QLineEdit* Range_TextBox = nullptr;
    QListWidget* lstSubDirectoryRange = nullptr;

protected:
    [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ModifySubDirectoryRange_TextBox_Enter();
    void lstSubDirectoryRange_DblClick(QListWidgetItem* item);
};
