#pragma once
// The sub-folder ranges of a field used as a sub-folder name (its SubDirectoryRange): a
// range box and the list of ranges, stored joined with ";".

#include <QWidget>

class QLineEdit;
class QListWidget;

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
};
