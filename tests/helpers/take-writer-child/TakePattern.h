#pragma once

// The frames the take-writer child writes, so the crash test can check what survived.
namespace tolvane::test::takePattern {

inline constexpr int channels = 2;
inline constexpr int rate = 48000;

inline float sample(long frame, int channel) {
    return static_cast<float>((frame % 997) - 498) / 1000.0f * (channel == 0 ? 1.0f : -0.5f);
}

} // namespace tolvane::test::takePattern
