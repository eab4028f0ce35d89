#pragma once

class QApplication;

// German throughout: the default locale and Qt's own texts.
void SprichDeutsch(QApplication& anwendung);
