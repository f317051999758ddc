#pragma once
// The scanner's settings dialog, shown when an acquisition starts with ShowUI on. It is
// built from the options the scanner's driver describes (TwainControl::DeviceOptions):
// one box per option group of the driver, an editor per option that fits its type and
// constraint (check box, spin box with the range's step, list of the allowed values,
// text field, push button for an action), the unit beside the value. Options the driver
// marks inactive are hidden, read-only ones disabled; a table of values (a gamma table)
// is shown by its size only and left as it is.
//
// OK sets the options whose value the operator changed, in the driver's order, and then
// reads every value back (the driver may have adjusted a value or switched options on
// or off). When the scanner refuses a value, the options set so far are put back, a
// message names the option, and the dialog stays open. Cancel sets nothing; the
// acquisition then ends as cancelled by the operator.

#include "platform/scan/ScanDevice.h"

#include <QDialog>
#include <QList>

class QFormLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QVBoxLayout;
class TwainControl;

class ScannerOptions_Form : public QDialog
{
    Q_OBJECT
public:
    explicit ScannerOptions_Form(TwainControl& control, QWidget* parent = nullptr);
    ~ScannerOptions_Form() override;

    // Makes this dialog the settings dialog of every scanning component.
    static void Install();

    // Reads the options, shows the dialog modally; True when the operator chose OK and
    // every change was taken.
    [[nodiscard]] bool ShowDialog();

    // The editor of an option (its object name is the option's name), or null.
    QWidget* Editor(const QString& name) const;
    // The box of an option group by its title ("" for options before the first group).
    QGroupBox* GroupBox(const QString& title) const;
    // Sets the changed options; False (with the changes put back) when one is refused.
    [[nodiscard]] bool ApplyChanges();

    // The unit's text as shown beside a value ("dpi", "mm", "%", ...; "" for none).
    static QString UnitText(ScanOption::Unit unit);

    QPushButton* OK_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;

private:
    struct Entry
    {
        ScanOption option;
        QWidget* editor = nullptr;
        QLabel* label = nullptr;
        QFormLayout* form = nullptr;
        QVariant shown; // the editor's value as filled in
    };

    void build(const QList<ScanOption>& options);
    void refresh(const QList<ScanOption>& options);
    QWidget* makeEditor(const ScanOption& o, QWidget* parent);
    void showValue(Entry& e);
    QVariant editorValue(const Entry& e) const;
    void pressButton(const ScanOption& o);

    TwainControl& m_control;
    QVBoxLayout* m_groupsLayout = nullptr;
    QList<Entry> m_entries;
    QList<QGroupBox*> m_groups;
};
