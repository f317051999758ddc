#pragma once
// "Define Group Zone OMR Boxes": how the zone designer fills a drawn OMR group that holds no
// field yet: boxes laid out in rows and columns of a given size (manual setup), optionally
// one group per row or column, or the boxes found on the template (auto detection). The
// layout choices persist as workstation settings.

#include <QDialog>
#include <QList>

#include <cstdint>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class DefineOMRGroupZones_Form : public QDialog
{
    Q_OBJECT
public:
    explicit DefineOMRGroupZones_Form(QWidget* parent = nullptr);

    // Fills the dialog from the settings and shows it modally.
    void ShowSettings();
    // Stores the boxes into the settings (see the messages); false keeps the dialog open.
    [[nodiscard]] bool SaveSettings();

    [[nodiscard]] bool UserCancelled() const { return m_userCancelled; }
    [[nodiscard]] bool AutoDetectGroups() const;
    [[nodiscard]] bool UseTemplateSizes() const;
    int32_t GroupRows() const;
    int32_t GroupColumns() const;

    QList<QRadioButton*> DefineOMRGroupZonesByType_OptionButton; // manual, auto
    QList<QRadioButton*> DefineOMRGroupLayoutBy_OptionButton;    // disabled, rows, columns
    QLineEdit* GroupRows_TextBox = nullptr;
    QLineEdit* GroupColumns_TextBox = nullptr;
    QList<QRadioButton*> OMRBoxSizes_OptionButton; // set size, template defaults
    QLineEdit* BoxHeight_TextBox = nullptr;
    QLineEdit* BoxWidth_TextBox = nullptr;
    QLineEdit* OMRDefaultBoxHeight_TextBox = nullptr;
    QLineEdit* OMRDefaultBoxWidth_TextBox = nullptr;
    QLineEdit* BoxHit_TextBox = nullptr;
    QLineEdit* BoxMiss_TextBox = nullptr;
    QPushButton* OK_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;

private:
    void enableManual();
    QList<QGroupBox*> m_manualFrames;
    bool m_userCancelled = true;
};
