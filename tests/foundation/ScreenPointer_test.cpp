// The pointer the program shows around long work.

#include "foundation/AppError.h"
#include "foundation/ScreenPointer.h"

#include <QApplication>
#include <QCursor>
#include <gtest/gtest.h>

TEST(ScreenPointerScope, NestedScopesPutBackThePointerTheyFoundEvenOnAnException)
{
    for (const int32_t start : {ScreenPointer::Default, ScreenPointer::Cross, ScreenPointer::Hourglass}) {
        SCOPED_TRACE(start);
        ScreenPointer::set(start);
        {
            const ScreenPointer::Scope busy;
            EXPECT_EQ(ScreenPointer::current(), ScreenPointer::Hourglass);
            {
                const ScreenPointer::Scope arrow(ScreenPointer::Arrow);
                EXPECT_EQ(ScreenPointer::current(), ScreenPointer::Arrow);
            }
            EXPECT_EQ(ScreenPointer::current(), ScreenPointer::Hourglass) << "the outer scope's pointer";
            ASSERT_NE(QApplication::overrideCursor(), nullptr);
            EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        EXPECT_EQ(ScreenPointer::current(), start);
        try {
            const ScreenPointer::Scope busy;
            Err::raise(Err::RefusedOperation, QStringLiteral("test"), QStringLiteral("failed"));
        } catch (const AppError&) {
        }
        EXPECT_EQ(ScreenPointer::current(), start) << "an exception puts the pointer back too";
    }
    ScreenPointer::set(ScreenPointer::Default);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
