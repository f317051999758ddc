#pragma once
// Shared state of capture that other subsystems read.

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
};

CaptureGlobals& Capture();
