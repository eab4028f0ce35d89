// Matching file names against a pattern of "*" and "?".
#include "Muster.h"

bool PasstMuster(std::string_view muster, std::string_view name) {
    // "*" stands for any run of characters, "?" for one character; letters match in either
    // case. The name is UTF-8: "?" takes a whole character.
    const auto klein = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    const auto zeichenende = [&](std::size_t i) {
        ++i;
        while (i < name.size() && (static_cast<unsigned char>(name[i]) & 0xC0u) == 0x80u)
            ++i;
        return i;
    };
    std::size_t m = 0;
    std::size_t n = 0;
    std::size_t sternM = std::string_view::npos;
    std::size_t sternN = 0;
    while (n < name.size()) {
        if (m < muster.size() && muster[m] == '*') {
            sternM = m++;
            sternN = n;
        } else if (m < muster.size() && muster[m] == '?') {
            ++m;
            n = zeichenende(n);
        } else if (m < muster.size() && klein(muster[m]) == klein(name[n])) {
            ++m;
            ++n;
        } else if (sternM != std::string_view::npos) {
            m = sternM + 1;
            n = sternN = zeichenende(sternN);
        } else {
            return false;
        }
    }
    while (m < muster.size() && muster[m] == '*')
        ++m;
    return m == muster.size();
}
