/*
 * Edits a named barcode definition, previews it and prints it as one or more sheets. Picking a
 * name in Barcodes_ComboBox runs SelectDefinition, which saves the settings and lets Load_Report
 * fill the boxes; from then on the boxes are the working copy, and storeInto writes them back.
 * PreviewBarcode turns the boxes into m_preview, the image that printSheets sends to the shared
 * PagePrinter, so a sheet is printed only after a preview has succeeded. m_loading keeps changes
 * the code makes to the list from being taken as the user's choice.
 */
#include "forms/PrintBarcode_Form.h"
#include "forms/ItemDelete.h"

#include "forms/FormControls_Code.h"
#include "forms/Form_Code_KeyFilters.h"
#include "forms/InputBox_Dialog.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/Trap.h"
#include "platform/barcode/BarcodeWriter.h"
#include "platform/print/PagePrinter.h"
#include "settings/Barcode_Class.h"
#include "settings/Barcode_Collection.h"
#include "settings/ItemNameRules.h"
#include "settings/RootSettings.h"
#include "settings/SettingsObject.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "forms/SettingsControlBinding.h"
#include "foundation/AppError.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QThread>
#include <QVBoxLayout>

#include <cmath>

namespace {
// A preview that could not be made says so itself and leaves Print off.
constexpr const char* kPreviewTellsItself = "the preview tells its own failure and leaves Print off";
const QString kPrintBarcodeModule = QStringLiteral("PrintBarcode_Form");
const QString kBlankValueMessage = QStringLiteral("Barcode Value Must Not Be Blank!");

struct BarcodeStyleRow
{
    const char* caption;
    Barcode::WriteFormat format;
    int description; // index into kBarcodeStyleTexts
};

// Addressed only through BarcodeStyleRow::description, so a text put in or taken out in the middle
// shifts the indexes of the texts after it. Adjacent literals join into one entry; only a comma
// ends it.
const char* const kBarcodeStyleTexts[] = {
    "Code 39 - Allowable characters - digits 0-9, the letters A-Z (uppercase only), and the following "
    "symbols: "
    "space, minus (-), plus (+), period (.), dollar sign ($), slash (/), and percent (%).",
    "Code 39 Ext - Allowable characters - digits 0-9, the letters A-Z, a-z, and the following symbols: "
    "space, "
    "minus (-), plus (+), period (.), dollar sign ($), slash (/), and percent (%).",
    "Industry 2 of 5 - Allowable characters - digits 0-9.",
    "Interleaved 2 of 5 - Allowable characters - digits 0-9.",
    "Codabar - Allowable characters - digits 0-9, six symbols including: minus (-), plus (+), period (.), "
    "dollar "
    "sign ($), slash (/), and colon (:), and the following start/stop characters A, B, C and D.",
    "Code 128A - Allowable characters - Digits, uppercase characters, standard ASCII symbols.",
    "Code 128B - Allowable characters - Digits, upper and lower case characters, standard ASCII symbols.",
    "Code 128C - Allowable characters - Digits 0-9.",
    "Code 128 - Allowable characters - Digits, upper and lower case characters, standard ASCII symbols.",
    "UPC-A - Allowable characters - Digits 0-9; You must have 11 or 12 digits.",
    "UPC-E - Allowable characters - Digits 0-9; You must have 6, 10, 11 or 12 digits.",
    "EAN-8 - Allowable characters - Digits 0-9; You must have 7 or 8 digits.",
    "EAN-13 - Allowable characters - Digits 0-9; You must have 12 or 13 digits.",
    "EAN-128 - Allowable characters - Digits, upper and lower case characters, standard ASCII symbols.",
    "Code 93 - Allowable characters - digits 0-9, the letters A-Z (uppercase only), and the following "
    "symbols: "
    "space, minus (-), plus (+), period (.), dollar sign ($), slash (/), and percent (%).",
    "Code 93 Ext - Allowable characters - digits 0-9, the letters A-Z, a-z, and the following symbols: "
    "space, "
    "minus (-), plus (+), period (.), dollar sign ($), slash (/), and percent (%).",
    "Patch code - (1)=Patch I; (2)=Patch II; (3)=Patch III; (4)=Patch IV; (5)=Patch VI; (6)=Patch T.",
};

using WF = Barcode::WriteFormat;
// The row number is the index in BarcodeStyle_ComboBox and the number stored as BarcodeStyle, so
// moving a row changes the meaning of saved definitions; PatchCodeStyle is compared with that same
// index. Narrow and Wide Code 39 give the generator the same format, and so do the four Code 128
// rows, which differ here only in caption and text.
const BarcodeStyleRow kBarcodeStyles[PrintBarcode_Form::StyleCount] = {
    {"Code 39 Narrow", WF::Code39, 0},
    {"Code 39 Extended Narrow", WF::Code39Extended, 1},
    {"Code 39 Wide", WF::Code39, 0},
    {"Code 39 Extended Wide", WF::Code39Extended, 1},
    {"Industrial 2 of 5", WF::Industrial2of5, 2},
    {"Interleaved 2 of 5", WF::Interleaved2of5, 3},
    {"Codabar Rationalized", WF::Codabar, 4},
    {"Code 128A", WF::Code128, 5},
    {"Code 128B", WF::Code128, 6},
    {"Code 128C", WF::Code128, 7},
    {"Code 128", WF::Code128, 8},
    {"UPC-A", WF::UpcA, 9},
    {"UPC-E", WF::UpcE, 10},
    {"EAN-8", WF::Ean8, 11},
    {"EAN-13", WF::Ean13, 12},
    {"EAN-128", WF::Ean128, 13},
    {"Code 93", WF::Code93, 14},
    {"Code 93 Extended", WF::Code93Extended, 15},
    {"Patch Code", WF::PatchCode, 16},
};

// The number a box holds (VB's Val: leading digits, an optional leading minus), 0 for none.
int32_t printBarcodeNumber(const QLineEdit* box)
{
    const QString text = box->text().trimmed();
    qsizetype end = text.startsWith(u'-') ? 1 : 0;
    // At most ten characters are taken, a minus included. "12abc" gives 12 and "-5" gives -5; ten
    // digits beyond the int32 range, such as 9999999999, fail in toInt and give 0, just as blank
    // text does.
    while (end < text.size() && text.at(end).isDigit() && end < 10)
        ++end;
    bool ok = false;
    const int32_t value = text.left(end).toInt(&ok);
    return ok ? value : 0;
}

QLineEdit* barcodeBox(QWidget* owner, const char* name)
{
    auto* box = new QLineEdit(owner);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QPushButton* barcodeButton(QWidget* owner, const char* name, const char* caption)
{
    auto* button = new QPushButton(QString::fromLatin1(caption), owner);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

} // namespace

QString PrintBarcode_Form::StyleCaption(int style)
{
    return style >= 0 && style < StyleCount ? QString::fromLatin1(kBarcodeStyles[style].caption) : QString();
}

QString PrintBarcode_Form::StyleDescription(int style)
{
    return style >= 0 && style < StyleCount
               ? QString::fromLatin1(kBarcodeStyleTexts[kBarcodeStyles[style].description])
               : QString();
}

PrintBarcode_Form::PrintBarcode_Form(QWidget* parent) : QDialog(parent)
{
    setObjectName(kPrintBarcodeModule);
    setWindowTitle(QStringLiteral("Velmora") + QStringLiteral(" - Print Barcode"));
    auto* grid = new QGridLayout(this);

    auto* fields = new QGridLayout;
    int row = 0;
    const auto addRow = [&](const char* label, QWidget* w) {
        fields->addWidget(new QLabel(QString::fromLatin1(label), this), row, 0);
        fields->addWidget(w, row++, 1);
    };
    Barcodes_ComboBox = new QComboBox(this);
    Barcodes_ComboBox->setObjectName(QStringLiteral("Barcodes_ComboBox"));
    addRow("Barcode:", Barcodes_ComboBox);
    BarcodeValue_TextBox = barcodeBox(this, "BarcodeValue_TextBox");
    addRow("Enter the barcode value:", BarcodeValue_TextBox);
    Caption_TextBox = barcodeBox(this, "Caption_TextBox");
    addRow("Caption:", Caption_TextBox);
    BarcodeSuffix_TextBox = barcodeBox(this, "BarcodeSuffix_TextBox");
    Increment_CheckBox = new QCheckBox(QStringLiteral("Inc"), this);
    Increment_CheckBox->setObjectName(QStringLiteral("Increment_CheckBox"));
    auto* suffixRow = new QHBoxLayout;
    suffixRow->addWidget(BarcodeSuffix_TextBox);
    suffixRow->addWidget(Increment_CheckBox);
    fields->addWidget(new QLabel(QStringLiteral("Suffix:"), this), row, 0);
    fields->addLayout(suffixRow, row++, 1);
    BarcodeStyle_ComboBox = new QComboBox(this);
    BarcodeStyle_ComboBox->setObjectName(QStringLiteral("BarcodeStyle_ComboBox"));
    addRow("Choose Barcode Style:", BarcodeStyle_ComboBox);
    StyleDescription_Label = new QLabel(this);
    StyleDescription_Label->setObjectName(QStringLiteral("StyleDescription_Label"));
    StyleDescription_Label->setWordWrap(true);
    StyleDescription_Label->setMinimumHeight(StyleDescription_Label->fontMetrics().lineSpacing() * 4);
    StyleDescription_Label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    fields->addWidget(StyleDescription_Label, row++, 0, 1, 2);
    BarcodeHeight_TextBox = barcodeBox(this, "BarcodeHeight_TextBox");
    addRow("Height:", BarcodeHeight_TextBox);
    BarcodeBarsize_TextBox = barcodeBox(this, "BarcodeBarsize_TextBox");
    addRow("Barsize:", BarcodeBarsize_TextBox);
    BarcodeValueGap_TextBox = barcodeBox(this, "BarcodeValueGap_TextBox");
    addRow("Value Gap:", BarcodeValueGap_TextBox);
    BarcodeFontSize_TextBox = barcodeBox(this, "BarcodeFontSize_TextBox");
    addRow("Text FontSize:", BarcodeFontSize_TextBox);
    PrinterName_Label = new QLabel(this);
    PrinterName_Label->setObjectName(QStringLiteral("PrinterName_Label"));
    addRow("Barcode Printer Driver:", PrinterName_Label);
    BarcodeCopies_TextBox = barcodeBox(this, "BarcodeCopies_TextBox");
    addRow("Copies:", BarcodeCopies_TextBox);
    XOffset_TextBox = barcodeBox(this, "XOffset_TextBox");
    addRow("X Offset:", XOffset_TextBox);
    YOffset_TextBox = barcodeBox(this, "YOffset_TextBox");
    addRow("Y Offset", YOffset_TextBox);
    PrintVertically_CheckBox = new QCheckBox(QStringLiteral("Print Vertically"), this);
    PrintVertically_CheckBox->setObjectName(QStringLiteral("PrintVertically_CheckBox"));
    fields->addWidget(PrintVertically_CheckBox, row++, 1);
    grid->addLayout(fields, 0, 0);

    Preview_Image = new QLabel(this);
    Preview_Image->setObjectName(QStringLiteral("Preview_Image"));
    Preview_Image->setAlignment(Qt::AlignCenter);
    Preview_Image->setMinimumSize(320, 240);
    auto* previewArea = new QScrollArea(this);
    previewArea->setWidget(Preview_Image);
    previewArea->setWidgetResizable(true);
    grid->addWidget(previewArea, 0, 1);

    auto* buttons = new QHBoxLayout;
    New_Button = barcodeButton(this, "New_Button", "New");
    Copy_Button = barcodeButton(this, "Copy_Button", "Copy");
    Delete_Button = barcodeButton(this, "Delete_Button", "Delete");
    Preview_Button = barcodeButton(this, "Preview_Button", "Pre&view");
    Print_Button = barcodeButton(this, "Print_Button", "&Print Barcode");
    Save_Button = barcodeButton(this, "Save_Button", "&Save Barcode");
    SelectPrinter_Button = barcodeButton(this, "SelectPrinter_Button", "&Select Printer");
    Close_Button = barcodeButton(this, "Close_Button", "&Close");
    for (QPushButton* b : {New_Button, Copy_Button, Delete_Button, Preview_Button, Print_Button, Save_Button,
                           SelectPrinter_Button, Close_Button}) {
        // Push buttons in a QDialog are auto-default, so Enter in a text box would click one of
        // them. With this off, Enter does not start a command such as New.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    grid->addLayout(buttons, 1, 0, 1, 2);
    Status_Label = new QLabel(this);
    Status_Label->setObjectName(QStringLiteral("Status_Label"));
    grid->addWidget(Status_Label, 2, 0, 1, 2);

    for (QLineEdit* box :
         {BarcodeSuffix_TextBox, BarcodeHeight_TextBox, BarcodeBarsize_TextBox, BarcodeValueGap_TextBox,
          BarcodeFontSize_TextBox, BarcodeCopies_TextBox, XOffset_TextBox, YOffset_TextBox})
        box->installEventFilter(this);

    connect(Preview_Button, &QPushButton::clicked, this,
            [this] { runCommand([this] { DropResult(PreviewBarcode(), kPreviewTellsItself); }); });
    connect(Print_Button, &QPushButton::clicked, this, [this] { PrintBarcode(); });
    connect(Save_Button, &QPushButton::clicked, this, [this] { runCommand([this] { SaveBarcode(); }); });
    connect(New_Button, &QPushButton::clicked, this, [this] { runCommand([this] { AddBarcode(false); }); });
    connect(Copy_Button, &QPushButton::clicked, this, [this] { runCommand([this] { AddBarcode(true); }); });
    connect(Delete_Button, &QPushButton::clicked, this,
            [this] { runCommand([this] { Delete_Button_Click(); }); });
    connect(SelectPrinter_Button, &QPushButton::clicked, this,
            [this] { runCommand([this] { SelectPrinter_Button_Click(); }); });
    connect(Close_Button, &QPushButton::clicked, this, &QDialog::reject);
    connect(BarcodeStyle_ComboBox, &QComboBox::currentIndexChanged, this,
            [this](int index) { ApplyStyle(index); });
    connect(Barcodes_ComboBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_loading) SelectDefinition(index);
    });

    TrapAndGoOn(kPrintBarcodeModule, QStringLiteral("Form_Load"), [this] {
        FormControls_Code::PositionFormFromSettings(*this, QLatin1StringView(PositionKey), false);
        UserSettings_Class& user = RequireUserSettings();
        // Adding the first name to an empty box makes it current and sends currentIndexChanged.
        // Without the flag the first definition would be taken as a choice and overwrite
        // LastBarcodeName before it is read below.
        m_loading = true;
        for (int i = 0; i < StyleCount; ++i)
            BarcodeStyle_ComboBox->addItem(StyleCaption(i));
        if (Barcode_Class* current = RequireSettings().CurrentBarcode())
            BarcodeStyle_ComboBox->setCurrentIndex(std::clamp(current->BarcodeStyle(), 0, StyleCount - 1));
        Barcodes_ComboBox->addItems(user.Barcodes().names());
        m_loading = false;
        const int index = Barcodes_ComboBox->findText(user.LastBarcodeName(), Qt::MatchFixedString);
        // setCurrentIndex sends no signal when the index does not change. The first name is
        // already current after addItems, so when it is the wanted one it has to be loaded by
        // hand.
        if (index >= 0 && index == Barcodes_ComboBox->currentIndex())
            SelectDefinition(index);
        else
            Barcodes_ComboBox->setCurrentIndex(index);
    });
}

void PrintBarcode_Form::done(int result)
{
    TrapAndGoOn(kPrintBarcodeModule, QStringLiteral("Form_Unload"),
                [this] { FormControls_Code::SaveFormPosition(*this, QLatin1StringView(PositionKey)); });
    QDialog::done(result);
}

// Opens the form on given values. The constructor has already tried to load the last used
// definition, so a name that is not found leaves that selection in place. The preview is made
// before the form is shown.
void PrintBarcode_Form::DisplayBarcode(const QString& definitionName, const QString& barcodeValue,
                                       const QString& captionText, QWidget* parent)
{
    PrintBarcode_Form form(parent);
    TrapAndGoOn(kPrintBarcodeModule, QStringLiteral("DisplayBarcode"), [&] {
        const int index = form.Barcodes_ComboBox->findText(definitionName, Qt::MatchFixedString);
        if (index >= 0) form.Barcodes_ComboBox->setCurrentIndex(index);
        // Set after the definition is picked, because Load_Report fills the value box from the
        // stored definition and would overwrite it.
        form.BarcodeValue_TextBox->setText(barcodeValue);
        form.Caption_TextBox->setText(captionText);
        form.runCommand([&form] { DropResult(form.PreviewBarcode(), kPreviewTellsItself); });
    });
    ShowModal(form);
}

bool PrintBarcode_Form::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Keys without printable text, such as Backspace, Enter and the arrows, go through
        // untouched. Returning true swallows a key for which the filter gives 0.
        if (!text.isEmpty() && text.at(0).isPrint()) {
            const int32_t key = text.at(0).unicode();
            auto* box = qobject_cast<QLineEdit*>(watched);
            if (box == BarcodeFontSize_TextBox || box == XOffset_TextBox || box == YOffset_TextBox)
                return Form_Code::FilterKeySignedInteger(key, *box, true) == 0;
            if (box) return Form_Code::FilterKeyDigits(key, true) == 0;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Runs one command with the wait pointer shown and setCommandButtonsEnabled(false) in force, which
// matters because printSheets handles events between sheets. Calls must not be nested: the inner
// one would switch the buttons on while the outer one still runs.
template <typename Fn> void PrintBarcode_Form::runCommand(Fn&& fn)
{
    ScreenPointer::Scope hourglass;
    setCommandButtonsEnabled(false);
    fn();
    setCommandButtonsEnabled(true);
}

void PrintBarcode_Form::setCommandButtonsEnabled(bool on)
{
    for (QPushButton* b :
         {New_Button, Copy_Button, Delete_Button, Preview_Button, SelectPrinter_Button, Close_Button})
        b->setEnabled(on);
    // Print stays off after a refused barcode, even when the other buttons come back, until a
    // later PreviewBarcode succeeds and clears m_previewFailed.
    Print_Button->setEnabled(on && !m_previewFailed);
}

QString PrintBarcode_Form::valueText() const
{
    // Joined without trimming or a separator: value "INV" and suffix "007" encode as "INV007".
    return BarcodeValue_TextBox->text() + BarcodeSuffix_TextBox->text();
}

// Makes the entry at index the current definition. Box changes that were not saved are not stored
// here; Load_Report replaces them. The order matters: first the save of the old state, then the
// new name, then the load, and last a second save that writes the name. An index of -1, sent when
// the selection is cleared, is ignored.
void PrintBarcode_Form::SelectDefinition(int index)
{
    if (index < 0) return;
    const QString proc = QStringLiteral("Barcodes_ComboBox_Click");
    UserSettings_Class& user = RequireUserSettings();
    // What the definitions hold goes to the file before another is shown; one not stored is said.
    Err::clear();
    // The error is cleared beforehand so that a description shown here does not stem from an
    // earlier failure. When user.Save fails, the definitions are not saved either, because &&
    // stops there.
    if (!TrapOr(kPrintBarcodeModule, proc, false, [&] { return user.Save(false) && user.Barcodes().Save(true); }))
        SettingsBinding::TellNotSaved(QStringLiteral("The barcode settings"), Err::current().description);
    TrapAndGoOn(kPrintBarcodeModule, proc, [&] { user.setLastBarcodeName(Barcodes_ComboBox->itemText(index)); });
    m_selectedName = user.LastBarcodeName();
    if (Barcode_Class* barcode = RequireSettings().CurrentBarcode()) Load_Report(*barcode);
    Err::clear();
    if (!TrapOr(kPrintBarcodeModule, proc, false, [&] { return user.Save(false); }))
        SettingsBinding::TellNotSaved(QStringLiteral("The barcode chosen"), Err::current().description);
}

void PrintBarcode_Form::Load_Report(Barcode_Class& barcode)
{
    // Each box is filled in a trapped step of its own, so a setting that cannot be read costs only
    // its own box and the rest are still loaded.
    const auto step = [&](auto&& fn) { TrapAndGoOn(kPrintBarcodeModule, QStringLiteral("Load_Report"), fn); };
    step([&] { BarcodeValue_TextBox->setText(barcode.BarcodeValue()); });
    step([&] { BarcodeSuffix_TextBox->setText(barcode.BarcodeSuffix()); });
    step([&] {
        const int style = barcode.BarcodeStyle();
        // An unknown style shows as no selection. ApplyStyle is called outright because
        // setCurrentIndex sends no signal when the index stays the same, and the description and
        // the patch code's bar size must be set in that case too.
        BarcodeStyle_ComboBox->setCurrentIndex(style >= 0 && style < StyleCount ? style : -1);
        ApplyStyle(BarcodeStyle_ComboBox->currentIndex());
    });
    step([&] { BarcodeHeight_TextBox->setText(QString::number(barcode.BarcodeHeight())); });
    step([&] {
        // The patch code style has set the bar size already.
        if (BarcodeStyle_ComboBox->currentIndex() != PatchCodeStyle)
            BarcodeBarsize_TextBox->setText(QString::number(barcode.BarcodeBarsize()));
    });
    step([&] { BarcodeValueGap_TextBox->setText(QString::number(barcode.BarcodeValueGap())); });
    step([&] { BarcodeFontSize_TextBox->setText(QString::number(barcode.BarcodeTextFontSize())); });
    step([&] { BarcodeCopies_TextBox->setText(QString::number(barcode.BarcodePrinterCopies())); });
    step([&] { PrintVertically_CheckBox->setChecked(barcode.BarCodePrintVertically()); });
    step([&] { XOffset_TextBox->setText(QString::number(barcode.BarcodePrinterXOffset())); });
    step([&] { YOffset_TextBox->setText(QString::number(barcode.BarcodePrinterYOffset())); });
    step([&] { Increment_CheckBox->setChecked(barcode.BarcodeIncrementSuffix()); });
    step([&] {
        const int number = barcode.BarcodePrinterNumber();
        // The printer must both be accepted and be the one now selected; otherwise the default
        // printer is taken. The printer is shared through PagePrinter, so loading a definition
        // changes it beyond this form.
        if (!PagePrinter::selectPrinterNumber(number) || PagePrinter::printerNumber() != number)
            PagePrinter::selectDefaultPrinter();
        ShowPrinterName();
    });
}

void PrintBarcode_Form::ApplyStyle(int style)
{
    StyleDescription_Label->setText(StyleDescription(style));
    if (style == PatchCodeStyle) BarcodeBarsize_TextBox->setText(QStringLiteral("5"));
}

void PrintBarcode_Form::ShowPrinterName()
{
    PrinterName_Label->setText(PagePrinter::printer().printerName());
}

void PrintBarcode_Form::FillBlankBoxes()
{
    // Only boxes that are blank after trimming get a default; a typed 0 stays. This runs before
    // printing and saving, so that a blank box counts there as its default and not as the 0 that
    // printBarcodeNumber reads from it.
    const std::pair<QLineEdit*, const char*> blanks[] = {
        {BarcodeHeight_TextBox, "100"},  {BarcodeBarsize_TextBox, "5"}, {BarcodeValueGap_TextBox, "3"},
        {BarcodeFontSize_TextBox, "36"}, {BarcodeCopies_TextBox, "1"},  {XOffset_TextBox, "0"},
        {YOffset_TextBox, "0"}};
    for (const auto& [box, text] : blanks)
        if (box->text().trimmed().isEmpty()) box->setText(QString::fromLatin1(text));
}

// Height in pixels of the white band for the caption, taking the font size as points of 1/72 inch
// at 100 pixels per inch: 36 gives 50, and 12 gives 16.67, rounded to 17.
int PrintBarcode_Form::CaptionBandHeight(int fontSize)
{
    return int(std::lround(100.0 * fontSize / 72.0));
}

// Counts a suffix on by one and keeps its width where it can: "007" gives "008", "099" gives
// "100", and "999" grows to "1000". Text with other characters keeps only its leading number,
// padded to the old length: "12A" gives "013".
QString PrintBarcode_Form::IncreasedSuffix(const QString& suffix)
{
    const QString text = suffix.trimmed();
    bool digits = !text.isEmpty();
    for (QChar c : text)
        digits = digits && c >= u'0' && c <= u'9';
    if (digits) {
        // Add one digit by digit, so that a suffix of any length counts on.
        QString out = text;
        // Works from the right: a 9 becomes 0 and carries to the left, and the first other digit
        // goes up by one and ends the work. Only a text of nothing but nines leaves the loop, and
        // it then needs the extra 1 in front.
        for (qsizetype i = out.size() - 1; i >= 0; --i) {
            if (out[i] != u'9') {
                out[i] = QChar(out[i].unicode() + 1);
                return out;
            }
            out[i] = u'0';
        }
        return QLatin1Char('1') + out;
    }
    // Otherwise its leading digits count, as a number read from text does.
    qsizetype end = 0;
    // Nine digits at most, so the conversion cannot overflow. With no leading digit the number is
    // 0 and the result is 1, padded to length.
    while (end < text.size() && text.at(end).isDigit() && end < 9)
        ++end;
    const QString number = QString::number(text.left(end).toLongLong() + 1);
    return number.rightJustified(text.size(), u'0');
}

// Makes m_preview from the boxes and shows it; the result is true only when the generator gave an
// image. A blank value and suffix are turned away first, leaving the earlier image and
// m_previewFailed as they were.
bool PrintBarcode_Form::PreviewBarcode()
{
    if (BarcodeValue_TextBox->text().trimmed().isEmpty() &&
        BarcodeSuffix_TextBox->text().trimmed().isEmpty()) {
        MsgBox(kBlankValueMessage, MsgBoxStyle::Critical);
        return false;
    }
    Barcode::WriteOptions options;
    const int style = BarcodeStyle_ComboBox->currentIndex();
    options.format = kBarcodeStyles[style >= 0 && style < StyleCount ? style : 3].format;
    options.barHeight = printBarcodeNumber(BarcodeHeight_TextBox);
    options.barWidth = printBarcodeNumber(BarcodeBarsize_TextBox);
    options.valueGap = printBarcodeNumber(BarcodeValueGap_TextBox);
    options.fontSize = printBarcodeNumber(BarcodeFontSize_TextBox);
    QString error;
    // A null image is how the generator reports a refusal. The old preview is dropped then, so
    // that an image that no longer fits the boxes is not left on show, and the raised flag keeps
    // Print off.
    const QImage barcode = Barcode::writeBarcode(valueText(), options, &error);
    if (barcode.isNull()) {
        MsgBox(error, MsgBoxStyle::Critical);
        m_preview = QImage();
        Preview_Image->clear();
        m_previewFailed = true;
        return false;
    }
    m_previewFailed = false;
    // The bare barcode is stored first. If composing the caption fails in the trapped step, this
    // image remains and the preview still counts as made.
    m_preview = barcode;
    TrapAndGoOn(kPrintBarcodeModule, QStringLiteral("Preview_Button_Click"), [&] {
        const QString caption = Caption_TextBox->text();
        if (caption.isEmpty()) return;
        // The band is added above the bars, so the caption does not cover them: with font size 36,
        // a barcode of 400 by 150 becomes 400 by 200 and is drawn from y = 50. A negative font
        // size gives no band.
        const int band = std::max(0, CaptionBandHeight(options.fontSize));
        QImage composed(barcode.width(), barcode.height() + band, QImage::Format_Grayscale8);
        composed.setDotsPerMeterX(barcode.dotsPerMeterX());
        composed.setDotsPerMeterY(barcode.dotsPerMeterY());
        composed.fill(Qt::white);
        QPainter painter(&composed);
        painter.drawImage(0, band, barcode);
        if (band > 2) {
            QFont font(QStringLiteral("Times New Roman"));
            font.setPixelSize(
                std::max(1, int(std::lround(options.fontSize * double(Barcode::kTextDpi) / 72.0))));
            font.setBold(false);
            font.setItalic(false);
            painter.setFont(font);
            painter.setPen(Qt::black);
            const QRect area(1, 1, composed.width() - 2, band - 2);
            painter.fillRect(area, Qt::white);
            painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("     ") + caption);
        }
        painter.end();
        m_preview = composed;
    });
    // The whole sheet in view: a barcode larger than the preview is shown smaller.
    QPixmap shown = QPixmap::fromImage(m_preview);
    // The room is measured on the label's parent, the scroll area's viewport, because the label
    // itself can grow with the pixmap it holds. Only the copy on screen is scaled; m_preview keeps
    // its full size for the printer.
    const QSize room =
        Preview_Image->parentWidget() ? Preview_Image->parentWidget()->size() : Preview_Image->size();
    if (!shown.isNull() && room.isValid() && (shown.width() > room.width() || shown.height() > room.height()))
        shown = shown.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    Preview_Image->setPixmap(shown);
    return true;
}

// Tells whether the sheets were printed with settings the definition does not hold yet;
// printSheets then saves all boxes. Value, suffix and font size are not compared, so a change to
// those alone does not lead to that save.
bool PrintBarcode_Form::printSettingsDiffer(Barcode_Class& barcode)
{
    return barcode.BarcodePrinterNumber() != PagePrinter::printerNumber() ||
           barcode.BarcodeStyle() != BarcodeStyle_ComboBox->currentIndex() ||
           barcode.BarcodeHeight() != printBarcodeNumber(BarcodeHeight_TextBox) ||
           barcode.BarcodeBarsize() != printBarcodeNumber(BarcodeBarsize_TextBox) ||
           barcode.BarcodeValueGap() != printBarcodeNumber(BarcodeValueGap_TextBox) ||
           barcode.BarCodePrintVertically() != PrintVertically_CheckBox->isChecked() ||
           barcode.BarcodePrinterXOffset() != printBarcodeNumber(XOffset_TextBox) ||
           barcode.BarcodePrinterYOffset() != printBarcodeNumber(YOffset_TextBox) ||
           barcode.BarcodePrinterCopies() != printBarcodeNumber(BarcodeCopies_TextBox) ||
           barcode.BarcodeIncrementSuffix() != Increment_CheckBox->isChecked();
}

void PrintBarcode_Form::PrintBarcode()
{
    // Blank boxes are filled first, so an empty copies box means one copy; a typed 0 or text
    // without a leading number is refused below. Both checks come before runCommand, so a refusal
    // leaves the buttons alone.
    FillBlankBoxes();
    if (valueText().trimmed().isEmpty() && BarcodeSuffix_TextBox->text().trimmed().isEmpty()) {
        MsgBox(kBlankValueMessage, MsgBoxStyle::Critical);
        return;
    }
    if (printBarcodeNumber(BarcodeCopies_TextBox) <= 0) {
        MsgBox(QStringLiteral("Copies To Print Must Be Greater Than 0!"), MsgBoxStyle::Exclamation);
        return;
    }
    runCommand([this] { printSheets(); });
}

void PrintBarcode_Form::printSheets()
{
    // The image is made anew because the boxes may have changed since the last preview. On a
    // refusal the printer has not been touched yet.
    if (!PreviewBarcode()) return;
    const int copies = printBarcodeNumber(BarcodeCopies_TextBox);
    QPrinter& printer = PagePrinter::printer();
    // The orientation is the cover sheets' own: page printing gets the printer back as it was.
    const QPageLayout::Orientation before = printer.pageLayout().orientation();
    // A scope guard, not an owner: the deleter only sets the orientation back, on every way out of
    // this method. It is declared before sheets and therefore runs after sheets is destroyed.
    const std::unique_ptr<void, std::function<void(void*)>> restoreOrientation(
        &printer, [before](void* p) { static_cast<QPrinter*>(p)->setPageOrientation(before); });
    printer.setPageOrientation(PrintVertically_CheckBox->isChecked() ? QPageLayout::Landscape
                                                                     : QPageLayout::Portrait);
    PagePrinter sheets;
    QString error;
    if (!sheets.begin(&error)) {
        MsgBox(error, MsgBoxStyle::Critical);
        return;
    }
    // Offsets and the natural size are in the generator's pixels.
    const double scale = double(printer.resolution()) / Barcode::kNaturalDpi;
    // The scale turns generator pixels into printer pixels. On a printer with four times
    // kNaturalDpi, an X offset of 20 becomes 80; negative offsets move the image left or up.
    const QPoint at(int(std::lround(printBarcodeNumber(XOffset_TextBox) * scale)),
                    int(std::lround(printBarcodeNumber(YOffset_TextBox) * scale)));
    const bool increment = Increment_CheckBox->isChecked();
    bool printed = true, refused = false;
    // With three copies, counting on, and suffix "007", the sheets carry 007, 008 and 009. The
    // loop ends early when the printer fails (printed) or the generator refuses the next number
    // (refused). The two are kept apart because after a refusal the job still counts as printed
    // and its settings are saved.
    for (int copy = 1; copy <= copies && printed && !refused; ++copy) {
        // Each sheet after the first starts a new one (so a run the generator stops ends
        // without an empty sheet).
        if (copy > 1 && !sheets.newPage(&error)) {
            printed = false;
            break;
        }
        QRect target;
        if (!Caption_TextBox->text().isEmpty()) {
            // As large as the printable area allows, at the sheet's own proportions (as the
            // preview shows it): stretched to the page's shape, bars and caption would be
            // drawn out of proportion.
            const QSize page = sheets.printableSize();
            // One pixel is held back on each axis. An image of 400 by 200 on a printable area of
            // 2000 by 3000 is limited by the width and becomes 1999 by 999.
            target = QRect(
                at, m_preview.size().scaled(QSize(page.width() - 1, page.height() - 1), Qt::KeepAspectRatio));
        } else {
            target = QRect(at, QSize(int(std::lround(m_preview.width() * scale)),
                                     int(std::lround(m_preview.height() * scale))));
        }
        printed = sheets.drawImage(m_preview, target, &error);
        Status_Label->setText(QStringLiteral("Last Barcode Printed = ") +
                              BarcodeValue_TextBox->text().trimmed() +
                              BarcodeSuffix_TextBox->text().trimmed());
        QCoreApplication::processEvents();
        if (copies > 1) QThread::msleep(100);
        // Counts on only between sheets; the step after the last sheet waits until the job has
        // ended well. The preview must be made again, since the loop prints m_preview and does not
        // read the box.
        if (printed && increment && !BarcodeSuffix_TextBox->text().trimmed().isEmpty() && copy < copies) {
            BarcodeSuffix_TextBox->setText(IncreasedSuffix(BarcodeSuffix_TextBox->text()));
            // The generator refused the next number (its message was shown): the sheets
            // printed so far stand, and the box keeps the number that was not printed.
            if (!PreviewBarcode()) refused = true;
        }
    }
    const bool ended = sheets.end();
    if (!printed || !ended) {
        MsgBox(error.isEmpty() ? QStringLiteral("The barcode sheets could not be printed.") : error,
               MsgBoxStyle::Critical);
        return;
    }
    // The box now offers the first number not yet printed: after 007 to 009 it shows 010. After a
    // refusal it already holds the unprinted number and must not move past it.
    if (increment && !refused && !BarcodeSuffix_TextBox->text().trimmed().isEmpty())
        BarcodeSuffix_TextBox->setText(IncreasedSuffix(BarcodeSuffix_TextBox->text()));
    Barcode_Class* barcode = RequireSettings().CurrentBarcode();
    if (!barcode) return;
    if (printSettingsDiffer(*barcode)) {
        SaveBarcode();
    } else if (increment) {
        // The counted-on suffix is kept for the next run (and the next session) even when
        // no other setting changed.
        Err::clear();
        bool saved = false;
        if (!Trap(kPrintBarcodeModule, QStringLiteral("SaveBarcode"), [&] {
                AutoModeScope<Barcode_Class> autoSave(*barcode, false, true);
                barcode->setBarcodeSuffix(BarcodeSuffix_TextBox->text());
                saved = barcode->ForceSave();
            }) ||
            !saved)
            SettingsBinding::TellNotSaved(QStringLiteral("The barcode's next suffix"), Err::current().description);
    }
}

bool PrintBarcode_Form::storeInto(Barcode_Class& barcode)
{
    AutoModeScope<Barcode_Class> autoSave(barcode, false, true);
    bool stored = true;
    // Unlike in Load_Report, a failed step is remembered here: the remaining fields are still set
    // and saved, but the method returns false and SaveBarcode tells the user.
    const auto step = [&](auto&& fn) {
        if (!Trap(kPrintBarcodeModule, QStringLiteral("SaveBarcode"), fn)) stored = false;
    };
    step([&] { barcode.setBarcodeValue(BarcodeValue_TextBox->text()); });
    step([&] { barcode.setBarcodeSuffix(BarcodeSuffix_TextBox->text()); });
    step([&] { barcode.setBarcodeStyle(BarcodeStyle_ComboBox->currentIndex()); });
    step([&] { barcode.setBarcodeHeight(printBarcodeNumber(BarcodeHeight_TextBox)); });
    step([&] { barcode.setBarcodeBarsize(printBarcodeNumber(BarcodeBarsize_TextBox)); });
    step([&] { barcode.setBarcodeValueGap(printBarcodeNumber(BarcodeValueGap_TextBox)); });
    step([&] { barcode.setBarcodeTextFontSize(printBarcodeNumber(BarcodeFontSize_TextBox)); });
    // Comes from the shared printer, as the form has only a label for it. This is where a printer
    // picked in the print dialog enters the definition.
    step([&] { barcode.setBarcodePrinterNumber(PagePrinter::printerNumber()); });
    step([&] { barcode.setBarCodePrintVertically(PrintVertically_CheckBox->isChecked()); });
    step([&] { barcode.setBarcodePrinterXOffset(printBarcodeNumber(XOffset_TextBox)); });
    step([&] { barcode.setBarcodePrinterYOffset(printBarcodeNumber(YOffset_TextBox)); });
    step([&] { barcode.setBarcodePrinterCopies(printBarcodeNumber(BarcodeCopies_TextBox)); });
    step([&] { barcode.setBarcodeIncrementSuffix(Increment_CheckBox->isChecked()); });
    // Comes last so that one write covers all fields. It is tried even when an earlier step
    // failed, and cannot turn stored back to true.
    step([&] {
        if (!barcode.ForceSave()) stored = false;
    });
    return stored;
}

void PrintBarcode_Form::SaveBarcode()
{
    // A text the settings file cannot hold is refused before anything is stored.
    if (SettingsBinding::RefuseUnstorableBox(this)) return;
    // Done before storing, so that a blank height is saved as 100 and not as 0.
    FillBlankBoxes();
    Err::clear();
    if (Barcode_Class* barcode = RequireSettings().CurrentBarcode(); barcode && !storeInto(*barcode))
        SettingsBinding::TellNotSaved(QStringLiteral("The barcode ") + barcode->name(), Err::current().description);
}

// Asks for a name and makes a definition, for a copy from the one last used. The checks leave the
// lambda with a plain return, so a refused name gets its own message and not the one for a failure
// at the end. The name goes into the list only after AddNew has succeeded.
void PrintBarcode_Form::AddBarcode(bool copy)
{
    const QString proc = QStringLiteral("AddBarcode");
    Err::clear();
    if (!Trap(kPrintBarcodeModule, proc, [&] {
        UserSettings_Class& user = RequireUserSettings();
        Barcode_Collection& barcodes = user.Barcodes();
        const QString current = user.LastBarcodeName();
        const QString proposal = copy ? ItemNameRules::ProposeCopyName(current, barcodes.names()) : QString();
        const QString name = ItemNameRules::CleanTypedName(
            InputBox(this, QStringLiteral("Enter a barcode name for these settings"),
                     QStringLiteral("Save barcode As"), proposal));
        if (name.isEmpty()) return;
        if (const QString problem =
                ItemNameRules::NameProblem(QStringLiteral("barcode"), name, barcodes.names());
            !problem.isEmpty()) {
            MsgBox(problem, MsgBoxStyle::Exclamation);
            return;
        }
        // A definition the settings did not take is not listed as made.
        if (!barcodes.AddNew(name, copy ? current : QString())) {
            SettingsBinding::TellNotSaved(QStringLiteral("The barcode ") + name, Err::current().description);
            return;
        }
        m_loading = true;
        Barcodes_ComboBox->addItem(name);
        m_loading = false;
        Barcodes_ComboBox->setCurrentIndex(Barcodes_ComboBox->count() - 1);
        SaveBarcode();
    }))
        SettingsBinding::TellNotSaved(QStringLiteral("The new barcode"), Err::current().description);
}

void PrintBarcode_Form::Delete_Button_Click()
{
    Err::clear();
    if (!Trap(kPrintBarcodeModule, QStringLiteral("Delete_Button_Click"), [&] {
        const QString name = Barcodes_ComboBox->currentText();
        if (!ItemDelete::ConfirmItemDelete(QStringLiteral("Barcode"), name, false)) return;
        // A delete that was not written leaves the barcode sheet in the list.
        if (!RequireUserSettings().Barcodes().Remove(name, true)) {
            SettingsBinding::TellNotSaved(QStringLiteral("The barcode ") + name, Err::current().description,
                                          true);
            return;
        }
        const int index = Barcodes_ComboBox->currentIndex();
        // Removing the current entry makes the box pick another by itself, which would run
        // SelectDefinition halfway through; the flag holds that off.
        m_loading = true;
        Barcodes_ComboBox->removeItem(index);
        // Clearing the selection makes the setCurrentIndex below a real change, so its signal
        // loads the neighbour. Deleting entry 3 selects entry 2; deleting entry 0 selects the new
        // entry 0, which could otherwise be current already and load nothing. On an emptied list
        // nothing is selected and the boxes keep their text.
        Barcodes_ComboBox->setCurrentIndex(-1);
        m_loading = false;
        Barcodes_ComboBox->setCurrentIndex(std::max(0, index - 1));
    }))
        SettingsBinding::TellNotSaved(QStringLiteral("The barcode"), Err::current().description, true);
}

void PrintBarcode_Form::SelectPrinter_Button_Click()
{
    // The dialog works directly on the shared printer, so its result is not looked at and the
    // label is simply read again. The definition itself keeps its old printer until it is saved or
    // printed.
    QPrintDialog dialog(&PagePrinter::printer(), this);
    ShowModal(dialog);
    ShowPrinterName();
}
