/*
 * Lets the operator pick settings in two trees and hands the choice to SettingsTransfer, which
 * does the actual export, import or restore. The left tree is where settings come from and the
 * right tree where they go: on export the right one shows the file, on import the left one does.
 * Setting the mode comes first, then SetFilePath checks the path and loadFromFile opens the file
 * and fills its tree. The operator's choice is kept solely as marks on the nodes of the right
 * tree, which importExportChoice reads when the action button is pressed. Nodes of the two trees
 * are matched by their keys, not by position.
 */
#include "forms/ImportExport_Form.h"

#include "forms/ChooseFromList_Form.h"
#include "forms/Dialog_Class.h"
#include "forms/FormControls_Code.h"
#include "forms/Progress_Dialog.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/SettingsStore_Class.h"
#include "foundation/Trap.h"
#include "jobconfig/SettingsTransfer.h"
#include "platform/system/FileSystem.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

namespace {
const QString kImportExportFormModule = QStringLiteral("ImportExport_Form");
constexpr int kImportExportKeyRole = Qt::UserRole;
// The mark is read from this role alone; the bold font and the colour only display it, so a state
// must be changed through applyNodeState to keep the two in step.
constexpr int kImportExportStateRole = Qt::UserRole + 1;

QPushButton* importExportButton(QWidget* owner, const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption, owner);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

QLabel* importExportLabel(QWidget* owner, const char* name)
{
    auto* label = new QLabel(owner);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// A private format: text or files dragged in from elsewhere do not carry it, so takeDrag reads an
// empty name and ignores them.
const QString kImportExportDragFormat = QStringLiteral("application/x-velmora-settings-node");

// A tree whose nodes are dragged to the other tree: what is dragged is only the name of
// the tree it comes from (the node is the tree's selected one), and a drop from the other
// tree is handed to the window.
class ImportExportTree : public QTreeWidget
{
public:
    using QTreeWidget::QTreeWidget;
    // Called with the dragging tree's name; true when the drop is taken.
    std::function<bool(const QString& from, bool dropped)> dropFrom;

protected:
    QStringList mimeTypes() const override { return {kImportExportDragFormat}; }
    // The dragged items are not packed at all; the receiving side asks the other tree for its
    // current item. Without items there is no data, and Qt then starts no drag. The caller takes
    // ownership of the object returned.
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override
    {
        if (items.isEmpty()) return nullptr;
        auto* data = new QMimeData;
        data->setData(kImportExportDragFormat, objectName().toUtf8());
        return data;
    }
    void dragEnterEvent(QDragEnterEvent* event) override { takeDrag(event, false); }
    void dragMoveEvent(QDragMoveEvent* event) override { takeDrag(event, false); }
    // The base class is not called, so QTreeWidget inserts nothing by itself; whatever changes in
    // the trees is done by dropFrom.
    void dropEvent(QDropEvent* event) override { takeDrag(event, true); }

private:
    // Enter, move and drop events share the same test, so a place that shows as accepting while
    // hovering also takes the drop. dropFrom is called on every move with dropped false and must
    // change nothing then.
    void takeDrag(QDropEvent* event, bool dropped)
    {
        const QString from = QString::fromUtf8(event->mimeData()->data(kImportExportDragFormat));
        // The order matters: dropFrom comes last, so it acts only on a drag that carries the
        // private format and comes from another tree.
        if (from.isEmpty() || from == objectName() || !dropFrom || !dropFrom(from, dropped)) {
            event->ignore();
            return;
        }
        // Copied, never moved: the dragging tree keeps its node.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
};

QTreeWidget* importExportTree(QWidget* owner, const char* name)
{
    // The object is an ImportExportTree although a plain QTreeWidget pointer is returned; the
    // form's constructor relies on this when it casts both trees back to set dropFrom.
    auto* tree = new ImportExportTree(owner);
    tree->setObjectName(QString::fromLatin1(name));
    tree->setDragEnabled(true);
    tree->setAcceptDrops(true);
    tree->setDropIndicatorShown(false);
    tree->setDragDropMode(QAbstractItemView::DragDrop);
    tree->setDefaultDropAction(Qt::CopyAction);
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    // The drop handlers find the dragged node through currentItem, which works because one node at
    // a time can be selected and dragged.
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    return tree;
}

// Sets the stored state and its look together: Present is plain black, ChosenNew bold black and
// ChosenReplacing bold blue.
void applyNodeState(QTreeWidgetItem* node, int state)
{
    node->setData(0, kImportExportStateRole, state);
    QFont font = node->font(0);
    font.setBold(state != ImportExport_Form::Present);
    node->setFont(0, font);
    node->setForeground(0,
                        state == ImportExport_Form::ChosenReplacing ? QBrush(Qt::blue) : QBrush(Qt::black));
}

// The node belongs to no tree yet; the caller must add it to one, which then owns it.
QTreeWidgetItem* makeNode(const QString& text, const QString& key)
{
    auto* node = new QTreeWidgetItem(QStringList{text});
    node->setData(0, kImportExportKeyRole, key);
    applyNodeState(node, ImportExport_Form::Present);
    return node;
}
} // namespace

ImportExport_Form::ImportExport_Form(QWidget* parent)
    : QDialog(parent), m_transfer(std::make_unique<SettingsTransfer>(RequireSettings()))
{
    setObjectName(kImportExportFormModule);
    auto* layout = new QVBoxLayout(this);

    auto* fileRow = new QGridLayout();
    File_Label = importExportLabel(this, "File_Label");
    FilePath_Label = importExportLabel(this, "FilePath_Label");
    ChooseFile_Button = importExportButton(this, "ChooseFile_Button", QStringLiteral("..."));
    ExportFileName_Label = importExportLabel(this, "ExportFileName_Label");
    ExportFileName_Label->setText(QStringLiteral("Export File Name:"));
    ExportFileName_TextBox = new QLineEdit(this);
    ExportFileName_TextBox->setObjectName(QStringLiteral("ExportFileName_TextBox"));
    fileRow->addWidget(File_Label, 0, 0);
    fileRow->addWidget(FilePath_Label, 0, 1);
    fileRow->addWidget(ChooseFile_Button, 0, 2);
    fileRow->addWidget(ExportFileName_Label, 1, 0);
    fileRow->addWidget(ExportFileName_TextBox, 1, 1, 1, 2);
    layout->addLayout(fileRow);

    ImportExport_ComboBox = new QComboBox(this);
    ImportExport_ComboBox->setObjectName(QStringLiteral("ImportExport_ComboBox"));
    layout->addWidget(ImportExport_ComboBox);

    Selection_Frame = new QGroupBox(this);
    Selection_Frame->setObjectName(QStringLiteral("Selection_Frame"));
    auto* frame = new QGridLayout(Selection_Frame);
    CurrentSettings_Label = importExportLabel(Selection_Frame, "CurrentSettings_Label");
    FileSettings_Label = importExportLabel(Selection_Frame, "FileSettings_Label");
    Source_TreeView = importExportTree(Selection_Frame, "Source_TreeView");
    Target_TreeView = importExportTree(Selection_Frame, "Target_TreeView");
    auto* moves = new QVBoxLayout();
    SelectOne_Button = importExportButton(Selection_Frame, "SelectOne_Button", QStringLiteral(">"));
    SelectAll_Button = importExportButton(Selection_Frame, "SelectAll_Button", QStringLiteral(">>"));
    UnselectOne_Button = importExportButton(Selection_Frame, "UnselectOne_Button", QStringLiteral("<"));
    UnselectAll_Button = importExportButton(Selection_Frame, "UnselectAll_Button", QStringLiteral("<<"));
    moves->addStretch();
    for (QPushButton* b : {SelectOne_Button, SelectAll_Button, UnselectOne_Button, UnselectAll_Button})
        moves->addWidget(b);
    moves->addStretch();
    frame->addWidget(CurrentSettings_Label, 0, 0);
    frame->addWidget(FileSettings_Label, 0, 2);
    frame->addWidget(Source_TreeView, 1, 0);
    frame->addLayout(moves, 1, 1);
    frame->addWidget(Target_TreeView, 1, 2);
    layout->addWidget(Selection_Frame, 1);

    auto* also = new QHBoxLayout();
    AlsoImportExport_Label = importExportLabel(this, "AlsoImportExport_Label");
    also->addWidget(AlsoImportExport_Label);
    // The order of the captions fixes the indexes used elsewhere: loadFromFile and
    // importExportChoice take 0 as annotations, 1 as job buttons and 2 as templates. A caption put
    // in between would shift them.
    const QStringList alsoCaptions{QStringLiteral("Annotations"), QStringLiteral("Job Buttons"),
                                   QStringLiteral("ZDX Templates")};
    for (int i = 0; i < alsoCaptions.size(); ++i) {
        auto* box = new QCheckBox(alsoCaptions.at(i), this);
        box->setObjectName(QStringLiteral("AlsoImportExport_CheckBox_%1").arg(i));
        AlsoImportExport_CheckBox << box;
        also->addWidget(box);
    }
    also->addStretch();
    layout->addLayout(also);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    ImportExport_Button = importExportButton(this, "ImportExport_Button", QString());
    Cancel_Button = importExportButton(this, "Cancel_Button", QStringLiteral("&Close"));
    buttons->addWidget(ImportExport_Button);
    buttons->addWidget(Cancel_Button);
    layout->addLayout(buttons);

    ExportFile_Timer = new QTimer(this);
    ExportFile_Timer->setObjectName(QStringLiteral("ExportFile_Timer"));
    ExportFile_Timer->setInterval(1000);
    ExportFile_Timer->setSingleShot(true);

    // Each change of the text resets the count and restarts the timer, so the file is not reopened
    // for every key typed. Code that sets the text itself blocks this signal.
    connect(ExportFileName_TextBox, &QLineEdit::textChanged, this, [this] {
        m_countdown = 1;
        ExportFile_Timer->start();
    });
    ExportFileName_TextBox->installEventFilter(this);
    connect(ExportFile_Timer, &QTimer::timeout, this, [this] { exportFileTimerTick(); });
    // activated is sent for the operator's choice only, not for setCurrentIndex, so code that
    // changes the entry has to see to the trees itself, as RefreshControls does.
    connect(ImportExport_ComboBox, qOverload<int>(&QComboBox::activated), this,
            [this] { enableSelectionControls(true); });
    connect(SelectOne_Button, &QPushButton::clicked, this, [this] {
        if (QTreeWidgetItem* node = Source_TreeView->currentItem()) selectSourceNode(node);
    });
    connect(SelectAll_Button, &QPushButton::clicked, this, [this] { selectAll(); });
    connect(UnselectOne_Button, &QPushButton::clicked, this, [this] {
        QTreeWidgetItem* node = Target_TreeView->currentItem();
        if (!node) return;
        // A group is cleared with everything under it; for a single item the group must be checked
        // as well, because it loses its own mark with the last marked item.
        if (!node->parent())
            unselectGroup(node);
        else
            unselectNode(node, false);
    });
    connect(UnselectAll_Button, &QPushButton::clicked, this, [this] {
        // Going forward is fine here, since unselectGroup removes children but leaves the
        // top-level nodes in place.
        for (int i = 0; i < Target_TreeView->topLevelItemCount(); ++i)
            unselectGroup(Target_TreeView->topLevelItem(i));
    });
    // Dropping a left node on the right tree marks it, as ">" does; dropping a marked right
    // node on the left tree takes its mark off, as "<" does.
    static_cast<ImportExportTree*>(Target_TreeView)->dropFrom = [this](const QString& from, bool dropped) {
        // The answer while hovering only says whether a drop would be taken; the node is marked
        // once dropped is true.
        QTreeWidgetItem* node = Source_TreeView->currentItem();
        if (from != Source_TreeView->objectName() || !node) return false;
        if (dropped) selectSourceNode(node);
        return true;
    };
    static_cast<ImportExportTree*>(Source_TreeView)->dropFrom = [this](const QString& from, bool dropped) {
        QTreeWidgetItem* node = Target_TreeView->currentItem();
        if (from != Target_TreeView->objectName() || !node) return false;
        // A group is accepted whatever its own state, as unselectGroup goes through its children
        // anyway.
        if (node->parent() && NodeStateOf(node) == Present) return false; // nothing to take off
        // Clicking the button reuses its handler, which works on the same current node and decides
        // between group and item.
        if (dropped) UnselectOne_Button->click();
        return true;
    };
    connect(ChooseFile_Button, &QPushButton::clicked, this, [this] { chooseFile(); });
    connect(ImportExport_Button, &QPushButton::clicked, this, [this] { actionClicked(); });
    connect(Cancel_Button, &QPushButton::clicked, this, [this] { reject(); });

    // Form Load.
    RefreshControls();
    m_exportFileName.clear();
    m_clearExistingFile = false;
}

ImportExport_Form::~ImportExport_Form() = default;

void ImportExport_Form::showEvent(QShowEvent* event)
{
    // A dialog can get several show events; the stored position is applied at the first one only,
    // so a later showing does not undo a move by the operator.
    if (!m_positioned) {
        m_positioned = true;
        TrapAndGoOn(kImportExportFormModule, QStringLiteral("Form_Load"), [this] {
            FormControls_Code::PositionFormFromSettings(*this, QLatin1StringView(PositionKey), true);
        });
    }
    QDialog::showEvent(event);
}

// accept and reject both end here. The timer is stopped so that a name still waiting cannot reopen
// a file, or bring up its messages, after the dialog has closed.
void ImportExport_Form::done(int result)
{
    ExportFile_Timer->stop();
    m_exportFileName.clear();
    TrapAndGoOn(kImportExportFormModule, QStringLiteral("Form_QueryUnload"),
                [this] { FormControls_Code::SaveFormPosition(*this, QLatin1StringView(PositionKey)); });
    QDialog::done(result);
}

bool ImportExport_Form::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving the name box applies a name still waiting for its timer.
    if (watched == ExportFileName_TextBox && event->type() == QEvent::FocusOut &&
        ExportFile_Timer->isActive())
        ApplyExportFileName();
    return QDialog::eventFilter(watched, event);
}

int ImportExport_Form::ShowExportMode(const QString& defaultPath)
{
    SetExportMode(defaultPath);
    return ShowModal(*this);
}

int ImportExport_Form::ShowImportMode(const QString& defaultPath)
{
    SetImportMode(defaultPath);
    return ShowModal(*this);
}

void ImportExport_Form::SetExportMode(const QString& defaultPath)
{
    setMode(true, defaultPath);
}

void ImportExport_Form::SetImportMode(const QString& defaultPath)
{
    setMode(false, defaultPath);
}

void ImportExport_Form::setMode(bool exportMode, const QString& defaultPath)
{
    // Both the form and the transfer must know the mode before SetFilePath runs below, because the
    // load it starts depends on it for the path, the tree and the way the file is opened.
    m_exportMode = exportMode;
    m_transfer->setExportMode(exportMode);
    const QString word = exportMode ? QStringLiteral("Export") : QStringLiteral("Import");
    setWindowTitle((exportMode ? QStringLiteral("Export Settings") : QStringLiteral("Import Settings")) +
                   QStringLiteral(" - ") + QApplication::applicationName());
    File_Label->setText(exportMode ? QStringLiteral("Select Export Folder:")
                                   : QStringLiteral("Select Import File:"));
    Selection_Frame->setTitle(exportMode ? QStringLiteral("Select Settings to Export")
                                         : QStringLiteral("Select Settings to Import"));
    ImportExport_Button->setText(word);
    ChooseFile_Button->setToolTip(QStringLiteral("Browse to ") +
                                  (exportMode ? QStringLiteral("specify an export folder")
                                              : QStringLiteral("select an import config file")));
    FileSettings_Label->setText(exportMode ? QStringLiteral("Settings to be Exported")
                                           : QStringLiteral("Current Settings"));
    CurrentSettings_Label->setText(exportMode ? QStringLiteral("Current Settings")
                                              : QStringLiteral("Settings available for Import"));
    AlsoImportExport_Label->setText(exportMode ? QStringLiteral("Also Export:")
                                               : QStringLiteral("Also Import:"));
    ImportExport_ComboBox->setToolTip(QStringLiteral("Select the type of ") + word.toLower() +
                                      QStringLiteral(" to perform"));
    Target_TreeView->setToolTip((exportMode ? QStringLiteral("Exported") : QStringLiteral("Imported")) +
                                QStringLiteral(" items appear here"));
    ExportFileName_Label->setVisible(exportMode);
    ExportFileName_TextBox->setVisible(exportMode);

    // The position of an entry is its meaning: the index is compared with SettingsTransfer's
    // AllItems, SelectedItems and WholeConfiguration, and importExportChoice passes it on as it
    // is.
    ImportExport_ComboBox->clear();
    ImportExport_ComboBox->addItem(word + QStringLiteral(" All Items (below)"));
    ImportExport_ComboBox->addItem(word + QStringLiteral(" Selected Items (below)"));
    if (exportMode) ImportExport_ComboBox->addItem(QStringLiteral("Backup Entire Velmora Configuration"));
    // Qt selects the first entry added to an empty box. Clearing the selection leaves the choice
    // to RefreshControls, which picks AllItems once a usable path is there.
    ImportExport_ComboBox->setCurrentIndex(-1);

    QString mainName;
    mainFileName(&mainName);
    {
        // Without the blocker, setting the text would look like typing and start the countdown.
        const QSignalBlocker blocker(ExportFileName_TextBox);
        ExportFileName_TextBox->setText(mainName);
    }
    ExportFile_Timer->stop();

    SetFilePath(defaultPath);
    // The tree for the file side is filled by SetFilePath if the path is usable; the other tree
    // lists the running settings and is filled whatever the path.
    fillTree(exportMode ? Source_TreeView : Target_TreeView, false);
}

bool ImportExport_Form::mainFileName(QString* name) const
{
    *name = FileSystem::GetFileName(RequireSettings().MainStore().FileName());
    return !name->isEmpty();
}

// Meaningful in export mode only, where m_chosenPath is a folder. A name already applied wins;
// otherwise the name is worked out from the text in the box and the main file's name.
QString ImportExport_Form::exportFilePath() const
{
    QString mainName;
    mainFileName(&mainName);
    const QString name = m_exportFileName.isEmpty()
                             ? SettingsTransfer::ExportFileName(ExportFileName_TextBox->text(), mainName)
                             : m_exportFileName;
    return FileSystem::BuildPath(m_chosenPath, name);
}

// Export needs an existing folder, import an existing file. A refused file counts as absent
// although the path may exist, which keeps the controls off until SetFilePath is called again.
bool ImportExport_Form::chosenPathExists() const
{
    if (m_chosenPath.isEmpty() || m_fileRefused) return false;
    return m_exportMode ? FileSystem::FolderExists(m_chosenPath) : FileSystem::FileExists(m_chosenPath);
}

void ImportExport_Form::RefreshControls()
{
    const bool exists = chosenPathExists();
    for (QWidget* w : {static_cast<QWidget*>(ImportExport_Button),
                       static_cast<QWidget*>(ImportExport_ComboBox), static_cast<QWidget*>(Selection_Frame)})
        w->setEnabled(exists);
    for (QCheckBox* box : AlsoImportExport_CheckBox)
        box->setEnabled(exists);
    // Only a missing selection is filled in, so an entry the operator has already picked survives
    // a refresh.
    if (exists && ImportExport_ComboBox->count() > 0 && ImportExport_ComboBox->currentIndex() < 0)
        ImportExport_ComboBox->setCurrentIndex(SettingsTransfer::AllItems);
    enableSelectionControls(exists &&
                            ImportExport_ComboBox->currentIndex() != SettingsTransfer::WholeConfiguration);
}

void ImportExport_Form::enableSelectionControls(bool on)
{
    CurrentSettings_Label->setEnabled(on);
    FileSettings_Label->setEnabled(on);
    // The trees and move buttons work for "Selected Items" only. For "All Items" the marks are set
    // by selectAll when the action runs, so there is nothing to pick by hand.
    const bool trees = on && ImportExport_ComboBox->currentIndex() == SettingsTransfer::SelectedItems;
    for (QWidget* w : {static_cast<QWidget*>(Source_TreeView), static_cast<QWidget*>(Target_TreeView),
                       static_cast<QWidget*>(SelectOne_Button), static_cast<QWidget*>(SelectAll_Button),
                       static_cast<QWidget*>(UnselectOne_Button), static_cast<QWidget*>(UnselectAll_Button)})
        w->setEnabled(trees);
}

void ImportExport_Form::SetFilePath(const QString& path)
{
    m_chosenPath = path;
    // An earlier refusal is forgotten first; otherwise chosenPathExists would go on saying no and
    // the same folder could not be tried with another file name.
    m_fileRefused = false;
    RefreshControls();
    // The button's state serves as the answer of chosenPathExists, which RefreshControls has just
    // applied to it. An unusable path is not shown, and no file is opened for it.
    FilePath_Label->setText(ImportExport_Button->isEnabled() ? path : QString());
    if (!ImportExport_Button->isEnabled()) return;
    if (!loadFromFile()) {
        // A file that cannot be used leaves nothing to act on; an export folder stays
        // chosen, so that another file name can be given.
        m_fileRefused = true;
        if (!m_exportMode) m_chosenPath.clear();
        FilePath_Label->clear();
        // The refusal changes what chosenPathExists answers, so the controls switched on above
        // have to be switched off again. After a successful load no refresh follows, as it would
        // enable check boxes that loadFromFile has turned off.
        RefreshControls();
    }
}

void ImportExport_Form::ApplyExportFileName()
{
    // Stopped before anything else: a message box opened further down can take the focus from the
    // name box, and eventFilter would apply the name a second time if the timer were still
    // running.
    ExportFile_Timer->stop();
    QString mainName;
    mainFileName(&mainName);
    const QString name = SettingsTransfer::ExportFileName(ExportFileName_TextBox->text(), mainName);
    {
        const QSignalBlocker blocker(ExportFileName_TextBox);
        ExportFileName_TextBox->setText(name);
    }
    m_exportFileName = name;
    // The folder stays the same, but going through SetFilePath checks and opens the file under its
    // new name and fills the right tree from it again.
    SetFilePath(m_chosenPath);
}

void ImportExport_Form::exportFileTimerTick()
{
    TrapAndGoOn(kImportExportFormModule, QStringLiteral("ExportFile_Timer_Timer"), [this] {
        ExportFile_Timer->stop();
        // Typing sets the count to 1. The first tick makes it 0 and starts another second; the
        // next makes it -1 and applies the name, about two seconds after the last change.
        --m_countdown;
        if (m_countdown < 0)
            ApplyExportFileName();
        else
            ExportFile_Timer->start();
    });
}

bool ImportExport_Form::loadFromFile()
{
    const QString proc = QStringLiteral("LoadFromFile");
    // A "Yes" given for one file must not carry over to the next, so the flag starts as false at
    // each load.
    m_clearExistingFile = false;
    const QString file = m_exportMode ? exportFilePath() : m_chosenPath;
    // An empty text means there is no objection. The check comes before the question about
    // clearing, so the operator is not asked about a file that is then refused.
    if (const QString problem = m_transfer->FileSideProblem(file); !problem.isEmpty()) {
        (m_exportMode ? Target_TreeView : Source_TreeView)->clear();
        Debug_Code::LogError(kImportExportFormModule, proc, file + QStringLiteral(": ") + problem);
        MsgBox((m_exportMode ? QStringLiteral("Settings cannot be exported to ")
                             : QStringLiteral("Settings cannot be imported from ")) +
                   file + QStringLiteral(": ") + problem + u'.',
               MsgBoxStyle::Exclamation);
        return false;
    }
    if (m_exportMode) {
        if (FileSystem::FileExists(file)) {
            const int answer =
                MsgBox(QStringLiteral("An exported config file already exists with this name. Do you "
                                      "want to clear the existing contents?"),
                       MsgBoxStyle::YesNoCancel | MsgBoxStyle::Question);
            if (answer == MsgBoxResult::Cancel) return true;
            // "Yes" is used twice: OpenFile below gets the flag, and exportToFolder passes it on
            // again when the export runs. "No" keeps the contents, which then appear in the right
            // tree.
            m_clearExistingFile = answer == MsgBoxResult::Yes;
        }
        Target_TreeView->clear();
    } else {
        Source_TreeView->clear();
    }
    const ScreenPointer::Scope hourglass;
    // A file read only in part, or a list of it not shown in full, would pass for the whole
    // file: it is refused, and the operator told.
    if (!m_transfer->OpenFile(m_exportMode ? exportFilePath() : m_chosenPath, m_clearExistingFile) ||
        !Trap(kImportExportFormModule, proc,
              [this] { fillTree(m_exportMode ? Target_TreeView : Source_TreeView, true); })) {
        (m_exportMode ? Target_TreeView : Source_TreeView)->clear();
        MsgBox(QStringLiteral("The settings file ") + file +
                   QStringLiteral(" could not be read in full; the log says what failed."),
               MsgBoxStyle::Exclamation);
        return false;
    }
    if (!m_exportMode) {
        TrapAndGoOn(kImportExportFormModule, proc, [this] {
            const QString restore = QStringLiteral("Restore Entire Velmora Configuration");
            // Two entries are the fixed ones set up by setMode and a third is the restore entry,
            // so the count tells whether an earlier file has already added it.
            const bool offers = m_transfer->FileOffersRestore();
            // The list follows the file chosen last.
            if (offers && ImportExport_ComboBox->count() == 2) ImportExport_ComboBox->addItem(restore);
            if (!offers && ImportExport_ComboBox->count() == 3) {
                // The selection is moved before the entry is removed; otherwise Qt would choose
                // the entry that becomes current.
                if (ImportExport_ComboBox->currentIndex() == 2)
                    ImportExport_ComboBox->setCurrentIndex(SettingsTransfer::AllItems);
                ImportExport_ComboBox->removeItem(2);
            }
            // RefreshControls has enabled all the check boxes by now; here the ones for job
            // buttons and annotations are narrowed to the sections the file has, and ticks made
            // for an earlier file are dropped. The templates box is left alone.
            AlsoImportExport_CheckBox[1]->setEnabled(
                m_transfer->FileHasSection(QStringLiteral("Job Buttons")));
            AlsoImportExport_CheckBox[1]->setChecked(false);
            AlsoImportExport_CheckBox[0]->setEnabled(
                m_transfer->FileHasSection(QStringLiteral("Annotations")));
            AlsoImportExport_CheckBox[0]->setChecked(false);
        });
    }
    return true;
}

// Rebuilds the tree from nothing, so earlier marks are lost and all nodes start as Present. Each
// group gets a node even when it has no names. With fromFile set, the names come from the file the
// transfer has open.
void ImportExport_Form::fillTree(QTreeWidget* tree, bool fromFile)
{
    tree->clear();
    for (int g = 0; g < SettingsTransfer::GroupCount; ++g) {
        const QString group = SettingsTransfer::GroupName(g);
        QTreeWidgetItem* groupNode = makeNode(group, group);
        tree->addTopLevelItem(groupNode);
        const QStringList names = fromFile ? m_transfer->FileNames(g) : m_transfer->RunningNames(g);
        // The key joins group and name, for example "G_n" for the name "n" in group "G", so equal
        // names in different groups stay apart and the same setting has the same key in both
        // trees.
        for (const QString& name : names)
            groupNode->addChild(makeNode(name, group + u'_' + name));
    }
    tree->expandAll();
}

int ImportExport_Form::NodeStateOf(const QTreeWidgetItem* node)
{
    // A null node counts as Present, that is, as not marked.
    return node ? node->data(0, kImportExportStateRole).toInt() : Present;
}

QString ImportExport_Form::NodeKey(const QTreeWidgetItem* node)
{
    return node ? node->data(0, kImportExportKeyRole).toString() : QString();
}

// Looks at each group and then at its children, ignoring letter case, and returns the first match
// or null. A group's key is its bare name, so one search serves both levels.
QTreeWidgetItem* ImportExport_Form::FindNode(QTreeWidget* tree, const QString& key)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* group = tree->topLevelItem(i);
        if (NodeKey(group).compare(key, Qt::CaseInsensitive) == 0) return group;
        for (int c = 0; c < group->childCount(); ++c)
            if (NodeKey(group->child(c)).compare(key, Qt::CaseInsensitive) == 0) return group->child(c);
    }
    return nullptr;
}

// Marks one setting in the right tree. If its key is there already, the node turns to
// ChosenReplacing; if not, a ChosenNew node is added. Marking the same setting again changes
// nothing, so selectAll can run over a partly marked tree.
void ImportExport_Form::selectItem(const QString& key, const QString& groupKey, const QString& text)
{
    // The group is handled first, so that it exists and is marked by the time the item looks for
    // it below. The inner call has no group key, so the recursion ends after one step. A group's
    // key is also its text.
    if (!groupKey.isEmpty()) selectItem(groupKey, QString(), groupKey);
    if (QTreeWidgetItem* node = FindNode(Target_TreeView, key)) {
        if (NodeStateOf(node) == Present) applyNodeState(node, ChosenReplacing);
        return;
    }
    QTreeWidgetItem* node = makeNode(text, key);
    applyNodeState(node, ChosenNew);
    QTreeWidgetItem* group = groupKey.isEmpty() ? nullptr : FindNode(Target_TreeView, groupKey);
    if (group)
        group->addChild(node);
    else
        Target_TreeView->addTopLevelItem(node);
}

void ImportExport_Form::selectSourceNode(QTreeWidgetItem* node)
{
    // A group takes all its children with it; a single item brings in just its own group.
    if (!node->parent()) {
        selectItem(NodeKey(node), QString(), node->text(0));
        for (int c = 0; c < node->childCount(); ++c)
            selectItem(NodeKey(node->child(c)), NodeKey(node), node->child(c)->text(0));
    } else {
        selectItem(NodeKey(node), NodeKey(node->parent()), node->text(0));
    }
}

void ImportExport_Form::selectAll()
{
    for (int i = 0; i < Source_TreeView->topLevelItemCount(); ++i)
        selectSourceNode(Source_TreeView->topLevelItem(i));
}

void ImportExport_Form::unselectNode(QTreeWidgetItem* node, bool skipGroupCheck)
{
    // The group is fetched before the node may be deleted, since the node cannot be asked for its
    // parent afterwards.
    QTreeWidgetItem* group = node->parent();
    // Undoes what selectItem did: a node it added goes away, and one that was there before only
    // loses its mark. Callers must not use the node after this call.
    if (NodeStateOf(node) == ChosenNew)
        delete node;
    else if (NodeStateOf(node) == ChosenReplacing)
        applyNodeState(node, Present);
    if (skipGroupCheck || !group) return;
    // The group keeps its mark as long as one child is still marked, and returns to Present with
    // the last one.
    for (int c = 0; c < group->childCount(); ++c)
        if (NodeStateOf(group->child(c)) != Present) return;
    applyNodeState(group, Present);
}

void ImportExport_Form::unselectGroup(QTreeWidgetItem* group)
{
    // Runs backwards because unselectNode may delete the child, which moves the later ones down by
    // one. The group check is skipped, as the group is reset once at the end.
    for (int c = group->childCount() - 1; c >= 0; --c)
        unselectNode(group->child(c), true);
    applyNodeState(group, Present);
}

void ImportExport_Form::chooseFile()
{
    UserSettings_Class& user = RequireUserSettings();
    Dialog_Class dialog;
    dialog.AddFileType(QStringLiteral("Configuration File"), QStringLiteral("*.cfg"), false);
    dialog.setDefaultExtension(QStringLiteral(".cfg"));
    if (m_exportMode) {
        const QString folder = dialog.BrowseForFolder(this, QStringLiteral("Choose a folder to export to"),
                                                      user.LastImportExportDirectory(), true);
        QString mainName;
        mainFileName(&mainName);
        // The name is taken from the box even when the folder choice is cancelled, and
        // exportFilePath then uses it until another name is applied.
        m_exportFileName = SettingsTransfer::ExportFileName(ExportFileName_TextBox->text(), mainName);
        if (folder.isEmpty()) return;
        user.setLastImportExportDirectory(folder);
        SetFilePath(folder);
        return;
    }
    dialog.setInitialPath(user.LastImportExportDirectory());
    if (!dialog.OpenFile(this, OpenFileFlags::FileMustExist | OpenFileFlags::NoDereferenceLinks |
                                   OpenFileFlags::PathMustExist | OpenFileFlags::Explorer))
        return;
    const QString file = dialog.FilePath();
    if (file.isEmpty()) return;
    // The folder is remembered, not the file, so export and import share one starting directory.
    user.setLastImportExportDirectory(FileSystem::GetParentFolderName(file));
    SetFilePath(file);
}

void ImportExport_Form::actionClicked()
{
    {
        // The inner block ends the hourglass and disposes of the progress window before accept
        // closes the form.
        const ScreenPointer::Scope hourglass;
        m_transfer->setButtonsPerPage(UserSettings_Class::JobButtonsPerPageCount());
        // The transfer calls this back when pages have to be chosen; no value means the operator
        // cancelled, which differs from an empty list. It captures this, which holds because the
        // form owns the transfer.
        m_transfer->setPageChooser([this](const QString& caption, const QString& prompt,
                                          const QStringList& lines) -> std::optional<QList<int32_t>> {
            ChooseFromList_Form chooser(this);
            if (!chooser.ShowDialog(caption, prompt, lines, {}, {}, true, QStringLiteral("Job Button Pages")))
                return std::nullopt;
            return chooser.SelectedIndexes();
        });
        if (m_exportMode)
            exportToFolder();
        else
            importSettings();
        // There is no progress window when the operator declined a restore; the auto-close setting
        // is then left untouched.
        if (m_progress) {
            RequireUserSettings().setAutoCloseImportExportProgress(m_progress->AutomaticallyClose());
            m_progress->hide();
            // The transfer holds a plain pointer to the window, so it is cleared before the window
            // is destroyed.
            m_transfer->setProgress(nullptr);
            m_progress.reset();
        }
    }
    // The form closes as accepted whatever came of the transfer, so the value returned by
    // ShowExportMode or ShowImportMode tells that the action was started, not that it succeeded.
    accept();
}

void ImportExport_Form::makeProgress()
{
    // The window is placed under the form's parent, because the form itself is hidden by the time
    // this is called.
    m_progress = std::make_unique<Progress_Dialog>(parentWidget());
    // A run that stops before the progress shows leaves the operator's choice as it was.
    m_progress->AutoClose_CheckBox->setChecked(RequireUserSettings().AutoCloseImportExportProgress());
    m_transfer->setProgress(m_progress.get());
}

namespace {
// Collects what the transfer needs from the controls without changing them. Names come from the
// marked items of the right tree, so for "All Items" selectAll must have run before; a mark on a
// group alone adds nothing.
SettingsTransfer::Choice importExportChoice(const ImportExport_Form& form)
{
    SettingsTransfer::Choice choice;
    choice.entry = form.ImportExport_ComboBox->currentIndex();
    choice.annotations = form.AlsoImportExport_CheckBox[0]->isChecked();
    choice.jobButtons = form.AlsoImportExport_CheckBox[1]->isChecked();
    choice.templates = form.AlsoImportExport_CheckBox[2]->isChecked();
    QTreeWidget* tree = form.Target_TreeView;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* group = tree->topLevelItem(i);
        const int g = SettingsTransfer::GroupOf(group->text(0));
        // A top-level node whose text is no known group has no place in names, which is indexed by
        // group number, so it is skipped.
        if (g < 0) continue;
        for (int c = 0; c < group->childCount(); ++c)
            if (ImportExport_Form::NodeStateOf(group->child(c)) != ImportExport_Form::Present)
                choice.names[size_t(g)] << group->child(c)->text(0);
    }
    return choice;
}
} // namespace

void ImportExport_Form::exportToFolder()
{
    hide();
    // The marks have to be set before importExportChoice reads them in the call below; otherwise
    // "All Items" would pass on only what happened to be marked.
    if (ImportExport_ComboBox->currentIndex() == SettingsTransfer::AllItems) selectAll();
    makeProgress();
    DropResult(m_transfer->ExportToFolder(importExportChoice(*this), m_clearExistingFile),
               "the transfer completes its progress window with the failure's reason");
}

void ImportExport_Form::importSettings()
{
    hide();
    // Taken early for its entry and templates flag. Its names may be incomplete, so the import
    // below builds a new choice after selectAll instead of using this one.
    const SettingsTransfer::Choice choice = importExportChoice(*this);
    if (choice.entry != SettingsTransfer::WholeConfiguration) {
        if (choice.entry == SettingsTransfer::AllItems) selectAll();
        makeProgress();
        DropResult(m_transfer->ImportItems(importExportChoice(*this)),
                   "the transfer completes its progress window with \"Import Failed\"");
        return;
    }
    // Both questions must be answered with "Yes". Any other answer returns before the progress
    // window is made and before the transfer is asked to restore, so the settings stay as they
    // are.
    if (MsgBox(QStringLiteral(
                   "Warning: Restoring all settings, will replace ALL of your current settings with the "
                   "ones from the file!") +
                   u'\n' +
                   QStringLiteral("All current settings will be lost! Are you sure you want to do this?"),
               MsgBoxStyle::YesNo | MsgBoxStyle::Exclamation) != MsgBoxResult::Yes)
        return;
    if (MsgBox(QStringLiteral("Are you really sure you want to do this?"),
               MsgBoxStyle::YesNo | MsgBoxStyle::Exclamation) != MsgBoxResult::Yes)
        return;
    makeProgress();
    // A restore ignores the marks in the trees and the other check boxes; of the choice, only the
    // templates flag is passed.
    const SettingsTransfer::RestoreOutcome outcome = m_transfer->RestoreWholeConfiguration(choice.templates);
    if (!outcome.replaced)
        MsgBox(QStringLiteral("The settings were not restored from ") + m_chosenPath + QStringLiteral(": ") +
                   outcome.reason + QStringLiteral(". Your current settings are unchanged."),
               MsgBoxStyle::Exclamation);
}
