// KonvertiereEintrag on arbitrary bytes: the record of the reference, or nothing exactly when
// the item holds fewer than 13 separators; never a read outside the item.

#include "KonvertiereEintrag.h"
#include "Referenz.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    // A copy of exactly the item's size, so that the address sanitizer sees any read past it.
    const std::unique_ptr<char[]> kopie(new char[groesse]);
    if (groesse > 0)
        std::memcpy(kopie.get(), daten, groesse);
    const std::string_view eintrag(kopie.get(), groesse);

    const std::optional<std::string> datensatz = KonvertiereEintrag(eintrag);
    PRUEFE(datensatz == ReferenzDatensatz(eintrag));
    if (datensatz) {
        PRUEFE(datensatz->starts_with(Praefix));
        PRUEFE(datensatz->ends_with(Suffix));
        // Four separators in the prefix, two in the suffix, one in the span.
        PRUEFE(std::count(datensatz->begin(), datensatz->end(), '|') == 7);
    }
    return 0;
}
