// The choice between renaming over an existing file and rewriting it in place.
#include "Ersetzungsweg.h"

Ersetzungswahl WaehleErsetzungsweg(const Ersetzungsbefund& befund) {
    if (befund.namen > 1 || befund.rechteBeimServer)
        return {Ersetzungsweg::AnOrt, {}};
    if (befund.besitzer == EPERM)
        return {Ersetzungsweg::AnOrt, {}};
    if (befund.besitzer != 0)
        return {Ersetzungsweg::Scheitern, Ursache::System(befund.besitzer)};
    if (befund.attribute == NichtUebertragbar)
        return {Ersetzungsweg::AnOrt, {}};
    if (befund.attribute)
        return {Ersetzungsweg::Scheitern, befund.attribute};
    return {Ersetzungsweg::Umbenennen, {}};
}
