#pragma once

// The argument event providers live with the other event providers.
#include "core/events/TArgEventProvider.h"
