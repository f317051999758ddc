#pragma once
// The settings import and export window. Export: the operator chooses a folder and a file
// name, marks items of the running configuration (left tree) into the export file (right
// tree) and exports them, or backs up the whole settings file. Import: the operator
// chooses a settings file, marks its items (left tree) into the running configuration
// (right tree) and imports them, or replaces the whole configuration by the file. The
// transfer itself is SettingsTransfer's; this window shows the choices and asks the
// questions. Shown modally (ShowModal); its place is kept under its own name.

#include <QDialog>
#include <QList>

#include <cstdint>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class Progress_Dialog;
class SettingsTransfer;
class VelmoraSettings_Class;

class ImportExport_Form : public QDialog
{
    Q_OBJECT
public:
    explicit ImportExport_Form(QWidget* parent = nullptr);
    ~ImportExport_Form() override;

    // Set the mode, apply the path (empty: the controls stay disabled until one is
    // chosen), fill the running configuration's tree and show the window modally.
    int ShowExportMode(const QString& defaultPath);
    int ShowImportMode(const QString& defaultPath);
    // The same without showing the window (the window's state as the operator finds it).
    void SetExportMode(const QString& defaultPath);
    void SetImportMode(const QString& defaultPath);

    [[nodiscard]] bool ExportMode() const { return m_exportMode; }
    // The chosen folder (export) or file (import).
    const QString& ChosenPath() const { return m_chosenPath; }
    // The export file name in force ("" until applied).
    const QString& AppliedExportFileName() const { return m_exportFileName; }
    [[nodiscard]] bool ClearExistingFile() const { return m_clearExistingFile; }
    // What the action button would do (kind-list entry, marked items, "also" boxes).
    SettingsTransfer& Transfer() { return *m_transfer; }

    void SetFilePath(const QString& path);
    void ApplyExportFileName();
    void RefreshControls();

    // Node states of the right tree.
    enum NodeState : int { Present = 0, ChosenNew = 1, ChosenReplacing = 2 };
    static int NodeStateOf(const QTreeWidgetItem* node);
    static QString NodeKey(const QTreeWidgetItem* node);
    // The node of that key in a tree, or null.
    static QTreeWidgetItem* FindNode(QTreeWidget* tree, const QString& key);

    static constexpr const char* PositionKey = "ImportExport_Form";

    QLabel* File_Label = nullptr;
    QLabel* FilePath_Label = nullptr;
    QPushButton* ChooseFile_Button = nullptr;
    QLabel* ExportFileName_Label = nullptr;
    QLineEdit* ExportFileName_TextBox = nullptr;
    QTimer* ExportFile_Timer = nullptr;
    QComboBox* ImportExport_ComboBox = nullptr;
    QGroupBox* Selection_Frame = nullptr;
    QLabel* CurrentSettings_Label = nullptr; // over the left tree
    QLabel* FileSettings_Label = nullptr;    // over the right tree
    QTreeWidget* Source_TreeView = nullptr;
    QTreeWidget* Target_TreeView = nullptr;
    QPushButton* SelectOne_Button = nullptr;
    QPushButton* SelectAll_Button = nullptr;
    QPushButton* UnselectOne_Button = nullptr;
    QPushButton* UnselectAll_Button = nullptr;
    QLabel* AlsoImportExport_Label = nullptr;
    // 0 "Annotations", 1 "Job Buttons", 2 "ZDX Templates".
    QList<QCheckBox*> AlsoImportExport_CheckBox;
    QPushButton* ImportExport_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setMode(bool exportMode, const QString& defaultPath);
    [[nodiscard]] bool chosenPathExists() const;
    void enableSelectionControls(bool on);
    [[nodiscard]] bool loadFromFile();
    void fillTree(QTreeWidget* tree, bool fromFile);
    void selectItem(const QString& key, const QString& groupKey, const QString& text);
    void selectSourceNode(QTreeWidgetItem* node);
    void selectAll();
    void unselectNode(QTreeWidgetItem* node, bool skipGroupCheck);
    void unselectGroup(QTreeWidgetItem* group);
    void chooseFile();
    void exportFileTimerTick();
    void actionClicked();
    void makeProgress();
    void exportToFolder();
    void importSettings();
    // The main settings file's name into *name; whether there is one (a name that is empty
    // gives an export name of its own, so callers may pass over it).
    bool mainFileName(QString* name) const;
    QString exportFilePath() const;

    std::unique_ptr<SettingsTransfer> m_transfer;
    std::unique_ptr<Progress_Dialog> m_progress;
    bool m_exportMode = true;
    QString m_chosenPath;
    QString m_exportFileName;
    bool m_clearExistingFile = false;
    bool m_fileRefused = false; // the chosen file cannot be the file side
    int32_t m_countdown = 0;
    bool m_positioned = false;
};
