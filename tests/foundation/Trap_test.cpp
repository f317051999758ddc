/*
 * Checks how Trap, TrapOr and TrapQuietly stop an exception from going further. Each records the
 * failure as the current error; Trap and TrapOr also log it as module, procedure, description and
 * number, while TrapQuietly leaves the log alone. The log and the current error outlive a call, so
 * the table test resets both before each case.
 */
#include "foundation/AppError.h"
#include "foundation/Trap.h"
#include "support/LoggedTest.h"

#include <functional>
#include <stdexcept>

namespace {
class Trapped : public ErrorLogCapture
{
};

const QString kModule = QStringLiteral("Some_Code");
} // namespace

// What each kind of failure leaves in the log and as the current error.
TEST_F(Trapped, LogsModuleProcedureAndTheErrorThenGoesOn)
{
    const struct
    {
        const char* name;
        std::function<void()> work;
        QString line;
        // Only an AppError brings its own number, such as 53; other exceptions are recorded with
        // 0.
        int32_t number;
    } cases[] = {
        {"app error",
         [] { Err::raise(Err::FileNotFound, QStringLiteral("Here"), QStringLiteral("File not found")); },
         QStringLiteral("Some_Code.Load: File not found: 53"), Err::FileNotFound},
        {"std exception", [] { throw std::runtime_error("disk gone"); },
         QStringLiteral("Some_Code.Load: disk gone: 0"), 0},
        {"anything else", [] { throw 42; }, QStringLiteral("Some_Code.Load: Unknown error: 0"), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearLog();
        Debug_Code::SetLogLevel(0);
        // Without this the 53 of the first case could still be the current error in the cases that
        // expect 0.
        Err::clear();
        EXPECT_FALSE(Trap(kModule, QStringLiteral("Load"), c.work));
        EXPECT_EQ(errorLines(), QStringList{c.line});
        EXPECT_EQ(Err::current().number, c.number);
    }
}

TEST_F(Trapped, CompletedWorkLogsNothing)
{
    int runs = 0;
    EXPECT_TRUE(Trap(kModule, QStringLiteral("Load"), [&] { ++runs; }));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(errorLines().isEmpty());
}

TEST_F(Trapped, TrapOrGivesTheResultOrTheFallback)
{
    EXPECT_EQ(TrapOr(kModule, QStringLiteral("Count"), -1, [] { return 7; }), 7);
    EXPECT_TRUE(errorLines().isEmpty());

    // The return type is spelled out because the body has no return statement and would otherwise
    // be deduced as void, which does not fit the text fallback.
    const QString text = TrapOr(kModule, QStringLiteral("Name"), QStringLiteral("none"), []() -> QString {
        Err::raise(Err::InvalidProcedureCall, QStringLiteral("Name"),
                   QStringLiteral("Invalid procedure call"));
    });
    EXPECT_EQ(text, QStringLiteral("none"));
    EXPECT_EQ(errorLines(), QStringList{QStringLiteral("Some_Code.Name: Invalid procedure call: 5")});
}

TEST_F(Trapped, QuietTrapRecordsTheErrorWithoutLogging)
{
    EXPECT_FALSE(TrapQuietly([] { throw std::runtime_error("passed over"); }));
    EXPECT_TRUE(errorLines().isEmpty());
    EXPECT_EQ(Err::current().description, QStringLiteral("passed over"));
    EXPECT_TRUE(TrapQuietly([] {}));
}
