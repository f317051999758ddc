#include "zdx/designer/ZDX_Form.h"

#include "forms/FormControls_Code.h"
#include "forms/InputBox_Dialog.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/Trap.h"
#include "settings/ItemNameRules.h"
#include "settings/JobsSettings_Collection.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Collection.h"
#include "settings/ZDX_Fields_Collection.h"
#include "zdx/designer/CustomOutput_Rules.h"
#include "zdx/designer/ZDXDesignerGlobals.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
const QString kZDXFormModule = QStringLiteral("ZDX_Form");
const QString kPositionKey = QStringLiteral("AdminZDX");
constexpr int kFieldsTab = 2;

} // namespace

ZDX_Form::ZDX_Form(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ZDX_Form"));
    setWindowTitle(QApplication::applicationName() + QStringLiteral(" - ZDX Admin"));
    const ScreenPointer::Scope busy;
    buildWindow();
    connectInterlocks();
    Trap(kZDXFormModule, QStringLiteral("Form_Load"), [&] {
        FormControls_Code::PositionFormFromSettings(*this, kPositionKey, true);
        ZDXDesigner().DebugImagePath.clear();
        UserSettings_Class& user = RequireUserSettings();
        const int tab = user.LastZDXTab();
        if (tab >= 0 && tab < ZDX_SSTab->count()) ZDX_SSTab->setCurrentIndex(tab);
        fillFixedLists();
        const QString last = user.LastZDXName();
        if (!last.isEmpty()) {
            const int index = ZDX_ComboBox->findText(last, Qt::MatchFixedString);
            if (index >= 0) selectZDXEntry(index);
        }
    });
    connect(ZDX_SSTab, &QTabWidget::currentChanged, this, [this] { SaveLastTab(); });
}

ZDX_Form::~ZDX_Form() = default;

ZDX_Class* ZDX_Form::zdx()
{
    return RequireSettings().CurrentZDX();
}

void ZDX_Form::fillFixedLists()
{
    EDRMS_ComboBox->clear();
    EDRMS_ComboBox->addItems({QStringLiteral("(None)"), QStringLiteral("DocuShare"),
                              QStringLiteral("Meridio"), QStringLiteral("Objective"), QStringLiteral("TRIM"),
                              QStringLiteral("WorkSite")});
    ObjectiveVersion_ComboBox->clear();
    ObjectiveVersion_ComboBox->addItems({QStringLiteral("6.3"), QStringLiteral("7.0")});
    ZDX_ComboBox->clear();
    ZDX_ComboBox->addItems(RequireUserSettings().ZDXS().names());
    for (QComboBox* list :
         {DefaultRerouteDataExceptionJobType_ComboBox, DefaultRerouteRegoExceptionJobType_ComboBox}) {
        list->clear();
        list->addItem(QStringLiteral("(None)"));
        list->addItems(JobsSettings_Collection::RouteToNames());
    }
    DefaultViewerImagePosition_ComboBox->clear();
    DefaultViewerImagePosition_ComboBox->addItems(
        {QStringLiteral("Workstation Default"), QStringLiteral("Fit To Window"),
         QStringLiteral("Fit To Width"), QStringLiteral("Top Left Corner"),
         QStringLiteral("Top Right Corner"), QStringLiteral("Bottom Left Corner"),
         QStringLiteral("Bottom Right Corner")});
}

void ZDX_Form::ShowRestricted(int32_t mode)
{
    Trap(kZDXFormModule, QStringLiteral("ShowRestricted"), [&] {
        if (mode == 0) {
            Delete_Button->setVisible(false);
            if (RequireUserSettings().LastZDXName() != QLatin1String("_Default")) {
                ZDX_ComboBox->setEnabled(false);
                New_Button->setVisible(false);
                Copy_Button->setVisible(false);
            }
        } else if (mode == 1) {
            for (QWidget* w : {static_cast<QWidget*>(New_Button), static_cast<QWidget*>(Copy_Button),
                               static_cast<QWidget*>(Delete_Button), static_cast<QWidget*>(Apply_Button),
                               static_cast<QWidget*>(Save_Button)})
                w->setVisible(false);
            ZDX_ComboBox->setEnabled(false);
            for (QGroupBox* frame : Tab_Frame)
                frame->setEnabled(false);
        }
    });
    TrapQuietly([&] { ShowModal(*this); });
}

// ---- The ZDX list ------------------------------------------------------------------------

void ZDX_Form::selectZDXEntry(int index)
{
    ZDX_ComboBox->setCurrentIndex(index);
    ZDX_ComboBox_Click();
}

void ZDX_Form::ZDX_ComboBox_Click()
{
    const QString proc = QStringLiteral("ZDX_ComboBox_Click");
    if (mbRevertingSelection) {
        mbRevertingSelection = false;
        return;
    }
    Trap(kZDXFormModule, proc, [&] {
        const ScreenPointer::Scope busy;
        EndGridEdit();
        UserSettings_Class& user = RequireUserSettings();
        const QString last = user.LastZDXName();
        const QString chosen = ZDX_ComboBox->currentText();
        if (chosen != last && user.ZDXS().Contains(last) && !mbAddingZDX) {
            if (!SavedZDXChanges()) mbRevertingSelection = true;
        }
        if (mbRevertingSelection) {
            selectZDXEntry(ZDX_ComboBox->findText(last, Qt::MatchFixedString));
            return;
        }
        user.setLastZDXName(chosen);
        Load_ZDX();
        user.Save(false);
    });
    if (Apply_Button->isVisible()) Apply_Button->setFocus();
}

bool ZDX_Form::SavedZDXChanges()
{
    bool goOn = true;
    Trap(kZDXFormModule, QStringLiteral("SavedZDXChanges"), [&] {
        if (!ZDX_NeedsSaving()) return;
        UserSettings_Class& user = RequireUserSettings();
        const int answer =
            MsgBox(user.LastZDXName() + QStringLiteral(" has changed. Save Changes?"),
                   MsgBoxStyle::YesNoCancel | MsgBoxStyle::Question, QStringLiteral("Save ZDX Changes?"));
        if (answer == MsgBoxResult::Yes) {
            goOn = ValidateAndSaveZDX();
        } else if (answer == MsgBoxResult::No) {
            const ScreenPointer::Scope busy;
            if (ZDX_Class* current = zdx()) current->Load();
        } else {
            goOn = false;
        }
    });
    return goOn;
}

void ZDX_Form::AddZDX(const QString& copyFromName)
{
    Trap(kZDXFormModule, QStringLiteral("AddZDX"), [&] {
        if (!SavedZDXChanges()) return;
        ZDX_Collection& zdxs = RequireUserSettings().ZDXS();
        const QString proposal =
            copyFromName.isEmpty() ? QString() : ItemNameRules::ProposeCopyName(copyFromName, zdxs.names());
        const QString name = ItemNameRules::CleanTypedName(
            InputBox(this, QStringLiteral("Enter a ZDX name for these settings"),
                     QStringLiteral("Save ZDX As"), proposal));
        if (name.isEmpty()) return;
        if (const QString problem = ItemNameRules::NameProblem(QStringLiteral("ZDX"), name, zdxs.names());
            !problem.isEmpty()) {
            MsgBox(problem, MsgBoxStyle::Exclamation);
            return;
        }
        const ScreenPointer::Scope busy;
        zdxs.AddNew(name, copyFromName);
        ZDX_ComboBox->addItem(name);
        mbAddingZDX = true;
        selectZDXEntry(ZDX_ComboBox->count() - 1);
        mbAddingZDX = false;
        SaveZDX();
    });
    mbAddingZDX = false;
}

void ZDX_Form::Delete_Button_Click()
{
    const QString name = ZDX_ComboBox->currentText();
    if (name == QLatin1String("_Default")) {
        MsgBox(QStringLiteral("You are not allowed to delete the default entry from the list"),
               MsgBoxStyle::Exclamation);
        return;
    }
    if (name.isEmpty()) return;
    if (MsgBox(QStringLiteral("Are you sure you want to delete ZDX ") + name + QStringLiteral("?"),
               MsgBoxStyle::YesNo | MsgBoxStyle::DefaultButton2) != MsgBoxResult::Yes)
        return;
    const ScreenPointer::Scope busy;
    TrapQuietly([&] {
        RequireUserSettings().ZDXS().Remove(name, true);
        const int index = ZDX_ComboBox->currentIndex();
        ZDX_ComboBox->removeItem(index);
        // The removed ZDX asks nothing: its name is no longer in the collection.
        if (ZDX_ComboBox->count() > 0) selectZDXEntry(std::max(index - 1, 0));
    });
}

// ---- Apply, OK and Cancel ----------------------------------------------------------------

bool ZDX_Form::ValidateAndSaveZDX()
{
    bool saved = false;
    const ScreenPointer::Scope busy;
    Cancel_Button->setEnabled(false);
    Trap(kZDXFormModule, QStringLiteral("ValidateAndSaveZDX"), [&] {
        ZDX_Class* current = zdx();
        if (!current) return;
        EndGridEdit();
        while (RemoveSecondLastRowIfBlank()) {
        }
        ApplyAllRowData();
        if (current->Fields().HasInvalidFieldName()) {
            MsgBox(QStringLiteral("All fields must be named before this ZDX can be saved"),
                   MsgBoxStyle::Exclamation, QStringLiteral("Velmora"));
            return;
        }
        SaveZDX();
        SaveLastTab();
        saved = true;
    });
    Cancel_Button->setEnabled(true);
    return saved;
}

bool ZDX_Form::ApplyChanges()
{
    if (!ValidateAndSaveZDX()) return false;
    ZDXDesigner().ZDXChangedForUpload = true;
    return true;
}

void ZDX_Form::Cancel_Button_Click()
{
    Trap(kZDXFormModule, QStringLiteral("Cancel_Button_Click"), [&] {
        const ScreenPointer::Scope busy;
        if (ZDX_Class* current = zdx()) current->Load();
    });
    reject();
}

void ZDX_Form::SaveLastTab()
{
    Trap(kZDXFormModule, QStringLiteral("SaveLastTab"), [&] {
        UserSettings_Class& user = RequireUserSettings();
        user.setAutoSave(true);
        user.setLastZDXTab(ZDX_SSTab->currentIndex());
        user.setAutoSave(false);
    });
}

void ZDX_Form::done(int result)
{
    if (!m_positionSaved) {
        m_positionSaved = true;
        Trap(kZDXFormModule, QStringLiteral("Form_Unload"),
             [&] { FormControls_Code::SaveFormPosition(*this, kPositionKey); });
    }
    QDialog::done(result);
}
