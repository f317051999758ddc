#pragma once
// "Separator Page Configuration": how the current job recognises the separator pages
// between documents, by their white space (blank separators, the percentage kept in
// hundredths of a percent) or by a barcode text; one of the two is always chosen, and the
// dialog always opens with blank separators. OK writes the job and the barcode text and,
// while the main window shows a batch opened for profiling, loads the work file again so
// its thumbnails show the new separators; Cancel writes nothing. Whenever the dialog
// closes the main window is enabled again. Shown modally (ShowModal) from the batch
// details window and from the main window's Admin menu.

#include "forms/SettingsControlBinding.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class Configuration_Form : public QDialog
{
    Q_OBJECT
public:
    explicit Configuration_Form(QWidget* parent = nullptr);

    void done(int result) override;

    void chkUseBlank_Click();
    void chkUseBarcode_Click();
    void txtPct_Change();
    void cmdOK_Click();

    QCheckBox* chkUseBlank = nullptr;
    QGroupBox* fraSeparator = nullptr;
    QLabel* lblPct = nullptr;
    QLineEdit* txtPct = nullptr;
    QSpinBox* spnUpDown = nullptr;
    QLineEdit* txtPctValue = nullptr; // hidden: the percentage in hundredths
    QCheckBox* ChkUseBlackSeparator = nullptr;
    QCheckBox* chkUseBarcode = nullptr;
    QLabel* lblBarcode = nullptr;
    QLineEdit* txtBarcode = nullptr;
    QCheckBox* chkRefresh = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    void Form_Load();
    // The controls of the separator kind chosen enabled, the other kind's disabled.
    void showSeparatorKind(bool barcode);

    QList<SettingsControlBinding> m_jobBindings;
    QList<SettingsControlBinding> m_userBindings;
    bool m_settingKind = false;
};
