#pragma once
// The registration points of a template page: small printed features (usually a word)
// whose place on the template is known, looked for inside a search area around their box
// on a document page to align it with the template. Every point stores its keys in the
// page's section as the stem followed by its Index ("Left0", "Left1", ...), with one set of
// defaults for every point under the stem and "0" in "ZDX POINT DEFAULTS". The page's
// section also holds the point count, "PointCount".

#include "foundation/ZoneRect.h"
#include "settings/ZDX_IndexedCollection.h"

class ZDX_TemplatePage_Class;

// Text keys are stored in double quotes. The clean-up options are recognition's; they are
// only kept here.
#define ZDX_POINT_KEYS(X)                                                                                    \
    X(Boolean, PointEnabled, "PointEnabled", true, KeyOptions().defaultsUnder("PointEnabled0"))              \
    X(Long, Left, "Left", 0, KeyOptions().defaultsUnder("Left0"))                                            \
    X(Long, Top, "Top", 0, KeyOptions().defaultsUnder("Top0"))                                               \
    X(Long, Right, "Right", 0, KeyOptions().defaultsUnder("Right0"))                                         \
    X(Long, bottom, "Bottom", 0, KeyOptions().defaultsUnder("Bottom0"))                                      \
    X(Long, SearchAreaPercent, "SearchAreaPercent", 400, KeyOptions().defaultsUnder("SearchAreaPercent0"))   \
    X(String, SearchText, "SearchText", "", KeyOptions().defaultsUnder("SearchText0"))                       \
    X(Long, MatchPercentageRequired, "MatchPercentageRequired", 100,                                         \
      KeyOptions().defaultsUnder("MatchPercentageRequired0"))                                                \
    X(String, FoundText, "FoundText", "", KeyOptions().defaultsUnder("FoundText0"))                          \
    X(Long, posX, "PosX", 0, KeyOptions().defaultsUnder("PosX0"))                                            \
    X(Long, posY, "PosY", 0, KeyOptions().defaultsUnder("PosY0"))                                            \
    X(Boolean, ThickenLines, "ThickenLines", false, KeyOptions().defaultsUnder("ThickenLines0"))             \
    X(Boolean, ThinLines, "ThinLines", false, KeyOptions().defaultsUnder("ThinLines0"))                      \
    X(Boolean, Despeckle, "Despeckle", false, KeyOptions().defaultsUnder("Despeckle0"))                      \
    X(Long, DespecklePixels, "DespecklePixels", 1, KeyOptions().defaultsUnder("DespecklePixels0"))           \
    X(Boolean, Deskew, "Deskew", false, KeyOptions().defaultsUnder("Deskew0"))                               \
    X(Boolean, Negate, "Negate", false, KeyOptions().defaultsUnder("Negate0"))                               \
    X(Long, ResizeHorizontally, "ResizeHorizontally", 0, KeyOptions().defaultsUnder("ResizeHorizontally0"))  \
    X(Long, ResizeVertically, "ResizeVertically", 0, KeyOptions().defaultsUnder("ResizeVertically0"))        \
    X(Long, ColourRedStart, "ColourRedStart", 0, KeyOptions().defaultsUnder("ColourRedStart0"))              \
    X(Long, ColourRedEnd, "ColourRedEnd", 0, KeyOptions().defaultsUnder("ColourRedEnd0"))                    \
    X(Long, ColourRedReplace, "ColourRedReplace", 0, KeyOptions().defaultsUnder("ColourRedReplace0"))        \
    X(Long, ColourGreenStart, "ColourGreenStart", 0, KeyOptions().defaultsUnder("ColourGreenStart0"))        \
    X(Long, ColourGreenEnd, "ColourGreenEnd", 0, KeyOptions().defaultsUnder("ColourGreenEnd0"))              \
    X(Long, ColourGreenReplace, "ColourGreenReplace", 0, KeyOptions().defaultsUnder("ColourGreenReplace0"))  \
    X(Long, ColourBlueStart, "ColourBlueStart", 0, KeyOptions().defaultsUnder("ColourBlueStart0"))           \
    X(Long, ColourBlueEnd, "ColourBlueEnd", 0, KeyOptions().defaultsUnder("ColourBlueEnd0"))                 \
    X(Long, ColourBlueReplace, "ColourBlueReplace", 0, KeyOptions().defaultsUnder("ColourBlueReplace0"))

class ZDX_Point_Class : public ZDX_IndexedItem
{
    VELMORA_SETTINGS_KEYS(ZDX_Point_Class, ZDX_POINT_KEYS)

public:
    static const SettingsKind& Kind();
    ZDX_Point_Class() : ZDX_IndexedItem(Kind()) {}

    // The box, never below 0 across or down.
    int32_t Width() { return std::max(0, Right() - Left()); }
    int32_t Height() { return std::max(0, bottom() - Top()); }
    // The search area: the box grown by SearchAreaPercent and centred on it, never left of
    // or above the image.
    int32_t SearchWidth();
    int32_t SearchHeight();
    int32_t SearchLeft();
    int32_t SearchTop();
    // The search area clipped to an image of that size (its last column or row).
    int32_t CalculateSearchRight(int32_t imageWidth);
    int32_t CalculateSearchBottom(int32_t imageHeight);
    int32_t CalculateMaxWidth(int32_t imageWidth) { return CalculateSearchRight(imageWidth) - SearchLeft(); }
    int32_t CalculateMaxHeight(int32_t imageHeight)
    {
        return CalculateSearchBottom(imageHeight) - SearchTop();
    }

    // Left, Top, Right, bottom in that order from the rectangle's sides, and back.
    void SetRect(const ZoneRect& rect);
    ZoneRect GetRect();
};

class ZDX_Point_Collection : public ZDX_IndexedCollection<ZDX_Point_Class>
{
public:
    explicit ZDX_Point_Collection(ZDX_TemplatePage_Class* parent = nullptr);

    ZDX_TemplatePage_Class* Parent() const { return m_parent; }
    // The page's section: all points of a page share it.
    QString SectionName() const override;

    // 0, 1, ... Count - 1.
    QList<int32_t> Indexes() const;
    // "0", "1", ...: the names a page copies its points by.
    QStringList names() const { return ItemNames(); }
    // Among the enabled points, the one with the smallest posY, largest posY, smallest posX
    // or largest posX; the earlier in Index order on a tie; null without an enabled point.
    ItemPtr TopPoint() const;
    ItemPtr BottomPoint() const;
    ItemPtr LeftPoint() const;
    ItemPtr RightPoint() const;

private:
    template <typename Better> ItemPtr extreme(Better better) const;
    ZDX_TemplatePage_Class* m_parent;
};
