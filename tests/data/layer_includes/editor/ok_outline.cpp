// The editor draws with ImGui on every layer below it.
#include <imgui.h>

#include "document/doc.h"
#include "game/build.h"
#include "render/ok_draw.h"
