// "OpenGL": the fixed-function OpenGL 1.1 interface for scripts: its scalar
// types, its constants and every function whose arguments are all scalars,
// plus four lighting and material functions that take script arrays. Calls
// go straight to the OpenGL library of the thread's current context.

#include "script/bindings/ScriptLibraries.h"
#include "script/engine/ASCallingConvention.h"
#include "script/engine/ScriptAccess.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <angelscript.h>
#include <angelscript/scriptarray.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "script/bindings/OpenGLTables.h"

namespace Velk::AngelScriptEngine {

using namespace AngelScript;

namespace {

struct CConstant
{
    const char* declaration;
    uint32_t value;
};

#define VELK_GL_CONSTANT(declaration, value) {declaration, uint32_t(value)},
const CConstant kConstants[] = {VELK_GL_CONSTANTS(VELK_GL_CONSTANT)};
#undef VELK_GL_CONSTANT

// The values scripts read; the engine binds each constant to its variable.
uint32_t g_values[std::size(kConstants)];

const char* const kTypes[][2] = {
    {"GLenum", "uint"},   {"GLboolean", "uint8"}, {"GLbitfield", "uint"}, {"GLbyte", "int8"},
    {"GLshort", "int16"}, {"GLint", "int"},       {"GLsizei", "int"},     {"GLubyte", "uint8"},
    {"GLushort", "uint16"}, {"GLuint", "uint"},   {"GLfloat", "float"},   {"GLclampf", "float"},
    {"GLdouble", "double"}, {"GLclampd", "double"},
};

// Values that a light or material parameter takes; 4 for names OpenGL does
// not know, as it reads nothing for those.
int ValuesNeeded(GLenum pname)
{
    switch (pname) {
    case GL_SPOT_DIRECTION:
    case GL_COLOR_INDEXES:
        return 3;
    case GL_SPOT_EXPONENT:
    case GL_SPOT_CUTOFF:
    case GL_CONSTANT_ATTENUATION:
    case GL_LINEAR_ATTENUATION:
    case GL_QUADRATIC_ATTENUATION:
    case GL_SHININESS:
        return 1;
    default:
        return 4;
    }
}

// The array's values, padded to four so that OpenGL never reads past them;
// false, with a script exception, when the array holds fewer than the
// parameter needs.
template <class T>
bool CopyValues(const CScriptArray& values, GLenum pname, T (&buffer)[4])
{
    const asUINT needed = asUINT(ValuesNeeded(pname));
    if (values.GetSize() < needed) {
        RaiseScriptException("Too few values for this OpenGL parameter");
        return false;
    }
    const asUINT count = std::min<asUINT>(values.GetSize(), 4);
    for (asUINT i = 0; i < count; ++i)
        buffer[i] = *static_cast<const T*>(values.At(i));
    return true;
}

// Hands OpenGL the array's values once they are checked and padded.
template <class T, void (*Call)(GLenum, GLenum, const T*)>
void CallWithValues(GLenum target, GLenum pname, const CScriptArray& values)
{
    T buffer[4] = {};
    if (CopyValues(values, pname, buffer))
        Call(target, pname, buffer);
}

// Calls whose cost one call could make unbounded, or that read memory
// scripts cannot give: a display list calls no other list (nested lists
// multiply their calls), an evaluation mesh has at most so many points, and
// the vertex arrays (scripts have no way to point them) are never read.
constexpr int64_t kMaxMeshPoints = int64_t(1) << 20;

int64_t Span(GLint first, GLint last)
{
    return std::abs(int64_t(last) - int64_t(first)) + 1;
}

bool ArraysEnabled()
{
    for (const GLenum array : {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_INDEX_ARRAY,
                               GL_TEXTURE_COORD_ARRAY, GL_EDGE_FLAG_ARRAY}) {
        if (glIsEnabled(array)) {
            RaiseScriptException("OpenGL vertex arrays are not available to scripts");
            return true;
        }
    }
    return false;
}

void CheckedArrayElement(GLint i)
{
    if (!ArraysEnabled())
        glArrayElement(i);
}

void CheckedDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    if (!ArraysEnabled())
        glDrawArrays(mode, first, count);
}

void CheckedCallList(GLuint list)
{
    GLint compiling = 0;
    glGetIntegerv(GL_LIST_INDEX, &compiling);
    if (compiling != 0) {
        RaiseScriptException("A display list cannot call another list");
        return;
    }
    glCallList(list);
}

bool MeshFits(int64_t points)
{
    if (points <= kMaxMeshPoints)
        return true;
    RaiseScriptException("Evaluation mesh too large");
    return false;
}

void CheckedEvalMesh1(GLenum mode, GLint i1, GLint i2)
{
    if (MeshFits(Span(i1, i2)))
        glEvalMesh1(mode, i1, i2);
}

void CheckedEvalMesh2(GLenum mode, GLint i1, GLint i2, GLint j1, GLint j2)
{
    if (MeshFits(Span(i1, i2) * Span(j1, j2)))
        glEvalMesh2(mode, i1, i2, j1, j2);
}

} // namespace

bool RegisterOpenGLBinding(asIScriptEngine* e)
{
    bool ok = true;
    for (const auto& type : kTypes)
        ok &= e->RegisterTypedef(type[0], type[1]) >= 0;
    for (size_t i = 0; i < std::size(kConstants); ++i) {
        g_values[i] = kConstants[i].value;
        ok &= e->RegisterGlobalProperty(kConstants[i].declaration, &g_values[i]) >= 0;
    }
    // Without native calls OpenGL cannot be called at all.
    if (UseGenericCalls())
        return ok;
#define VELK_GL_FUNCTION(declaration, function) \
    ok &= e->RegisterGlobalFunction(declaration, asFUNCTION(function), asCALL_CDECL) >= 0;
    VELK_GL_FUNCTIONS(VELK_GL_FUNCTION)
#undef VELK_GL_FUNCTION
    ok &= e->RegisterGlobalFunction("void glLightfv(GLenum light, GLenum pname, const array<GLfloat>& ) ",
                                    asFUNCTION((CallWithValues<GLfloat, &glLightfv>)), asCALL_CDECL)
          >= 0;
    ok &= e->RegisterGlobalFunction("void glLightiv(GLenum light, GLenum pname, const array<GLint>& ) ",
                                    asFUNCTION((CallWithValues<GLint, &glLightiv>)), asCALL_CDECL)
          >= 0;
    ok &= e->RegisterGlobalFunction("void glMaterialfv(GLenum light, GLenum pname, const array<GLfloat>& ) ",
                                    asFUNCTION((CallWithValues<GLfloat, &glMaterialfv>)), asCALL_CDECL)
          >= 0;
    ok &= e->RegisterGlobalFunction("void glMaterialiv(GLenum light, GLenum pname, const array<GLint>& ) ",
                                    asFUNCTION((CallWithValues<GLint, &glMaterialiv>)), asCALL_CDECL)
          >= 0;
    return ok;
}

} // namespace Velk::AngelScriptEngine
