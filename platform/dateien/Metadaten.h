// What a replaced file had besides its content: extended attributes, the ACL among them.
#pragma once

#include <QByteArray>

// Copies the extended attributes, the ACL among them, of the file `quelle` in `verzeichnis`
// to `fd`. Returns 0 or an errno value.
int KopiereAttribute(int verzeichnis, const QByteArray& quelle, int fd);
