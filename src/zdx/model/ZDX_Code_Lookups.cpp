/*
 * Prepares the SQL of a field's lookup or validation, runs it over ODBC and turns the rows into
 * text. In the mode that fills field tokens, their values do not enter the SQL text: a "?" stands
 * in their place and the value travels beside it, in the same order. RunODBCQuery takes a finished
 * statement, or builds the lookup statement when given an empty one, and uses a new connection for
 * each call. It notes on the ZDX whether the run succeeded. The connections come from a factory
 * shared by the process, which can be exchanged through ZDX_CodeTesting.
 */
#include "zdx/model/ZDX_Code_Lookups.h"

#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "zdx/model/ZDX_Code_Tokens.h"
#include "zdx/model/ZDX_Tokens.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QThread>

namespace ZDX_Code {
namespace {
// A step failing with this native error is tried again, up to kMaxRetries times a call.
const QString kRetryNativeError = QStringLiteral("-5026");
constexpr int kMaxRetries = 10;
constexpr unsigned long kRetryWaitMs = 100;
// The rebuild mode whose statement is filled from the field tokens.
constexpr int32_t kRebuildFromFieldTokens = 4;

ZDX_CodeTesting::ConnectionFactory& factory()
{
    static ZDX_CodeTesting::ConnectionFactory f;
    return f;
}

std::unique_ptr<ODBCLookupConnection> makeConnection()
{
    if (factory()) return factory()();
    return std::make_unique<ODBCLookupConnection>();
}

// The text with its field and group tokens filled; *filled says whether there were any.
QString fillFieldTokens(const ZDX_FieldSource& zdx, QStringView text, bool* filled)
{
    // The flag is set to true here but not cleared, so the caller has to start it at false.
    const auto value = [&](const ZDX_Tokens::Token& token) {
        std::optional<QString> v = FieldTokenValue(zdx, token);
        if (v) *filled = true;
        return v;
    };
    return ZDX_Tokens::Expand(
        text, [&](const ZDX_Tokens::Token& token) { return FieldTokenValue(zdx, token).has_value(); }, value);
}

// A value put in the statement outside quotes: a number there was written to be read as one.
QVariant bareValue(const QString& value)
{
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]*\\.[0-9]+$"));
    bool ok = false;
    // "42" becomes an integer and "-1.5" or ".5" a double, while "5." and "1e3" stay text. Leading
    // zeros are lost: "007" is bound as 7. A whole number too large for 64 bits fails the
    // conversion and stays text.
    if (whole.match(value).hasMatch()) {
        const qlonglong n = value.toLongLong(&ok);
        if (ok) return n;
    } else if (decimal.match(value).hasMatch()) {
        const double d = value.toDouble(&ok);
        if (ok) return d;
    }
    return value;
}

// The end of the quoted text that starts at pos (the position of its closing quote), with
// its content, a doubled quote read as one; -1 when it is not closed.
qsizetype quotedEnd(const QString& sql, qsizetype pos, QString* content)
{
    // pos must be at the opening quote, and either kind of quote is closed only by its own kind.
    // From 'O''Brien' the content is O'Brien. When -1 is returned, the content holds everything up
    // to the end of the text.
    const QChar quote = sql[pos];
    for (qsizetype p = pos + 1; p < sql.size(); ++p) {
        if (sql[p] != quote) {
            *content += sql[p];
        } else if (p + 1 < sql.size() && sql[p + 1] == quote) {
            *content += quote;
            ++p;
        } else {
            return p;
        }
    }
    return -1;
}

// The reason a step failed, without the password.
QString failureText(const ODBCLookupConnection& connection, const QString& password)
{
    QString text = connection.lastError();
    // Replacing an empty text would put the asterisks between all the characters, hence the test.
    if (!password.isEmpty()) text.replace(password, QStringLiteral("********"));
    return text;
}
} // namespace

ODBCStatement BuildODBCStatement(const ZDX_FieldSource& zdx, const QString& storedSql, int32_t rebuildList)
{
    QString sql = storedSql;
    sql.replace(QStringLiteral("\\013"), QStringLiteral("\r\n"));
    // In the other modes only the line breaks are put in; tokens stay in the text and no values
    // are bound.
    if (rebuildList != kRebuildFromFieldTokens) return {sql, {}};

    ODBCStatement statement;
    statement.sql.reserve(sql.size());
    // The reader is made after the line breaks are replaced, so that its positions agree with pos.
    ZDX_Tokens::Reader reader(sql);
    qsizetype pos = 0;
    while (pos < sql.size()) {
        const QChar c = sql[pos];
        if (c == u'\'' || c == u'"') {
            QString content;
            const qsizetype end = quotedEnd(sql, pos, &content);
            // An unclosed quote is copied like an ordinary character, and tokens after it are then
            // treated as standing outside quotes.
            if (end >= 0) {
                bool filled = false;
                const QString value = fillFieldTokens(zdx, content, &filled);
                if (filled) {
                    // The whole quoted text becomes one parameter and its quotes are dropped,
                    // because a ? inside quotes would be a plain question mark. The letter A
                    // followed by a token worth 7 is bound as the text A7, and it stays text even
                    // when it looks like a number.
                    statement.sql += u'?';
                    statement.values << value;
                } else {
                    // Copied from the SQL and not from the content, so that doubled quotes remain
                    // doubled.
                    statement.sql += QStringView(sql).mid(pos, end + 1 - pos);
                }
                pos = end + 1;
                continue;
            }
        } else if (c == u'<') {
            if (const std::optional<ZDX_Tokens::Token> token = reader.at(pos)) {
                // A token without a field value falls through and is copied as it is written.
                if (const std::optional<QString> value = FieldTokenValue(zdx, *token)) {
                    statement.sql += u'?';
                    statement.values << bareValue(*value);
                    pos += token->length;
                    continue;
                }
            }
        }
        statement.sql += c;
        ++pos;
    }
    return statement;
}

ODBCStatement BuildODBCLookupSQL(const ZDX_FieldSource& zdx, int32_t fieldIndex)
{
    const ZDX_FieldODBC odbc = zdx.FieldODBC(fieldIndex, false);
    return BuildODBCStatement(zdx, odbc.sqlStatement, odbc.rebuildList);
}

ODBCStatement BuildODBCValidationSQL(const ZDX_FieldSource& zdx, int32_t fieldIndex)
{
    const ZDX_FieldODBC odbc = zdx.FieldODBC(fieldIndex, true);
    return BuildODBCStatement(zdx, odbc.sqlStatement, odbc.rebuildList);
}

QStringList ODBCResultRows(const Db::Recordset& rows)
{
    QStringList items;
    for (int r = 0; r < rows.rowCount(); ++r) {
        QStringList columns;
        for (const QVariant& v : rows.row(r))
            columns << v.toString();
        // A row with the columns 12 and Say "x" becomes 12||Say 'x'.
        QString item = columns.join(QStringLiteral("||"));
        item.replace(u'"', u'\'');
        item.remove(u'\r');
        item.remove(u'\n');
        items << item;
    }
    return items;
}

QString ODBCResultText(const Db::Recordset& rows)
{
    QString text;
    // Each row is followed by a semicolon, the last one too: A||1;B||2; for two rows. No rows give
    // an empty text.
    for (const QString& item : ODBCResultRows(rows))
        text += item + u';';
    return text;
}

void RunODBCQuery(ZDX_FieldSource& zdx, int32_t fieldIndex, QString& result, const ODBCStatement& statement,
                  bool useValidationConnection, QStringList* resultRows)
{
    const ZDX_FieldODBC odbc = zdx.FieldODBC(fieldIndex, useValidationConnection);
    Db::ConnectionSettings source;
    source.odbc = true;
    source.connectionString = odbc.dsn;
    source.user = odbc.userid;
    source.password = odbc.password;
    const ODBCStatement run = statement.sql.isEmpty() ? BuildODBCLookupSQL(zdx, fieldIndex) : statement;

    std::unique_ptr<ODBCLookupConnection> connection = makeConnection();
    int retries = 0; // shared by every step of this call
    const auto attempt = [&](const auto& step) {
        for (;;) {
            if (step()) return true;
            // Any other error ends the step at once. Since the count is shared, opening and
            // querying together wait at most ten times 100 ms, about a second.
            if (connection->lastNativeError() != kRetryNativeError || retries >= kMaxRetries) return false;
            // Pending events are handled before each wait, so other handlers of the program can
            // run in the middle of this call.
            QCoreApplication::processEvents();
            QThread::msleep(kRetryWaitMs);
            ++retries;
        }
    };

    Db::Recordset rows;
    // The query is tried only once the connection is open. A null recordset means failure; one
    // without rows is a success.
    const bool ran = attempt([&] { return connection->open(source); }) && attempt([&] {
                         rows = connection->query(run.sql, run.values);
                         return !rows.isNull();
                     });
    if (!ran) {
        // The reason is taken while the connection is still open, and with the password masked,
        // since it goes both to the log and to the screen.
        const QString reason = failureText(*connection, odbc.password);
        Debug_Code::LogMessage(reason, Debug_Code::SevereWarning);
        Debug_Code::LoggedMsgBox(QStringLiteral("Unable to run ODBC query - ") + reason,
                                 MsgBoxStyle::Critical);
        zdx.setODBCLookupWasRebuilt(fieldIndex, false);
        connection->close();
        return;
    }
    // Without rows, result and resultRows keep what the caller had in them, though the lookup
    // still counts as rebuilt.
    if (rows.rowCount() > 0) {
        result = ODBCResultText(rows);
        if (resultRows) *resultRows = ODBCResultRows(rows);
    }
    connection->close();
    zdx.setODBCLookupWasRebuilt(fieldIndex, true);
}

} // namespace ZDX_Code

namespace ZDX_CodeTesting {
// The previous factory is handed back so that the caller can restore it; setting an empty one
// brings back the ordinary ODBC connections.
ConnectionFactory setConnectionFactory(ConnectionFactory f)
{
    ConnectionFactory previous = std::move(ZDX_Code::factory());
    ZDX_Code::factory() = std::move(f);
    return previous;
}
} // namespace ZDX_CodeTesting
