// The renderer is the one layer that sees GL.
#include <GL/glcorearb.h>

#include "io/file.h"
#include "scene/shape.h"
