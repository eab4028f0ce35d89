// The file layer's texts in German: the reasons for its failures, and the message for a start
// away from the working directory.
#pragma once

#include "Dateifehler.h"
#include "Startort.h"

#include <QString>

// The reason `ursache`, in German.
QString Fehlertext(const Ursache& ursache);

// The message for a start away from the working directory; empty if the lists start there.
QString Startmeldung(const Startort& ort);
