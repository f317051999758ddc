// The scan session's rules: the manual-duplex interleave, the start position, how a failed
// acquisition ends, the summary, and the session's files (the interleave and the restore
// on real TIFF files, the pages an earlier batch left behind).

#include "capture/ScanSessionRules.h"
#include "support/TempFolder.h"
#include "support/TiffTestFiles.h"

#include <QDateTime>
#include <QFileInfo>
#include <QStringList>

#include <gtest/gtest.h>

namespace SSR = ScanSessionRules;

TEST(ScanSessionRules, InterleavePutsEachBackAfterItsFront)
{
    const struct
    {
        int pageCount, firstFront, fronts;
        QList<int> order;
    } cases[] = {
        // New document, three sheets: F1 F2 F3 B3 B2 B1 -> F1 B1 F2 B2 F3 B3.
        {6, 1, 3, {1, 6, 2, 5, 3, 4}},
        // Appended after two pages.
        {6, 3, 2, {1, 2, 3, 6, 4, 5}},
        // Inserted before page 2 of three: the old pages 2 and 3 stay behind the backs.
        {7, 2, 2, {1, 2, 5, 3, 4, 6, 7}},
        {2, 1, 1, {1, 2}},
        // The file does not hold both passes there, or nothing was scanned.
        {5, 1, 3, {}},
        {4, 0, 2, {}},
        {4, 1, 0, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SSR::InterleavedPageOrder(c.pageCount, c.firstFront, c.fronts), c.order)
            << c.pageCount << " pages, fronts from " << c.firstFront;
    // The first front follows the pages counted for an append or a new document, and is
    // the first page itself for insert and replace.
    EXPECT_EQ(SSR::FirstFrontPage(QString(), 0), 1);
    EXPECT_EQ(SSR::FirstFrontPage(QStringLiteral("APPEND"), 4), 5);
    EXPECT_EQ(SSR::FirstFrontPage(QStringLiteral("INSERT"), 4), 4);
    EXPECT_EQ(SSR::FirstFrontPage(QStringLiteral("REPLACE"), 4), 4);
}

TEST(ScanSessionRules, StartPositionAndFirstNewPage)
{
    EXPECT_EQ(SSR::StartPosition(3, QStringLiteral("Pages: 12")), 3);
    EXPECT_EQ(SSR::StartPosition(0, QStringLiteral("Pages: 12")), 12);
    EXPECT_EQ(SSR::StartPosition(0, QString()), 0);
    EXPECT_EQ(SSR::StartPosition(0, QStringLiteral("Pages: ")), 0);
    EXPECT_EQ(SSR::FirstNewPageIndex(QStringLiteral("INSERT"), 3, 9), 2);
    EXPECT_EQ(SSR::FirstNewPageIndex(QStringLiteral("REPLACE"), 0, 9), 0);
    EXPECT_EQ(SSR::FirstNewPageIndex(QStringLiteral("APPEND"), 3, 9), 9);
    EXPECT_EQ(SSR::FirstNewPageIndex(QString(), 0, 0), 0);
}

TEST(ScanSessionRules, AcquisitionFailuresByConditionCodeAndSource)
{
    using F = SSR::AcquireFailure;
    const QString other = QStringLiteral("Scanner: scripted:0");
    const QString dr3020 = QStringLiteral("Scanner: CFM-TWAIN DR-3020");
    const QString canon = QStringLiteral("Scanner: Canon DR-5080C TWAIN");
    const struct
    {
        int code, number;
        QString source;
        F outcome;
    } cases[] = {
        {0, 1001, dr3020, F::Ignore},         {0, 1001, other, F::EndQuietly},
        {0, 1000, other, F::EndQuietly}, // a cancel
        {5, 1001, canon, F::IgnoreLogged},    {5, 1001, other, F::EndQuietly},
        {11, 1001, other, F::IgnoreLogged},   {20, 1001, other, F::EndWithMessage},
        {29, 1001, canon, F::EndWithMessage}, {20, 1000, other, F::EndQuietly}, // cancelled by the operator
    };
    for (const auto& c : cases)
        EXPECT_EQ(SSR::ClassifyAcquireFailure(c.code, c.number, c.source), c.outcome)
            << c.code << " " << c.number << " " << c.source.toStdString();
    EXPECT_EQ(SSR::UnableToAcquireText(20), QStringLiteral("Unable to acquire.  Error code is:20"));
    EXPECT_EQ(
        SSR::OvercomeLogText(5),
        QStringLiteral("TWAIN source encountered an error 5 , but it was able to overcome the error itself"));
    EXPECT_EQ(
        SSR::OvercomeLogText(11),
        QStringLiteral("TWAIN source encountered an error 11, but it was able to overcome the error itself"));
}

TEST(ScanSessionRules, SummaryCountsScannedDeletedAndRetainedPages)
{
    const struct
    {
        int scanned, blank, separators;
        const char* text;
    } cases[] = {
        {10, 2, 0, "10 Pages Scanned. \r\n2 Blank Pages Deleted. \r\n\r\n8 Pages Retained. "},
        {1, -1, 0, "1 Page Scanned. "},
        {5, 0, 0, "5 Pages Scanned. \r\n0 Blank Pages Deleted. \r\n\r\n5 Pages Retained. "},
        {4, -1, 1, "4 Pages Scanned. \r\n1 Duplicate Separator Page Deleted. \r\n\r\n3 Pages Retained. "},
        {3, 1, 1,
         "3 Pages Scanned. \r\n1 Blank Page Deleted. \r\n1 Duplicate Separator Page Deleted. \r\n\r\n1 Page "
         "Retained. "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SSR::ScanSummaryText(c.scanned, c.blank, c.separators), QString::fromUtf8(c.text))
            << c.text;
}

TEST(ScanSessionRules, OfflineMessageHasItsSixLines)
{
    const QStringList lines = SSR::OfflineText().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], QStringLiteral("Scanner is offline! Please fix the scanner problem by:"));
    EXPECT_TRUE(lines[1].isEmpty());
    EXPECT_EQ(lines[4], QStringLiteral("3. Then use <SELECT SCANNER> to reselect the scanner"));
    EXPECT_TRUE(lines[5].endsWith(QStringLiteral("Pages To Scan are correct.       ")));
}

TEST(ScanSessionRules, ManualDuplexNeedsScannerAndJobButNoMultiFunctionDevice)
{
    EXPECT_TRUE(SSR::IsManualDuplex(true, true, false));
    EXPECT_FALSE(SSR::IsManualDuplex(true, true, true));
    EXPECT_FALSE(SSR::IsManualDuplex(false, true, false));
    EXPECT_FALSE(SSR::IsManualDuplex(true, false, false));
}

// ---- The session's files ------------------------------------------------------------------

// The manual-duplex passes and the restore after a failed session rewrite the working file
// page by page: every page that stays is the page it was, copied.
TEST(ScanSessionRules, InterleaveAndRangeRemovalCopyThePagesTheyKeep)
{
    TempFolder tmp;
    const QString file = tmp.file(QStringLiteral("working.tif"));
    // Two pages before the session, then fronts 11 12 and backs 22 21.
    ASSERT_TRUE(TiffTestFiles::writeBilevel(file, {1, 2, 11, 12, 22, 21}));
    const QList<QByteArray> before = TiffTestFiles::fingerprints(file);
    QString error;
    ASSERT_TRUE(SSR::InterleaveManualDuplexPages(file, 3, 2, &error)) << error.toStdString();
    EXPECT_EQ(TiffTestFiles::fingerprints(file),
              (QList<QByteArray>{before[0], before[1], before[2], before[5], before[3], before[4]}));

    // A file that does not hold both passes there is left alone, with the reason.
    EXPECT_FALSE(SSR::InterleaveManualDuplexPages(file, 4, 2, &error));
    EXPECT_EQ(error, QStringLiteral("the working file does not hold both passes at page 4"));

    const QList<QByteArray> interleaved = TiffTestFiles::fingerprints(file);
    ASSERT_TRUE(SSR::RemovePageRange(file, 3, 4, &error)) << error.toStdString();
    EXPECT_EQ(TiffTestFiles::fingerprints(file), interleaved.mid(0, 2));
    ASSERT_TRUE(SSR::RemovePageRange(file, 1, 0, &error));
    EXPECT_EQ(TiffTestFiles::fingerprints(file), interleaved.mid(0, 2)) << "nothing to remove";
    // A new document: nothing was there before the session, so no file stays.
    ASSERT_TRUE(SSR::RemovePageRange(file, 1, 2, &error)) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(SSR::RemovePageRange(file, 1, 2, &error)) << "no file, nothing to do";
}

TEST(ScanSessionRules, UnstoredPagesMoveAsideUnderANameOfTheirOwn)
{
    TempFolder tmp;
    const QString session = tmp.file(QStringLiteral("session.tif"));
    const QDateTime now(QDate(2026, 3, 4), QTime(5, 6, 7));
    QString kept = QStringLiteral("stale");
    EXPECT_TRUE(SSR::MoveUnstoredPagesAside(session, now, &kept)) << "no file: nothing to keep";
    EXPECT_TRUE(kept.isEmpty());
    tmp.write(QStringLiteral("session.tif"), QByteArray());
    EXPECT_TRUE(SSR::MoveUnstoredPagesAside(session, now, &kept)) << "an empty file holds no page";
    EXPECT_TRUE(kept.isEmpty());

    const QStringList names = {QStringLiteral("Unstored scan pages 20260304-050607.tif"),
                               QStringLiteral("Unstored scan pages 20260304-050607-2.tif"),
                               QStringLiteral("Unstored scan pages 20260304-050607-3.tif")};
    for (int i = 0; i < names.size(); ++i) {
        const QByteArray bytes = "pages " + QByteArray::number(i);
        tmp.write(QStringLiteral("session.tif"), bytes);
        ASSERT_TRUE(SSR::MoveUnstoredPagesAside(session, now, &kept)) << i;
        EXPECT_EQ(QFileInfo(kept).fileName(), names[i]);
        EXPECT_EQ(TempFolder::read(kept), bytes) << "an earlier file is never written over";
        EXPECT_FALSE(QFileInfo::exists(session));
    }
}
