#pragma once

#include "scene/shape.h"
#include "version.h"

#include <vector>
