#pragma once
// The program folder for jobs that read text (OCRDictionary=English): the one the build
// made, with the standard dictionaries the build puts beside the program. useFor makes it
// the settings' application path, where the OCR procedures look for their dictionaries.

#include "settings/VelmoraSettings_Class.h"
#include "support/BuildProgramFolder.h"

class OcrProgramFolder
{
public:
    void useFor(VelmoraSettings_Class& root) const { root.setApplicationPath(BuildProgramFolder()); }
};
