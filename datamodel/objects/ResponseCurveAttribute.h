#pragma once

namespace Velk::Containers {
class IConstNamedAttributes;
}

namespace Velk::DataModel {

// The response-curve number selected by the word stored under name; 6 (the
// linear curve) when the word is missing or unknown.
unsigned ParseResponseCurveAttribute(const Velk::Containers::IConstNamedAttributes& attributes, const char* name);

} // namespace Velk::DataModel
