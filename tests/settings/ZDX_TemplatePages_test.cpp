/*
 * Checks how a ZDX keeps its template pages, with their registration points and omit zones, in an
 * INI-style settings file. A typical test writes the file text, opens the store, loads a ZDX by
 * name, then compares either the objects in memory or the raw text of a section. The starting text
 * is written before open(). Points and zones hang below a page and pages below the ZDX, so a save
 * at the top carries down to them. Defaults sit in shared sections, which is why several checks
 * look for keys that must be absent.
 */
#include "foundation/SettingsStore_Class.h"
#include "platform/ini/ProfileFile.h"
#include "settings/ZDX_Class.h"
#include "support/SettingsFileTest.h"
#include "support/Text.h"
#include "support/ZdxFileTest.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
class ZdxTemplatePages : public ZdxFileTest
{
protected:
    // Editing a detached page (as the designer does) and keeping the values in memory.
    static ZDX_TemplatePage_Class& page(ZDX_Class& zdx, int32_t index)
    {
        // The result of item_index() is dereferenced unchecked, so the index must belong to an
        // existing page. Tests that are unsure of the number of pages assert Count() first.
        return *zdx.TemplatePages().item_index(index);
    }
};
} // namespace

// Page 0 gets many values that differ from the defaults and page 1 just two, so one round trip
// shows both which keys are written and which are left out.
TEST_F(ZdxTemplatePages, PagesWithPointsAndOmitZonesAreWrittenAndReadBack)
{
    open();
    auto zdx = loadZdx("Invoice", store);
    // The first argument is the new Index, where -1 takes the next free one. The second is the
    // page to copy, where -1 starts from the defaults.
    ASSERT_TRUE(zdx->TemplatePages().AddNew(-1, -1));
    ASSERT_TRUE(zdx->TemplatePages().AddNew(-1, -1));
    ZDX_TemplatePage_Class& first = page(*zdx, 0);
    first.setTemplateAlignmentType(ZDX_TemplatePage_Class::AlignRegistrationPoints);
    first.setHorizontalResolution(300);
    first.setVerticalResolution(200);
    first.setLeftMargin(41);
    first.setTopMargin(17);
    first.setMinimumPoints(2);
    // The inner quotes go into the file without any escaping, so reading must strip just the outer
    // pair to get this name back.
    page(*zdx, 1).setPageName(q("Back \"side\""));
    page(*zdx, 1).setUsePageMargins(true);

    ASSERT_TRUE(first.points().AddNew(-1, -1));
    ASSERT_TRUE(first.points().AddNew(-1, -1));
    auto p1 = first.points().item_index(1);
    // The sides are given as left, right, top, bottom: the box runs from 100 to 300 across and
    // from 200 to 260 down.
    p1->SetRect(ZoneRect{100, 300, 200, 260});
    p1->setSearchText(q("INVOICE"));
    p1->setposX(102);
    p1->setposY(203);
    p1->setColourBlueReplace(255);
    first.points().item_index(0)->setPointEnabled(false);
    ASSERT_TRUE(first.OmitZones().AddNew(-1, -1));
    first.OmitZones().item_index(0)->SetRect(ZoneRect{0, 500, 10, 90});
    ASSERT_TRUE(zdx->Save());

    EXPECT_TRUE(sectionBody("ZDX_Invoice").contains("TemplatePageCount=2\r\n"));
    // Each page has its own section, named after the ZDX section plus the page's Index. Within it,
    // point and zone keys end in the item's number, so Left1 is the left side of point 1 and
    // OZLeft0 that of zone 0.
    const QByteArray page0 = sectionBody("ZDX_Invoice_Page0");
    // Zones store values even at their defaults, hence OZLeft0=0 and OZEnabled0=True, while points
    // do not. The absent-key loop below searches for Left0 with a newline in front because OZLeft0
    // contains the same letters.
    for (const char* line :
         {"PageName=\"Page 0\"\r\n", "TemplateAlignmentType=2\r\n", "HR=300\r\n", "VR=200\r\n",
          "MinimumPoints=2\r\n", "PointEnabled0=False\r\n", "Left1=100\r\n", "Bottom1=260\r\n",
          "SearchText1=\"INVOICE\"\r\n", "PosX1=102\r\n", "ColourBlueReplace1=255\r\n", "PointCount=2\r\n",
          "OZEnabled0=True\r\n", "OZLeft0=0\r\n", "OZBottom0=90\r\n", "ZoneCount=1\r\n"})
        EXPECT_TRUE(page0.contains(line)) << line << "\n" << page0.toStdString();
    // Point values equal to their defaults are not stored; page keys at their defaults
    // neither, but the page name always is.
    for (const char* key : {"SearchAreaPercent", "MatchPercentageRequired", "\nLeft0", "UsePageMargins"})
        EXPECT_FALSE(page0.contains(key)) << key;
    // The two defaults sections are saved by name before their text is checked, since saving the
    // ZDX is not relied on to put them in the file.
    store.INIFile().SaveSection(q("ZDX POINT DEFAULTS"));
    store.INIFile().SaveSection(q("TEMPLATE PAGE DEFAULTS"));
    EXPECT_TRUE(sectionBody("ZDX_Invoice_Page1").contains("PageName=\"Back \"side\"\"\r\n"));
    EXPECT_TRUE(sectionBody("ZDX POINT DEFAULTS").contains("SearchAreaPercent0=400\r\n"));
    EXPECT_TRUE(sectionBody("TEMPLATE PAGE DEFAULTS").contains("MinimumPoints=1\r\n"));

    auto back = reread("Invoice");
    ASSERT_EQ(back->TemplatePages().Count(), 2);
    ZDX_TemplatePage_Class& again = page(*back, 0);
    // The reread page is compared with the edited objects, not with literals, so zdx has to stay
    // alive up to here: first and p1 still refer to its items.
    EXPECT_TRUE(again.SameValuesAs(first));
    EXPECT_TRUE(page(*back, 1).SameValuesAs(page(*zdx, 1)));
    EXPECT_EQ(page(*back, 1).PageName(), q("Back \"side\""));
    ASSERT_EQ(again.points().Count(), 2);
    EXPECT_TRUE(again.points().item_index(1)->SameValuesAs(*p1));
    EXPECT_FALSE(again.points().item_index(0)->PointEnabled());
    EXPECT_EQ(again.points().item_index(1)->GetRect(), (ZoneRect{100, 300, 200, 260}));
    ASSERT_EQ(again.OmitZones().Count(), 1);
    EXPECT_EQ(again.OmitZones().item_index(0)->GetRect(), (ZoneRect{0, 500, 10, 90}));
    // Point 1 alone is enough: point 0 is disabled and MinimumPoints is 2, yet the page still
    // counts as using registration points.
    EXPECT_TRUE(again.UseRegistrationPoints());
}

TEST_F(ZdxTemplatePages, MissingKeysReadAsTheDefaults)
{
    // Three degrees of missing data: page 0 has a section with a point and a zone but none of
    // their keys, page 1 has no section, and ZDX b has no page count. The defaults section
    // supplies one value, 80, and the remaining defaults must come from the code.
    writeFile("[ZDX_a]\r\nTemplatePageCount=2\r\n\r\n"
              "[ZDX_a_Page0]\r\nPageName=\"Front\"\r\nPointCount=1\r\nZoneCount=1\r\n\r\n"
              "[ZDX POINT DEFAULTS]\r\nMatchPercentageRequired0=80\r\n\r\n"
              "[ZDX_b]\r\nUploadName=\"x\"\r\n");
    open();
    auto a = loadZdx("a", store);
    ASSERT_EQ(a->TemplatePages().Count(), 2);
    EXPECT_EQ(page(*a, 0).PageName(), q("Front"));
    // A page without a section of its own: every value from the defaults.
    ZDX_TemplatePage_Class& second = page(*a, 1);
    // The fallback name is built from the page's Index, so it cannot be one shared entry in the
    // defaults section.
    EXPECT_EQ(second.PageName(), q("Page 1"));
    EXPECT_EQ(second.MinimumPoints(), 1);
    EXPECT_EQ(second.TemplateAlignmentType(), 0);
    EXPECT_EQ(second.points().Count(), 0);

    ZDX_Point_Class& point = *page(*a, 0).points().item_index(0);
    EXPECT_TRUE(point.PointEnabled());
    EXPECT_EQ(point.SearchAreaPercent(), 400);
    EXPECT_EQ(point.MatchPercentageRequired(), 80) << "one set of defaults serves every point";
    EXPECT_EQ(point.DespecklePixels(), 1);
    EXPECT_EQ(point.GetRect(), ZoneRect{});
    EXPECT_EQ(point.SearchText(), QString());
    OmitZone_Class& zone = *page(*a, 0).OmitZones().item_index(0);
    EXPECT_TRUE(zone.Enabled());
    EXPECT_EQ(zone.Width(), 0);

    EXPECT_EQ(loadZdx("b", store)->TemplatePages().Count(), 0) << "no page count: no pages";
    store.INIFile().SaveSection(q("TEMPLATE PAGE DEFAULTS"));
    EXPECT_FALSE(sectionBody("TEMPLATE PAGE DEFAULTS").contains("PageName"))
        << "the name has no defaults entry";
}

// A page made from the defaults has nothing of its own to store, so adding it may change one
// number in the file. A copied page differs from the defaults and has to be written.
TEST_F(ZdxTemplatePages, AddNewFromTheDefaultsWritesOnlyTheCount)
{
    writeFile("[ZDX_f]\r\nTemplatePageCount=3\r\n\r\n"
              "[ZDX_f_Page0]\r\nPageName=\"One\"\r\n\r\n[ZDX_f_Page1]\r\nPageName=\"Two\"\r\n\r\n"
              "[ZDX_f_Page2]\r\nPageName=\"Three\"\r\nMinimumPoints=4\r\n");
    open();
    auto zdx = loadZdx("f", store);
    // The defaults sections the load created are in the file now; only the count follows.
    store.INIFile().SaveSection(q("TEMPLATE PAGE DEFAULTS"));
    QByteArray before = fileBytes();
    ASSERT_TRUE(zdx->TemplatePages().AddNew(-1, -1));
    // The expected file is the old one with a single digit changed. Comparing the whole file also
    // proves that no section was created for page 3.
    before.replace("TemplatePageCount=3", "TemplatePageCount=4");
    EXPECT_EQ(fileBytes(), before);
    ZDX_TemplatePage_Class& added = page(*zdx, 3);
    EXPECT_EQ(added.PageName(), q("Page 3"));
    EXPECT_EQ(added.MinimumPoints(), 1);
    // The new page counts as loaded even though there was no section to read it from.
    EXPECT_TRUE(added.isLoaded());

    // A copy of page 2 under the next Index writes the copy's section at once.
    ASSERT_TRUE(zdx->TemplatePages().AddNew(-1, 2));
    // Pages 0 to 3 exist, so the copy becomes page 4. The source section has two keys, but the
    // copy has four, because a page that is written also stores its point and zone counts, even
    // when they are 0.
    EXPECT_EQ(sectionBody("ZDX_f_Page4"),
              QByteArray("PageName=\"Three\"\r\nMinimumPoints=4\r\nPointCount=0\r\nZoneCount=0\r\n"));
    EXPECT_TRUE(sectionBody("ZDX_f").contains("TemplatePageCount=5"));

    // Emptying the log first makes sure that the message found below comes from the refused call.
    clearLog();
    EXPECT_FALSE(zdx->TemplatePages().AddNew(1, -1)) << "an Index in use";
    EXPECT_FALSE(texts().filter(q("ZDX_TemplatePage_Collection.AddNew")).isEmpty())
        << texts().join(u'\n').toStdString();
    EXPECT_EQ(zdx->TemplatePages().Count(), 5);
}

// Page sections are numbered without gaps, so deleting a page in front renumbers the ones behind
// it. That happens in memory, and the file catches up at the next save.
TEST_F(ZdxTemplatePages, DeleteMovesLaterPagesDownAndTheNextSaveStoresThem)
{
    // B has its own HR and C its own point, so the test can tell whether the values travel with
    // the page and not just the name.
    writeFile("[ZDX_d]\r\nTemplatePageCount=3\r\n\r\n"
              "[ZDX_d_Page0]\r\nPageName=\"A\"\r\n\r\n[ZDX_d_Page1]\r\nPageName=\"B\"\r\nHR=300\r\n\r\n"
              "[ZDX_d_Page2]\r\nPageName=\"C\"\r\nPointCount=1\r\nLeft0=7\r\n");
    open();
    auto zdx = loadZdx("d", store);
    const QByteArray before = fileBytes();
    // B goes from Index 1 to 0 and C from 2 to 1. The section name follows the Index, so from now
    // on C belongs to the section that still holds B's stored values.
    zdx->TemplatePages().Delete(0);
    EXPECT_EQ(fileBytes(), before) << "nothing is written";
    ASSERT_EQ(zdx->TemplatePages().Count(), 2);
    EXPECT_EQ(page(*zdx, 0).PageName(), q("B"));
    EXPECT_EQ(page(*zdx, 1).PageName(), q("C"));
    EXPECT_EQ(page(*zdx, 1).SectionName(), q("ZDX_d_Page1"));
    EXPECT_FALSE(zdx->TemplatePages().ContainsIndex(2));

    ASSERT_TRUE(zdx->Save());
    EXPECT_TRUE(sectionBody("ZDX_d").contains("TemplatePageCount=2\r\n"));
    EXPECT_EQ(sectionBody("ZDX_d_Page0"),
              QByteArray("PageName=\"B\"\r\nHR=300\r\nPointCount=0\r\nZoneCount=0\r\n"));
    // A page writes the keys of its points before their count, which puts Left0 directly in front
    // of PointCount.
    EXPECT_TRUE(sectionBody("ZDX_d_Page1").contains("Left0=7\r\nPointCount=1\r\n"));
    EXPECT_TRUE(sectionBody("ZDX_d_Page2").contains("PageName=\"C\""))
        << "the old last section stays, unread";

    // The count of 2 ends the reading before the leftover section of page 2, so C is found once,
    // as page 1.
    auto back = reread("d");
    ASSERT_EQ(back->TemplatePages().Count(), 2);
    EXPECT_EQ(page(*back, 1).points().item_index(0)->Left(), 7);
}

// Unlike Delete, Remove leaves the Index of the other pages as it is. Position in the list and
// Index are therefore separate things once pages have been reordered or removed.
TEST_F(ZdxTemplatePages, ReorderRemoveAndLookUps)
{
    // A count without any page sections is enough to get three pages, built from the defaults.
    writeFile("[ZDX_r]\r\nTemplatePageCount=3\r\n");
    open();
    auto zdx = loadZdx("r", store);
    ZDX_TempPage_Collection& pages = zdx->TemplatePages();
    // The keys are the Index numbers written as text, and Reorder, Contains and Item take them in
    // that form.
    EXPECT_EQ(pages.TemplatePages(), (QStringList{q("0"), q("1"), q("2")}));
    // One unknown key makes the whole call fail before anything moves, so a caller never ends up
    // with a half-sorted list.
    EXPECT_FALSE(pages.Reorder({q("2"), q("7"), q("0")})) << "a key not held";
    EXPECT_EQ(pages.items().first()->Index(), 0) << "the order is kept";
    ASSERT_TRUE(pages.Reorder({q("2"), q("0"), q("1")}));
    // Reordering changes the position alone: the page now in front still has Index 2.
    EXPECT_EQ(pages.items().first()->Index(), 2);
    EXPECT_FALSE(pages.Contains(q("x")));
    EXPECT_EQ(pages.Item(q("9")), nullptr);

    EXPECT_TRUE(pages.Remove(9, true)); // nothing to remove
    EXPECT_TRUE(pages.Remove(1, false));
    EXPECT_EQ(pages.Count(), 2);
    // Resize keeps pages from the front of the current order. After the reorder to 2, 0, 1 and the
    // removal of 1, the list is 2, 0, so page 2 survives and the next Remove(2, true) empties the
    // collection.
    pages.Resize(1);
    EXPECT_EQ(pages.Count(), 1);
    EXPECT_TRUE(pages.Remove(2, true));
    EXPECT_EQ(pages.Count(), 0);
    EXPECT_TRUE(sectionBody("ZDX_r").contains("TemplatePageCount=0")) << "a purge writes the count";
}

TEST_F(ZdxTemplatePages, PointsAndOmitZonesOfAPage)
{
    // The missing PosY1 reads as 0. The points thus lie at (50, 400), (900, 0) and (900, 5), which
    // gives a tie for the rightmost point and a topmost point that rests on a default.
    writeFile(
        "[ZDX_p]\r\nTemplatePageCount=1\r\n\r\n"
        "[ZDX_p_Page0]\r\nPointCount=3\r\nPosX0=50\r\nPosX1=900\r\nPosX2=900\r\nPosY0=400\r\nPosY2=5\r\n"
        "ZoneCount=3\r\nOZLeft0=1\r\nOZEnabled1=False\r\nOZLeft1=2\r\nOZLeft2=3\r\n");
    open();
    auto zdx = loadZdx("p", store);
    ZDX_TemplatePage_Class& pg = page(*zdx, 0);
    ZDX_Point_Collection& points = pg.points();
    EXPECT_EQ(points.Indexes(), (QList<int32_t>{0, 1, 2}));
    EXPECT_EQ(points.RightPoint()->Index(), 1) << "a tie keeps the earlier point";
    EXPECT_EQ(points.LeftPoint()->Index(), 0);
    EXPECT_EQ(points.TopPoint()->Index(), 1) << "posY 0 is the smallest";
    EXPECT_EQ(points.BottomPoint()->Index(), 0);
    points.item_index(1)->setPointEnabled(false);
    // With point 1 out, the other point at 900 takes over.
    EXPECT_EQ(points.RightPoint()->Index(), 2) << "disabled points are left out";
    points.item_index(0)->setPointEnabled(false);
    points.item_index(2)->setPointEnabled(false);
    // With no enabled point there is nothing to return, so callers of these look-ups must expect a
    // null pointer.
    EXPECT_EQ(points.TopPoint(), nullptr);
    EXPECT_FALSE(pg.UseRegistrationPoints()) << "every point disabled";

    OmitZone_Collection& zones = pg.OmitZones();
    ASSERT_EQ(zones.Count(), 3);
    EXPECT_FALSE(zones.item_index(1)->Enabled());
    EXPECT_TRUE(zones.item_index(2)->Enabled());

    // A zone with AutoSave on writes every assignment, also a value equal to the default.
    {
        OmitZone_Class& zone = *zones.item_index(2);
        // The scope object lives until the closing brace, so the assignment below runs with
        // AutoSave on, and its write is done before the section text is read.
        const AutoModeScope<OmitZone_Class> saving(zone, false, true);
        zone.setTop(0);
    }
    EXPECT_TRUE(sectionBody("ZDX_p_Page0").contains("OZTop2=0\r\n"));
    // A point with AutoSave on stores only what differs from its defaults.
    {
        ZDX_Point_Class& point = *points.item_index(0);
        const AutoModeScope<ZDX_Point_Class> saving(point, false, true);
        // 400 equals the default and leaves no key, while 75 differs and is stored at once,
        // without a Save().
        point.setSearchAreaPercent(400);
        point.setMatchPercentageRequired(75);
    }
    EXPECT_FALSE(sectionBody("ZDX_p_Page0").contains("SearchAreaPercent0"));
    EXPECT_TRUE(sectionBody("ZDX_p_Page0").contains("MatchPercentageRequired0=75\r\n"));

    // Deleting zone 0 and saving the page: two zones, the keys of the old zone 2 left behind.
    zones.Delete(0);
    // Removing the last point leaves points 0 and 1 with their numbers, so the lower count is all
    // that is needed to drop it.
    EXPECT_TRUE(points.Remove(2, true));
    // A page can be saved by itself; the ZDX above it need not be.
    ASSERT_TRUE(pg.Save());
    const QByteArray body = sectionBody("ZDX_p_Page0");
    EXPECT_TRUE(body.contains("ZoneCount=2\r\n"));
    EXPECT_TRUE(body.contains("OZLeft2=3\r\n")) << "unread, never removed";
    EXPECT_TRUE(body.contains("PointCount=2\r\n"));
    EXPECT_TRUE(body.contains("PosY2=5\r\n")) << "a purged point leaves its keys";

    auto back = reread("p");
    OmitZone_Collection& zonesBack = page(*back, 0).OmitZones();
    ASSERT_EQ(zonesBack.Count(), 2);
    // The old zone 1, disabled and with left side 2, has become zone 0, and the old zone 2 with
    // left side 3 has become zone 1.
    EXPECT_FALSE(zonesBack.item_index(0)->Enabled());
    EXPECT_EQ(zonesBack.item_index(0)->Left(), 2);
    EXPECT_EQ(zonesBack.item_index(1)->Left(), 3);
    EXPECT_EQ(page(*back, 0).points().Count(), 2);
}

// The search area is the point's box scaled by a percentage around its middle. It may not start
// left of column 0, nor reach past the edge of the image.
TEST_F(ZdxTemplatePages, SearchAreaAroundAPointsBox)
{
    struct Case
    {
        ZoneRect box; // left, right, top, bottom
        int32_t percent;
        int32_t width, height, searchWidth, searchHeight, searchLeft, searchTop;
    };
    // The expected left side is the box's left less half the extra width, with the half cut to a
    // whole number. In the first row that is 100 - (800 - 200) / 2 = -200, which is raised to 0.
    // In the third row the top is 40 - (25 - 10) / 2 = 40 - 7 = 33. A box with its sides reversed
    // counts as having no size, so its search area stays at its left and top.
    const Case cases[] = {
        {{100, 300, 200, 260}, 400, 200, 60, 800, 240, 0, 110},
        {{50, 75, 40, 50}, 150, 25, 10, 38, 15, 44, 38}, // 37.5 rounds to the even 38
        {{60, 85, 40, 50}, 250, 25, 10, 62, 25, 42, 33}, // 62.5 rounds to the even 62
        {{300, 200, 90, 40}, 400, 0, 0, 0, 0, 300, 90},  // sides the wrong way round
        {{10, 20, 10, 20}, 100, 10, 10, 10, 10, 10, 10},
    };
    for (const Case& c : cases) {
        ZDX_Point_Class point;
        point.SetRect(c.box);
        point.setSearchAreaPercent(c.percent);
        EXPECT_EQ(point.Width(), c.width) << c.box.Left << " " << c.percent;
        EXPECT_EQ(point.Height(), c.height) << c.box.Left << " " << c.percent;
        EXPECT_EQ(point.SearchWidth(), c.searchWidth) << c.box.Left << " " << c.percent;
        EXPECT_EQ(point.SearchHeight(), c.searchHeight) << c.box.Left << " " << c.percent;
        EXPECT_EQ(point.SearchLeft(), c.searchLeft) << c.box.Left << " " << c.percent;
        EXPECT_EQ(point.SearchTop(), c.searchTop) << c.box.Left << " " << c.percent;
    }
    // Clipped to the image's last column and row.
    ZDX_Point_Class point;
    // The box is 50 by 50, so 400 percent gives 200 by 200, starting 75 to the left of 975 and 75
    // above 500, at 900 and 425.
    point.SetRect(ZoneRect{975, 1025, 500, 550});
    point.setSearchAreaPercent(400);
    ASSERT_EQ(point.SearchLeft(), 900);
    ASSERT_EQ(point.SearchWidth(), 200);
    // Unclipped, the right side would be 900 + 200 = 1100. An image 1000 wide ends at column 999,
    // and the maximum width is the difference 999 - 900 = 99, not a count of columns. With a width
    // of 5000 nothing is cut.
    EXPECT_EQ(point.CalculateSearchRight(1000), 999);
    EXPECT_EQ(point.CalculateMaxWidth(1000), 99);
    EXPECT_EQ(point.CalculateSearchRight(5000), 1100);
    EXPECT_EQ(point.CalculateSearchBottom(600), 599);
    EXPECT_EQ(point.CalculateMaxHeight(600), 599 - 425);
}

TEST_F(ZdxTemplatePages, CopyAndDeleteOfAZDXTakeItsPages)
{
    writeFile("[ZDX_src]\r\nTemplatePageCount=2\r\n\r\n"
              "[ZDX_src_Page0]\r\nPageName=\"Front\"\r\nPointCount=1\r\nPosX0=12\r\nZoneCount=1\r\nOZRight0="
              "40\r\n\r\n"
              "[ZDX_src_Page1]\r\nPageName=\"Back\"\r\n");
    open();
    auto source = loadZdx("src", store);

    TempFolder otherFolder;
    const QString otherPath = otherFolder.file(q("Other.cfg"));
    // The store is declared before the ZDX that is given its address, so it is destroyed after it.
    SettingsStore_Class target;
    target.setFileName(otherPath);
    ZDX_Class copy(q("dst"));
    copy.setSettingsStore(&target);
    // There is no Save() after this call: CopyTo itself has to write the pages, points and zones
    // to the other file, as the reading below confirms.
    ASSERT_TRUE(source->CopyTo(copy));
    EXPECT_TRUE(copy.isLoaded());
    ASSERT_EQ(copy.TemplatePages().Count(), 2);
    EXPECT_EQ(copy.TemplatePages().item_index(1)->PageName(), q("Back"));
    EXPECT_EQ(copy.TemplatePages().item_index(0)->points().item_index(0)->posX(), 12);

    // Without this, the second store could be served from cached contents, and the test would not
    // prove what is on disk.
    ProfileFile::DropCache();
    SettingsStore_Class readBack;
    readBack.setFileName(otherPath);
    auto back = loadZdx("dst", readBack);
    ASSERT_EQ(back->TemplatePages().Count(), 2);
    ZDX_TemplatePage_Class& front = *back->TemplatePages().item_index(0);
    EXPECT_EQ(front.PageName(), q("Front"));
    EXPECT_EQ(front.points().item_index(0)->posX(), 12);
    EXPECT_EQ(front.OmitZones().item_index(0)->Right(), 40);

    // Deleting the ZDX takes its page sections out of the file as well and empties the page
    // collection in memory.
    EXPECT_TRUE(source->Delete());
    for (const char* gone : {"ZDX_src", "ZDX_src_Page0", "ZDX_src_Page1"})
        EXPECT_FALSE(sectionNames().contains(q(gone))) << gone;
    EXPECT_EQ(source->TemplatePages().Count(), 0);
}

TEST_F(ZdxTemplatePages, RegistrationExceptionCountsOnlyWhenTheFirstPageAlignsByPoints)
{
    writeFile("[ZDX_m]\r\nTemplatePageCount=1\r\n\r\n[ZDX_m_Page0]\r\nTemplateAlignmentType=1\r\n");
    open();
    auto zdx = loadZdx("m", store);
    // The flag is kept although the getter answers false. The getter looks at the first page each
    // time it is called, so changing that page's alignment below turns the answer to true without
    // setting the flag again.
    zdx->setHasRegoException(true);
    EXPECT_FALSE(zdx->HasRegoException()) << "the first page aligns by its margins";
    page(*zdx, 0).setTemplateAlignmentType(ZDX_TemplatePage_Class::AlignRegistrationPoints);
    EXPECT_TRUE(zdx->HasRegoException());
    EXPECT_TRUE(zdx->TemplatePages().Remove(0, false));
    EXPECT_FALSE(zdx->HasRegoException()) << "no template page";
}

// Counts from a damaged or foreign file (an import file from elsewhere) that no stored ZDX
// could have are not walked: the stored items are counted instead.
TEST_F(ZdxTemplatePages, ACountPastAnyStoredZdxCountsTheStoredItemsInstead)
{
    // All three counts are past the limit of 100000, the zone count by just one. Walking them
    // would create an enormous number of items from a tiny file.
    writeFile(
        "[ZDX_x]\r\nTemplatePageCount=2000000000\r\n\r\n"
        "[ZDX_x_Page0]\r\nPageName=\"A\"\r\nPointCount=2147483647\r\nPosX1=5\r\nZoneCount=100001\r\n\r\n"
        "[ZDX_x_Page1]\r\nPageName=\"B\"\r\n");
    open();
    auto zdx = loadZdx("x", store);
    EXPECT_TRUE(loggedLine(
        Debug_Code::Warning,
        q("ZDX_TemplatePage_Collection: [ZDX_x] TemplatePageCount=2000000000 is more than 100000; 2 "
          "stored item(s) found instead")))
        << logged().join(u'\n').toStdString();
    ASSERT_EQ(zdx->TemplatePages().Count(), 2);
    // The highest stored point key is PosX1, so there are two points, 0 and 1, even though point 0
    // has no key. No zone key is stored, so there are no zones.
    EXPECT_EQ(page(*zdx, 0).points().Count(), 2);
    EXPECT_EQ(page(*zdx, 0).OmitZones().Count(), 0);
}

TEST_F(ZdxTemplatePages, ADamagedCountIsLoggedAndLosesNoStoredItem)
{
    // Three kinds of damage: a word, a number with a letter behind it, and a blank. The 1x must
    // not pass as 1, or the point with PosY3 would be lost.
    writeFile("[ZDX_x]\r\nTemplatePageCount=two\r\n\r\n"
              "[ZDX_x_Page0]\r\nPageName=\"A\"\r\nPointCount=1x\r\nPosX0=5\r\nPosY3=9\r\nZoneCount=\r\n\r\n"
              "[ZDX_x_Page1]\r\nPageName=\"B\"\r\n");
    open();
    auto zdx = loadZdx("x", store);
    EXPECT_TRUE(
        loggedLine(Debug_Code::Warning,
                   q("ZDX_TemplatePage_Collection: [ZDX_x] TemplatePageCount=two is not a number; 2 stored "
                     "item(s) found instead")))
        << logged().join(u'\n').toStdString();
    ASSERT_EQ(zdx->TemplatePages().Count(), 2);
    EXPECT_EQ(page(*zdx, 1).PageName(), q("B"));
    // PosX0 and PosY3 are stored, so points 0 to 3 exist, and 1 and 2 in between consist of
    // defaults.
    EXPECT_EQ(page(*zdx, 0).points().Count(), 4) << "points up to the highest stored key";
    EXPECT_EQ(page(*zdx, 0).OmitZones().Count(), 0);

    // The save replaces the damaged counts with the numbers found, so the next load gets the same
    // items from ordinary counts.
    ASSERT_TRUE(zdx->Save());
    auto back = reread("x");
    EXPECT_EQ(back->TemplatePages().Count(), 2);
    EXPECT_EQ(page(*back, 0).points().item_index(3)->posY(), 9);
}

TEST_F(ZdxTemplatePages, FieldsOfAPageAndRoutingText)
{
    // Stored page numbers start at 1, while page Indexes start at 0. Fields 0 and 3 have no number
    // and fall on the first page, field 1 names page 2, which is Index 1, and field 2 names page
    // 0.
    writeFile(
        "[ZDX_z]\r\nZDX_IndexCount=4\r\nTemplatePageCount=2\r\n\r\n"
        "[ZDX_z_Zones]\r\nIndexName0=\"a\"\r\nIndexName1=\"b\"\r\nIndexZonePageNumber1=2\r\n"
        "IndexName2=\"c\"\r\nIndexZonePageNumber2=0\r\nIndexName3=\"d\"\r\nIndexUseZoneAsOMRZone3=True\r\n");
    open();
    auto zdx = loadZdx("z", store);
    EXPECT_EQ(page(*zdx, 0).Zones(), (QList<int32_t>{0, 3}));
    // An OMR field is listed here in addition to its place in Zones(), not instead of it.
    EXPECT_EQ(page(*zdx, 0).omr_zones(), QList<int32_t>{3});
    EXPECT_EQ(page(*zdx, 1).Zones(), QList<int32_t>{1}) << "a field on page 0 belongs to no page";
    EXPECT_TRUE(page(*zdx, 1).omr_zones().isEmpty());
    EXPECT_FALSE(zdx->UsesFieldAsRoutingText());

    // The store is already open here, and the same store then has to load y from the replaced
    // text.
    rewriteFile("[ZDX_y]\r\nZDX_IndexCount=2\r\n\r\n[ZDX_y_Zones]\r\nIndexName0=\"a\"\r\nIndexName1=\"b\"\r\n"
                "IndexUseFieldAsRoutingText1=True\r\n");
    // One field with the flag is enough; field 0 does not have it.
    EXPECT_TRUE(loadZdx("y", store)->UsesFieldAsRoutingText());
}
