#include "forms/Job_Form.h"

#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/Trap.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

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
    Scan_Button = new QPushButton(QStringLiteral("&Scan"), this);
    Scan_Button->setObjectName(QStringLiteral("Scan_Button"));
    Scan_Button->setDefault(true);
    cmdExit = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    connect(Scan_Button, &QPushButton::clicked, this, &Job_Form::Scan_Button_Click);
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout(this);
    grid->addWidget(lblJobName, 0, 0, 1, 2);
    grid->addWidget(lblStartingPage, 1, 0);
    grid->addWidget(StartingPage_TextBox, 1, 1);
    grid->addWidget(lblPagesToScan, 2, 0);
    grid->addWidget(PagesToScan_TextBox, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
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

bool Job_Form::ShowActionsForm(const QString& actionName, int32_t startingPage, int32_t pagesToScan)
{
    return show(actionName, startingPage, pagesToScan);
}

bool Job_Form::ShowRestricted(int32_t restrictionType, int32_t pagesToScan)
{
    Q_UNUSED(restrictionType);
    return show(QString(), 0, pagesToScan);
}

bool Job_Form::show(const QString& action, int32_t startingPage, int32_t pagesToScan)
{
    m_action = action;
    m_scanned = false;
    StartingPage_TextBox->setText(QString::number(startingPage));
    PagesToScan_TextBox->setText(QString::number(pagesToScan));
    ShowModal(*this);
    return m_scanned;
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
