#pragma once
// A page command with marks, as the operator meets it: the real start on a fresh data
// folder from the shipped settings, a document opened with File > Open on its first page;
// afterwards the first page left and looked at again, and read from the working file with
// its tags (what the program keeps of what the operator saw).
#include "support/RoadTest.h"

#include <gtest/gtest.h>

class MarkedPageRoad : public RoadTest
{
protected:
    // The program started and the document opened (null, with a failure, when it was not).
    Main_Form* openDocument(const QString& document)
    {
        Main_Form* main = start();
        EXPECT_NE(main, nullptr);
        if (!main) return nullptr;
        files = {document};
        EXPECT_TRUE(use(main->menus->mnuOpenImage));
        EXPECT_TRUE(main->isDocumentLoaded()) << complaints().join(u'|').toStdString();
        EXPECT_EQ(main->doc.mnViewedPage, 1);
        return main->isDocumentLoaded() && main->doc.mnViewedPage == 1 ? main : nullptr;
    }
    // Page 2 looked at, then page 1 again; page 1 of the working file with its tags.
    void leaveAndReadPageOne(Main_Form& main, PixImage* page, ImageFiles::PageTags* tags)
    {
        clickThumbnail(main, 1);
        clickThumbnail(main, 0);
        ASSERT_EQ(main.doc.mnViewedPage, 1);
        EXPECT_TRUE(complaints().isEmpty()) << complaints().join(u'|').toStdString();
        ASSERT_TRUE(ImageFiles::readPage(workingFile(), 1, page, tags));
    }
};
