// The order of names that German users expect: case-insensitive, umlauts in place, numbers by
// value.
#pragma once

#include "Namensliste.h"

#include <QStringList>

void SortiereDeutsch(QStringList& namen);
void SortiereDeutsch(Namensliste& namen);
