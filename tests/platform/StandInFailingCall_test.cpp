// The switch that makes the stand-ins refuse calls, as the refusal tests set it: one call on
// every try, the n-th try only, and several rules at once (a call and its clean-up).

#include "platform/dms/StandInStore.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Which of the calls, asked in this order, the switch refuses ("Save" -> "x", else ".").
QString refusals(StandInStore::FailingCall& sw, const QStringList& calls)
{
    QString seen;
    for (const QString& call : calls)
        seen += sw.fails(call.toLatin1().constData()) ? u'x' : u'.';
    return seen;
}

} // namespace

TEST(StandInFailingCall, RefusesTheCallsItsWrittenRulesName)
{
    const QStringList calls{"Save", "Delete", "Save", "Save", "Delete", "Open"};
    const struct
    {
        const char* text;
        const char* refused;
    } cases[] = {
        {"", "......"},
        {"Save", "x.xx.."},
        {"Save:2", "..x..."},
        {"Save:9", "......"},
        {"Delete:2", "....x."},
        {"Save:2,Delete", ".xx.x."},
        {"Save:2,Save:3", "..xx.."},
        {" Save : 1 , Open ", "x....x"},
    };
    for (const auto& c : cases) {
        StandInStore::FailingCall sw;
        sw.setFromText(QString::fromLatin1(c.text));
        EXPECT_EQ(refusals(sw, calls), QString::fromLatin1(c.refused)) << c.text;
    }
}

TEST(StandInFailingCall, SetReplacesAndAddJoinsTheRules)
{
    StandInStore::FailingCall sw;
    sw.set(QStringLiteral("Open"));
    sw.set(QStringLiteral("Save"), 1, true);
    sw.add(QStringLiteral("Delete"));
    EXPECT_EQ(sw.name(), QStringLiteral("Save"));
    EXPECT_EQ(refusals(sw, {"Open", "Save", "Save", "Save", "Delete"}), QStringLiteral("..x.x"));
    sw.clear();
    EXPECT_TRUE(sw.name().isEmpty());
    EXPECT_EQ(refusals(sw, {"Save", "Delete"}), QStringLiteral(".."));
}
