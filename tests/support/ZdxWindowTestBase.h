#pragma once
// A main-window test on a ZDX job: the job indexes with a ZDX read by the OCR engine of the
// program folder, and the reading state is reset after each test.

#include "indexing/IndexingGlobals.h"
#include "platform/ocr/PLOCR_DLL.h"
#include "recognition/BarcodeGlobals.h"
#include "recognition/OCR_Code_ZoneReader.h"
#include "support/OcrProgramFolder.h"
#include "support/ProfileWindowTestBase.h"

#include <QByteArray>

class ZdxWindowTestBase : public ProfileWindowTestBase
{
protected:
    void TearDown() override
    {
        PLOCR_DLL::Reset();
        OCR_Code::ZoneReading() = OCR_Code::ZoneReadingGlobals();
        Indexing() = IndexingGlobals{};
        Barcodes() = BarcodeGlobals{};
        ProfileWindowTestBase::TearDown();
    }

    // A ZDX job whose current ZDX is zdxName (one of zdxNames, ';'-separated), writing below
    // out, with any further job keys; nothing indexed yet.
    void useZdxJob(const char* zdxNames = "Forms", const char* zdxName = "Forms",
                   const QByteArray& jobKeys = QByteArray())
    {
        useSettings("\r\n[ZDX]\r\nZDXNames=\"" + QByteArray(zdxNames) + "\"\r\nLastZDXName=\"Forms\"\r\n",
                    "IntegrationType=\"ZDX\"\r\nZDXName=\"" + QByteArray(zdxName) +
                        "\"\r\nDefOutputDirectory=\"" + out.toUtf8() +
                        "\"\r\nOCRDictionary=English\r\nOCRConfidenceThreshold=0\r\n" + jobKeys);
        OcrProgramFolder().useFor(*root);
        Indexing() = IndexingGlobals{};
        Profiling().DocumentIndexed = false;
    }
};
