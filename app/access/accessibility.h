#pragma once

// What a screen reader is told about the windows, where the toolkit's own accounts fall short:
// the windows themselves are frames (not fillers), the preview's exclusive choices are radio
// buttons, and a container that only holds the output folder's controls inside their frame is
// not announced as a second frame. (The preview's art tells its own: see glyphview.h.)
namespace glyphcaster {

// Installs the program's accessible interfaces; once is enough, more is harmless.
void InstallAccessibility();

}  // namespace glyphcaster
