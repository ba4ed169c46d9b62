// Numeric helpers: every operation in single precision, in a fixed order, so
// that every build computes the same bits.
#include "guest_math.h"

#include "guest_slots.h"

namespace {

// Arc tangent of z in radians for 0 <= z <= 1.
float atan_unit(float z) {
    const float s = z * z;
    return z * (0.999866f + s * (s * (0.180141f + s * (s * 0.0208351f - 0.085133f)) - 0.3302995f));
}

}  // namespace

float math_atan2(float y, float x) {
    const float ax = math_abs(x);
    const float ay = math_abs(y);
    if (ax < 1e-6f && ay < 1e-6f) return 0.0f;
    float g;
    if (ax >= ay) {
        g = atan_unit(ay / ax);
    } else {
        g = 1.5707963f - atan_unit(ax / ay);
    }
    if (x < 0.0f) g = 3.1415927f - g;
    if (y < 0.0f) g = 0.0f - g;
    return g * 57.29578f;
}
