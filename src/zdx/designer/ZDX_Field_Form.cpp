#include "zdx/designer/ZDX_Field_Form.h"

#include "forms/FormControls_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/Trap.h"
#include "platform/imaging/ImageControl.h"
#include "recognition/BCR_Code.h"
#include "recognition/OCRGlobals.h"
#include "recognition/OCR_Code_ValidateZone.h"
#include "recognition/OCR_Code_ZonePipeline.h"
#include "recognition/OCR_Code_ZoneReader.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "settings/ZDX_TemplatePages.h"
#include "zdx/designer/DefineZones_Code.h"
#include "zdx/designer/ZDXDesignerGlobals.h"
#include "zdx/designer/ZDX_Form.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
const QString kFieldFormModule = QStringLiteral("ZDX_Field_Form");
const QString kFieldFormPositionKey = QStringLiteral("ZDXRules");
enum FieldFormTab { kFormatTab = 0, kZoneTab = 1, kBarcodeTab = 2, kRecognitionTab = 3 };

const char* const kFieldFormBarcodeTypes[] = {"UNKNOWN",
                                              "INDUSTRY 2 OF 5",
                                              "INTLEAVED 2 OF 5",
                                              "IATA 2 OF 5",
                                              "DATALOGIC 2 OF 5",
                                              "BCD MATRIX",
                                              "CODE 32",
                                              "CODE 39",
                                              "CODE 39 EXTENDED",
                                              "CODABAR 2",
                                              "CODE 93",
                                              "CODE 128",
                                              "EAN 13",
                                              "EAN 8",
                                              "UPCA",
                                              "UPCE",
                                              "ADD 5",
                                              "ADD 2",
                                              "UCC128/EAN128",
                                              "PATCH CODE",
                                              "POSTNET"};

QStringList fieldFormFormats(int type)
{
    if (type == 1)
        return {QStringLiteral("999"),
                QStringLiteral("999.99"),
                QStringLiteral("999.9999"),
                QStringLiteral("99:99"),
                QStringLiteral("9P9P9P9"),
                QStringLiteral("99 9999 9999"),
                QStringLiteral("9999 999 999"),
                QStringLiteral("999 999"),
                QStringLiteral("999 999 999"),
                QStringLiteral("99 999 999 999"),
                QStringLiteral("9999 9999 9999 9999"),
                QStringLiteral("9999 999999 99999")};
    if (type == 2)
        return QStringLiteral(
                   "DDMMYY|MMDDYY|YYMMDD|YYDDMM|DD-MM-YY|MM-DD-YY|YY-MM-DD|YY-DD-MM|DD/MM/YY|MM/DD/YY|"
                   "YY/MM/DD|YY/DD/MM|DDMMYYYY|MMDDYYYY|YYYYMMDD|YYYYDDMM|DD-MM-YYYY|MM-DD-YYYY|"
                   "YYYY-MM-DD|YYYY-DD-MM|DD/MM/YYYY|MM/DD/YYYY|YYYY/MM/DD|YYYY/DD/MM|DDMMMYY|DDMMMYYYY")
            .split(QLatin1Char('|'));
    return {QStringLiteral("All"), QStringLiteral("A-Z"), QStringLiteral("A-Z,Punc"),
            QStringLiteral("A-Z,0-9"), QStringLiteral("A-Z,0-9,Punc")};
}

QLineEdit* ruleBox(const QString& name)
{
    auto* box = new QLineEdit;
    box->setObjectName(name);
    return box;
}

QCheckBox* ruleCheck(const QString& caption, const QString& name)
{
    auto* box = new QCheckBox(caption);
    box->setObjectName(name);
    return box;
}

QList<QRadioButton*> ruleOptions(QGroupBox* frame, const QString& stem, const QStringList& captions)
{
    auto* group = new QButtonGroup(frame);
    auto* layout = new QHBoxLayout(frame);
    QList<QRadioButton*> out;
    for (int i = 0; i < captions.size(); ++i) {
        auto* option = new QRadioButton(captions[i]);
        option->setObjectName(stem + QStringLiteral("_%1").arg(i));
        group->addButton(option, i);
        layout->addWidget(option);
        out << option;
    }
    return out;
}

int checkedOption(const QList<QRadioButton*>& options)
{
    for (int i = 0; i < options.size(); ++i)
        if (options[i]->isChecked()) return i;
    return -1;
}

// A numeric box's whole number, an empty box first taking its default text.
int32_t ruleNumber(QLineEdit* box, const char* emptyText)
{
    if (box->text().trimmed().isEmpty()) box->setText(QLatin1String(emptyText));
    return box->text().trimmed().toInt();
}

// A percentage box: empty or above 100 takes the default.
int32_t rulePercent(QLineEdit* box, const char* defaultText)
{
    if (box->text().trimmed().isEmpty() || box->text().trimmed().toInt() >= 101)
        box->setText(QLatin1String(defaultText));
    return box->text().trimmed().toInt();
}

bool isWholeNumber(const QString& text)
{
    int32_t v = 0;
    return DefineZones_Code::ParsePixelCount(text, &v);
}

QString fieldFormAppTitle()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("Velmora") : name;
}
} // namespace

ZDX_Field_Form::ZDX_Field_Form(ZDX_Form* admin, QWidget* parent) : QDialog(parent), m_admin(admin)
{
    setObjectName(QStringLiteral("ZDX_Field_Form"));
    setWindowTitle(QStringLiteral("Velmora - ZDX Field Settings"));
    auto* layout = new QVBoxLayout(this);
    Rule_SSTab = new QTabWidget;
    Rule_SSTab->setObjectName(QStringLiteral("Rule_SSTab"));
    layout->addWidget(Rule_SSTab, 1);

    // Format
    auto* format = new QWidget;
    auto* formatLayout = new QVBoxLayout(format);
    auto* field = new QGroupBox(QStringLiteral("Field"));
    auto* fieldForm = new QFormLayout(field);
    Field_Name_Textbox = ruleBox(QStringLiteral("Field_Name_Textbox"));
    Mandatory_Checkbox = ruleCheck(QStringLiteral("Mandatory"), QStringLiteral("Mandatory_Checkbox"));
    DisableDataEntry_Checkbox =
        ruleCheck(QStringLiteral("Disable Data Entry"), QStringLiteral("DisableDataEntry_Checkbox"));
    fieldForm->addRow(QStringLiteral("Name:"), Field_Name_Textbox);
    fieldForm->addRow(Mandatory_Checkbox);
    fieldForm->addRow(DisableDataEntry_Checkbox);
    formatLayout->addWidget(field);
    auto* data = new QGroupBox(QStringLiteral("Data Settings"));
    auto* dataLayout = new QVBoxLayout(data);
    auto* type = new QGroupBox(QStringLiteral("Type"));
    optZoneType =
        ruleOptions(type, QStringLiteral("optZoneType"),
                    {QStringLiteral("Alpha-Numeric"), QStringLiteral("Numeric"), QStringLiteral("Date")});
    auto* letterCase = new QGroupBox(QStringLiteral("Case"));
    optCase = ruleOptions(letterCase, QStringLiteral("optCase"),
                          {QStringLiteral("None"), QStringLiteral("Upper"), QStringLiteral("Lower"),
                           QStringLiteral("Title"), QStringLiteral("Sentence")});
    dataLayout->addWidget(type);
    dataLayout->addWidget(letterCase);
    auto* dataForm = new QFormLayout;
    ZDXMinLength_TextBox = ruleBox(QStringLiteral("ZDXMinLength_TextBox"));
    ZDXMaxLength_TextBox = ruleBox(QStringLiteral("ZDXMaxLength_TextBox"));
    ZDXRangeFrom_TextBox = ruleBox(QStringLiteral("ZDXRangeFrom_TextBox"));
    ZDXRangeTo_TextBox = ruleBox(QStringLiteral("ZDXRangeTo_TextBox"));
    ZDXFillZeros_TextBox = ruleBox(QStringLiteral("ZDXFillZeros_TextBox"));
    dataForm->addRow(QStringLiteral("Minimum Length:"), ZDXMinLength_TextBox);
    dataForm->addRow(QStringLiteral("Maximum Length:"), ZDXMaxLength_TextBox);
    dataForm->addRow(QStringLiteral("Range From:"), ZDXRangeFrom_TextBox);
    dataForm->addRow(QStringLiteral("Range To:"), ZDXRangeTo_TextBox);
    dataForm->addRow(QStringLiteral("Fill Zeros:"), ZDXFillZeros_TextBox);
    ZDXFormat_ComboBox = new QComboBox;
    ZDXFormat_ComboBox->setObjectName(QStringLiteral("ZDXFormat_ComboBox"));
    ZDXFormat_ComboBox->setEditable(true);
    dataForm->addRow(QStringLiteral("Format:"), ZDXFormat_ComboBox);
    dataLayout->addLayout(dataForm);
    formatLayout->addWidget(data);
    formatLayout->addStretch(1);
    Rule_SSTab->addTab(format, QStringLiteral("Format"));

    // Zone
    auto* zone = new QWidget;
    auto* zoneLayout = new QVBoxLayout(zone);
    auto* location = new QGroupBox(QStringLiteral("Location"));
    auto* locationForm = new QFormLayout(location);
    ZDXFieldLeft_TextBox = ruleBox(QStringLiteral("ZDXFieldLeft_TextBox"));
    ZDXFieldTop_TextBox = ruleBox(QStringLiteral("ZDXFieldTop_TextBox"));
    ZDXFieldRight_TextBox = ruleBox(QStringLiteral("ZDXFieldRight_TextBox"));
    ZDXFieldBottom_TextBox = ruleBox(QStringLiteral("ZDXFieldBottom_TextBox"));
    ZDXFieldPageNumber_TextBox = ruleBox(QStringLiteral("ZDXFieldPageNumber_TextBox"));
    locationForm->addRow(QStringLiteral("Left:"), ZDXFieldLeft_TextBox);
    locationForm->addRow(QStringLiteral("Top:"), ZDXFieldTop_TextBox);
    locationForm->addRow(QStringLiteral("Right:"), ZDXFieldRight_TextBox);
    locationForm->addRow(QStringLiteral("Bottom:"), ZDXFieldBottom_TextBox);
    locationForm->addRow(QStringLiteral("Page:"), ZDXFieldPageNumber_TextBox);
    zoneLayout->addWidget(location);
    zoneLayout->addStretch(1);
    Rule_SSTab->addTab(zone, QStringLiteral("Zone"));

    // BCR
    auto* bcrPage = new QWidget;
    auto* bcrLayout = new QVBoxLayout(bcrPage);
    auto* bcr = new QGroupBox(QStringLiteral("BCR"));
    auto* bcrForm = new QFormLayout(bcr);
    UseFieldAsBCRZone_CheckBox =
        ruleCheck(QStringLiteral("Perform BCR recognition"), QStringLiteral("UseFieldAsBCRZone_CheckBox"));
    Barcodes_ComboBox = new QComboBox;
    Barcodes_ComboBox->setObjectName(QStringLiteral("Barcodes_ComboBox"));
    for (const char* type : kFieldFormBarcodeTypes)
        Barcodes_ComboBox->addItem(QLatin1String(type));
    ReadBarcodeNumber_TextBox = ruleBox(QStringLiteral("ReadBarcodeNumber_TextBox"));
    BarcodeStartsWith_TextBox = ruleBox(QStringLiteral("BarcodeStartsWith_TextBox"));
    BarcodeMinimumLength_Textbox = ruleBox(QStringLiteral("BarcodeMinimumLength_Textbox"));
    BarcodeMaximumLength_Textbox = ruleBox(QStringLiteral("BarcodeMaximumLength_Textbox"));
    bcrForm->addRow(UseFieldAsBCRZone_CheckBox);
    bcrForm->addRow(QStringLiteral("Barcode Type:"), Barcodes_ComboBox);
    bcrForm->addRow(QStringLiteral("Barcode Number:"), ReadBarcodeNumber_TextBox);
    bcrForm->addRow(QStringLiteral("Starts With:"), BarcodeStartsWith_TextBox);
    bcrForm->addRow(QStringLiteral("Minimum Length:"), BarcodeMinimumLength_Textbox);
    bcrForm->addRow(QStringLiteral("Maximum Length:"), BarcodeMaximumLength_Textbox);
    bcrLayout->addWidget(bcr);
    bcrLayout->addStretch(1);
    Rule_SSTab->addTab(bcrPage, QStringLiteral("BCR"));

    // OCR/ICR/OMR
    auto* recognition = new QWidget;
    auto* recognitionLayout = new QVBoxLayout(recognition);
    auto* omr = new QGroupBox(QStringLiteral("OMR"));
    auto* omrForm = new QFormLayout(omr);
    UseFieldAsOMRZone_CheckBox =
        ruleCheck(QStringLiteral("Use as OMR Zone"), QStringLiteral("UseFieldAsOMRZone_CheckBox"));
    HitValue_TextBox = ruleBox(QStringLiteral("HitValue_TextBox"));
    MissValue_TextBox = ruleBox(QStringLiteral("MissValue_TextBox"));
    HitFillMinimumPercentage_TextBox = ruleBox(QStringLiteral("HitFillMinimumPercentage_TextBox"));
    HitFillMaximumPercentage_TextBox = ruleBox(QStringLiteral("HitFillMaximumPercentage_TextBox"));
    HitFillQuestionablePercentage_TextBox = ruleBox(QStringLiteral("HitFillQuestionablePercentage_TextBox"));
    FieldOMRBorderPercentage_TextBox = ruleBox(QStringLiteral("FieldOMRBorderPercentage_TextBox"));
    FieldOMRAdjustedHeight_TextBox = ruleBox(QStringLiteral("FieldOMRAdjustedHeight_TextBox"));
    FieldOMRAdjustedWidth_TextBox = ruleBox(QStringLiteral("FieldOMRAdjustedWidth_TextBox"));
    omrForm->addRow(UseFieldAsOMRZone_CheckBox);
    omrForm->addRow(QStringLiteral("Hit Value:"), HitValue_TextBox);
    omrForm->addRow(QStringLiteral("Miss Value:"), MissValue_TextBox);
    omrForm->addRow(QStringLiteral("Hit Fill Min %:"), HitFillMinimumPercentage_TextBox);
    omrForm->addRow(QStringLiteral("Hit Fill Max %:"), HitFillMaximumPercentage_TextBox);
    omrForm->addRow(QStringLiteral("Questionable %:"), HitFillQuestionablePercentage_TextBox);
    omrForm->addRow(QStringLiteral("Border %:"), FieldOMRBorderPercentage_TextBox);
    omrForm->addRow(QStringLiteral("Adjusted Height:"), FieldOMRAdjustedHeight_TextBox);
    omrForm->addRow(QStringLiteral("Adjusted Width:"), FieldOMRAdjustedWidth_TextBox);
    recognitionLayout->addWidget(omr);
    auto* ocr = new QGroupBox(QStringLiteral("OCR"));
    auto* ocrForm = new QFormLayout(ocr);
    UseFieldAsOCRZone_CheckBox =
        ruleCheck(QStringLiteral("Use as OCR Zone"), QStringLiteral("UseFieldAsOCRZone_CheckBox"));
    OCRConfidenceThreshold_TextBox = ruleBox(QStringLiteral("OCRConfidenceThreshold_TextBox"));
    ocrForm->addRow(UseFieldAsOCRZone_CheckBox);
    ocrForm->addRow(QStringLiteral("Confidence %:"), OCRConfidenceThreshold_TextBox);
    recognitionLayout->addWidget(ocr);
    recognitionLayout->addStretch(1);
    Rule_SSTab->addTab(recognition, QStringLiteral("OCR/ICR/OMR"));

    // Processing and Output
    auto* processing = new QWidget;
    auto* processingForm = new QFormLayout(processing);
    ZDXRemoveFieldInputCharacters_TextBox = ruleBox(QStringLiteral("ZDXRemoveFieldInputCharacters_TextBox"));
    processingForm->addRow(QStringLiteral("Remove Input Characters:"), ZDXRemoveFieldInputCharacters_TextBox);
    Rule_SSTab->addTab(processing, QStringLiteral("Processing"));
    auto* output = new QWidget;
    auto* outputForm = new QFormLayout(output);
    ZDXRemoveFieldCharacters_TextBox = ruleBox(QStringLiteral("ZDXRemoveFieldCharacters_TextBox"));
    outputForm->addRow(QStringLiteral("Remove Output Characters:"), ZDXRemoveFieldCharacters_TextBox);
    Rule_SSTab->addTab(output, QStringLiteral("Output"));

    buildTestTab();

    auto* buttons = new QHBoxLayout;
    Test_Button = new QPushButton(QStringLiteral("&Test"));
    Test_Button->setObjectName(QStringLiteral("Test_Button"));
    Test_Button->setAutoDefault(false);
    buttons->addWidget(Test_Button);
    connect(Test_Button, &QPushButton::clicked, this, [this] { Test_Button_Click(); });
    Previous_Button = new QPushButton(QStringLiteral("&Previous"));
    Previous_Button->setObjectName(QStringLiteral("Previous_Button"));
    Next_Button = new QPushButton(QStringLiteral("&Next"));
    Next_Button->setObjectName(QStringLiteral("Next_Button"));
    OK_Button = new QPushButton(QStringLiteral("&OK"));
    OK_Button->setObjectName(QStringLiteral("OK_Button"));
    Cancel_Button = new QPushButton(QStringLiteral("&Cancel"));
    Cancel_Button->setObjectName(QStringLiteral("Cancel_Button"));
    buttons->addWidget(Previous_Button);
    buttons->addWidget(Next_Button);
    buttons->addStretch(1);
    for (QPushButton* b : {Previous_Button, Next_Button, OK_Button, Cancel_Button}) {
        b->setAutoDefault(false);
        if (b == OK_Button || b == Cancel_Button) buttons->addWidget(b);
    }
    layout->addLayout(buttons);

    // One recognition type per field; the OMR boxes only with OMR. A load that sets a box
    // runs the same rule.
    for (int i = 0; i < optZoneType.size(); ++i)
        connect(optZoneType[i], &QRadioButton::clicked, this,
                [this, i] { fillFormats(i, ZDXFormat_ComboBox->currentText()); });
    connect(UseFieldAsBCRZone_CheckBox, &QCheckBox::toggled, this, [this](bool on) {
        if (on) {
            UseFieldAsOCRZone_CheckBox->setChecked(false);
            UseFieldAsOMRZone_CheckBox->setChecked(false);
        }
        for (QWidget* w :
             {static_cast<QWidget*>(Barcodes_ComboBox), static_cast<QWidget*>(ReadBarcodeNumber_TextBox),
              static_cast<QWidget*>(BarcodeStartsWith_TextBox),
              static_cast<QWidget*>(BarcodeMinimumLength_Textbox),
              static_cast<QWidget*>(BarcodeMaximumLength_Textbox)})
            w->setEnabled(on);
    });
    connect(UseFieldAsOCRZone_CheckBox, &QCheckBox::toggled, this, [this](bool on) {
        if (on) UseFieldAsBCRZone_CheckBox->setChecked(false);
        if (on) UseFieldAsOMRZone_CheckBox->setChecked(false);
        OCRConfidenceThreshold_TextBox->setEnabled(on);
    });
    connect(UseFieldAsOMRZone_CheckBox, &QCheckBox::toggled, this, [this](bool on) {
        if (on) UseFieldAsOCRZone_CheckBox->setChecked(false);
        if (on) UseFieldAsBCRZone_CheckBox->setChecked(false);
        for (QLineEdit* box : {HitValue_TextBox, MissValue_TextBox, HitFillMinimumPercentage_TextBox,
                               HitFillMaximumPercentage_TextBox, HitFillQuestionablePercentage_TextBox,
                               FieldOMRBorderPercentage_TextBox, FieldOMRAdjustedHeight_TextBox,
                               FieldOMRAdjustedWidth_TextBox})
            box->setEnabled(on);
    });
    OCRConfidenceThreshold_TextBox->setEnabled(false);
    for (QWidget* w :
         {static_cast<QWidget*>(Barcodes_ComboBox), static_cast<QWidget*>(ReadBarcodeNumber_TextBox),
          static_cast<QWidget*>(BarcodeStartsWith_TextBox),
          static_cast<QWidget*>(BarcodeMinimumLength_Textbox),
          static_cast<QWidget*>(BarcodeMaximumLength_Textbox)})
        w->setEnabled(false);
    for (QLineEdit* box :
         {HitValue_TextBox, MissValue_TextBox, HitFillMinimumPercentage_TextBox,
          HitFillMaximumPercentage_TextBox, HitFillQuestionablePercentage_TextBox,
          FieldOMRBorderPercentage_TextBox, FieldOMRAdjustedHeight_TextBox, FieldOMRAdjustedWidth_TextBox})
        box->setEnabled(false);

    for (QCheckBox* box :
         {UseFieldAsBCRZone_CheckBox, UseFieldAsOCRZone_CheckBox, UseFieldAsOMRZone_CheckBox})
        connect(box, &QCheckBox::toggled, this, [this] { enableTest(); });

    connect(OK_Button, &QPushButton::clicked, this, [this] {
        if (!SaveIndex()) return;
        TrapQuietly([&] { FormControls_Code::SaveFormPosition(*this, kFieldFormPositionKey); });
        accept();
    });
    connect(Cancel_Button, &QPushButton::clicked, this, [this] {
        TrapQuietly([&] { FormControls_Code::SaveFormPosition(*this, kFieldFormPositionKey); });
        reject();
    });
    connect(Next_Button, &QPushButton::clicked, this, [this] { navigate(m_admin->CurrentIndex() + 1); });
    connect(Previous_Button, &QPushButton::clicked, this, [this] { navigate(m_admin->CurrentIndex() - 1); });
}

ZDX_Field_Class* ZDX_Field_Form::CurrentField() const
{
    VelmoraSettings_Class* root = SettingsIfLoaded();
    ZDX_Class* z = root ? root->CurrentZDX() : nullptr;
    if (!z) return nullptr;
    const int32_t index = m_admin ? m_admin->CurrentIndex() : -1;
    if (index < 0) return &z->FieldDefaults();
    return z->Fields().item_index(index).get();
}

void ZDX_Field_Form::ShowDialog()
{
    TrapQuietly([&] { FormControls_Code::PositionFormFromSettings(*this, kFieldFormPositionKey, true); });
    LoadIndex();
    ShowModal(*this);
}

void ZDX_Field_Form::enableNavigation()
{
    const int32_t index = m_admin ? m_admin->CurrentIndex() : -1;
    VelmoraSettings_Class* root = SettingsIfLoaded();
    ZDX_Class* z = root ? root->CurrentZDX() : nullptr;
    const int32_t count = z ? z->Fields().Count() : 0;
    Previous_Button->setEnabled(index > 0);
    Next_Button->setEnabled(index >= 0 && index < count - 1);
}

void ZDX_Field_Form::LoadIndex()
{
    ZDX_Field_Class* f = CurrentField();
    if (!f) return;
    Trap(kFieldFormModule, QStringLiteral("LoadIndex"), [&] {
        const int32_t index = m_admin ? m_admin->CurrentIndex() : -1;
        setWindowTitle(
            index < 0 ? fieldFormAppTitle() + QStringLiteral(" - Field Property Defaults")
                      : fieldFormAppTitle() +
                            QStringLiteral(" - Properties for Field %1 (%2)").arg(index + 1).arg(f->name()));
        Field_Name_Textbox->setText(f->name());
        Mandatory_Checkbox->setChecked(f->IsMandatory());
        DisableDataEntry_Checkbox->setChecked(f->DisableDataEntry());
        const int type = f->IsDate() ? 2 : f->IsNumeric() ? 1 : 0;
        optZoneType[type]->setChecked(true);
        fillFormats(type, f->Format());
        const int32_t letterCase = f->IndexCase();
        optCase[letterCase >= 0 && letterCase < optCase.size() ? letterCase : 0]->setChecked(true);
        ZDXMinLength_TextBox->setText(QString::number(f->MinLength()));
        ZDXMaxLength_TextBox->setText(QString::number(f->MaxLength()));
        ZDXRangeFrom_TextBox->setText(f->RangeFrom());
        ZDXRangeTo_TextBox->setText(f->RangeTo());
        ZDXFillZeros_TextBox->setText(QString::number(f->FillZeros()));
        ZDXFieldLeft_TextBox->setText(QString::number(f->ZoneLeft()));
        ZDXFieldTop_TextBox->setText(QString::number(f->ZoneTop()));
        ZDXFieldRight_TextBox->setText(QString::number(f->ZoneRight()));
        ZDXFieldBottom_TextBox->setText(QString::number(f->ZoneBottom()));
        ZDXFieldPageNumber_TextBox->setText(QString::number(f->ZonePageNumber()));
        UseFieldAsBCRZone_CheckBox->setChecked(f->UseZoneAsBCRZone());
        const QString barcode =
            f->ZoneBarcodeType().isEmpty() ? QStringLiteral("UNKNOWN") : f->ZoneBarcodeType();
        Barcodes_ComboBox->setCurrentIndex(std::max(0, Barcodes_ComboBox->findText(barcode)));
        ReadBarcodeNumber_TextBox->setText(f->ReadBarcodeNumber().isEmpty() ? QStringLiteral("1")
                                                                            : f->ReadBarcodeNumber());
        BarcodeStartsWith_TextBox->setText(f->BarcodeStartsWith());
        BarcodeMinimumLength_Textbox->setText(QString::number(f->BarcodeMinimumLength()));
        BarcodeMaximumLength_Textbox->setText(QString::number(f->BarcodeMaximumLength()));
        ZDXRemoveFieldInputCharacters_TextBox->setText(f->InputCharactersToRemove());
        ZDXRemoveFieldCharacters_TextBox->setText(f->CharactersToRemove());
        UseFieldAsOCRZone_CheckBox->setChecked(f->UseZoneAsOCRZone());
        OCRConfidenceThreshold_TextBox->setText(QString::number(f->OCRConfidenceThreshold()));
        UseFieldAsOMRZone_CheckBox->setChecked(f->UseZoneAsOMRZone());
        HitValue_TextBox->setText(f->HitValue());
        MissValue_TextBox->setText(f->MissValue());
        HitFillMinimumPercentage_TextBox->setText(QString::number(f->HitFillMinimumPercentage()));
        HitFillMaximumPercentage_TextBox->setText(QString::number(f->HitFillMaximumPercentage()));
        HitFillQuestionablePercentage_TextBox->setText(QString::number(f->HitFillQuestionablePercentage()));
        FieldOMRBorderPercentage_TextBox->setText(QString::number(f->ZoneOMRBorderPercentage()));
        FieldOMRAdjustedHeight_TextBox->setText(QString::number(f->ZoneOMRAdjustedHeight()));
        FieldOMRAdjustedWidth_TextBox->setText(QString::number(f->ZoneOMRAdjustedWidth()));
    });
    enableNavigation();
    enableTest();
}

bool ZDX_Field_Form::warn(const QString& text, int tab, QWidget* focus, int icon)
{
    MsgBox(text, icon);
    if (tab >= 0) Rule_SSTab->setCurrentIndex(tab);
    if (focus) focus->setFocus();
    return false;
}

bool ZDX_Field_Form::SaveIndex()
{
    ZDX_Field_Class* f = CurrentField();
    if (!f) return false;
    ScreenPointer::Scope hourglass;
    const int32_t index = m_admin ? m_admin->CurrentIndex() : -1;
    const int warning = MsgBoxStyle::Exclamation;

    // Every check first: a refused save writes nothing.
    if (Field_Name_Textbox->text().trimmed().isEmpty() && index >= 0 && ZDXDesigner().DesignerObjectType != 1)
        return warn(QStringLiteral("'Field Name' must not be blank!"), kFormatTab, Field_Name_Textbox,
                    warning);
    if (ZDXMinLength_TextBox->text().trimmed().isEmpty())
        return warn(QStringLiteral("Minimum Length must not be blank!"), kFormatTab, ZDXMinLength_TextBox,
                    warning);
    if (ZDXMaxLength_TextBox->text().trimmed().isEmpty())
        return warn(QStringLiteral("Maximum Length must not be blank!"), kFormatTab, ZDXMaxLength_TextBox,
                    warning);
    const int32_t minLength = ZDXMinLength_TextBox->text().trimmed().toInt();
    const int32_t maxLength = ZDXMaxLength_TextBox->text().trimmed().toInt();
    if (maxLength < minLength)
        return warn(QStringLiteral("Minimum length cannot exceed maximum length!"), kFormatTab,
                    ZDXMaxLength_TextBox, warning);
    if (maxLength == 0)
        return warn(QStringLiteral("Maximum length must be > 0!"), kFormatTab, ZDXMaxLength_TextBox, warning);
    if (!DefineZones_Code::IsUnsignedWholeNumber(ZDXFillZeros_TextBox->text()))
        ZDXFillZeros_TextBox->setText(QStringLiteral("0"));
    const QString from = ZDXRangeFrom_TextBox->text();
    const QString to = ZDXRangeTo_TextBox->text();
    if (!from.isEmpty() || !to.isEmpty()) {
        bool failed = false;
        if (from.isEmpty() != to.isEmpty()) {
            MsgBox(QStringLiteral("Both range values must be specified!"), warning);
            failed = true;
        }
        if (from.size() < minLength || to.size() < minLength) {
            MsgBox(QStringLiteral("A range value is less than the minimum allowed length!"), warning);
            failed = true;
        }
        if (from.size() > maxLength || to.size() > maxLength) {
            MsgBox(QStringLiteral("A range value is greater than the maximum allowed length!"), warning);
            failed = true;
        }
        if (failed) {
            Rule_SSTab->setCurrentIndex(kFormatTab);
            return false;
        }
    }
    const bool numeric = optZoneType[1]->isChecked();
    if (UseFieldAsOMRZone_CheckBox->isChecked() && numeric) {
        if (!HitValue_TextBox->text().isEmpty() && !isWholeNumber(HitValue_TextBox->text()))
            return warn(QStringLiteral("The OMR Hit Value should be a numeric value!"), kRecognitionTab,
                        HitValue_TextBox, MsgBoxStyle::Critical);
        if (!MissValue_TextBox->text().isEmpty() && !isWholeNumber(MissValue_TextBox->text()))
            return warn(QStringLiteral("The OMR Miss Value should be a numeric value!"), kRecognitionTab,
                        MissValue_TextBox, MsgBoxStyle::Critical);
    }

    // Then every rule, the data type with them.
    Trap(kFieldFormModule, QStringLiteral("SaveIndex"), [&] {
        f->setName(Field_Name_Textbox->text().trimmed());
        f->setIsMandatory(Mandatory_Checkbox->isChecked());
        f->setDisableDataEntry(DisableDataEntry_Checkbox->isChecked());
        f->setIsDate(optZoneType[2]->isChecked());
        f->setIsNumeric(numeric);
        f->setIndexCase(std::max(checkedOption(optCase), 0));
        f->setMinLength(minLength);
        f->setMaxLength(maxLength);
        f->setRangeFrom(from);
        f->setRangeTo(to);
        f->setFillZeros(ruleNumber(ZDXFillZeros_TextBox, "0"));
        f->setZoneLeft(ruleNumber(ZDXFieldLeft_TextBox, "0"));
        f->setZoneTop(ruleNumber(ZDXFieldTop_TextBox, "0"));
        f->setZoneRight(ruleNumber(ZDXFieldRight_TextBox, "0"));
        f->setZoneBottom(ruleNumber(ZDXFieldBottom_TextBox, "0"));
        f->setZonePageNumber(ruleNumber(ZDXFieldPageNumber_TextBox, "1"));
        f->setFormat(ZDXFormat_ComboBox->currentText());
        f->setUseZoneAsBCRZone(UseFieldAsBCRZone_CheckBox->isChecked());
        f->setZoneBarcodeType(Barcodes_ComboBox->currentText());
        if (ReadBarcodeNumber_TextBox->text().isEmpty())
            ReadBarcodeNumber_TextBox->setText(QStringLiteral("1"));
        f->setReadBarcodeNumber(ReadBarcodeNumber_TextBox->text());
        f->setBarcodeStartsWith(BarcodeStartsWith_TextBox->text().trimmed());
        f->setBarcodeMinimumLength(ruleNumber(BarcodeMinimumLength_Textbox, "0"));
        f->setBarcodeMaximumLength(ruleNumber(BarcodeMaximumLength_Textbox, "0"));
        f->setInputCharactersToRemove(ZDXRemoveFieldInputCharacters_TextBox->text());
        f->setCharactersToRemove(ZDXRemoveFieldCharacters_TextBox->text());
        f->setUseZoneAsOCRZone(UseFieldAsOCRZone_CheckBox->isChecked());
        f->setOCRConfidenceThreshold(ruleNumber(OCRConfidenceThreshold_TextBox, "90"));
        f->setUseZoneAsOMRZone(UseFieldAsOMRZone_CheckBox->isChecked());
        f->setHitValue(HitValue_TextBox->text());
        f->setMissValue(MissValue_TextBox->text());
        f->setHitFillMinimumPercentage(rulePercent(HitFillMinimumPercentage_TextBox, "5"));
        f->setHitFillMaximumPercentage(rulePercent(HitFillMaximumPercentage_TextBox, "100"));
        f->setHitFillQuestionablePercentage(rulePercent(HitFillQuestionablePercentage_TextBox, "1"));
        f->setZoneOMRBorderPercentage(ruleNumber(FieldOMRBorderPercentage_TextBox, "0"));
        f->setZoneOMRAdjustedHeight(ruleNumber(FieldOMRAdjustedHeight_TextBox, "0"));
        f->setZoneOMRAdjustedWidth(ruleNumber(FieldOMRAdjustedWidth_TextBox, "0"));
    });
    if (index >= 0)
        TrapQuietly([&] {
            if (ZDX_Fields_Collection* fields = f->Parent()) fields->CreatePartnerIfNeeded(f->Index());
        });
    if (m_admin) m_admin->SetZDX_SettingsChanged();
    return true;
}

void ZDX_Field_Form::fillFormats(int type, const QString& format)
{
    ZDXFormat_ComboBox->clear();
    ZDXFormat_ComboBox->addItems(fieldFormFormats(type));
    const int at = ZDXFormat_ComboBox->findText(format);
    if (at >= 0)
        ZDXFormat_ComboBox->setCurrentIndex(at);
    else
        ZDXFormat_ComboBox->setEditText(format);
}

void ZDX_Field_Form::navigate(int32_t index)
{
    if (!m_admin || !SaveIndex()) return;
    m_admin->setCurrentIndex(index);
    LoadIndex();
}
