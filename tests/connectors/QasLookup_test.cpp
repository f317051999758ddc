// The QAS stand-in's result buffers as the interface fills them, read back by the look-up: a
// line shorter than the buffer ends at its NUL, a line of the buffer's whole length comes
// without one and is taken without its trailing blanks; error messages and system information.

#include "connectors/qas/QAS_Code.h"
#include "platform/dms/qas/QasLibrary.h"
#include "platform/dms/qas/QasStore.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

class PickFirst : public Qas::SearchWindow
{
public:
    int32_t pickAddress(QWidget*, const QString&, const QList<QStringList>& addresses) override
    {
        return addresses.isEmpty() ? -1 : 0;
    }
};

class QasStandIn : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(store.create());
        ASSERT_TRUE(store.makeCurrent());
        Qas::SetSearchWindow(&window);
    }
    void TearDown() override
    {
        QAS_Code::QAS_Terminate();
        Qas::SetSearchWindow(nullptr);
    }
    TempFolder folder;
    Qas::QasStore store{folder.file(QStringLiteral("qas"))};
    PickFirst window;
};

} // namespace

TEST_F(QasStandIn, ALineOfTheWholeBufferIsTakenWithoutItsTrailingBlanks)
{
    // The library cuts a longer line to the buffer: 250 letters and 6 blanks fill it.
    const QString full = QString(250, u'x') + QString(6, u' ') + QStringLiteral("overflow");
    ASSERT_TRUE(store.addAddress({QStringLiteral("1 High St"), full}));
    ASSERT_TRUE(QAS_Code::QAS_Initialise(false));
    const QStringList lines = QAS_Code::QAS_AddressSearch();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("1 High St"));
    EXPECT_EQ(lines[1], QString(250, u'x')) << "256 bytes, no NUL: the blanks at its end go";
}

TEST_F(QasStandIn, AnEmptyStoreGivesNoLinesAndSystemInformationComesLineByLine)
{
    ASSERT_TRUE(QAS_Code::QAS_Initialise(false));
    EXPECT_TRUE(QAS_Code::QAS_AddressSearch().isEmpty());
    const QString info = QAS_Code::GetQASSystemInfo();
    EXPECT_EQ(info.count(QStringLiteral("\r\n")), 1) << info.toStdString();
    EXPECT_TRUE(info.startsWith(QStringLiteral("Address data: ")));
}
