#include "forms/ZDX_RouteTo_Form.h"

#include "forms/FormControls_Code.h"
#include "foundation/MsgBox.h"
#include "settings/ZDX_Class.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString kZdxRouteToWindowKey = QStringLiteral("ZDXRouting");
}

ZDX_RouteTo_Form::ZDX_RouteTo_Form(ZDX_Class* zdx, int32_t routeReason, const QStringList& jobs,
                                   QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ZDX_RouteTo_Form"));
    setWindowTitle(QStringLiteral("ZDX Route To"));
    lblRouteTo = new QLabel(QStringLiteral("Route to one of these job types:"), this);
    Job_ListBox = new QListWidget(this);
    Job_ListBox->setObjectName(QStringLiteral("Job_ListBox"));
    Job_ListBox->addItems(jobs);
    Route_Button = new QPushButton(QStringLiteral("&Route"), this);
    Route_Button->setObjectName(QStringLiteral("Route_Button"));
    Cancel_Button = new QPushButton(QStringLiteral("&Cancel"), this);
    Cancel_Button->setObjectName(QStringLiteral("Cancel_Button"));
    Route_Timer = new QTimer(this);
    Route_Timer->setObjectName(QStringLiteral("Route_Timer"));
    Route_Timer->setSingleShot(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Route_Button);
    buttons->addWidget(Cancel_Button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblRouteTo);
    layout->addWidget(Job_ListBox, 1);
    layout->addLayout(buttons);
    connect(Route_Button, &QPushButton::clicked, this, &ZDX_RouteTo_Form::Route_Button_Click);
    connect(Cancel_Button, &QPushButton::clicked, this, &ZDX_RouteTo_Form::Cancel_Button_Click);
    connect(Job_ListBox, &QListWidget::itemClicked, this, [this] { Route_Button->setEnabled(true); });
    connect(Route_Timer, &QTimer::timeout, this, [this] {
        Route_Timer->stop();
        Route_Button->click();
    });

    FormControls_Code::PositionFormFromSettings(*this, kZdxRouteToWindowKey, false);
    if (zdx && !zdx->DefaultRerouteDataExceptionJobType().isEmpty()) {
        const QString preferred = routeReason == 2 ? zdx->DefaultRerouteRegoExceptionJobType()
                                                   : zdx->DefaultRerouteDataExceptionJobType();
        const QList<QListWidgetItem*> found = Job_ListBox->findItems(preferred, Qt::MatchFixedString);
        if (!preferred.isEmpty() && !found.isEmpty()) Job_ListBox->setCurrentItem(found.front());
        m_autoRoute = Job_ListBox->selectedItems().size() == 1 &&
                      (zdx->AutoRerouteExceptions() || zdx->AutoRouteOnPointFailure());
    }
}

ZDX_RouteTo_Form::~ZDX_RouteTo_Form()
{
    FormControls_Code::SaveFormPosition(*this, kZdxRouteToWindowKey);
}

void ZDX_RouteTo_Form::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The window is seen before the automatic choice is taken.
    if (m_autoRoute) Route_Timer->start(50);
}

void ZDX_RouteTo_Form::Route_Button_Click()
{
    QListWidgetItem* item = Job_ListBox->currentItem();
    if (!item || item->text().isEmpty()) {
        MsgBox(QStringLiteral("Please select a job type first!"), MsgBoxStyle::Exclamation);
        return;
    }
    m_userCancelled = false;
    m_routeToJob = item->text();
    hide();
    done(QDialog::Accepted);
}

void ZDX_RouteTo_Form::Cancel_Button_Click()
{
    hide();
    done(QDialog::Rejected);
}
