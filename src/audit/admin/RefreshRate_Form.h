#pragma once
// "Grid Refresh Rate": how many minutes the batch list waits between its automatic
// refreshes (the user setting RefreshRate; 0 switches them off). Save stores the rate and
// restarts the batch list's countdown with it; Cancel writes nothing. Shown modally
// (ShowModal) from the batch list's Admin menu.

#include "forms/SettingsControlBinding.h"

#include <QDialog>
#include <QList>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class RefreshRate_Form : public QDialog
{
    Q_OBJECT
public:
    explicit RefreshRate_Form(QWidget* parent = nullptr);

    // Each change of the minutes: a negative whole number becomes "0"; Save is enabled
    // only while the box holds a whole number.
    void Minutes_TextBox_Change();
    void Save_Button_Click();

    QLabel* Minutes_Label = nullptr;
    QLineEdit* Minutes_TextBox = nullptr;
    QSpinBox* Minutes_UpDown = nullptr;
    QPushButton* Save_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;

private:
    QList<SettingsControlBinding> m_bindings;
};
