// Opens a window from a core layer. For the line count: [brackets]; a\b
#include "io/file.h"
#include "scene/shape.h"
#include <SDL3/SDL.h>
