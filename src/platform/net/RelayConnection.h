#pragma once
// The client side of the SQL relay's protocol: one TCP connection to the relay, one
// request at a time.
//
// A request is the library name, ":", the SQL text and CR LF, sent in one write. The relay
// answers with text that ends with the terminator "EOT__EOT". The answer to a query is
// "<rows>||<columns>||" followed by rows x columns values, each followed by "||", then the
// terminator; the answer to any other statement is any text before the terminator. The
// protocol has no escaping: a value cannot hold "||". Text is UTF-8 on the wire.
//
// The parse and the query detection are free functions (RelayProtocol) so that they can be
// checked on their own; RelayConnection owns the socket, waits for the reply with the
// event loop running (timers and window painting go on meanwhile; the operator's input
// waits until the reply is in) and refuses a second request
// while one waits.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>

class QTcpSocket;

namespace RelayProtocol {

inline constexpr char Terminator[] = "EOT__EOT";
inline constexpr char Separator[] = "||";
// The longest reply gathered while its terminator has not arrived: a relay that sends more
// is not answering a library query, and its reply is not kept.
inline constexpr qsizetype MaxReplyBytes = 64 * 1024 * 1024;

// A query's rows as the relay sent them: rows[row][column] from 0, sized
// (rowCount + 1) x (colCount + 1) with the spare row and column empty; values exactly as
// received (no trimming).
struct QueryReply
{
    QList<QStringList> rows;
    int32_t rowCount = -1;
    int32_t colCount = -1;
};

// The request's text is answered with rows: its upper-cased text contains "SELECT" or
// "SP_NEXTKEY" anywhere (inside a quoted value too).
[[nodiscard]] bool IsQuery(const QString& requestText);

// The bytes sent for one request: library + ":" + sql + CR LF, in UTF-8.
QByteArray FrameRequest(const QString& library, const QString& sql);

// Why a request's text cannot be sent as one request: a CR or LF would end it early (a
// relay that reads to the line end would run the rest as a request of its own), a NUL would
// end it for a relay that reads C strings, and the terminator would end its reply early.
// Empty when it can.
QString RequestRefusal(const QString& requestText);

// Why a value cannot be stored where the relay must bring it back: besides what a request
// cannot carry, "||" would split it in two and a last "|" would run into the separator
// after it, so that every reply holding it reads as broken. Empty when it can.
QString ValueRefusal(const QString& value);

// The reply is the relay's answer to a statement the library refused: "ERROR" followed by
// the database's own words (a deadlock victim, a value too long, a table or connection
// gone behind the relay). Such a reply may come to a query and to any other statement.
[[nodiscard]] bool IsErrorReply(const QString& reply);

// The position just after the first terminator in the bytes gathered so far; -1 while it
// has not arrived.
qsizetype ReplyEnd(const QByteArray& gathered);

// Parses a query's reply (the text up to the first terminator counts; the terminator may
// be missing). False, with *reply emptied to counts -1 and the reason in *error, when the
// reply does not begin with two counts that are whole numbers of 0 or more, when it holds
// more or fewer values than the counts say, or when text follows the last separator.
[[nodiscard]] bool ParseQueryReply(const QString& text, QueryReply* reply, QString* error);

} // namespace RelayProtocol

class RelayConnection : public QObject
{
    Q_OBJECT
public:
    explicit RelayConnection(QObject* parent = nullptr);
    ~RelayConnection() override;

    // Closes any open connection and connects to host at port, waiting at most timeoutMs.
    // False with the reason in *error. *unusableAddress (when given) tells a host that
    // cannot be looked up or used apart from a relay that does not answer.
    [[nodiscard]] bool open(const QString& host, quint16 port, int timeoutMs, QString* error,
                            bool* unusableAddress = nullptr);
    // The socket is connected (the relay may still have closed its end unseen).
    [[nodiscard]] bool isOpen() const;
    // Closes the connection; harmless when closed.
    void close();

    // Sends the request bytes and gathers the reply up to and including the terminator,
    // waiting at most timeoutMs for it; *reply is the reply's text up to the terminator
    // (exclusive). Bytes that waited in the socket before the send (the tail of an earlier
    // reply after its terminator) are dropped first. False, with the reason in *error and
    // nothing in *reply, when a request is already waiting (that one goes on), the
    // connection is not open, the send fails, the relay closes the connection before the
    // terminator, the reply grows beyond MaxReplyBytes without it or the time runs out; in all these cases
    // but the first the connection is closed, so that a late reply can never be read as the next request's.
    [[nodiscard]] bool exchange(const QByteArray& request, int timeoutMs, QString* reply, QString* error);

    // A request is waiting for its reply.
    [[nodiscard]] bool isBusy() const { return m_busy; }
    // "host:port" of the last open.
    QString relayName() const;

    // The socket, for tests that watch its state.
    QTcpSocket* socket() const { return m_socket; }

private:
    QTcpSocket* m_socket = nullptr;
    QString m_host;
    quint16 m_port = 0;
    bool m_busy = false;
};
