#pragma once
// The requests to end the program that come as process signals: SIGTERM (a desktop
// logout, `kill`) and SIGHUP (the terminal or the session went away), and for the
// command-line servers also SIGINT (Ctrl+C in their terminal). The signal handler
// only writes the signal's number into a pipe of its own; a socket notifier reads it on
// the thread that made the object (the user-interface thread) and raises
// terminationRequested there, where the program can close in order.
//
// One object at a time catches the signals; its destruction gives them back the handlers
// they had before. Libraries the program calls may set a signal back to its default
// behind its back (SANE's test backend does so for SIGTERM when a scan starts): the
// object checks twice a second and puts its handler back, raising handlerRestored.

#include <QObject>
#include <QString>

class QSocketNotifier;
class QTimer;

class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    // Whether SIGINT is caught too; the program's window leaves it alone.
    enum class Interrupt { Default, Caught };
    explicit TerminationSignals(QObject* parent = nullptr, Interrupt interrupt = Interrupt::Default);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // True when SIGTERM and SIGHUP (and SIGINT when asked) are caught by this object.
    [[nodiscard]] bool isActive() const { return m_active; }
    // Why the signals could not be caught.
    const QString& lastError() const { return m_lastError; }
    // The name of a signal number ("SIGTERM"), for logs.
    static QString signalName(int signalNumber);

    // Puts the handler back where something else replaced it; true when it did. The
    // object's own check calls this twice a second.
    [[nodiscard]] bool restoreHandlers();

Q_SIGNALS:
    // Raised once for each signal received, on the thread that made the object.
    void terminationRequested(int signalNumber);
    // The handler of the signal had been replaced and is back.
    void handlerRestored(int signalNumber);

private:
    void readPipe();

    QSocketNotifier* m_notifier = nullptr;
    QTimer* m_check = nullptr;
    bool m_active = false;
    QString m_lastError;
};
