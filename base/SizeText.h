#pragma once
// The size texts shown everywhere: "?" below 0, "%d Bytes" below 100, then KB below 102400, MB
// below 100 MiB and GB above, with one or two decimals.
#include <string>

namespace bravik {

std::string sizeText(double bytes, int decimals);
inline std::string sizeText1(double bytes) { return sizeText(bytes, 1); }
inline std::string sizeText2(double bytes) { return sizeText(bytes, 2); }

}  // namespace bravik
