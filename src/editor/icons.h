#pragma once

// Icons of the interface font (Fork Awesome, merged into the text font at the same size), as UTF-8
// string literals so that they join a label at compile time: ORVA_ICON_MESH " Cube".
#define ORVA_ICON_MESH "\xef\x86\xb2"         // cube (U+F1B2)
#define ORVA_ICON_CAMERA "\xef\x80\xbd"       // video-camera (U+F03D)
#define ORVA_ICON_LIGHT "\xef\x83\xab"        // lightbulb-o (U+F0EB)
#define ORVA_ICON_SPAWN_POINT "\xef\x86\x83"  // male (U+F183)
#define ORVA_ICON_GROUP "\xef\x86\xb3"        // cubes (U+F1B3)

// Viewport toolbar.
#define ORVA_ICON_OBJECT_MODE "\xef\x89\x85"  // mouse-pointer (U+F245)
#define ORVA_ICON_EDIT_MODE "\xef\x81\x84"    // pencil-square-o (U+F044)
#define ORVA_ICON_VERTEX "\xef\x86\x92"       // dot-circle-o (U+F192)
#define ORVA_ICON_EDGE "\xef\x81\xa8"         // minus (U+F068)
#define ORVA_ICON_FACE "\xef\x83\x88"         // square (U+F0C8)
#define ORVA_ICON_MOVE "\xef\x81\x87"         // arrows (U+F047)
#define ORVA_ICON_ROTATE "\xef\x80\x9e"       // repeat (U+F01E)
#define ORVA_ICON_SCALE "\xef\x81\xa5"        // expand (U+F065)
#define ORVA_ICON_LOCAL "\xef\x81\x9b"        // crosshairs (U+F05B)
#define ORVA_ICON_WORLD "\xef\x82\xac"        // globe (U+F0AC)
#define ORVA_ICON_PIVOT_MEDIAN "\xef\x85\x80"       // bullseye (U+F140)
#define ORVA_ICON_PIVOT_INDIVIDUAL "\xef\x85\x81"   // ellipsis-h (U+F141)
#define ORVA_ICON_SNAP "\xef\x81\xb6"         // magnet (U+F076)
#define ORVA_ICON_PLAY "\xef\x81\x8b"         // play (U+F04B)
#define ORVA_ICON_GRID "\xef\x80\x8a"         // th (U+F00A)
#define ORVA_ICON_WIREFRAME "\xef\x87\x8b"    // codepen, a wire cube (U+F1CB)
#define ORVA_ICON_XRAY "\xef\x81\x82"         // adjust, a half-filled disc (U+F042)
#define ORVA_ICON_PERSPECTIVE "\xef\x86\xb2"  // cube (U+F1B2)
#define ORVA_ICON_ORTHOGRAPHIC "\xef\x82\x96" // square-o (U+F096)

// Outliner visibility.
#define ORVA_ICON_VISIBLE "\xef\x81\xae"      // eye (U+F06E)
#define ORVA_ICON_HIDDEN "\xef\x81\xb0"       // eye-slash (U+F070)

// Explorer file kinds.
#define ORVA_ICON_FOLDER "\xef\x81\xbb"       // folder (U+F07B)
#define ORVA_ICON_SCENE "\xef\x89\xb8"        // map-o (U+F278)
#define ORVA_ICON_MODEL "\xef\x86\xb3"        // cubes (U+F1B3)
#define ORVA_ICON_IMAGE "\xef\x87\x85"        // file-image-o (U+F1C5)
#define ORVA_ICON_FILE "\xef\x80\x96"         // file-o (U+F016)
