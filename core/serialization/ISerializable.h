#pragma once

#include "core/serialization/ISerialize.h"
