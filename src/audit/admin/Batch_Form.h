#pragma once
// The batch details window: a batch's name, expected page count, scan, QA and profile
// users and message; pages are scanned into the working file through the job window and
// Save writes the batch row and the batch image. New mode creates batch after batch;
// edit mode updates one batch and closes.

#include <QPointer>
#include <QWidget>

class Batch_Form : public QWidget
{
    Q_OBJECT
public:
    explicit Batch_Form(QWidget* parent = nullptr);
    ~Batch_Form() override;

    // The loaded batch details window, null when none (BatchFormLoaded).
    static Batch_Form* instance();

    // New mode: the batch list calls it right after showing the window.
    void NewBatchMode();
    // Edit mode for the batch: shows the window and loads the batch.
    void EditBatchMode(const QString& batchName);
    // Save or Update.
    void cmdSaveUpdate_Click();
    // The batch name, page count, three users and the "Count" panel are all set (and in
    // edit mode, unless vcCalledBy is "txtName", the name may be saved).
    bool lbAllValid(const QString& vcCalledBy);

    // The "Count" and "Source" panels of the status bar.
    void setCountPanel(const QString& text);
    QString countPanel() const;
    void setSourcePanel(const QString& text);
    QString sourcePanel() const;
    // "View After Acquire" enabled again when the main window hides itself.
    void enableViewAfterScan();
    // The Save button's enabling after each scanned page.
    void setSaveEnabled(bool enabled);
    // The batch name typed in txtName.
    QString batchName() const;

    bool mbSaved = true;
    bool mbAlreadyQAd = false;

private:
    static QPointer<Batch_Form> s_instance;
};
