// Reaches up into the application instead of being handed what it needs.
#include <imgui.h>

#include "app/window.h"
#include "render/ok_draw.h"
