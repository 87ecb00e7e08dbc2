#pragma once

#include "core/serialization/IDataHolder.h"
