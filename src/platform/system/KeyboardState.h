#pragma once
// The keyboard's lock state, as the kernel's keyboard LEDs show it.

namespace KeyboardState {
// True when Caps Lock is on for any keyboard whose LED the system shows; false when it is
// off or cannot be read.
[[nodiscard]] bool capsLockOn();
} // namespace KeyboardState
