#include "zdx/designer/ZDX_Field_Form.h"

#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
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
#include "settings/ZDX_TemplatePages.h"
#include "zdx/designer/ZDXDesignerGlobals.h"
#include "zdx/designer/ZDX_Form.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

// The Test tab: the field's zone of the template (or debug) page read with its reader.
void ZDX_Field_Form::buildTestTab()
{
    auto* test = new QWidget;
    auto* testForm = new QFormLayout(test);
    Field_Value_TextBox = new QLineEdit;
    Field_Value_TextBox->setObjectName(QStringLiteral("Field_Value_TextBox"));
    Field_Value_TextBox->setReadOnly(true);
    Validated_Field_Value_ComboBox = new QComboBox;
    Validated_Field_Value_ComboBox->setObjectName(QStringLiteral("Validated_Field_Value_ComboBox"));
    Confidence_TextBox = new QLineEdit;
    Confidence_TextBox->setObjectName(QStringLiteral("Confidence_TextBox"));
    Confidence_TextBox->setReadOnly(true);
    testForm->addRow(QStringLiteral("Recognition Result"), Field_Value_TextBox);
    testForm->addRow(QStringLiteral("After Validation by Processing Rules"), Validated_Field_Value_ComboBox);
    testForm->addRow(QStringLiteral("% Conf"), Confidence_TextBox);
    Rule_SSTab->addTab(test, QStringLiteral("Test"));
}

void ZDX_Field_Form::enableTest()
{
    // The barcode and OCR readers can be tried here; OMR fields are read on documents.
    const bool reader = UseFieldAsBCRZone_CheckBox->isChecked() || UseFieldAsOCRZone_CheckBox->isChecked();
    Test_Button->setEnabled(reader && m_admin && m_admin->CurrentIndex() >= 0);
}

void ZDX_Field_Form::Test_Button_Click()
{
    if (!SaveIndex()) return;
    Rule_SSTab->setCurrentIndex(Rule_SSTab->count() - 1);
    Field_Value_TextBox->clear();
    Validated_Field_Value_ComboBox->clear();
    Confidence_TextBox->clear();
    VelmoraSettings_Class* root = SettingsIfLoaded();
    ZDX_Class* z = root ? root->CurrentZDX() : nullptr;
    ZDX_Field_Class* f = CurrentField();
    if (!z || !f || !m_admin) return;
    const int info = MsgBoxStyle::Information;
    QString file = ZDXDesigner().DebugImagePath;
    if (file.isEmpty()) {
        if (z->TemplatePath().isEmpty()) {
            MsgBox(QStringLiteral("There is no template defined yet! Please choose your template first"),
                   info);
            return;
        }
        file = QDir(RequireUserSettings().ZDXTemplatePath()).filePath(z->TemplatePath());
    }
    if (!QFileInfo::exists(file)) {
        MsgBox(QStringLiteral("Missing template file! Please re-choose your template first"), info);
        return;
    }
    if (!f->UseZoneAsBCRZone() && !f->UseZoneAsOCRZone() && !f->UseZoneAsOMRZone() &&
        !f->UseZoneAsICRZone()) {
        MsgBox(QStringLiteral("This field has not been defined as either a BCR, ICR, OCR or OMR"), info);
        return;
    }
    const int32_t page = std::max(f->ZonePageNumber(), 1);
    int32_t hr = 0, vr = 0;
    if (auto p = z->TemplatePages().item_index(page - 1)) {
        hr = p->HorizontalResolution();
        vr = p->VerticalResolution();
    }
    ScreenPointer::Scope hourglass;
    QString value;
    QString confidence;
    if (f->UseZoneAsBCRZone()) {
        BCR_Code::ZoneRead read;
        read.pageFile = file;
        read.pageNumber = page;
        read.mode = OCR_Code::DesignerTestMode;
        read.zone = QRect(QPoint(f->ZoneLeft(), f->ZoneTop()), QPoint(f->ZoneRight(), f->ZoneBottom()));
        read.field = BCR_Code::ZoneBarcodeSettings::fromField(*f);
        value = BCR_Code::DoBCR(read);
    } else if (f->UseZoneAsOCRZone()) {
        ImageControl work, enhanced;
        value = OCR_Code::DoOCR_Internal(work, *z, m_admin->CurrentIndex(), OCR_Code::DesignerTestMode, file,
                                         page, f->ZoneLeft(), f->ZoneTop(), f->ZoneRight(), f->ZoneBottom(),
                                         hr, vr, &enhanced, f->UseDiscover());
        confidence = QString::number(Recognition().WordConfidence);
    }
    Field_Value_TextBox->setText(value);
    Validated_Field_Value_ComboBox->addItem(OCR_Code::ValidateZone(*f, value));
    Confidence_TextBox->setText(confidence);
}

