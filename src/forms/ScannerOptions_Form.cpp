/*
 * Builds a form from the options a scanner driver describes and writes the operator's changes
 * back. ShowDialog reads the list, build makes one Entry with an editor for each named option, and
 * refresh fills the editors and sets which rows can be seen and used. showValue records what each
 * editor holds once filled, and ApplyChanges compares against that record, so untouched options
 * are not sent. build has to run before the other steps, as they all work on m_entries. The
 * TwainControl is held by reference and must outlive the form.
 */
#include "forms/ScannerOptions_Form.h"

#include "forms/DialogButtons.h"
#include "forms/FormControls_Code.h"
#include "foundation/MsgBox.h"
#include "platform/scan/TwainControl.h"
#include "foundation/Trap.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

#include <climits>
#include <cmath>

namespace {
const QString kScannerOptionsPositionKey = QStringLiteral("ScannerOptions_Form");

[[nodiscard]] bool isNumber(const ScanOption& o)
{
    return o.type == ScanOption::Type::Int || o.type == ScanOption::Type::Fixed;
}

// Decimals that show a fixed-point range's step (two without a step).
int decimalsFor(const ScanOption& o)
{
    if (o.type != ScanOption::Type::Fixed) return 0;
    if (o.quant <= 0) return 2;
    // A step of 0.1 gives 1 decimal, 0.05 gives 2 (1.30 rounded up), and 10 gives -1, raised to 0.
    // Taking off 1e-9 keeps a step such as 0.01 at 2 when its logarithm comes out a hair above a
    // whole number.
    return std::clamp(int(std::ceil(-std::log10(o.quant) - 1e-9)), 0, 4);
}

QString numberText(double v, const ScanOption& o)
{
    const QString unit = ScannerOptions_Form::UnitText(o.unit);
    // The 'g' format drops trailing zeros, so 2.50 in millimetres reads "2.5 mm".
    const QString number = o.type == ScanOption::Type::Int ? QString::number(qint64(std::llround(v)))
                                                           : QString::number(v, 'g', 10);
    return unit.isEmpty() ? number : number + QLatin1Char(' ') + unit;
}

[[nodiscard]] bool sameValue(const QVariant& a, const QVariant& b)
{
    // One double is enough to compare as numbers: the driver's value may be an integer while
    // number editors and list entries hold doubles. The tolerance absorbs binary rounding.
    if (a.typeId() == QMetaType::Double || b.typeId() == QMetaType::Double)
        return std::abs(a.toDouble() - b.toDouble()) < 1e-9;
    return a == b;
}
} // namespace

void ScannerOptions_Form::Install()
{
    TwainControl::setDefaultSettingsDialog([](TwainControl& control) {
        // A fresh form for each call, destroyed on return; its destructor then stores the window's
        // position.
        ScannerOptions_Form form(control);
        return form.ShowDialog();
    });
}

QString ScannerOptions_Form::UnitText(ScanOption::Unit unit)
{
    switch (unit) {
    case ScanOption::Unit::None:
        return {};
    case ScanOption::Unit::Pixel:
        return QStringLiteral("pixels");
    case ScanOption::Unit::Bit:
        return QStringLiteral("bits");
    case ScanOption::Unit::Mm:
        return QStringLiteral("mm");
    case ScanOption::Unit::Dpi:
        return QStringLiteral("dpi");
    case ScanOption::Unit::Percent:
        return QStringLiteral("%");
    case ScanOption::Unit::Microsecond:
        return QStringLiteral("µs");
    }
    // Reached only by a value outside the enumeration; it is treated as having no unit.
    return {};
}

ScannerOptions_Form::ScannerOptions_Form(TwainControl& control, QWidget* parent)
    : QDialog(parent), m_control(control)
{
    setObjectName(QStringLiteral("ScannerOptions_Form"));
    setWindowTitle(QStringLiteral("Scanner Settings - Velmora"));

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("Options_Scroll"));
    scroll->setWidgetResizable(true);
    auto* inner = new QWidget(scroll);
    m_groupsLayout = new QVBoxLayout(inner);
    scroll->setWidget(inner);

    const DialogButtons dialogButtons = MakeDialogButtons(this);
    OK_Button = dialogButtons.accept;
    Cancel_Button = dialogButtons.cancel;
    QHBoxLayout* buttons = dialogButtons.row;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll);
    layout->addLayout(buttons);

    connect(OK_Button, &QPushButton::clicked, this, [this] {
        // When a setting is refused the dialog is not accepted, so it stays open with the
        // operator's entries.
        if (ApplyChanges()) accept();
    });
    connect(Cancel_Button, &QPushButton::clicked, this, &QDialog::reject);

    resize(440, 520);
    FormControls_Code::PositionFormFromSettings(*this, kScannerOptionsPositionKey, true);
}

ScannerOptions_Form::~ScannerOptions_Form()
{
    FormControls_Code::SaveFormPosition(*this, kScannerOptionsPositionKey);
}

bool ScannerOptions_Form::ShowDialog()
{
    const QList<ScanOption> options = m_control.DeviceOptions();
    // An empty list counts as a failure only together with an error number; a device that simply
    // reports no options gets an empty form.
    if (options.isEmpty() && m_control.ErrorNumber() != 0) {
        MsgBox(QStringLiteral("The scanner's settings could not be read: ") + m_control.ErrorText(),
               MsgBoxStyle::Exclamation);
        return false;
    }
    build(options);
    return ShowModal(*this) == QDialog::Accepted;
}

QWidget* ScannerOptions_Form::Editor(const QString& name) const
{
    for (const Entry& e : m_entries)
        if (e.option.name == name) return e.editor;
    return nullptr;
}

QGroupBox* ScannerOptions_Form::GroupBox(const QString& title) const
{
    for (QGroupBox* box : m_groups)
        if (box->title() == title) return box;
    return nullptr;
}

void ScannerOptions_Form::build(const QList<ScanOption>& options)
{
    // Deleting a box also deletes the labels and editors inside it. The entries hold bare pointers
    // to those widgets, so both lists must be emptied along with them.
    qDeleteAll(m_groups);
    m_groups.clear();
    m_entries.clear();
    QGroupBox* box = nullptr;
    QFormLayout* form = nullptr;
    const auto newGroup = [&](const QString& title) {
        box = new QGroupBox(title);
        box->setObjectName(QStringLiteral("Group_%1").arg(m_groups.size()));
        form = new QFormLayout(box);
        m_groupsLayout->addWidget(box);
        m_groups.append(box);
    };
    for (const ScanOption& o : options) {
        if (o.type == ScanOption::Type::Group) {
            newGroup(o.title.isEmpty() ? o.name : o.title);
            continue;
        }
        // The name is the key for SetDeviceOption, Editor and refresh, so an option without one
        // could not be addressed.
        if (o.name.isEmpty()) continue;
        // Options listed before the first group go into a box with an empty title.
        if (!box) newGroup(QString());
        Entry e;
        e.option = o;
        e.form = form;
        e.editor = makeEditor(o, box);
        e.editor->setObjectName(o.name);
        const QString title = o.title.isEmpty() ? o.name : o.title;
        // A button carries its title on its face, so it takes the whole row without a label.
        if (o.type == ScanOption::Type::Button) {
            form->addRow(e.editor);
        } else {
            e.label = new QLabel(title + QLatin1Char(':'), box);
            form->addRow(e.label, e.editor);
        }
        m_entries.append(e);
    }
    m_groupsLayout->addStretch();
    for (Entry& e : m_entries)
        showValue(e);
    // Given the same list, this applies the active and settable marks to the new rows and hides
    // boxes with nothing to show.
    refresh(options);
}

// Picks the widget by testing from the special case to the general one, and the order matters.
// Tables go first, so that they never get an editable widget; value lists come before the spin
// boxes, because a number limited to a list would otherwise match its plain type. What is left,
// such as free text, gets a line edit.
QWidget* ScannerOptions_Form::makeEditor(const ScanOption& o, QWidget* parent)
{
    const QString unit = UnitText(o.unit);
    if (o.count > 1) {
        // A table of values (a gamma table): shown, not edited here.
        auto* table = new QLineEdit(QStringLiteral("%1 values").arg(o.count), parent);
        table->setReadOnly(true);
        return table;
    }
    if (o.type == ScanOption::Type::Bool) return new QCheckBox(parent);
    if (o.type == ScanOption::Type::Button) {
        auto* button = new QPushButton(o.title.isEmpty() ? o.name : o.title, parent);
        // Captures the name by value, since o refers to an element of the caller's list that may
        // be gone by the time of the click. The entry is looked up afresh then.
        connect(button, &QPushButton::clicked, this, [this, name = o.name] {
            for (const Entry& e : m_entries)
                if (e.option.name == name) pressButton(e.option);
        });
        return button;
    }
    if (o.constraint == ScanOption::Constraint::StringList ||
        (isNumber(o) && o.constraint == ScanOption::Constraint::WordList)) {
        // Each item pairs the text shown, unit included, with the bare value as item data;
        // showValue and editorValue work on the data alone.
        auto* combo = new QComboBox(parent);
        if (o.type == ScanOption::Type::String)
            for (const QString& s : o.strings)
                combo->addItem(s, s);
        else
            for (double w : o.words)
                combo->addItem(numberText(w, o), w);
        return combo;
    }
    if (o.type == ScanOption::Type::Int) {
        auto* spin = new QSpinBox(parent);
        if (o.constraint == ScanOption::Constraint::Range) {
            // Rounded inwards so that no whole number outside the driver's range can be chosen:
            // 0.5 to 10.7 becomes 1 to 10. The clamp comes before the cast because converting a
            // double that does not fit an int is undefined.
            spin->setRange(int(std::clamp(std::ceil(o.min), double(INT_MIN), double(INT_MAX))),
                           int(std::clamp(std::floor(o.max), double(INT_MIN), double(INT_MAX))));
            spin->setSingleStep(o.quant >= 1 ? int(o.quant) : 1);
        } else {
            spin->setRange(INT_MIN, INT_MAX);
        }
        if (!unit.isEmpty()) spin->setSuffix(QLatin1Char(' ') + unit);
        return spin;
    }
    if (o.type == ScanOption::Type::Fixed) {
        auto* spin = new QDoubleSpinBox(parent);
        // Set before the range and step, because QDoubleSpinBox rounds its limits to the decimals
        // in force at that moment.
        spin->setDecimals(decimalsFor(o));
        if (o.constraint == ScanOption::Constraint::Range) {
            spin->setRange(o.min, o.max);
            // Without a step from the driver, one unit of the last decimal is used: 2 decimals
            // give 0.01.
            spin->setSingleStep(o.quant > 0 ? o.quant : std::pow(10.0, -spin->decimals()));
        } else {
            spin->setRange(-32768.0, 32767.9999); // SANE's fixed-point range
        }
        if (!unit.isEmpty()) spin->setSuffix(QLatin1Char(' ') + unit);
        return spin;
    }
    return new QLineEdit(parent);
}

void ScannerOptions_Form::showValue(Entry& e)
{
    const QVariant& v = e.option.value;
    if (e.option.count > 1) {
        e.shown = editorValue(e);
        return;
    }
    if (auto* check = qobject_cast<QCheckBox*>(e.editor)) {
        check->setChecked(v.toBool());
    } else if (auto* combo = qobject_cast<QComboBox*>(e.editor)) {
        // Stays -1 when the driver's value is missing or not in the list. The combo box then shows
        // nothing and its data is invalid, which ApplyChanges passes over until the operator picks
        // an entry.
        int index = -1;
        for (int i = 0; i < combo->count() && index < 0; ++i)
            if (v.isValid() && sameValue(combo->itemData(i), e.option.type == ScanOption::Type::String
                                                                 ? QVariant(v.toString())
                                                                 : QVariant(v.toDouble())))
                index = i;
        combo->setCurrentIndex(index);
    } else if (auto* spin = qobject_cast<QSpinBox*>(e.editor)) {
        spin->setValue(int(std::llround(v.toDouble())));
    } else if (auto* dspin = qobject_cast<QDoubleSpinBox*>(e.editor)) {
        dspin->setValue(v.toDouble());
    } else if (auto* line = qobject_cast<QLineEdit*>(e.editor)) {
        line->setText(v.toString());
    }
    // Read back from the editor instead of copied from the driver, because the editor may round or
    // clamp. With 2 decimals, 2.3456 is shown as 2.35; comparing with 2.3456 later would look like
    // a change by the operator.
    e.shown = editorValue(e);
}

QVariant ScannerOptions_Form::editorValue(const Entry& e) const
{
    if (auto* check = qobject_cast<QCheckBox*>(e.editor)) return check->isChecked();
    if (auto* combo = qobject_cast<QComboBox*>(e.editor)) return combo->currentData();
    // Handed out as a double, so that sameValue compares it as a number.
    if (auto* spin = qobject_cast<QSpinBox*>(e.editor)) return double(spin->value());
    if (auto* dspin = qobject_cast<QDoubleSpinBox*>(e.editor)) return dspin->value();
    if (auto* line = qobject_cast<QLineEdit*>(e.editor)) return line->text();
    return {};
}

// Takes the options as the driver now describes them: what is active, what may be set,
// and the values.
void ScannerOptions_Form::refresh(const QList<ScanOption>& options)
{
    for (Entry& e : m_entries) {
        // Matched by name and type; an entry with no match in the new list keeps its last state.
        // Only these three fields are taken over, while editors and their limits stay as built.
        for (const ScanOption& o : options)
            if (o.name == e.option.name && o.type == e.option.type) {
                e.option.active = o.active;
                e.option.settable = o.settable;
                e.option.value = o.value;
            }
        showValue(e);
        e.editor->setEnabled(e.option.settable && e.option.count == 1);
        // Hides the label together with the editor, as both belong to one form row.
        e.form->setRowVisible(e.editor, e.option.active);
    }
    for (QGroupBox* box : m_groups) {
        bool any = false;
        // The form layout was created on its box, so its parent widget tells which group an entry
        // belongs to.
        for (const Entry& e : m_entries)
            if (e.form->parentWidget() == box && e.option.active) any = true;
        box->setVisible(any);
    }
}

bool ScannerOptions_Form::ApplyChanges()
{
    // Points into m_entries, which must not grow or shrink while this list is in use; refresh at
    // the end alters entries in place.
    QList<const Entry*> applied;
    for (const Entry& e : m_entries) {
        if (!e.option.active || !e.option.settable || e.option.count > 1 ||
            e.option.type == ScanOption::Type::Button)
            continue;
        const QVariant v = editorValue(e);
        // On a retry after a refusal the record in shown is unchanged, so settings that were put
        // back are still seen as changed and are sent again.
        if (!v.isValid() || sameValue(v, e.shown)) continue;
        if (!m_control.SetDeviceOption(e.option.name, v)) {
            // Fetched before the settings are put back, since those calls go through the same
            // control and may replace its error text.
            const QString why = m_control.ErrorText();
            // Put back what this attempt changed, last first.
            QStringList notBack;
            // option.value is still the value last read from the driver, as refresh has not run
            // since. Going backwards undoes a setting before the ones it may depend on.
            for (auto it = applied.crbegin(); it != applied.crend(); ++it)
                if (!m_control.SetDeviceOption((*it)->option.name, (*it)->option.value))
                    notBack << ((*it)->option.title.isEmpty() ? (*it)->option.name : (*it)->option.title);
            MsgBox(QStringLiteral("The scanner did not take the setting \"") +
                       (e.option.title.isEmpty() ? e.option.name : e.option.title) + QStringLiteral("\": ") +
                       why +
                       (notBack.isEmpty() ? QString()
                                          : QStringLiteral("\r\nThese settings could not be put back and keep "
                                                           "the new value: ") +
                                                notBack.join(QStringLiteral(", "))),
                   MsgBoxStyle::Exclamation);
            return false;
        }
        applied.append(&e);
    }
    if (!applied.isEmpty()) refresh(m_control.DeviceOptions());
    return true;
}

void ScannerOptions_Form::pressButton(const ScanOption& o)
{
    // Takes effect on the click itself and not on OK, which is why ApplyChanges skips buttons.
    if (!m_control.SetDeviceOption(o.name, true))
        MsgBox(QStringLiteral("The scanner did not carry out \"") + (o.title.isEmpty() ? o.name : o.title) +
                   QStringLiteral("\": ") + m_control.ErrorText(),
               MsgBoxStyle::Exclamation);
}
