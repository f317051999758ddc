#pragma once
// The parts of a ZDX stored as a rectangle under the four keys Left, Top, Right and
// bottom (omit zones, registration points) read and write it as one ZoneRect.

#include "foundation/ZoneRect.h"

template <typename Item> ZoneRect ZDX_RectFromKeys(Item& item)
{
    ZoneRect rect;
    rect.Left = item.Left();
    rect.Top = item.Top();
    rect.Right = item.Right();
    rect.Bottom = item.bottom();
    return rect;
}

template <typename Item> void ZDX_SetRectKeys(Item& item, const ZoneRect& rect)
{
    item.setLeft(rect.Left);
    item.setTop(rect.Top);
    item.setRight(rect.Right);
    item.setbottom(rect.Bottom);
}
