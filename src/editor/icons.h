#pragma once

// Icons of the interface font (Fork Awesome, merged into the text font at the same size), as UTF-8
// string literals so that they join a label at compile time: ORVA_ICON_MESH " Cube".
#define ORVA_ICON_MESH "\xef\x86\xb2"         // cube (U+F1B2)
#define ORVA_ICON_CAMERA "\xef\x80\xbd"       // video-camera (U+F03D)
#define ORVA_ICON_LIGHT "\xef\x83\xab"        // lightbulb-o (U+F0EB)
#define ORVA_ICON_SPAWN_POINT "\xef\x86\x83"  // male (U+F183)
