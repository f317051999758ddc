#pragma once
// Shared state of capture that other subsystems read.

#include <cstdint>

struct CaptureGlobals
{
    // How the document in work was captured: 1 scan, 2 file import, 3 folder import
    // (input queue), 0 none yet.
    int32_t CaptureSource = 0;
};

CaptureGlobals& Capture();
