#pragma once
// "Adjust OMR Zone Settings": the OMR box fields of one template page in a grid (name, hit
// and miss values, fill thresholds, border percentage, box size), with a row of "Adjust
// All Zones" boxes that write one value into a column of every row. A new box size keeps
// each box centred where it was. Writes straight into the ZDX's fields on Apply and OK.

#include <QDialog>
#include <QList>

#include <cstdint>

class QLineEdit;
class QPushButton;
class QTableWidget;

class OMRSettings_Form : public QDialog
{
    Q_OBJECT
public:
    enum Column : int {
        ColNumber,
        ColName,
        ColHit,
        ColMiss,
        ColQuestionable,
        ColBorder,
        ColWidth,
        ColHeight,
        ColMinFill,
        ColMaxFill,
        ColumnCount
    };

    explicit OMRSettings_Form(QWidget* parent = nullptr);

    // Keeps the field indexes (0-based), fills the grid and shows the dialog modally.
    void ShowSettings(const QList<int32_t>& fieldIndexes);
    [[nodiscard]] bool UserCancelled() const { return m_userCancelled; }

    void ResetZoneGrid();
    void AddRow(int32_t fieldIndex);
    // Writes every "Adjust All Zones" box that holds an unsigned whole number into its
    // column of every row.
    void ApplyAllZones();
    [[nodiscard]] bool SaveSettings();

    QTableWidget* Zone_Grid = nullptr;
    QLineEdit* OMRZone_Width_Textbox = nullptr;
    QLineEdit* OMRZone_Height_Textbox = nullptr;
    QLineEdit* OMRZone_MinFill_Textbox = nullptr;
    QLineEdit* OMRZone_MaxFill_Textbox = nullptr;
    QLineEdit* OMRZone_Questionable_Textbox = nullptr;
    QLineEdit* OMRZone_Border_Textbox = nullptr;
    QPushButton* Apply_Button = nullptr;
    QPushButton* OK_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;

private:
    QString cell(int row, int column) const;
    QList<int32_t> m_fields;
    bool m_userCancelled = true;
};
