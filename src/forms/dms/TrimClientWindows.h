#pragma once
// The TRIM Context SDK's own windows, drawn here for the SDK stand-in (TrimContextSdk.h):
// the pick-one list over look-up items or search results, and the record search dialog.
// Both are shown modally through ShowModal, so tests answer them by their controls (found
// by objectName; tests/support/TrimDialogAnswers.h does it as an operator would).

#include "platform/dms/trim_context/TrimContextSdk.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// The pick-one list: one row per item with the given columns in lstItems, "OK"
// (OK_Button, enabled while a row is selected; a double click on a row does the same) and
// "Cancel" (Cancel_Button). The caption names what is listed.
class TrimPickOne_Dialog : public QDialog
{
    Q_OBJECT
public:
    TrimPickOne_Dialog(const QString& caption, const QStringList& columns, const QList<QStringList>& rows,
                       QWidget* parent = nullptr);

    // Selects the first row whose first column is text; false when no row has it.
    [[nodiscard]] bool selectRow(const QString& text);
    // The index of the selected row in the list given, -1 when none is selected.
    int32_t chosenIndex() const;

    QLabel* lblCaption = nullptr;
    QTreeWidget* lstItems = nullptr;
    QPushButton* OK_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;
};

// The record search dialog: the text that record numbers or titles contain (txtSearch;
// blank: every record), "OK" (OK_Button) and "Cancel" (Cancel_Button).
class TrimSearch_Dialog : public QDialog
{
    Q_OBJECT
public:
    explicit TrimSearch_Dialog(const TrimContext::SearchCriteria& criteria, QWidget* parent = nullptr);

    // The criteria as the operator set them.
    TrimContext::SearchCriteria criteria() const;

    QLabel* lblKind = nullptr;
    QLineEdit* txtSearch = nullptr;
    QPushButton* OK_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;

private:
    int32_t m_kind;
};

// Makes the windows above the SDK's windows (TrimContext::SetClientWindows).
void InstallTrimClientWindows();
