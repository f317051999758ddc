/*
 * Gives each test an emptied debug log and reads its lines back as strings; the log is reached
 * through static calls.
 */
#include "support/LoggedTest.h"

#include "foundation/AppError.h"
#include "foundation/Debug_Code.h"

void LoggedTest::SetUp()
{
    clearLog();
}

void LoggedTest::TearDown()
{
    Debug_Code::Reset();
}

void LoggedTest::clearLog()
{
    Debug_Code::Reset();
    Debug_Code::setIsDebugMode(true);
    Debug_Code::SetLogLevel(4);
}

QStringList LoggedTest::logged()
{
    QStringList out;
    for (const auto& line : Debug_Code::lines())
        out << QString::number(line.level) + u'|' + line.text;
    return out;
}

QStringList LoggedTest::texts()
{
    QStringList out;
    for (const auto& line : Debug_Code::lines())
        out << line.text;
    return out;
}

bool LoggedTest::loggedLine(int level, const QString& text)
{
    return logged().contains(QString::number(level) + u'|' + text);
}

void ErrorLogCapture::SetUp()
{
    LoggedTest::SetUp();
    Err::clear();
    // Must follow the base SetUp, which sets level 4. A test calling clearLog() later gets level 4
    // back.
    Debug_Code::SetLogLevel(0);
}
