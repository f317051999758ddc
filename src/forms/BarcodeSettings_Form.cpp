/*
 * Edits one barcode rule of a job or a routing type in a modal window. A public Show function
 * picks a row of property keys and hands it to run, which loads the owner's values into a fresh
 * form, adapts the CSV and second-value controls to the mode, and shows it. The same bindings list
 * drives loading and saving, so a control and its key are paired in a single place. OK checks the
 * entries and then calls m_save to write them to the owner; without OK nothing is written.
 */
#include "forms/BarcodeSettings_Form.h"

#include "foundation/AppError.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/Trap.h"
#include "settings/JobSettings_Class.h"
#include "settings/Route_Class.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {
const QString kBarcodeModule = QStringLiteral("BarcodeSettings_Form");
// The position of a letter is the index of its radio button in optLocation: A 0, T 1, M 2, B 3, C
// 4. Reordering either side alone would make stored letters select another place.
const QString kLocationLetters = QStringLiteral("ATMBC");
// Columns of a KeyRow, 18 in all, Type being 0. The key tables list their keys in this order.
// Mask1 to Sub1 (5 to 9) and Mask2 to Sub2 (10 to 14) must run in the same sequence, since
// bindings reaches them as a base plus 0 to 4.
enum Row { Type, Location, StartsWith, MinLen, MaxLen, Mask1, Start1, End1, File1, Sub1, Mask2, Start2, End2, File2, Sub2, Csv, Delimiter, FixedCount };

using J = JobSettings_Class;
using R = Route_Class;
} // namespace

// For a job, load puts "NONE" in front of these, so an entry's list position depends on the owner:
// "UNKNOWN" is at 0 for a routing type and at 1 for a job.
QStringList BarcodeSettings_Form::BarcodeTypes()
{
    return {QStringLiteral("UNKNOWN"),         QStringLiteral("INDUSTRY 2 OF 5"), QStringLiteral("INTLEAVED 2 OF 5"),
            QStringLiteral("IATA 2 OF 5"),     QStringLiteral("DATALOGIC 2 OF 5"), QStringLiteral("BCD MATRIX"),
            QStringLiteral("CODE 32"),         QStringLiteral("CODE 39"),          QStringLiteral("CODE 39 EXTENDED"),
            QStringLiteral("CODABAR 2"),       QStringLiteral("CODE 93"),          QStringLiteral("CODE 128"),
            QStringLiteral("EAN 13"),          QStringLiteral("EAN 8"),            QStringLiteral("UPCA"),
            QStringLiteral("UPCE"),            QStringLiteral("ADD 5"),            QStringLiteral("ADD 2"),
            QStringLiteral("UCC128/EAN128"),   QStringLiteral("PATCH CODE"),       QStringLiteral("POSTNET")};
}

BarcodeSettings_Form::BarcodeSettings_Form(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("BarcodeSettings_Form"));
    setWindowTitle(QStringLiteral("Barcode Settings"));
    const auto named = [](QWidget* w, const QString& name) {
        w->setObjectName(name);
        return w;
    };
    auto* grid = new QGridLayout;
    lstType = new QComboBox(this);
    named(lstType, QStringLiteral("lstType"));
    lstType->addItems(BarcodeTypes());
    grid->addWidget(new QLabel(QStringLiteral("Type"), this), 0, 0);
    grid->addWidget(lstType, 0, 1, 1, 3);
    auto* location = new QGroupBox(QStringLiteral("Location"), this);
    auto* locationRow = new QHBoxLayout(location);
    auto* locationGroup = new QButtonGroup(location);
    const QStringList places = {QStringLiteral("Anywhere"), QStringLiteral("Top"), QStringLiteral("Middle"),
                                QStringLiteral("Bottom"), QStringLiteral("Corners")};
    for (int i = 0; i < places.size(); ++i) {
        auto* option = new QRadioButton(places[i], location);
        named(option, QStringLiteral("optLocation_") + QString::number(i));
        locationGroup->addButton(option, i);
        locationRow->addWidget(option);
        optLocation << option;
    }
    grid->addWidget(location, 1, 0, 1, 4);
    txtStartsWith = new QLineEdit(this);
    named(txtStartsWith, QStringLiteral("txtStartsWith"));
    txtMinLength = new QLineEdit(this);
    named(txtMinLength, QStringLiteral("txtMinLength"));
    txtMaxLength = new QLineEdit(this);
    named(txtMaxLength, QStringLiteral("txtMaxLength"));
    grid->addWidget(new QLabel(QStringLiteral("Starts With"), this), 2, 0);
    grid->addWidget(txtStartsWith, 2, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Min Len"), this), 3, 0);
    grid->addWidget(txtMinLength, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Max Len"), this), 3, 2);
    grid->addWidget(txtMaxLength, 3, 3);

    // Stops other characters while typing but lets through an empty box or a number such as 999,
    // so OK_Button_Click still has to fill blanks and check the range 1 to 255.
    auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    for (int v = 0; v < 2; ++v) {
        const QString n = QString::number(v + 1);
        auto* frame = new QGroupBox(v == 0 ? QStringLiteral("Barcode Value #1") : QStringLiteral("Barcode Value #2 (Optional)"), this);
        auto* g = new QGridLayout(frame);
        chkUseColumnMask[v] = new QCheckBox(QStringLiteral("Use Column Mask"), frame);
        named(chkUseColumnMask[v], QStringLiteral("chkUseColumnMask_") + n);
        txtStartColumn[v] = new QLineEdit(QStringLiteral("1"), frame);
        named(txtStartColumn[v], QStringLiteral("txtStartColumn_") + n);
        txtEndColumn[v] = new QLineEdit(QStringLiteral("255"), frame);
        named(txtEndColumn[v], QStringLiteral("txtEndColumn_") + n);
        txtStartColumn[v]->setValidator(digits);
        txtEndColumn[v]->setValidator(digits);
        // The mask box starts unticked and toggled fires only on a change, so the matching
        // disabled state has to be set by hand.
        txtStartColumn[v]->setEnabled(false);
        txtEndColumn[v]->setEnabled(false);
        chkAsFileName[v] = new QCheckBox(QStringLiteral("Use Barcode Value as Filename"), frame);
        named(chkAsFileName[v], QStringLiteral("chkAsFileName_") + n);
        chkAsSubFolder[v] = new QCheckBox(QStringLiteral("Use Barcode Value as Sub Folder Name"), frame);
        named(chkAsSubFolder[v], QStringLiteral("chkAsSubFolder_") + n);
        g->addWidget(chkUseColumnMask[v], 0, 0);
        g->addWidget(new QLabel(QStringLiteral("Start"), frame), 0, 1);
        g->addWidget(txtStartColumn[v], 0, 2);
        g->addWidget(new QLabel(QStringLiteral("End"), frame), 0, 3);
        g->addWidget(txtEndColumn[v], 0, 4);
        g->addWidget(chkAsFileName[v], 1, 0, 1, 5);
        g->addWidget(chkAsSubFolder[v], 2, 0, 1, 5);
        grid->addWidget(frame, 4 + v, 0, 1, 4);
        connect(chkUseColumnMask[v], &QCheckBox::toggled, this, [this, v](bool on) {
            // The enabled state matters beyond looks: OK_Button_Click skips the column checks of a
            // value whose start box is disabled.
            txtStartColumn[v]->setEnabled(on);
            txtEndColumn[v]->setEnabled(on);
        });
    }
    // At most one value names the file, at most one the sub folder, none does both.
    for (int v = 0; v < 2; ++v) {
        const int other = 1 - v;
        connect(chkAsFileName[v], &QCheckBox::toggled, this, [this, v, other](bool on) {
            // Unticking must not touch the other boxes. This also ends the chain: clearing a box
            // fires its own handler with on false, which returns here. With value #1 as file name,
            // ticking file name for value #2 clears the tick of #1.
            if (!on) return;
            chkAsSubFolder[v]->setChecked(false);
            chkAsFileName[other]->setChecked(false);
        });
        connect(chkAsSubFolder[v], &QCheckBox::toggled, this, [this, v, other](bool on) {
            if (!on) return;
            chkAsFileName[v]->setChecked(false);
            chkAsSubFolder[other]->setChecked(false);
        });
    }
    chkWriteCSV = new QCheckBox(QStringLiteral("Write values into jobtype CSV file"), this);
    named(chkWriteCSV, QStringLiteral("chkWriteCSV"));
    lblDelimiter = new QLabel(QStringLiteral("Barcode Text Delimiter"), this);
    named(lblDelimiter, QStringLiteral("lblDelimiter"));
    txtDelimiter = new QLineEdit(this);
    named(txtDelimiter, QStringLiteral("txtDelimiter"));
    lblFixedPageCount = new QLabel(QStringLiteral("Fixed Page Count"), this);
    named(lblFixedPageCount, QStringLiteral("lblFixedPageCount"));
    txtFixedPageCount = new QLineEdit(this);
    named(txtFixedPageCount, QStringLiteral("txtFixedPageCount"));
    grid->addWidget(chkWriteCSV, 6, 0, 1, 4);
    grid->addWidget(lblDelimiter, 7, 0);
    grid->addWidget(txtDelimiter, 7, 1);
    grid->addWidget(lblFixedPageCount, 7, 2);
    grid->addWidget(txtFixedPageCount, 7, 3);
    connect(chkWriteCSV, &QCheckBox::toggled, this, [this](bool on) {
        lblDelimiter->setEnabled(on);
        txtDelimiter->setEnabled(on);
    });

    OK_Button = new QPushButton(QStringLiteral("OK"), this);
    named(OK_Button, QStringLiteral("OK_Button"));
    OK_Button->setDefault(true);
    Cancel_Button = new QPushButton(QStringLiteral("&Cancel"), this);
    named(Cancel_Button, QStringLiteral("Cancel_Button"));
    connect(OK_Button, &QPushButton::clicked, this, &BarcodeSettings_Form::OK_Button_Click);
    connect(Cancel_Button, &QPushButton::clicked, this, &BarcodeSettings_Form::Cancel_Button_Click);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OK_Button);
    buttons->addWidget(Cancel_Button);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
}

void BarcodeSettings_Form::EnableControls(bool enable)
{
    chkUseColumnMask[0]->setEnabled(true);
    txtStartColumn[0]->setEnabled(true);
    txtEndColumn[0]->setEnabled(true);
    chkAsFileName[0]->setEnabled(true);
    lblFixedPageCount->setEnabled(true);
    txtFixedPageCount->setEnabled(true);
    for (QWidget* w : std::initializer_list<QWidget*>{chkAsSubFolder[0], chkUseColumnMask[1], txtStartColumn[1], txtEndColumn[1],
                                                      chkAsFileName[1], chkAsSubFolder[1], chkWriteCSV, lblDelimiter, txtDelimiter})
        w->setEnabled(enable);
}

void BarcodeSettings_Form::Cancel_Button_Click()
{
    // Escape and the close box bypass this handler, but m_cancelled starts as true and only a
    // completed OK clears it, so they count as cancelled too.
    m_cancelled = true;
    reject();
}

// Works in a fixed order: refuse texts that cannot be stored, fill blanks, check the columns,
// save, and only then close. A failure at any of these points leaves the window open for another
// try.
void BarcodeSettings_Form::OK_Button_Click()
{
    // A text the settings file cannot hold is refused before anything is stored.
    if (SettingsBinding::RefuseUnstorableBox(this)) return;
    bool passed = true;
    // Checks that could not be made store nothing.
    if (!Trap(kBarcodeModule, QStringLiteral("OK_Button_Click"), [&] {
        // A number box without a whole number leaves its property unchanged on saving, so a
        // cleared box would keep the old length. Writing 0 makes clearing take effect: a stored
        // minimum of 8 with the box emptied is saved as 0.
        for (QLineEdit* box : {txtMinLength, txtMaxLength})
            if (box->text().trimmed().isEmpty()) box->setText(QStringLiteral("0"));
        for (int v = 0; v < 2; ++v) {
            if (txtStartColumn[v]->text().trimmed().isEmpty()) txtStartColumn[v]->setText(QStringLiteral("1"));
            if (txtEndColumn[v]->text().trimmed().isEmpty()) txtEndColumn[v]->setText(QStringLiteral("255"));
        }
        for (int v = 0; v < 2 && passed; ++v) {
            if (!txtStartColumn[v]->isEnabled()) continue;
            bool ok = false;
            const int start = txtStartColumn[v]->text().trimmed().toInt(&ok);
            // Taken before the next toInt overwrites ok. A number too large for an int clears ok,
            // so it fails just as 0 or 256 does, while 1 and 255 pass.
            const bool startValid = ok && start >= 1 && start <= 255;
            const int end = txtEndColumn[v]->text().trimmed().toInt(&ok);
            const bool endValid = ok && end >= 1 && end <= 255;
            if (!startValid) {
                MsgBox(QStringLiteral("Please enter a Column Mask Start value of between 1 and 255"), MsgBoxStyle::Exclamation);
                txtStartColumn[v]->setFocus();
                passed = false;
            } else if (!endValid) {
                MsgBox(QStringLiteral("Please enter a Column Mask End value of between 1 and 255"), MsgBoxStyle::Exclamation);
                txtEndColumn[v]->setFocus();
                passed = false;
            } else if (end < start) {
                // Reached only when both columns are in range. Start 10 with end 4 is refused;
                // start 5 with end 5 passes. v counts from 0, so v + 1 gives the number in the
                // frame's title.
                MsgBox(QStringLiteral("Invalid End Column specified in Barcode Value #") + QString::number(v + 1) +
                           QStringLiteral(" Column Mask settings. Must be greater than Start Column."),
                       MsgBoxStyle::Exclamation);
                txtStartColumn[v]->setFocus();
                passed = false;
            }
        }
    }))
        passed = false;
    if (!passed) return;
    // Makes sure the description shown after a failed save stems from that save and not from an
    // earlier error.
    Err::clear();
    // m_save is set by run; without it the window just closes as accepted. A false result keeps
    // the window open and m_cancelled true.
    if (m_save && !m_save()) {
        SettingsBinding::TellNotSaved(windowTitle(), Err::current().description);
        return;
    }
    m_cancelled = false;
    accept();
}

// Builds the list anew for load and for save, so both use the same pairs of control and key.
// Nothing is read or written here; that happens when LoadAll or SaveAll works through the
// bindings.
QList<SettingsControlBinding> BarcodeSettings_Form::bindings(const KeyRow& keys)
{
    using namespace SettingsBinding;
    QList<SettingsControlBinding> out;
    const auto add = [&](int row, const std::function<SettingsControlBinding(int)>& bind) {
        // Any key from 0 up counts as a property. With -1 no binding is made, so the control is
        // neither loaded nor saved.
        if (keys[row] >= 0) out << bind(keys[row]);
    };
    add(Type, [&](int key) { return ListText(lstType, key); });
    // Five buttons stand for one property, hence a binding with its own load and save functions.
    // They run after this call has ended, so they copy key instead of holding a reference to it.
    add(Location, [&](int key) {
        return Custom(
            optLocation.value(0),
            [this, key](SettingsObject& o) {
                const QString letter = o.value(key).toString().trimmed().toUpper();
                // Only a single letter is looked up, because indexOf finds an empty text at 0 and
                // "TM" at 1. A stored " m " is trimmed and raised to "M" and gives 2, Middle; an
                // unknown "X" gives -1 and ticks nothing.
                const int at = letter.size() == 1 ? static_cast<int>(kLocationLetters.indexOf(letter)) : -1;
                if (at >= 0) optLocation[at]->setChecked(true);
            },
            [this, key](SettingsObject& o) {
                // Stored when no button is ticked. An owner that held "X" loads with no place
                // ticked and, if left so, is saved as "A".
                QString letter = QStringLiteral("A");
                for (int i = 0; i < optLocation.size(); ++i) {
                    if (!optLocation[i]->isChecked()) continue;
                    letter = QString(kLocationLetters[i]);
                    break;
                }
                o.setValue(key, QVariant(letter));
            });
    });
    add(StartsWith, [&](int key) { return Text(txtStartsWith, key); });
    // A number box that holds no whole number leaves its property.
    add(MinLen, [&](int key) { return Number(txtMinLength, key, QString()); });
    add(MaxLen, [&](int key) { return Number(txtMaxLength, key, QString()); });
    for (int v = 0; v < 2; ++v) {
        // Mask1 is 5 and Mask2 is 10, so base + 3 is File1 (8) in the first round and File2 (13)
        // in the second. The functions below may hold v by reference because add calls them at
        // once.
        const int base = v == 0 ? Mask1 : Mask2;
        add(base, [&](int key) { return Check(chkUseColumnMask[v], key); });
        add(base + 1, [&](int key) { return Number(txtStartColumn[v], key, QString()); });
        add(base + 2, [&](int key) { return Number(txtEndColumn[v], key, QString()); });
        add(base + 3, [&](int key) { return Check(chkAsFileName[v], key); });
        add(base + 4, [&](int key) { return Check(chkAsSubFolder[v], key); });
    }
    add(Csv, [&](int key) { return Check(chkWriteCSV, key); });
    add(Delimiter, [&](int key) { return Text(txtDelimiter, key); });
    add(FixedCount, [&](int key) { return Number(txtFixedPageCount, key, QString()); });
    return out;
}

bool BarcodeSettings_Form::load(SettingsObject& owner, const KeyRow& keys, bool jobOwner,
                                const QString& procedure)
{
    bool ok = true;
    // Has to come before the bindings run, or a stored "NONE" would have no entry to select. It
    // adds an entry on each call, so a form is to be loaded once.
    if (jobOwner) lstType->insertItem(0, QStringLiteral("NONE"));
    SettingsBinding::LoadAll(bindings(keys), owner, [&](const std::function<void()>& step) {
        if (!Trap(kBarcodeModule, procedure, step)) ok = false;
    });
    // Needed besides the toggled handler: a box that is unticked and loads as unticked fires
    // nothing, and the delimiter controls start enabled.
    lblDelimiter->setEnabled(chkWriteCSV->isChecked());
    txtDelimiter->setEnabled(chkWriteCSV->isChecked());
    return ok;
}

bool BarcodeSettings_Form::save(SettingsObject& owner, const KeyRow& keys, const QString& procedure)
{
    bool ok = true;
    SettingsBinding::SaveAll(bindings(keys), owner, [&](const std::function<void()>& step) {
        if (!Trap(kBarcodeModule, procedure, step)) ok = false;
    });
    return ok;
}

void BarcodeSettings_Form::run(SettingsObject& owner, const KeyRow& keys, bool jobOwner, int csvMode,
                               const QString& caption, const QString& loadName, const QString& saveName, QWidget* parent)
{
    BarcodeSettings_Form form(parent);
    form.setWindowTitle(caption);
    // Without a complete load the window is not shown, so defaults are not saved over values that
    // could not be read.
    if (!form.load(owner, keys, jobOwner, loadName)) return;
    // csvMode: 0 shown, 1 hidden, 2 shown but locked, 3 routing (value #2 reset, hidden).
    const bool csvShown = csvMode == 0 || csvMode == 2;
    // Hiding does not unbind: where the owner has the keys, the loaded CSV tick and delimiter are
    // still written back on OK.
    for (QWidget* w : std::initializer_list<QWidget*>{form.chkWriteCSV, form.lblDelimiter, form.txtDelimiter})
        w->setVisible(csvShown);
    if (csvMode == 2) {
        form.chkWriteCSV->setEnabled(false);
        form.txtDelimiter->setEnabled(false);
    }
    if (csvMode == 3) {
        // These six have no key in the routing row, so resetting them changes only the window, not
        // the route.
        form.chkAsSubFolder[0]->setChecked(false);
        form.chkUseColumnMask[1]->setChecked(false);
        form.txtStartColumn[1]->setText(QStringLiteral("1"));
        form.txtEndColumn[1]->setText(QStringLiteral("255"));
        form.chkAsFileName[1]->setChecked(false);
        form.chkAsSubFolder[1]->setChecked(false);
        form.EnableControls(false);
    }
    // Holds references to run's local form and its parameters, which last long enough because the
    // modal call returns only after the window has closed.
    form.m_save = [&form, &owner, &keys, &saveName] { return form.save(owner, keys, saveName); };
    ShowModal(form);
}

// Only 2 selects the second barcode; any other number gets the first. The second one has its CSV
// controls hidden (mode 1).
void BarcodeSettings_Form::ShowForScan(JobSettings_Class& job, int32_t barcodeNumber, QWidget* parent)
{
    // Positions follow enum Row. The compiler sees plain ints, so two swapped keys would build and
    // silently tie a control to the wrong property.
    static const KeyRow first = {J::Key_BarcodeType, J::Key_BarcodeLocation, J::Key_BarcodeStartsWith,
                                 J::Key_BarcodeMinimumLength, J::Key_BarcodeMaximumLength, J::Key_UseBarcodeMask,
                                 J::Key_BarcodeMaskStartingColumn, J::Key_BarcodeMaskEndingColumn,
                                 J::Key_UseBarcodeAsFileName, J::Key_UseBarcodeAsSubDirectoryName, J::Key_UseBarcodeMask2,
                                 J::Key_BarcodeMaskStartingColumn2, J::Key_BarcodeMaskEndingColumn2,
                                 J::Key_UseBarcodeAsFileName2, J::Key_UseBarcodeAsSubDirectoryName2,
                                 J::Key_CreateBarcodeCSVOutput, J::Key_BarcodeFieldDelimiter, J::Key_BarcodeFixedPageCount};
    static const KeyRow second = {J::Key_Barcode2Type, J::Key_Barcode2Location, J::Key_Barcode2StartsWith,
                                  J::Key_Barcode2MinimumLength, J::Key_Barcode2MaximumLength, J::Key_UseBarcode2Mask,
                                  J::Key_Barcode2MaskStartingColumn, J::Key_Barcode2MaskEndingColumn,
                                  J::Key_UseBarcode2AsFileName, J::Key_UseBarcode2AsSubDirectoryName,
                                  J::Key_UseBarcode2Mask2, J::Key_Barcode2MaskStartingColumn2,
                                  J::Key_Barcode2MaskEndingColumn2, J::Key_UseBarcode2AsFileName2,
                                  J::Key_UseBarcode2AsSubDirectoryName2, J::Key_CreateBarcode2CSVOutput,
                                  J::Key_Barcode2FieldDelimiter, J::Key_Barcode2FixedPageCount};
    run(job, barcodeNumber == 2 ? second : first, true, barcodeNumber == 2 ? 1 : 0,
        QStringLiteral("Document Barcode Settings"), QStringLiteral("LoadFromJob"), QStringLiteral("SaveToJob"), parent);
}

void BarcodeSettings_Form::ShowForScanBH(JobSettings_Class& job, QWidget* parent)
{
    static const KeyRow batch = {J::Key_BatchHeaderBarcodeType, J::Key_BatchHeaderBarcodeLocation,
                                 J::Key_BatchHeaderBarcodeStartsWith, J::Key_BatchHeaderBarcodeMinimumLength,
                                 J::Key_BatchHeaderBarcodeMaximumLength, J::Key_BatchHeaderUseBarcodeMask,
                                 J::Key_BatchHeaderBarcodeMaskStartingColumn, J::Key_BatchHeaderBarcodeMaskEndingColumn,
                                 J::Key_BatchHeaderUseBarcodeAsFileName, J::Key_BatchHeaderUseBarcodeAsSubDirectoryName,
                                 J::Key_BatchHeaderUseBarcodeMask2, J::Key_BatchHeaderBarcodeMaskStartingColumn2,
                                 J::Key_BatchHeaderBarcodeMaskEndingColumn2, J::Key_BatchHeaderUseBarcodeAsFileName2,
                                 J::Key_BatchHeaderUseBarcodeAsSubDirectoryName2, J::Key_BatchHeaderCreateBarcodeCSVOutput,
                                 J::Key_BatchHeaderBarcodeFieldDelimiter, J::Key_BatchHeaderBarcodeFixedPageCount};
    // Mode 2 shows the CSV tick and delimiter of the batch header but locks them; both are loaded
    // and written back like the rest.
    run(job, batch, true, 2, QStringLiteral("Batch (1) Header Barcode Settings"), QStringLiteral("LoadFromJobBH"),
        QStringLiteral("SaveToJobBH"), parent);
}

void BarcodeSettings_Form::ShowForRouting(Route_Class& route, QWidget* parent)
{
    // The six -1 fill columns 9 to 14, Sub1 to Sub2. They must be written out: leaving them out
    // would move the last three keys forward and fill the end with 0, which bindings takes for a
    // key.
    static const KeyRow routing = {R::Key_BarcodeType, R::Key_BarcodeLocation, R::Key_BarcodeStartsWith,
                                   R::Key_BarcodeMinimumLength, R::Key_BarcodeMaximumLength, R::Key_UseBarcodeMask,
                                   R::Key_BarcodeMaskStartingColumn, R::Key_BarcodeMaskEndingColumn,
                                   R::Key_UseBarcodeAsFileName, -1, -1, -1, -1, -1, -1,
                                   R::Key_CreateBarcodeCSVOutput, R::Key_BarcodeFieldDelimiter, R::Key_BarcodeFixedPageCount};
    run(route, routing, false, 3, QStringLiteral("Document Barcode Settings"), QStringLiteral("LoadFromRoute"),
        QStringLiteral("SaveToRoute"), parent);
}
