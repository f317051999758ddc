#pragma once
// The batch list window: the first window of the BATCH and NOBATCH modes. It lists the
// library's batches (DOCSADM.SI_BATCH through BatchTable_Class) by one of twelve filters
// and lets the library user create, open, view or QA, profile, mail, delete and unlock
// them. Closing it ends the program.

#include <QPointer>
#include <QWidget>

#include <cstdint>

class QLabel;

class Processing_Form : public QWidget
{
    Q_OBJECT
public:
    explicit Processing_Form(QWidget* parent = nullptr);
    ~Processing_Form() override;

    // The loaded batch list window, null when none.
    static Processing_Form* instance();

    // Re-runs the selected filter's query and refills the grid, the highlighted batch
    // highlighted again; vbCalledBySort: started by a header click.
    void RefreshBatchList(bool vbCalledBySort);
    // Locks the highlighted batch for the current user and opens it in the batch details
    // window in edit mode.
    void OpenCurrentBatch();
    // Re-reads the highlighted batch from the library and rewrites its row.
    void lxUpdateCurrentRow();

    // Minutes left until the next automatic refresh.
    int16_t mnMinutesToRefresh = 0;

    QLabel* lblNotice = nullptr;
    QLabel* lblLibrary = nullptr;
    QLabel* lblUser = nullptr;
    QLabel* lblRoles = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    static QPointer<Processing_Form> s_instance;
};
