#pragma once
// Switches the debug log on at ERROR level for one test, so that a test can see
// which procedures logged an error, and back off afterwards.

#include "foundation/AppError.h"
#include "foundation/Debug_Code.h"

#include <QStringList>
#include <gtest/gtest.h>

class ErrorLogCapture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Debug_Code::Reset();
        Err::clear();
        Debug_Code::setIsDebugMode(true);
        Debug_Code::SetLogLevel(0); // ERROR lines only
    }
    void TearDown() override { Debug_Code::Reset(); }

    // Texts of the ERROR lines logged so far.
    static QStringList errorLines()
    {
        QStringList out;
        for (const auto& line : Debug_Code::lines())
            out.push_back(line.text);
        return out;
    }
};
