#pragma once
// "Insert Action": the operator composes a TRIM Context record action for a ZDX field whose
// browse kind is "Record actions": an action type (from the SDK's list), its responsible
// location and when it starts. The answer is the record action text the upload attaches to
// the record: action type name, " || ", location reference (name " -lu " URI), " || ",
// then the start offset from the moment of saving as days, hours and minutes, each joined
// by " || ".
//
// Install() makes this window the connector's Insert Action window (TRIM_Code).

#include <QDialog>
#include <QString>

#include <cstdint>

class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QPushButton;

class TRIMActions_Form : public QDialog
{
    Q_OBJECT
public:
    explicit TRIMActions_Form(QWidget* parent = nullptr);
    ~TRIMActions_Form() override;

    // Loads the window over owner (connects to the current ZDX's database), shows it modally
    // and returns the record action chosen; "" when cancelled or closed.
    static QString ChooseAction(QWidget* owner);
    // Installs ChooseAction as the connector's Insert Action window.
    static void Install();

    // Places the window, sets the pickers to now and connects (a failed connect is told and
    // leaves the window open).
    void Form_Load();
    // The record action text (ChosenTRIMAction); "" until Save.
    QString ChosenTRIMAction() const { return m_chosen; }

    void BrowseActions_Button_Click();
    void BrowseLocations_Button_Click();
    void Save_Button_Click();
    void Cancel_Button_Click();

    // The record action text of an action type name, a location reference and a start offset
    // in whole minutes (not negative).
    static QString RecordActionText(const QString& action, const QString& location, int32_t offsetMinutes);

    QComboBox* Actions_ComboBox = nullptr;
    QPushButton* BrowseActions_Button = nullptr;
    QGroupBox* Responsible_Location_Frame = nullptr;
    QComboBox* Locations_Combobox = nullptr;
    QPushButton* BrowseLocations_Button = nullptr;
    QGroupBox* Scheduling_Frame = nullptr;
    QDateTimeEdit* DTPicker1 = nullptr;
    QDateTimeEdit* DTPicker2 = nullptr;
    QPushButton* Save_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;

public Q_SLOTS:
    // Saves the position whichever way the window closes.
    void done(int result) override;

protected:
    [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_chosen;
};
