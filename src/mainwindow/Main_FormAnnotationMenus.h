#pragma once
// PLACEHOLDER: the attribute menus of the annotation palette's tools and the stamp menus.

struct Main_FormAnnotationMenus
{
};
