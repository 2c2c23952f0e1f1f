#pragma once

namespace platform {

// The content names Windows font faces; map them to metric-compatible faces
// (Liberation Sans, Serif and Mono) so text measures as it was designed.
void installFontSubstitutes();

}  // namespace platform
