#pragma once
// The start-up window: shows while the settings load, times the start-up wait and takes the
// print request that another program sends while start-up runs.

#include <QWidget>

class InstanceServer;
class QLabel;
class QTimer;

class Splash_Form : public QWidget
{
    Q_OBJECT
public:
    explicit Splash_Form(QWidget* parent = nullptr);
    ~Splash_Form() override;

    // One command from the instance channel. Only a print request naming an existing file
    // is accepted: [PRINT("file")], the verb in any case. It records the file in
    // Startup().PrintRequestFile, sets PrintRequested and SplashWaitOver, stops the wait
    // timer and hides the window. Anything else is refused, changes nothing and is logged.
    [[nodiscard]] bool LinkExecute(const QString& command);

    // Makes this window the one that decides the server's commands, for as long as it
    // exists (afterwards the server's commands are refused until another handler is set),
    // and logs the server's notices. Call before server.listen(), so that a failure to
    // listen is logged as well.
    void ServeRequests(InstanceServer& server);

    static constexpr int WaitIntervalMs = 2000;

    QLabel* lblProduct = nullptr;
    QLabel* lblVersion = nullptr;
    QTimer* tmrSplash = nullptr; // the start-up wait

private:
    void tmrSplash_Timer();
    [[nodiscard]] bool refuse(const QString& why, const QString& command);
};
