#pragma once
// A letter fed upside down for the clean-up that turns pages by reading them, with a rule
// drawn near its top-left corner as it came, and where to look once the clean-up ran: the
// rule where the operator saw it (kept) or in the opposite corner (turned). Its words can
// lie under a saved black-out, so that as the operator sees it nothing tells its way up.

#include "capture/Image_Code_PagesAsSeen.h"
#include "platform/imaging/ImageOps.h"
#include "recognition/PageOcrTestPages.h"
#include "support/BlackOutChecks.h"

#include <QRect>
#include <QString>

#include <gtest/gtest.h>

namespace CoveredLetter {

inline const QRect kRule(120, 140, 600, 24);
inline const QRect kWords(100, 1250, 1548, 1200); // every word of the upside-down letter
inline const QRect kProbe(800, 600, 200, 200);    // white as it came; under the words' box once turned

enum class Words { Seen, UnderABlackOut, BlackInThePixels };

// Writes the letter to path as a one-page TIFF, its words as given.
inline bool write(const QString& path, Words words)
{
    PixImage page = PageOcrTestPages::textPage(QStringLiteral("DejaVu Sans"), 12, 1).image;
    if (!ImageOps::rotate(page, 180) || !ImageOps::fill(page, kRule, QColor(Qt::black))) return false;
    if (words == Words::BlackInThePixels && !ImageOps::fill(page, kWords, QColor(Qt::black))) return false;
    if (words == Words::UnderABlackOut) return BlackOutChecks::writeCoveredPage(path, page, kWords);
    return PageOcrTestPages::writeTiff(path, {page});
}

// Page 1 of file, the letter after the clean-up: turned (the rule in the opposite corner)
// or as it came (the rule in place, the probe white), its black-out, when it had one, still
// over the words it covered.
inline void expectTurned(const QString& file, bool turned, Words words)
{
    PixImage asSeen;
    ASSERT_TRUE(Image_Code::ReadPageAsSeen(file, 1, Image_Code::OutgoingMarks::BlackOuts, &asSeen))
        << file.toStdString();
    const QImage seen = asSeen.toQImage();
    if (turned) {
        const QRect ruleTurned(seen.width() - kRule.right() - 1, seen.height() - kRule.bottom() - 1,
                               kRule.width(), kRule.height());
        EXPECT_GT(BlackOutChecks::darkShare(seen, ruleTurned), 0.9) << "the letter was not turned";
        return;
    }
    EXPECT_GT(BlackOutChecks::darkShare(seen, kRule), 0.9) << "the rule is not where the operator saw it";
    EXPECT_LT(BlackOutChecks::darkShare(seen, kProbe), 0.05)
        << "the page was turned by words the black-out hides";
    if (words == Words::UnderABlackOut)
        EXPECT_GT(BlackOutChecks::darkShare(seen, kWords), 0.99) << "the black-out left the words it covered";
}

} // namespace CoveredLetter
