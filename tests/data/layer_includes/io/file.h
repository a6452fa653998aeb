#pragma once

#include "scene/ok_vector.h"
