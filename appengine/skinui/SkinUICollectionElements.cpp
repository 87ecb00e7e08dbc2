// Placeholder until the UI collections land.
#include "appengine/skinui/CSkinUIElementsHandler.h"

namespace Velk::AppEngine {

namespace {
bool NotAvailable(CSkinUIElementsHandler& handler, const char* element)
{
    Velk::Core::CCharString text(element);
    text.Append(": not available");
    handler.Log(0, text.GetString());
    return false;
}
} // namespace

bool CSkinUIElementsHandler::StartCollection(const Attributes&) { return NotAvailable(*this, "COLLECTION"); }
bool CSkinUIElementsHandler::StartForeach(const Attributes&) { return NotAvailable(*this, "FOREACH"); }
bool CSkinUIElementsHandler::EndCollection() { return true; }
bool CSkinUIElementsHandler::EndForeach() { return true; }

} // namespace Velk::AppEngine
