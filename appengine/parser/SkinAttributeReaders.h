#pragma once

#include "graphics/surface/DrawingUtilities.h"

#include <string>

namespace Velk::Core {
class IMessageLog;
}

namespace Velk::Containers {
class IConstNamedAttributes;
class INamedAttributes;
} // namespace Velk::Containers

// Readers of element attributes with the skin language's fixed parsing rules.
// Numbers are read in the "C" conventions whatever the user's locale.
namespace Velk::AppEngine {

// A missing attribute equals only a null text.
bool AttributeEquals(const Velk::Containers::IConstNamedAttributes& attributes, const char* name, const char* text);
// "true" or "1" / "false" or "0", exactly.
bool IsAttributeTrue(const Velk::Containers::IConstNamedAttributes& attributes, const char* name);
bool IsAttributeFalse(const Velk::Containers::IConstNamedAttributes& attributes, const char* name);
// The number at the start of the value (trailing text ignored); else 1 for
// "true", 0 for "false", else the default.
int GetIntAttribute(const Velk::Containers::IConstNamedAttributes& attributes, const char* name, int defaultValue);
double GetFloatAttribute(const Velk::Containers::IConstNamedAttributes& attributes, const char* name,
                         double defaultValue);
double GetFloatAttribute(const Velk::Containers::IConstNamedAttributes& attributes, const char* name,
                         float defaultValue);
// The value only when the whole text is a number.
int GetIntAttributeStrict(const Velk::Containers::IConstNamedAttributes& attributes, const char* name,
                          int defaultValue);
// An empty value reads 0.0, a missing one the default.
double GetDoubleAttributeStrict(const Velk::Containers::IConstNamedAttributes& attributes, const char* name,
                                double defaultValue);
// "#RRGGBB" (the hexadecimal digits after the first character; higher bytes
// dropped); the default unless the value holds a '#'.
void ReadColorAttribute(Velk::Graphics::CColor3& colour, const Velk::Containers::IConstNamedAttributes& attributes,
                        const char* name, const Velk::Graphics::CColor3& defaultColour);
// The value as a normalised path, joined to baseFolder unless absolute; a new
// text (delete[]) or null when the attribute is missing.
char* ResolveFileAttribute(const Velk::Containers::IConstNamedAttributes& attributes, const char* name,
                           const char* baseFolder);
// Every attribute whose name starts with prefix, under the name without it.
void CopyPrefixedAttributes(const Velk::Containers::IConstNamedAttributes& attributes,
                            Velk::Containers::INamedAttributes& destination, const char* prefix);

// A text file a skin names (a script to pre-process) read whole: text is a
// new text (delete[]), null for an empty file. Only below the folders the
// running load reads from (the product's readable folders without one),
// reached without a link, within the load's budget of documents and bytes.
// False with "Failed to open file '<path>'" (followed by why, when known) or
// "Failed to load file '<path>'" logged.
bool LoadTextFile(const char* path, char*& text, Velk::Core::IMessageLog* log);

// Whether a file a skin names, that something else reads next (a script the
// script engine loads), opens by LoadTextFile's rule as a regular file;
// reason says why not.
bool IsReadableContentFile(const char* path, std::string& reason);

// Whether the whole text is a number / decimal integer (read into value).
bool ParseWholeDouble(const char* text, double& value);
bool ParseWholeInt(const char* text, int& value);

} // namespace Velk::AppEngine
