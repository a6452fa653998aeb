#pragma once

// Points the wrong way: the scene layer knows nothing of files.
#include "io/file.h"
#include "version.h"
