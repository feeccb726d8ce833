#pragma once

#include <QRgb>

// The palettes of terminals that show few colours, and the colour of each nearest to the eye:
// distances are taken in OKLab (lightness and two axes of hue), so a dark blue and a dark green
// are as far apart as they look, not as their red, green and blue values are.
namespace glyphcaster {

enum class TerminalPalette {
    Eight,        // codes 30-37: xterm's black, red, green, yellow, blue, magenta, cyan, white
    Sixteen,      // those and their bright halves, 90-97
    TwoFiftySix,  // xterm's 6 x 6 x 6 cube (16-231) and 24 greys (232-255)
};

// The palette's index nearest a colour: 0-7, 0-15, or 16-255 (the first 16 of the 256 are left
// out: terminals' themes change them). A colour that has a hue keeps it where the palette has
// one near: losing colourfulness counts twice as much as gaining it, so a pale blue sky becomes
// a blue rather than a grey; a grey keeps to the palette's greys (black and white among them).
int NearestPaletteIndex(TerminalPalette palette, QRgb colour);

// The colour xterm shows for a palette index (0-255; outside that, the nearest end): the 16,
// the 6 x 6 x 6 cube, the 24 greys.
QRgb XtermColour(int index);

}  // namespace glyphcaster
