/*
 * Carries requests to the SQL relay and turns its replies back into text and tables. A caller
 * frames a request with FrameRequest, passes the bytes to exchange on an opened connection, and
 * gives a query's reply text to ParseQueryReply. The bytes are sent as given, so RequestRefusal
 * and ValueRefusal have to be asked beforehand. Both open and exchange wait in a nested event
 * loop, and m_busy keeps other work on the same object from disturbing an exchange that waits
 * further up the stack.
 */
#include "platform/net/RelayConnection.h"

#include "platform/text/TextCodec.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace RelayProtocol {

bool IsQuery(const QString& requestText)
{
    const QString upper = requestText.toUpper();
    return upper.contains(QLatin1String("SELECT")) || upper.contains(QLatin1String("SP_NEXTKEY"));
}

QByteArray FrameRequest(const QString& library, const QString& sql)
{
    return (library + u':' + sql).toUtf8() + "\r\n";
}

QString RequestRefusal(const QString& requestText)
{
    if (requestText.contains(u'\r') || requestText.contains(u'\n')) return QStringLiteral("it holds a line break");
    if (requestText.contains(QChar(0))) return QStringLiteral("it holds a NUL character");
    if (requestText.contains(QLatin1String(Terminator)))
        return QStringLiteral("it holds \"%1\"").arg(QLatin1String(Terminator));
    return QString();
}

QString ValueRefusal(const QString& value)
{
    const QString request = RequestRefusal(value);
    if (!request.isEmpty()) return request;
    if (value.contains(QLatin1String(Separator))) return QStringLiteral("it holds \"%1\"").arg(QLatin1String(Separator));
    // The value "a|" would travel as "a|||". The parser takes the first "||" it meets, so it would
    // read "a" and put the left-over "|" at the front of the next value. A leading "|" does not
    // have this effect.
    if (value.endsWith(u'|')) return QStringLiteral("it ends with \"|\"");
    return QString();
}

bool IsErrorReply(const QString& reply)
{
    // A well-formed query reply starts with a digit, so this test cannot mistake one for an error.
    return reply.startsWith(QLatin1String("ERROR"));
}

qsizetype ReplyEnd(const QByteArray& gathered)
{
    const qsizetype at = gathered.indexOf(Terminator);
    // sizeof counts the closing NUL, so the terminator is 8 bytes long: found at 5, it gives 13.
    return at < 0 ? -1 : at + qsizetype(sizeof(Terminator) - 1);
}

namespace {

// More columns than any query of the library databases can have.
constexpr int32_t kMaxColumns = 4096;

// A count of the reply's head: decimal digits only, at most a 32-bit whole number.
[[nodiscard]] bool readCount(QStringView text, int32_t* count)
{
    // Ten digits are enough for 2147483647 and too few to overflow the 64-bit conversion below.
    // 2147483648 passes this test and is refused by the range test.
    if (text.isEmpty() || text.size() > 10) return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9') return false;
    const qint64 value = text.toLongLong();
    if (value > std::numeric_limits<int32_t>::max()) return false;
    *count = static_cast<int32_t>(value);
    return true;
}

// Empties the reply before reporting, so a failed parse leaves no part of a table behind. It
// returns false so that callers can return its result directly.
[[nodiscard]] bool fail(QueryReply* reply, QString* error, const QString& why)
{
    *reply = QueryReply();
    if (error) *error = why;
    return false;
}
} // namespace

bool ParseQueryReply(const QString& text, QueryReply* reply, QString* error)
{
    const QLatin1String sep(Separator);
    const QLatin1String terminator(Terminator);
    const qsizetype end = [&] {
        // exchange has already cut the terminator off, so its absence is normal and the whole text
        // counts.
        const qsizetype at = text.indexOf(terminator);
        return at < 0 ? text.size() : at;
    }();
    const QStringView body = QStringView(text).left(end);

    const qsizetype first = body.indexOf(sep);
    // In "2||3||" the separators stand at 1 and 4, which leaves "2" before the first and "3"
    // between them.
    const qsizetype second = first < 0 ? -1 : body.indexOf(sep, first + 2);
    int32_t rowCount = 0;
    int32_t colCount = 0;
    if (second < 0 || !readCount(body.left(first), &rowCount) ||
        !readCount(body.mid(first + 2, second - first - 2), &colCount))
        return fail(reply, error,
                    QStringLiteral("The relay's reply does not begin with a row count and a column count: ") +
                        body.left(200).toString());

    // Every value takes at least its separator, so counts that promise more values than
    // the reply can hold are refused before the table is made.
    const qint64 expected = qint64(rowCount) * colCount;
    // This is an upper bound, reached when all values are empty. In "1||2||a||b||" six characters
    // follow the counts, so there is room for 3 values and the 2 expected ones pass.
    const qint64 room = (body.size() - second - 2) / 2;
    // Rows without columns multiply to 0 expected values and would pass the room test, whatever
    // number of rows had to be allocated. Columns without rows are a valid empty result.
    if (colCount > kMaxColumns || (colCount == 0 && rowCount > 0))
        return fail(reply, error,
                    QStringLiteral("The relay's reply has counts no query gives (%1 rows of %2 columns)")
                        .arg(rowCount)
                        .arg(colCount));
    if (expected > room)
        return fail(
            reply, error,
            QStringLiteral("The relay's reply holds fewer values than its counts (%1 rows of %2 columns) say")
                .arg(rowCount)
                .arg(colCount));

    QueryReply parsed;
    parsed.rowCount = rowCount;
    parsed.colCount = colCount;
    // The spare row and column stay empty, because the loop below fills only indexes under
    // rowCount and colCount.
    parsed.rows.resize(rowCount + 1);
    for (QStringList& row : parsed.rows)
        row.resize(colCount + 1);

    qint64 values = 0;
    qsizetype pos = second + 2;
    // Each turn takes the text up to the next separator. Two separators in a row give an empty
    // value, which counts like any other.
    while (pos < body.size()) {
        const qsizetype next = body.indexOf(sep, pos);
        if (next < 0)
            return fail(reply, error,
                        QStringLiteral("The relay's reply has text after its last value: ") +
                            body.mid(pos, 200).toString());
        // This has to come before the table is indexed. It keeps the row in range, and with 0
        // columns it returns before the division by colCount.
        if (values >= expected)
            return fail(
                reply, error,
                QStringLiteral(
                    "The relay's reply holds more values than its counts (%1 rows of %2 columns) allow")
                    .arg(rowCount)
                    .arg(colCount));
        // Values arrive row by row: with 3 columns, the value numbered 4 from 0 goes to row 1,
        // column 1.
        parsed.rows[values / colCount][values % colCount] = body.mid(pos, next - pos).toString();
        ++values;
        pos = next + 2;
    }
    // Long values can use up the room and still be too few: "1||2||abcd||" has room for 3, expects
    // 2 and holds 1.
    if (values != expected)
        return fail(reply, error,
                    QStringLiteral(
                        "The relay's reply holds %1 values where its counts (%2 rows of %3 columns) say %4")
                        .arg(values)
                        .arg(rowCount)
                        .arg(colCount)
                        .arg(expected));
    *reply = std::move(parsed);
    return true;
}

} // namespace RelayProtocol

// While a request waits, windows repaint and timers run, but the operator's keys and clicks
// wait until the reply is in: a request started by a focus change in the middle of a click
// would otherwise take the button's release before its press, and the click would be lost.
static constexpr QEventLoop::ProcessEventsFlags RelayWait = QEventLoop::ExcludeUserInputEvents;

// The socket is a child of this object, which deletes it, so the destructor needs no code.
RelayConnection::RelayConnection(QObject* parent) : QObject(parent), m_socket(new QTcpSocket(this))
{
    m_socket->setObjectName(QStringLiteral("relaySocket"));
}

RelayConnection::~RelayConnection() = default;

QString RelayConnection::relayName() const
{
    return m_host + u':' + QString::number(m_port);
}

bool RelayConnection::isOpen() const
{
    return m_socket->state() == QAbstractSocket::ConnectedState;
}

void RelayConnection::close()
{
    // abort drops unsent bytes and disconnects at once, whereas a graceful close could leave the
    // socket closing while open starts the next connection.
    m_socket->abort();
}

namespace {
// Whole seconds show no decimals: 30000 gives "30" and 1500 gives "1.5".
QString seconds(int ms)
{
    return QString::number(ms / 1000.0);
}
} // namespace

bool RelayConnection::open(const QString& host, quint16 port, int timeoutMs, QString* error,
                           bool* unusableAddress)
{
    if (unusableAddress) *unusableAddress = false;
    // Tested before close, which would otherwise cut off the exchange that is still waiting. The
    // host and port of that connection also stay as they are.
    if (m_busy) {
        if (error)
            *error = QStringLiteral("A request to the SQL relay at %1 is still waiting for its reply")
                         .arg(relayName());
        return false;
    }
    close();
    m_host = host;
    m_port = port;
    if (host.trimmed().isEmpty()) {
        if (unusableAddress) *unusableAddress = true;
        if (error) *error = QStringLiteral("No address of the SQL relay is configured");
        return false;
    }

    // The loop is the receiver of these connections, so they end with it on return and a later
    // socket signal cannot reach a dead loop.
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(m_socket, &QTcpSocket::connected, &loop, &QEventLoop::quit);
    connect(m_socket, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
    m_socket->connectToHost(host, port);
    // An event loop does not run once the program has been asked to end: exec() returns -1.
    bool ending = false;
    // connectToHost may already have succeeded or failed. The quit it caused came before exec and
    // would be lost, and the loop would then sit out the whole timeout.
    if (m_socket->state() != QAbstractSocket::ConnectedState &&
        m_socket->state() != QAbstractSocket::UnconnectedState) {
        timer.start(timeoutMs);
        ending = loop.exec(RelayWait) == -1;
    }
    // The socket's state decides, not what ended the loop, so a connection made at the last moment
    // counts.
    if (m_socket->state() == QAbstractSocket::ConnectedState) return true;
    if (ending) {
        if (error)
            *error = QStringLiteral(
                         "The program is ending: the connection to the SQL relay at %1 was not waited for")
                         .arg(relayName());
        close();
        return false;
    }

    const QAbstractSocket::SocketError socketError = m_socket->error();
    // These errors point to the address or the network. Others, such as a refused connection,
    // leave the flag false.
    const bool unusable = socketError == QAbstractSocket::HostNotFoundError ||
                          socketError == QAbstractSocket::UnsupportedSocketOperationError ||
                          socketError == QAbstractSocket::NetworkError;
    if (unusableAddress) *unusableAddress = unusable;
    if (error) {
        // Still looking up or connecting with no error recorded means that the timer ended the
        // wait.
        if (m_socket->state() != QAbstractSocket::UnconnectedState &&
            socketError == QAbstractSocket::UnknownSocketError)
            *error = QStringLiteral("The SQL relay at %1 could not be reached within %2 seconds")
                         .arg(relayName(), seconds(timeoutMs));
        else
            *error = QStringLiteral("The SQL relay at %1 could not be reached: %2")
                         .arg(relayName(), m_socket->errorString());
    }
    close();
    return false;
}

bool RelayConnection::exchange(const QByteArray& request, int timeoutMs, QString* reply, QString* error)
{
    // Cleared before the first test, so a caller never finds an earlier reply after a failure.
    if (reply) reply->clear();
    if (m_busy) {
        if (error)
            *error =
                QStringLiteral(
                    "A request to the SQL relay at %1 is still waiting for its reply; this one was not sent")
                    .arg(relayName());
        return false;
    }
    if (!isOpen()) {
        if (error)
            *error = QStringLiteral("The connection to the SQL relay at %1 is not open").arg(relayName());
        close();
        return false;
    }
    // Timers that run during the wait may call open or exchange on this object, and the flag makes
    // them return at once. The destructor lowers it on each way out.
    struct BusyScope
    {
        bool& flag;
        explicit BusyScope(bool& f) : flag(f) { flag = true; }
        ~BusyScope() { flag = false; }
    } busy(m_busy);

    // What waits now is the tail of an earlier reply after its terminator.
    m_socket->readAll();

    // The message is built before this is called, so it reads the socket's error text before close
    // touches the socket.
    auto failAndClose = [&](const QString& why) {
        if (error) *error = why;
        close();
        return false;
    };
    // The socket buffers what it cannot send yet and sends it while the loop runs. Success here
    // means accepted, not delivered.
    if (m_socket->write(request) != request.size())
        return failAndClose(QStringLiteral("The request could not be sent to the SQL relay at %1: %2")
                                .arg(relayName(), m_socket->errorString()));

    QByteArray gathered;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    bool tooLong = false;
    qsizetype searched = 0; // the terminator is not in gathered before this point
    auto take = [&] {
        gathered += m_socket->readAll();
        // Only the new bytes are searched, with the terminator's length less one before them
        // for a terminator split between two arrivals.
        const qsizetype from =
            std::max<qsizetype>(0, searched - qsizetype(sizeof(RelayProtocol::Terminator) - 2));
        if (gathered.indexOf(RelayProtocol::Terminator, from) >= 0) {
            loop.quit();
            return;
        }
        // After 100 bytes without a terminator the next search starts at 93. One starting at 92
        // would have ended at 99 and been found already.
        searched = gathered.size();
        // Tested after the search, so a reply whose terminator has arrived is accepted even if
        // that arrival passed the limit.
        if (gathered.size() > RelayProtocol::MaxReplyBytes) {
            tooLong = true;
            loop.quit();
        }
    };
    connect(m_socket, &QTcpSocket::readyRead, &loop, take);
    connect(m_socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    connect(m_socket, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
    // Arrivals do not restart the timer: timeoutMs covers the whole reply, not the pause between
    // two pieces.
    timer.start(timeoutMs);
    const bool ending = loop.exec(RelayWait) == -1; // the program has been asked to end
    if (tooLong) {
        gathered.clear();
        return failAndClose(
            QStringLiteral("The SQL relay at %1 sent more than %2 bytes without the end of its reply")
                .arg(relayName())
                .arg(RelayProtocol::MaxReplyBytes));
    }
    // Takes what the socket still holds after a disconnect or timeout ended the loop.
    gathered += m_socket->readAll();

    const qsizetype end = RelayProtocol::ReplyEnd(gathered);
    // Only a missing terminator is a failure. A reply that is complete by now is returned even if
    // the timer or a disconnect ended the wait.
    if (end < 0) {
        if (ending)
            return failAndClose(
                QStringLiteral("The program is ending: the reply of the SQL relay at %1 was not waited for")
                    .arg(relayName()));
        if (timedOut)
            return failAndClose(QStringLiteral("The SQL relay at %1 did not answer within %2 seconds")
                                    .arg(relayName(), seconds(timeoutMs)));
        return failAndClose(
            QStringLiteral("The SQL relay at %1 closed the connection before its reply was complete (%2)")
                .arg(relayName(), m_socket->errorString()));
    }
    // Decoded whole, so that a character split between two arrivals reads as one.
    if (reply)
        *reply = TextCodec::decode(gathered.left(end - qsizetype(sizeof(RelayProtocol::Terminator) - 1)));
    // The connection stays open for the next request. Bytes gathered after the terminator are
    // dropped with the buffer.
    return true;
}
