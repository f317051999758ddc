#pragma once
// A fixture for zone reading: the current job with the English dictionary in the program
// folder, and a ZDX in the settings store built from a drawn form (one template page at
// 300 dpi with its registration points, an omit zone over the stamp, and one field per
// value with its zone and Format).

#include "ZoneFormPages.h"
#include "platform/ocr/PLOCR_DLL.h"
#include "recognition/OCR_Code_ZoneReader.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "settings/ZDX_TemplatePages.h"
#include "support/CaptureSettingsTest.h"

#include <gtest/gtest.h>

#include <memory>

class ZoneReadingTest : public CaptureSettingsTest
{
protected:
    void SetUp() override
    {
        CaptureSettingsTest::SetUp();
        useJob("OCRDictionary=English\r\nOCRConfidenceThreshold=0");
        programFolder.write(QStringLiteral("ENGLISH.WDC"), "dictionary");
        root->setApplicationPath(programFolder.path());
        OCR_Code::ZoneReading() = OCR_Code::ZoneReadingGlobals();
    }
    void TearDown() override
    {
        PLOCR_DLL::Reset();
        OCR_Code::SetZDXPanelVisibleQuery({});
        OCR_Code::ZoneReading() = OCR_Code::ZoneReadingGlobals();
        zdx.reset();
        CaptureSettingsTest::TearDown();
    }

    // The ZDX of the form: its fields' zones and formats, the template page with the marks
    // as registration points (search text the mark, 500 % search area) and the omit zone.
    ZDX_Class& makeZdx(const ZoneFormPages::Form& form, bool withOmitZone = true)
    {
        zdx = std::make_unique<ZDX_Class>(QStringLiteral("Form"));
        zdx->setSettingsStore(&root->MainStore());
        EXPECT_TRUE(zdx->Load());
        EXPECT_TRUE(zdx->TemplatePages().AddNew(-1, -1));
        ZDX_TemplatePage_Class& page = *zdx->TemplatePages().item_index(0);
        page.setHorizontalResolution(ZoneFormPages::kTemplateDpi);
        page.setVerticalResolution(ZoneFormPages::kTemplateDpi);
        page.setTemplateAlignmentType(ZDX_TemplatePage_Class::AlignRegistrationPoints);
        for (const ZoneFormPages::RegoMark& mark : form.marks) {
            EXPECT_TRUE(page.points().AddNew(-1, -1));
            auto point = page.points().item_index(page.points().Count() - 1);
            const QRect box = mark.box.adjusted(-10, -10, 10, 10);
            point->SetRect(ZoneRect{box.left(), box.right() + 1, box.top(), box.bottom() + 1});
            point->setSearchAreaPercent(500);
            point->setSearchText(mark.text);
            point->setMatchPercentageRequired(80);
        }
        if (withOmitZone && !form.omitZone.isNull()) {
            EXPECT_TRUE(page.OmitZones().AddNew(-1, -1));
            const QRect o = form.omitZone;
            page.OmitZones().item_index(0)->SetRect(
                ZoneRect{o.left(), o.right() + 1, o.top(), o.bottom() + 1});
        }
        for (const ZoneFormPages::FormField& f : form.fields) {
            EXPECT_TRUE(zdx->Fields().AddNew(zdx->Fields().Count(), -1));
            ZDX_Field_Class& field = *zdx->Fields().item_index(zdx->Fields().Count() - 1);
            field.setName(f.label);
            field.SetZoneRect(ZoneRect{f.zone.left(), f.zone.right() + 1, f.zone.top(), f.zone.bottom() + 1});
            field.setFormat(f.format);
            field.setIsNumeric(f.numeric);
            field.setInputCharactersToRemove(f.remove);
            field.setOCRConfidenceThreshold(0);
            // Scans carry specks: the zones are despeckled (rough) before reading.
            field.setEnableZoneDespeckle(true);
            field.setZoneDespecklePixels(3);
        }
        return *zdx;
    }

    // A second template page like the first: its resolution, points and omit zones.
    ZDX_TemplatePage_Class& addPageLikeFirst(ZDX_Class& z)
    {
        EXPECT_TRUE(z.TemplatePages().AddNew(-1, -1));
        ZDX_TemplatePage_Class& first = *z.TemplatePages().item_index(0);
        ZDX_TemplatePage_Class& next = *z.TemplatePages().item_index(z.TemplatePages().Count() - 1);
        next.setHorizontalResolution(first.HorizontalResolution());
        next.setVerticalResolution(first.VerticalResolution());
        next.setTemplateAlignmentType(first.TemplateAlignmentType());
        next.setLeftMargin(first.LeftMargin());
        next.setTopMargin(first.TopMargin());
        for (int i = 0; i < first.points().Count(); ++i) {
            EXPECT_TRUE(next.points().AddNew(-1, -1));
            EXPECT_TRUE(first.points().item_index(i)->CopyTo(*next.points().item_index(i)));
        }
        for (int i = 0; i < first.OmitZones().Count(); ++i) {
            EXPECT_TRUE(next.OmitZones().AddNew(-1, -1));
            next.OmitZones().item_index(i)->SetRect(first.OmitZones().item_index(i)->GetRect());
        }
        return next;
    }

    QString writeScan(const char* name, const QList<PixImage>& pages)
    {
        const QString path = tmp.file(QString::fromLatin1(name));
        EXPECT_TRUE(ZoneFormPages::writePages(path, pages));
        return path;
    }

    TempFolder programFolder;
    std::unique_ptr<ZDX_Class> zdx;
};
