// The job editor in the document-management start modes (a library document edited, or
// the batch modes): the library takes the documents, so the editor offers no destination,
// no folder, mail or FTP import, no separation by barcode and no profiling choices; batch
// scanning is always on.

#include "forms/Job_Form.h"

#include "foundation/StartupGlobals.h"
#include "foundation/Trap.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {
// Hides a control with the label the tab grid gave it.
void hideWithLabel(QWidget* control)
{
    // The label is looked up by name: a control called X is paired with a label called lblX
    // somewhere under the same parent. A control without a parent or such a label is simply
    // hidden.
    control->setVisible(false);
    if (QWidget* frame = control->parentWidget())
        if (auto* label = frame->findChild<QLabel*>(QStringLiteral("lbl") + control->objectName()))
            label->setVisible(false);
}

// Hidden, disabled and cleared.
void withdraw(QWidget* control)
{
    hideWithLabel(control);
    control->setEnabled(false);
    // The casts decide what clearing means for the widget at hand. A type not named here, such as
    // a combo box, keeps its value and has to be reset by the caller.
    if (auto* box = qobject_cast<QCheckBox*>(control)) box->setChecked(false);
    if (auto* option = qobject_cast<QRadioButton*>(control)) option->setChecked(false);
    if (auto* text = qobject_cast<QLineEdit*>(control)) text->clear();
}
} // namespace

bool Job_Form::InDocumentManagementMode()
{
    const StartupGlobals& s = Startup();
    return s.IsEditMode || s.IsBatchMode;
}

// LoadSettings calls this after the tabs are filled, so these values override what the job
// brought. Nothing here shows or enables a control again.
void Job_Form::applyDocumentManagementMode()
{
    if (!InDocumentManagementMode()) return;
    TrapAndGoOn(QStringLiteral("Job_Form"), QStringLiteral("ApplyDocumentManagementMode"), [&] {
        ChkUseBatchScanning->setChecked(true);
        ChkUseBatchScanning->setEnabled(false);
        // A list already cut down to one entry is left alone on later loads; with three entries it
        // is emptied and refilled with "None".
        if (lstIntegrationType->count() != 1) {
            lstIntegrationType->clear();
            lstIntegrationType->addItem(QStringLiteral("None"));
        }
        lstIntegrationType->setCurrentIndex(0);
        // Called directly because setCurrentIndex signals no change when index 0 is already
        // current.
        lstIntegrationType_Click();

        // Import.
        FraJobSettings[1]->setEnabled(false);
        for (QCheckBox* box : {chkEnableInputQueuePolling, chkKeepPolling, chkPromptForNextFile}) {
            // Disabling alone would keep the check mark loaded from the job, so each box is
            // unchecked as well.
            box->setChecked(false);
            box->setEnabled(false);
        }
        for (QWidget* w : std::initializer_list<QWidget*>{txtPollingInterval, cmdBrowseImport})
            w->setEnabled(false);
        for (QRadioButton* option : ImportSource_OptionButton)
            withdraw(option);
        // The group around the options is hidden only when it is a container of its own. If the
        // options sit directly on the import frame, hiding their parent would take the whole frame
        // away.
        if (QWidget* sources = ImportSource_OptionButton.front()->parentWidget();
            sources && sources != FraJobSettings[1])
            sources->setVisible(false);
        for (QWidget* w : std::initializer_list<QWidget*>{
                 chkIncludeMultiLevelSubDirectories, chkRemoveEmptySubDirectories, txtPOP3Server, txtPOP3User,
                 txtPOP3Password, SelectEmails_CheckBox, chkUseSubjectAsAttachmentFilenamePrefix,
                 chkDeleteImportFileAfterProfiling})
            withdraw(w);
        for (QLineEdit* box : FTPImport_TextBox)
            withdraw(box);

        // Enhancement.
        for (QWidget* w :
             std::initializer_list<QWidget*>{chkIEResize, ResizeFactor_TextBox, SplitPercent_Textbox,
                                             SplitHorizontal_Checkbox, chkUseLosslessCompression})
            withdraw(w);
        // Reset by hand, since hideWithLabel leaves the value as it is.
        Reorder_ComboBox->setCurrentIndex(0);
        hideWithLabel(Reorder_ComboBox);

        // Profiling.
        FraJobSettings[3]->setEnabled(false);
        for (QWidget* w : std::initializer_list<QWidget*>{optSeparator[2], cmdBarcode1Settings,
                                                          cmdBarcode2Settings, cmdBarcodeSettingsBatch})
            w->setVisible(false);
        // Profiling does not start by itself here, and its messages are suppressed; the second box
        // is one of the few this mode checks instead of clearing.
        chkAutoProfiling->setChecked(false);
        chkSuppressProfileMessages->setChecked(true);
        for (QWidget* w : std::initializer_list<QWidget*>{
                 chkForceQA, chkCombineDocuments, chkEnableMarkupToolsDuringProfiling,
                 ImportZoneExceptions_CheckBox, chkBrandAnnotationsIntoImages, OtherSetting_CheckBox[0],
                 chkShowJobTypeInZDXRouteList, chkUpdateAuditDatabase})
            withdraw(w);

        // Output and OCR.
        chkDiscardFirstPage->setChecked(false);
        chkDiscardFirstPage->setEnabled(false);
        chkDiscardBatchHeaderPage->setChecked(false);
        chkDiscardBatchHeaderPage->setVisible(false);
        cmdAdvancedAuditStamp->setVisible(false);
        cmdAdvancedAuditStamp->setEnabled(false);
        FraJobSettings[5]->setEnabled(false);
        // Index -1 leaves the box without a selection, unlike the reorder box, which goes back to
        // its first entry.
        OmniPage_ComboBox->setCurrentIndex(-1);
    });
}
