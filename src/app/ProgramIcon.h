#pragma once
// The program's icon: a fortress on a night-blue disc with a lamp burning in its tower, 48 x 48
// pixels, drawn by code so that no picture file is needed. The about box shows it at (8, 8) and the
// window uses it as its icon.
#include "core/Bitmap32.h"

inline constexpr int kProgramIconSize = 48;  // pixels a side

// The icon, kProgramIconSize a side; transparent outside the disc.
TBitmap32 ProgramIcon();
