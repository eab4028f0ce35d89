// The pictures of the lists, compiled in: reading them needs no image format plugin.
#include "Symbole.h"

#include <QPixmap>

namespace {
// Each comes in 16 pixels and in 32 for screens scaled to 200 %.
#include "symbole/laufwerk.xpm"
#include "symbole/laufwerk_32.xpm"
#include "symbole/ordner_offen.xpm"
#include "symbole/ordner_offen_32.xpm"
#include "symbole/ordner_zu.xpm"
#include "symbole/ordner_zu_32.xpm"

QIcon Symbol(const char* const xpm16[], const char* const xpm32[]) {
    QIcon symbol(QPixmap{xpm16});
    symbol.addPixmap(QPixmap(xpm32));
    return symbol;
}
} // namespace

QIcon LaufwerkSymbol() {
    return Symbol(laufwerk_xpm, laufwerk_32_xpm);
}
QIcon OrdnerOffenSymbol() {
    return Symbol(ordner_offen_xpm, ordner_offen_32_xpm);
}
QIcon OrdnerZuSymbol() {
    return Symbol(ordner_zu_xpm, ordner_zu_32_xpm);
}
