#pragma once
// "Import File From TRIM Captura 4.3": the import window's open dialog for jobs of
// integration type "TRIM43". The operator searches the records system and picks a record
// with an electronic document; its document is fetched into a private folder under the
// cache, named by ImportedDMSDocument for the import window, and the record is remembered
// in the job (TRIM43OpenFromEDRMSuri) so that profiling can attach the edited document back.

#include "platform/dms/trim43/Trim43Api.h"

#include <QDialog>

#include <memory>

class QPushButton;
class QTreeWidget;

class Open_TRIM43_Form : public QDialog
{
    Q_OBJECT
public:
    explicit Open_TRIM43_Form(QWidget* parent = nullptr);
    ~Open_TRIM43_Form() override;

    // Loads the dialog and shows it modally; afterwards ImportedDMSDocument names the
    // fetched document ("" when nothing was fetched).
    static void OpenFromTRIM(QWidget* parent);

    QTreeWidget* TrimRecord_ListView = nullptr;
    QPushButton* Search_Button = nullptr;
    QPushButton* Import_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void load();
    void dropConnection();
    void unload();
    void Search_Button_Click();
    void Import_Button_Click();
    void Cancel_Button_Click();

    std::unique_ptr<Trim43::Application> TRIM_Application;
    std::unique_ptr<Trim43::Record> TRIM_Record;
    std::unique_ptr<Trim43::SearchResults> TRIM_Search_Results;
    std::unique_ptr<Trim43::Search> m_search;
};
