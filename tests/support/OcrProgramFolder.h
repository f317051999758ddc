#pragma once
// A program folder of the test's own with the English OCR dictionary file in it, for jobs
// that read text (OCRDictionary=English): useFor makes it the settings' application path,
// where the OCR procedures look for their dictionaries.

#include "settings/VelmoraSettings_Class.h"
#include "support/TempFolder.h"

#include <QString>

class OcrProgramFolder
{
public:
    void useFor(VelmoraSettings_Class& root) const
    {
        m_folder.write(QStringLiteral("ENGLISH.WDC"), "dictionary");
        root.setApplicationPath(m_folder.path());
    }

private:
    TempFolder m_folder;
};
