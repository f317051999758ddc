#pragma once
// Fixtures that switch the debug log on for one test, so a test can see what was
// logged, and back off afterwards.

#include <QStringList>
#include <gtest/gtest.h>

class LoggedTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Forgets the lines logged so far; logging stays on at every level.
    static void clearLog();
    // The logged lines as "level|text".
    static QStringList logged();
    // The texts of the logged lines.
    static QStringList texts();
    static bool loggedLine(int level, const QString& text);
};

// Only ERROR lines are kept, and no error is current at the start.
class ErrorLogCapture : public LoggedTest
{
protected:
    void SetUp() override;
    static QStringList errorLines() { return texts(); }
};
