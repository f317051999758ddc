#pragma once
// The search dialog for a field's value: the operator enters criteria for the field's
// searchable columns, searches the field's table or view through its ODBC data source, and
// picks a result row; the row's return columns, joined by the field's delimiter, are the
// value. The search settings are those DB_SearchConfig_Form stored in the field.

#include "zdx/designer/DB_SearchQuery.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <cstdint>

class QGroupBox;
class QLabel;
class QPushButton;
class QTableWidget;

class DB_Search_Form : public QDialog
{
    Q_OBJECT
public:
    explicit DB_Search_Form(QWidget* parent = nullptr);
    ~DB_Search_Form() override;

    // Searches for field fieldIndex (0-based) of the current ZDX: shows the dialog modally;
    // true when a value was chosen (result() holds it), false when cancelled.
    [[nodiscard]] bool Search(int32_t fieldIndex);
    QString result() const { return m_result; }

    void done(int r) override;

    QGroupBox* Criteria_Frame = nullptr;
    QTableWidget* Criteria_Grid = nullptr; // Column, Operator (a drop-down list per row), Value(s)
    QPushButton* Search_Button = nullptr;
    QGroupBox* Results_Frame = nullptr;
    QTableWidget* Results_Grid = nullptr;
    QLabel* Status_Label = nullptr;
    QPushButton* OK_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;

private:
    [[nodiscard]] bool LoadFieldSettings(int32_t fieldIndex);
    void InitCriteriaGrid();
    QList<DB_SearchQuery::Criterion> criteria() const;
    void Search_Button_Click();
    void PerformSearch();
    void SelectValue();
    void showStatus(const QString& text, bool red);

    QString m_dsn, m_user, m_password, m_table, m_delimiter;
    int32_t m_maxRows = 0;
    QStringList m_searchNames;
    QList<int32_t> m_searchTypes, m_searchCases;
    DB_SearchQuery::ResultColumns m_columns;
    bool m_cancelled = true;
    bool m_redStatus = false;
    QString m_result;
    bool m_positionSaved = false;
};
