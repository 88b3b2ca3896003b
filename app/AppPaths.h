#pragma once
// The benchmark programs include the executable's paths by this name; the
// header is platform/AppPaths.h.
#include "platform/AppPaths.h"
