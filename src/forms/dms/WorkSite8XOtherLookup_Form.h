#pragma once
// "WorkSite Lookup": the operator searches the current ZDX's WorkSite database for a value of
// a custom attribute, a user or a document class (the field's WorkSite browse type 2, 3 or
// 4) and picks one; its id is handed back for the field. The window is hidden, not
// unloaded, after Select or Cancel, so it keeps its search text, its tree and its value for
// the next use; every ShowDialog connects afresh.

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace WorkSite {
class Database;
}
namespace WorkSite8X_Code {
struct Connection;
}

class WorkSite8XOtherLookup_Form : public QDialog
{
    Q_OBJECT
public:
    // The current value of a ZDX field by its index (the parent of a custom attribute).
    using FieldValueOf = std::function<QString(int32_t)>;

    explicit WorkSite8XOtherLookup_Form(QWidget* parent = nullptr);
    ~WorkSite8XOtherLookup_Form() override;

    // Connects, shows the window modally over owner for the ZDX field fieldIndex and returns
    // the chosen id; "" when cancelled or failed. The one window of the process is kept.
    static QString ShowDialog(int32_t fieldIndex, const FieldValueOf& fieldValue, QWidget* owner);
    // The kept window, null before the first ShowDialog (or once its owner is gone).
    static WorkSite8XOtherLookup_Form* kept();

    const QString& Worksite8X_LookupValue() const { return m_lookupValue; }

    void cmdSearch_Click();
    void cmdSelect_Click();
    void cmdCancel_Click();

    QLabel* lblSearchCriteria = nullptr;
    QLineEdit* txtSearchCriteria = nullptr;
    QPushButton* cmdSearch = nullptr;
    QTreeWidget* TreeView1 = nullptr;
    QPushButton* cmdSelect = nullptr;
    QPushButton* cmdCancel = nullptr;

public Q_SLOTS:
    void reject() override;

private:
    QString showFor(int32_t fieldIndex, const FieldValueOf& fieldValue);
    void search();
    void closeConnection();

    int32_t m_fieldIndex = -1;
    FieldValueOf m_fieldValue;
    std::unique_ptr<WorkSite8X_Code::Connection> m_connection;
    WorkSite::Database* m_database = nullptr;
    QString m_lookupValue;
};
