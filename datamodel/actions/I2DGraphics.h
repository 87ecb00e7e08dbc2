#pragma once

// Actions keep a drawable as their icon and destroy it when they own it.
// There is one drawable interface in the program: a second class of the same
// name would break the type information of every drawer.
#include "graphics/drawers/I2DGraphics.h"
