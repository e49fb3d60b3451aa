#pragma once
// How transparent the canvas is: the full scan that counts the pixels with alpha 0, the measure
// the canvas reports, and the countdown that decides on which stamps it reports it.

#include <cstddef>
#include <cstdint>

namespace ws {

// How many of `n` pixels (R | G << 8 | B << 16 | A << 24) have alpha 0.
int64_t CountZeroAlpha(const uint32_t* pixels, size_t n);

// (transparent pixels - the others) / pixels * 100: -100 when none is transparent, 0 at half,
// +100 when all are. Computed in single precision as s / L * 100 * 4, L being the buffer's byte
// length, so the value is exactly what a scan over the alpha bytes gives.
float TransparencyMeasure(int64_t zeroAlpha, int64_t pixelCount);

// Each stamp counts down; every 30th is a measuring one. Nothing resets it but a measurement.
class MeasureCountdown {
public:
    static constexpr int kInterval = 30;

    // Counts one stamp; true when it is a measuring one (the count starts again at 30).
    bool Step() {
        if (--checkAlphaValue_ != 0) return false;
        checkAlphaValue_ = kInterval;
        return true;
    }
    int checkAlphaValue() const { return checkAlphaValue_; }

private:
    int checkAlphaValue_ = kInterval;
};

}  // namespace ws
