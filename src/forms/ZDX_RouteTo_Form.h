#pragma once
// "ZDX Route To": the operator chooses the job type an indexed document is routed to. The
// list holds the jobs a document can be routed to; the ZDX's default reroute job type is
// chosen beforehand, and with automatic rerouting the window routes by itself once it is
// shown. Route and Cancel hide the window, so the answer stays readable until the caller
// deletes it. Its position is kept under "ZDXRouting".

#include <QDialog>
#include <QString>
#include <QStringList>

#include <cstdint>

class QLabel;
class QListWidget;
class QPushButton;
class QTimer;
class ZDX_Class;

class ZDX_RouteTo_Form : public QDialog
{
    Q_OBJECT
public:
    // routeReason: 0 operator, 1 zone exception, 2 registration-point exception.
    ZDX_RouteTo_Form(ZDX_Class* zdx, int32_t routeReason, const QStringList& jobs, QWidget* parent = nullptr);
    ~ZDX_RouteTo_Form() override;

    [[nodiscard]] bool UserCancelled() const { return m_userCancelled; }
    const QString& RouteToJob() const { return m_routeToJob; }

    QLabel* lblRouteTo = nullptr;
    QListWidget* Job_ListBox = nullptr;
    QPushButton* Route_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;
    QTimer* Route_Timer = nullptr;

public Q_SLOTS:
    void Route_Button_Click();
    void Cancel_Button_Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_userCancelled = true;
    QString m_routeToJob;
    bool m_autoRoute = false;
};
