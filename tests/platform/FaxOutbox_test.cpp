// A fax job in the outbox is whole: on a full disk the job fails with its reason and nothing
// is left in the outbox for its reader to take up, never a job whose recipient is empty.
#include "platform/fax/FaxOutbox.h"
#include "support/SmallFileSystem.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

TEST(FaxOutbox, AJobIsInTheOutboxWholeOrNotAtAll)
{
    TempFolder folder;
    // A page of no bytes takes no room, so the recipient is the first thing the full disk
    // refuses.
    const QString pageFile = folder.write(QStringLiteral("page.tif"), QByteArray());
    const struct
    {
        const char* name;
        bool full;
    } cases[] = {{"room on the disk", false}, {"the disk full", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SmallFileSystem disk(folder.file(QStringLiteral("outbox-") + (c.full ? "full" : "room")), 256);
        if (!disk.mounted()) GTEST_SKIP() << disk.failure().toStdString();
        if (c.full) ASSERT_TRUE(disk.fill());
        Fax::FaxSend send(disk.path());
        send.SetNumber(QStringLiteral("0123456789"));
        send.SetTo(QStringLiteral("Accounts"));
        send.AddRecipient();
        send.AddAttachmentFile(pageFile);
        const int32_t result = send.Send(0);
        const QStringList jobs =
            QDir(disk.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
        if (c.full) {
            EXPECT_EQ(result, 2);
            EXPECT_TRUE(send.lastError().contains(QStringLiteral("recipient")))
                << send.lastError().toStdString();
            EXPECT_TRUE(jobs.isEmpty()) << jobs.join(u' ').toStdString();
        } else {
            ASSERT_EQ(result, 0) << send.lastError().toStdString();
            ASSERT_EQ(jobs.size(), 1);
            QFile recipient(QDir(send.lastJobFolder()).filePath(QStringLiteral("recipient.txt")));
            ASSERT_TRUE(recipient.open(QIODevice::ReadOnly));
            EXPECT_TRUE(recipient.readAll().startsWith("Number=0123456789\n"));
        }
    }
}
