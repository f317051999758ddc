#include "forms/Job_Form.h"

#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/Trap.h"
#include "settings/JobSettings_Class.h"
#include "settings/JobsSettings_Collection.h"
#include "settings/NamedCollection.h"
#include "settings/RootSettings.h"
#include "settings/SettingsObject.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"

#include <QApplication>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {
int32_t numberOf(const QLineEdit* box)
{
    bool number = false;
    const int32_t value = box->text().trimmed().toInt(&number);
    return number ? value : 0;
}
} // namespace

Job_Form::Job_Form(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Job_Form"));
    setWindowTitle(QStringLiteral("Job"));
    lblJobName = new QLabel(this);
    lblJobName->setObjectName(QStringLiteral("lblJobName"));
    lstSettings = new QComboBox(this);
    lstSettings->setObjectName(QStringLiteral("lstSettings"));
    lblStartingPage = new QLabel(QStringLiteral("Starting Page"), this);
    lblStartingPage->setObjectName(QStringLiteral("lblStartingPage"));
    StartingPage_TextBox = new QLineEdit(this);
    StartingPage_TextBox->setObjectName(QStringLiteral("StartingPage_TextBox"));
    lblStartingPage->setBuddy(StartingPage_TextBox);
    lblPagesToScan = new QLabel(QStringLiteral("Pages To Scan"), this);
    lblPagesToScan->setObjectName(QStringLiteral("lblPagesToScan"));
    PagesToScan_TextBox = new QLineEdit(this);
    PagesToScan_TextBox->setObjectName(QStringLiteral("PagesToScan_TextBox"));
    lblPagesToScan->setBuddy(PagesToScan_TextBox);
    cmdImportFile = new QPushButton(QStringLiteral("Import"), this);
    cmdImportFile->setObjectName(QStringLiteral("cmdImportFile"));
    cmdImportDir = new QPushButton(QStringLiteral(" &Import"), this);
    cmdImportDir->setObjectName(QStringLiteral("cmdImportDir"));
    Scan_Button = new QPushButton(QStringLiteral("&Scan"), this);
    Scan_Button->setObjectName(QStringLiteral("Scan_Button"));
    Scan_Button->setDefault(true);
    cmdExit = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    connect(Scan_Button, &QPushButton::clicked, this, &Job_Form::Scan_Button_Click);
    connect(cmdImportFile, &QPushButton::clicked, this, &Job_Form::cmdImportFile_Click);
    connect(cmdImportDir, &QPushButton::clicked, this, &Job_Form::cmdImportDir_Click);
    connect(cmdExit, &QPushButton::clicked, this, &Job_Form::cmdExit_Click);
    connect(lstSettings, &QComboBox::activated, this, &Job_Form::lstSettings_Click);

    auto* grid = new QGridLayout(this);
    grid->addWidget(lblJobName, 0, 0);
    grid->addWidget(lstSettings, 0, 1);
    grid->addWidget(lblStartingPage, 1, 0);
    grid->addWidget(StartingPage_TextBox, 1, 1);
    grid->addWidget(lblPagesToScan, 2, 0);
    grid->addWidget(PagesToScan_TextBox, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdImportFile);
    buttons->addWidget(cmdImportDir);
    buttons->addWidget(Scan_Button);
    buttons->addWidget(cmdExit);
    grid->addLayout(buttons, 3, 0, 1, 2);
}

void Job_Form::setJobName(const QString& name)
{
    lblJobName->setText(QStringLiteral("Job: ") + name);
}

int32_t Job_Form::StartingPage() const
{
    return numberOf(StartingPage_TextBox);
}

int32_t Job_Form::PagesToScan() const
{
    return numberOf(PagesToScan_TextBox);
}

int32_t Job_Form::JobPagesToScan(JobSettings_Class& job)
{
    return job.UseADF() || job.UseNMFD() ? std::max<int32_t>(1, job.PagesToScan()) : 1;
}

bool Job_Form::ShowActionsForm(const QString& actionName, int32_t startingPage, int32_t pagesToScan)
{
    lstSettings->setEnabled(true);
    return show(actionName, startingPage, pagesToScan);
}

bool Job_Form::ShowRestricted(int32_t restrictionType, int32_t pagesToScan)
{
    lstSettings->setEnabled(restrictionType != 0 && restrictionType != 1);
    return show(QString(), 0, pagesToScan);
}

bool Job_Form::show(const QString& action, int32_t startingPage, int32_t pagesToScan)
{
    m_action = action;
    m_scanned = false;
    m_closed = false;
    StartingPage_TextBox->setText(QString::number(startingPage));
    PagesToScan_TextBox->setText(QString::number(std::max<int32_t>(pagesToScan, 1)));
    Trap(QStringLiteral("Job_Form"), QStringLiteral("Form_Load"), [&] {
        // The caller's count stands unless the job decides it: a new document, or another
        // job made current by the start.
        const bool countFromJob = takeStartModeJob() || pagesToScan <= 0;
        fillJobList();
        showCurrentJob(countFromJob);
    });
    VelmoraSettings_Class* root = SettingsIfLoaded();
    if (root && root->ImportMode) {
        // An IMPORT start imports at once: the input folder of a job that works one,
        // else the file import of a job that imports files.
        root->ImportMode = false;
        if (cmdImportDir->isEnabled() ? runImport(m_importFolder, QStringLiteral("cmdImportDir_Click"))
                                      : cmdImportFile->isEnabled() &&
                                            runImport(m_importFile, QStringLiteral("cmdImportFile_Click")))
            return m_scanned;
        if (m_closed) return m_scanned;
    }
    ShowModal(*this);
    return m_scanned;
}

bool Job_Form::takeStartModeJob()
{
    VelmoraSettings_Class* root = SettingsIfLoaded();
    if (!root) return false;
    QString job;
    if (root->ScanMode) {
        root->ScanMode = false;
        job = root->AutoStartScanModeJobType;
    } else if (root->ImportMode) {
        job = root->AutoStartImportModeJobType;
    }
    if (job.isEmpty()) return false;
    if (!root->UserSettings().Jobs().Contains(job)) {
        Debug_Code::LogMessage(QStringLiteral("The job \"%1\" named at start does not exist").arg(job),
                               Debug_Code::SevereWarning);
        return false;
    }
    makeCurrentJob(job);
    return true;
}

void Job_Form::makeCurrentJob(const QString& name)
{
    VelmoraSettings_Class* root = SettingsIfLoaded();
    if (!root) return;
    UserSettings_Class& user = root->UserSettings();
    {
        const AutoModeScope saving(user, false, true);
        user.setLastSettingName(name);
    }
    JobSettings_Class* current = root->CurrentJob();
    const QString job = current ? current->name() : name;
    if (QWidget* main = parentWidget())
        main->setWindowTitle(job + QStringLiteral(" - ") + QApplication::applicationName() +
                             QStringLiteral(" - Viewer"));
}

void Job_Form::fillJobList()
{
    lstSettings->clear();
    VelmoraSettings_Class* root = SettingsIfLoaded();
    if (!root) return;
    // The stored jobs; the built-in default job is no job of its own.
    QStringList jobs = root->UserSettings().Jobs().jobnames();
    jobs.removeIf(
        [](const QString& name) { return name.compare(DefaultItemName, Qt::CaseInsensitive) == 0; });
    lstSettings->addItems(jobs);
    if (JobSettings_Class* current = root->CurrentJob())
        lstSettings->setCurrentIndex(lstSettings->findText(current->name(), Qt::MatchFixedString));
}

void Job_Form::showCurrentJob(bool countFromJob)
{
    VelmoraSettings_Class* root = SettingsIfLoaded();
    JobSettings_Class* job = root ? root->CurrentJob() : nullptr;
    if (job) setJobName(job->name());
    showImportButtons();
    const bool newPages = m_action.isEmpty() || m_action.compare(QStringLiteral("APPEND"), Qt::CaseInsensitive) == 0;
    if (countFromJob && job && newPages) PagesToScan_TextBox->setText(QString::number(JobPagesToScan(*job)));
}

void Job_Form::lstSettings_Click()
{
    const QString name = lstSettings->currentText();
    if (name.isEmpty()) return;
    Trap(QStringLiteral("Job_Form"), QStringLiteral("lstSettings_Click"), [&] {
        makeCurrentJob(name);
        showCurrentJob(true);
    });
}

void Job_Form::showImportButtons()
{
    VelmoraSettings_Class* root = SettingsIfLoaded();
    JobSettings_Class* job = root ? root->CurrentJob() : nullptr;
    const bool file = job && job->EnableImportFileProcessing() && m_importFile;
    const bool folder = job && job->EnableInputQueuePolling() && m_importFolder;
    cmdImportFile->setVisible(file);
    cmdImportFile->setEnabled(file);
    cmdImportDir->setVisible(folder);
    cmdImportDir->setEnabled(folder);
}

bool Job_Form::runImport(const ImportCall& call, const QString& procedure)
{
    if (!call) return false;
    bool done = false;
    Trap(QStringLiteral("Job_Form"), procedure, [&] { done = call(); });
    if (!done) return false;
    m_scanned = true;
    accept();
    return true;
}

void Job_Form::cmdImportFile_Click()
{
    runImport(m_importFile, QStringLiteral("cmdImportFile_Click"));
}

void Job_Form::cmdImportDir_Click()
{
    runImport(m_importFolder, QStringLiteral("cmdImportDir_Click"));
}

void Job_Form::cmdExit_Click()
{
    m_closed = true;
    reject();
}

void Job_Form::Scan_Button_Click()
{
    if (!m_scan) {
        Debug_Code::LogError(QStringLiteral("Job_Form"), QStringLiteral("Scan_Button_Click"),
                             QStringLiteral("No scan session to start"));
        return;
    }
    bool ran = false;
    Trap(QStringLiteral("Job_Form"), QStringLiteral("Scan_Button_Click"),
         [&] { ran = m_scan(StartingPage(), PagesToScan()); });
    if (!ran) return;
    m_scanned = true;
    accept();
}
