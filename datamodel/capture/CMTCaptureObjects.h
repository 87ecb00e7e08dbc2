#pragma once

// The five multi-thread capture objects at once.
#include "datamodel/capture/CMTCaptureCurve.h"
#include "datamodel/capture/CMTCaptureCustomProperty.h"
#include "datamodel/capture/CMTCaptureParam.h"
#include "datamodel/capture/CMTCaptureString.h"
#include "datamodel/capture/CMTCaptureSurface.h"
