#pragma once
// The FTP transfer window ("FTP Output"). It is never shown: it keeps one set of connection
// settings (SetupForm) for its "Transfer" button, and its TransferFiles moves files between
// a local folder and a folder of an FTP server:
//   - put: with a file to send, that file is stored in the server's folder under its own
//     name (the FTP destination of a profiled document);
//   - get: without one, every file of the server's folder is fetched into the local
//     folder and deleted on the server once its local copy is written (input-queue
//     polling's FTP input).
// While it works a small status window shows what it does, with a bar and a Cancel button.
//
// Fetched files keep their remote names as cleaned base names inside the local folder and
// never replace a local file (OutsideFileNames); a file whose fetch fails stays on the
// server. A get takes a file only once two listings show it at the same size and time (one
// still being written waits), claims it by renaming it to a name of this station's own (so
// a second workstation on the folder never fetches it too; a claim of this station left by
// an ended get is taken up at the next one, another station's is left alone), fetches it,
// records it (server, user, folder, name, size and time, one file per entry in the data
// folder's "FTP Taken") and only then deletes it: a get ended before the delete, or a
// delete the server refuses, never fetches the file again; the entry goes when the file
// has left the server. Unattended (an UnattendedMessagesScope is held) a failed get shows no
// box: it is logged once per file while it keeps failing. Connections use AUTH TLS with
// certificate checks unless the security settings allow a server that offers no TLS.

#include "platform/ftp/FtpClient.h"

#include <QDialog>
#include <QString>
#include <QWidget>

#include <cstdint>

class QLabel;
class QProgressBar;
class QPushButton;

// The status window of a transfer: its text, a bar and Cancel.
class FTPStatus_Window : public QDialog
{
    Q_OBJECT
public:
    explicit FTPStatus_Window(const QString& text, QWidget* parent = nullptr);

    // Bar to value of maximum (0: a busy bar); events processed. False once Cancel was pressed.
    [[nodiscard]] bool Progress(int64_t value, int64_t maximum);
    [[nodiscard]] bool Cancelled() const { return m_cancelled; }

    QLabel* lblStatus = nullptr;
    QProgressBar* prgProgress = nullptr;
    QPushButton* cmdCancelOperation = nullptr;

private:
    bool m_cancelled = false;
};

class FTP_Form : public QWidget
{
    Q_OBJECT
public:
    explicit FTP_Form(QWidget* parent = nullptr);

    static const QString kCaption;    // "FTP Output"
    static const QString kNotSetText; // "The FTP settings have not been properly set!"
    static const QString kConnectionErrorText;
    static const QString kSendingText;   // "Sending to FTP Server ... Please Wait"
    static const QString kImportingText; // "Importing from FTP Server ... Please Wait"

    // Put (fileToPut given) or get (fileToPut empty); see the top of this file. A put is
    // true when the file is stored on the server. A get is true when at least one file
    // was fetched.
    [[nodiscard]] static bool TransferFiles(const QString& server, const QString& port, const QString& user,
                                            const QString& password, const QString& remoteFolder,
                                            const QString& localFolder, const QString& fileToPut,
                                            const Ftp::Security& security = Ftp::Security(),
                                            const QByteArray& temporaryName = QByteArray(),
                                            const Ftp::PutNaming& naming = Ftp::PutNaming());

    // Keeps the values the Transfer button uses.
    void SetupForm(const QString& server, const QString& port, const QString& user, const QString& password,
                   const QString& remoteFolder, const QString& localFolder,
                   const Ftp::Security& security = Ftp::Security());

    QPushButton* cmdTransfer = nullptr;

private:
    void cmdTransfer_Click();

    QString m_server;
    QString m_port;
    QString m_user;
    QString m_password;
    QString m_remoteFolder;
    QString m_localFolder;
    Ftp::Security m_security;
};
