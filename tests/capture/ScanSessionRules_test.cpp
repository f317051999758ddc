// The scan session's rules: the manual-duplex interleave, the start position, how a failed
// acquisition ends, and the summary.

#include "capture/ScanSessionRules.h"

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
