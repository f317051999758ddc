#pragma once
// Shared state of capture that other subsystems read.

#include "capture/CleanUp_Code.h"

#include <cstdint>

// How a document was captured; the numbers are those the capture source has
// everywhere it is passed as a number.
enum class CaptureSourceType : int32_t {
    None = 0,
    Scan = 1,
    FileImport = 2,
    FolderImport = 3, // the input queue
};

struct CaptureGlobals
{
    // How the document in work was captured.
    CaptureSourceType CaptureSource = CaptureSourceType::None;
    // Files of the queue run that went to the job's Errors folder (named in its
    // Errors.txt); a folder import starts it at 0.
    int32_t ImportErrorCount = 0;

    // ---- The scan session in progress ------------------------------------------------
    bool ScanInColour = false;          // the job scans in colour
    bool ManualDuplexBackPass = false;  // the second (rear) pass of a manual-duplex session
    bool PostScanFinishOnly = false;    // the session's finishing call: store only
    bool ImportThroughPostScan = false; // store the session page file without a new page
    bool CaptureInProgress = false;     // a capture runs the blank-page deletion
    // Clean-up chain state carried from page to page of a capture (orientation decision,
    // duplex rear pages, duplicate separators removed).
    CleanUp_Code::CleanUpState Cleanup;
};

CaptureGlobals& Capture();
