#pragma once
// Leptonica reports problems on standard error; the imaging layer reports its own
// failures instead. ensure() switches the library's messages off once per process.

namespace LeptonicaQuiet {
void ensure();
}
