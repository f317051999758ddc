#pragma once
// "Import File From TRIM Context": the operator finds a record through the SDK's search and
// imports its electronic document. The document is fetched into a private folder under the
// cache (the import window takes it from there and the folder goes afterwards,
// ImportedDocument::Release); its path is left in Startup().ImportedDMSDocument and the
// record in the job's TRIM50OpenFromEDRMSuri (URI "|||" number "|||" title), so that the
// next profile of the job can put the document back into that record.

#include "platform/dms/trim_context/TrimContextSdk.h"

#include <QDialog>

#include <memory>

class QGroupBox;
class QPushButton;
class QTreeWidget;

class Open_TRIM50_Form : public QDialog
{
    Q_OBJECT
public:
    explicit Open_TRIM50_Form(QWidget* parent = nullptr);
    ~Open_TRIM50_Form() override;

    // Loads the window over owner, shows it modally and unloads it; the fetched document's
    // path is then in Startup().ImportedDMSDocument ("" when nothing was imported).
    static void ShowImport(QWidget* owner);

    // Places the window, empties ImportedDMSDocument and connects to the job's database.
    void Form_Load();

    void Search_Button_Click();
    void TrimRecord_ListView_Click();
    void Import_Button_Click();
    void Cancel_Button_Click();

    QGroupBox* Search_Frame = nullptr;
    QTreeWidget* TrimRecord_ListView = nullptr;
    QPushButton* Search_Button = nullptr;
    QPushButton* Import_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;

public Q_SLOTS:
    // Saves the position whichever way the window closes.
    void done(int result) override;

private:
    // The results of the last search.
    std::unique_ptr<TrimContext::RecordSearch> m_results;
};
