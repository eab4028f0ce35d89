// Focus that can be seen: a frame around the focused control, grey selections elsewhere.
#pragma once

class QEvent;
class QPushButton;
class QWidget;

// A list without the focus draws its selection in the inactive colours (grey instead of the
// highlight).
void ZeigeFokusAn(QWidget* steuerelement);

// Draws the frame in the highlight colour if `steuerelement` has the focus; called after the
// control has drawn itself.
void ZeichneFokusrahmen(QWidget* steuerelement);

// For the lists: the frame goes around the viewport, on the list's own border widened by a
// pixel of margin.
inline constexpr int Fokusrand = 1;

// Called from a list's event(): draws the frame on paint and repaints when the focus comes or
// goes. Returns `behandelt`.
bool MitFokusrahmen(QWidget* liste, QEvent* ereignis, bool behandelt);

// A push button draws the same frame when it has the focus, over its own border: two pixels in
// the highlight colour, as clear as on the lists (a style's own mark of the focus may be no
// more than a border of another colour).
void ZeigeKnopffokus(QPushButton* knopf);
