// The pictures of the lists: drive, open folder, closed folder, at 16 and 32 pixels.
#pragma once

#include <QIcon>

QIcon LaufwerkSymbol();
QIcon OrdnerOffenSymbol();
QIcon OrdnerZuSymbol();
