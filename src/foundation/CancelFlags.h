#pragma once
// The cancel requests of long operations, set by the Cancel button of the progress
// window (StatusDisplay_Form) and read and cleared by the operation that runs.

struct CancelFlags
{
    bool OCRAborted = false;      // the OCR of a PDF text layer was stopped by the user
    bool CancelOCR = false;       // stop the OCR at its next page
    bool CancelProfiling = false; // stop copying pages for the profiled document
};

CancelFlags& Cancel();
