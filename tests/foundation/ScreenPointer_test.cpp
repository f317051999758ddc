// The pointer the program shows around long work.

#include "foundation/AppError.h"
#include "foundation/ScreenPointer.h"

#include <QApplication>
#include <QCursor>
#include <QList>
#include <gtest/gtest.h>

TEST(ScreenPointerScope, NestedScopesPutBackThePointerTheyFoundEvenOnAnException)
{
    // Hourglass is among the starts because a scope then shows the pointer that is already there
    // and must still put it back.
    for (const int32_t start : {ScreenPointer::Default, ScreenPointer::Cross, ScreenPointer::Hourglass}) {
        SCOPED_TRACE(start);
        ScreenPointer::set(start);
        {
            // The scope needs a name: an unnamed one would end with its own statement and put the
            // pointer back at once.
            const ScreenPointer::Scope busy;
            EXPECT_EQ(ScreenPointer::current(), ScreenPointer::Hourglass);
            {
                const ScreenPointer::Scope arrow(ScreenPointer::Arrow);
                EXPECT_EQ(ScreenPointer::current(), ScreenPointer::Arrow);
            }
            EXPECT_EQ(ScreenPointer::current(), ScreenPointer::Hourglass) << "the outer scope's pointer";
            // Without an override the pointer here is null, so the test must stop before the next
            // line reads its shape.
            ASSERT_NE(QApplication::overrideCursor(), nullptr);
            EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        EXPECT_EQ(ScreenPointer::current(), start);
        try {
            const ScreenPointer::Scope busy;
            // Leaving the block by the exception destroys the scope before the handler runs.
            Err::raise(Err::RefusedOperation, QStringLiteral("test"), QStringLiteral("failed"));
        } catch (const AppError&) {
        }
        EXPECT_EQ(ScreenPointer::current(), start) << "an exception puts the pointer back too";
    }
    // The pointer belongs to the whole application, so it is reset for the tests that follow.
    // Default means no override at all.
    ScreenPointer::set(ScreenPointer::Default);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A view that follows the pointer (the main window's page) is told the pointer a scope
// shows and then the one it puts back, also when the scope ends by an exception.
TEST(ScreenPointerScope, AFollowerHearsThePointerShownAndThePointerPutBack)
{
    // Cross differs from what the scopes show, so the pointer put back can be told apart.
    ScreenPointer::set(ScreenPointer::Cross);
    QList<int32_t> told;
    const ScreenPointer::Follower follow = [&](int32_t pointer) { told << pointer; };
    {
        const ScreenPointer::Scope busy(ScreenPointer::Hourglass, follow);
        {
            const ScreenPointer::Scope inner(ScreenPointer::Hourglass, follow);
        }
        EXPECT_EQ(ScreenPointer::current(), ScreenPointer::Hourglass);
    }
    // Outer shows, inner shows, inner puts back the outer's hourglass, outer puts back the cross:
    // the follower is told even when the pointer stays the same.
    EXPECT_EQ(told, (QList<int32_t>{ScreenPointer::Hourglass, ScreenPointer::Hourglass, ScreenPointer::Hourglass,
                                    ScreenPointer::Cross}));
    told.clear();
    try {
        const ScreenPointer::Scope busy(ScreenPointer::Hourglass, follow);
        Err::raise(Err::RefusedOperation, QStringLiteral("test"), QStringLiteral("failed"));
    } catch (const AppError&) {
    }
    EXPECT_EQ(told, (QList<int32_t>{ScreenPointer::Hourglass, ScreenPointer::Cross}));
    EXPECT_EQ(ScreenPointer::current(), ScreenPointer::Cross);
    ScreenPointer::set(ScreenPointer::Default);
}
