#pragma once
// GL_ALL_ATTRIB_BITS keeps the OpenGL 1.1 value; later headers widened it.
// Generated from the OpenGL 1.1 declarations of <GL/gl.h> and <GL/glext.h>.
#define VELK_GL_CONSTANTS(X) \
    X("const GLenum GL_VERSION_1_1", 1) \
    X("const GLenum GL_FALSE", GL_FALSE) \
    X("const GLenum GL_TRUE", GL_TRUE) \
    X("const GLenum GL_BYTE", GL_BYTE) \
    X("const GLenum GL_UNSIGNED_BYTE", GL_UNSIGNED_BYTE) \
    X("const GLenum GL_SHORT", GL_SHORT) \
    X("const GLenum GL_UNSIGNED_SHORT", GL_UNSIGNED_SHORT) \
    X("const GLenum GL_INT", GL_INT) \
    X("const GLenum GL_UNSIGNED_INT", GL_UNSIGNED_INT) \
    X("const GLenum GL_FLOAT", GL_FLOAT) \
    X("const GLenum GL_2_BYTES", GL_2_BYTES) \
    X("const GLenum GL_3_BYTES", GL_3_BYTES) \
    X("const GLenum GL_4_BYTES", GL_4_BYTES) \
    X("const GLenum GL_DOUBLE", GL_DOUBLE) \
    X("const GLenum GL_POINTS", GL_POINTS) \
    X("const GLenum GL_LINES", GL_LINES) \
    X("const GLenum GL_LINE_LOOP", GL_LINE_LOOP) \
    X("const GLenum GL_LINE_STRIP", GL_LINE_STRIP) \
    X("const GLenum GL_TRIANGLES", GL_TRIANGLES) \
    X("const GLenum GL_TRIANGLE_STRIP", GL_TRIANGLE_STRIP) \
    X("const GLenum GL_TRIANGLE_FAN", GL_TRIANGLE_FAN) \
    X("const GLenum GL_QUADS", GL_QUADS) \
    X("const GLenum GL_QUAD_STRIP", GL_QUAD_STRIP) \
    X("const GLenum GL_POLYGON", GL_POLYGON) \
    X("const GLenum GL_VERTEX_ARRAY", GL_VERTEX_ARRAY) \
    X("const GLenum GL_NORMAL_ARRAY", GL_NORMAL_ARRAY) \
    X("const GLenum GL_COLOR_ARRAY", GL_COLOR_ARRAY) \
    X("const GLenum GL_INDEX_ARRAY", GL_INDEX_ARRAY) \
    X("const GLenum GL_TEXTURE_COORD_ARRAY", GL_TEXTURE_COORD_ARRAY) \
    X("const GLenum GL_EDGE_FLAG_ARRAY", GL_EDGE_FLAG_ARRAY) \
    X("const GLenum GL_VERTEX_ARRAY_SIZE", GL_VERTEX_ARRAY_SIZE) \
    X("const GLenum GL_VERTEX_ARRAY_TYPE", GL_VERTEX_ARRAY_TYPE) \
    X("const GLenum GL_VERTEX_ARRAY_STRIDE", GL_VERTEX_ARRAY_STRIDE) \
    X("const GLenum GL_NORMAL_ARRAY_TYPE", GL_NORMAL_ARRAY_TYPE) \
    X("const GLenum GL_NORMAL_ARRAY_STRIDE", GL_NORMAL_ARRAY_STRIDE) \
    X("const GLenum GL_COLOR_ARRAY_SIZE", GL_COLOR_ARRAY_SIZE) \
    X("const GLenum GL_COLOR_ARRAY_TYPE", GL_COLOR_ARRAY_TYPE) \
    X("const GLenum GL_COLOR_ARRAY_STRIDE", GL_COLOR_ARRAY_STRIDE) \
    X("const GLenum GL_INDEX_ARRAY_TYPE", GL_INDEX_ARRAY_TYPE) \
    X("const GLenum GL_INDEX_ARRAY_STRIDE", GL_INDEX_ARRAY_STRIDE) \
    X("const GLenum GL_TEXTURE_COORD_ARRAY_SIZE", GL_TEXTURE_COORD_ARRAY_SIZE) \
    X("const GLenum GL_TEXTURE_COORD_ARRAY_TYPE", GL_TEXTURE_COORD_ARRAY_TYPE) \
    X("const GLenum GL_TEXTURE_COORD_ARRAY_STRIDE", GL_TEXTURE_COORD_ARRAY_STRIDE) \
    X("const GLenum GL_EDGE_FLAG_ARRAY_STRIDE", GL_EDGE_FLAG_ARRAY_STRIDE) \
    X("const GLenum GL_VERTEX_ARRAY_POINTER", GL_VERTEX_ARRAY_POINTER) \
    X("const GLenum GL_NORMAL_ARRAY_POINTER", GL_NORMAL_ARRAY_POINTER) \
    X("const GLenum GL_COLOR_ARRAY_POINTER", GL_COLOR_ARRAY_POINTER) \
    X("const GLenum GL_INDEX_ARRAY_POINTER", GL_INDEX_ARRAY_POINTER) \
    X("const GLenum GL_TEXTURE_COORD_ARRAY_POINTER", GL_TEXTURE_COORD_ARRAY_POINTER) \
    X("const GLenum GL_EDGE_FLAG_ARRAY_POINTER", GL_EDGE_FLAG_ARRAY_POINTER) \
    X("const GLenum GL_V2F", GL_V2F) \
    X("const GLenum GL_V3F", GL_V3F) \
    X("const GLenum GL_C4UB_V2F", GL_C4UB_V2F) \
    X("const GLenum GL_C4UB_V3F", GL_C4UB_V3F) \
    X("const GLenum GL_C3F_V3F", GL_C3F_V3F) \
    X("const GLenum GL_N3F_V3F", GL_N3F_V3F) \
    X("const GLenum GL_C4F_N3F_V3F", GL_C4F_N3F_V3F) \
    X("const GLenum GL_T2F_V3F", GL_T2F_V3F) \
    X("const GLenum GL_T4F_V4F", GL_T4F_V4F) \
    X("const GLenum GL_T2F_C4UB_V3F", GL_T2F_C4UB_V3F) \
    X("const GLenum GL_T2F_C3F_V3F", GL_T2F_C3F_V3F) \
    X("const GLenum GL_T2F_N3F_V3F", GL_T2F_N3F_V3F) \
    X("const GLenum GL_T2F_C4F_N3F_V3F", GL_T2F_C4F_N3F_V3F) \
    X("const GLenum GL_T4F_C4F_N3F_V4F", GL_T4F_C4F_N3F_V4F) \
    X("const GLenum GL_MATRIX_MODE", GL_MATRIX_MODE) \
    X("const GLenum GL_MODELVIEW", GL_MODELVIEW) \
    X("const GLenum GL_PROJECTION", GL_PROJECTION) \
    X("const GLenum GL_TEXTURE", GL_TEXTURE) \
    X("const GLenum GL_POINT_SMOOTH", GL_POINT_SMOOTH) \
    X("const GLenum GL_POINT_SIZE", GL_POINT_SIZE) \
    X("const GLenum GL_POINT_SIZE_GRANULARITY", GL_POINT_SIZE_GRANULARITY) \
    X("const GLenum GL_POINT_SIZE_RANGE", GL_POINT_SIZE_RANGE) \
    X("const GLenum GL_LINE_SMOOTH", GL_LINE_SMOOTH) \
    X("const GLenum GL_LINE_STIPPLE", GL_LINE_STIPPLE) \
    X("const GLenum GL_LINE_STIPPLE_PATTERN", GL_LINE_STIPPLE_PATTERN) \
    X("const GLenum GL_LINE_STIPPLE_REPEAT", GL_LINE_STIPPLE_REPEAT) \
    X("const GLenum GL_LINE_WIDTH", GL_LINE_WIDTH) \
    X("const GLenum GL_LINE_WIDTH_GRANULARITY", GL_LINE_WIDTH_GRANULARITY) \
    X("const GLenum GL_LINE_WIDTH_RANGE", GL_LINE_WIDTH_RANGE) \
    X("const GLenum GL_POINT", GL_POINT) \
    X("const GLenum GL_LINE", GL_LINE) \
    X("const GLenum GL_FILL", GL_FILL) \
    X("const GLenum GL_CW", GL_CW) \
    X("const GLenum GL_CCW", GL_CCW) \
    X("const GLenum GL_FRONT", GL_FRONT) \
    X("const GLenum GL_BACK", GL_BACK) \
    X("const GLenum GL_POLYGON_MODE", GL_POLYGON_MODE) \
    X("const GLenum GL_POLYGON_SMOOTH", GL_POLYGON_SMOOTH) \
    X("const GLenum GL_POLYGON_STIPPLE", GL_POLYGON_STIPPLE) \
    X("const GLenum GL_EDGE_FLAG", GL_EDGE_FLAG) \
    X("const GLenum GL_CULL_FACE", GL_CULL_FACE) \
    X("const GLenum GL_CULL_FACE_MODE", GL_CULL_FACE_MODE) \
    X("const GLenum GL_FRONT_FACE", GL_FRONT_FACE) \
    X("const GLenum GL_POLYGON_OFFSET_FACTOR", GL_POLYGON_OFFSET_FACTOR) \
    X("const GLenum GL_POLYGON_OFFSET_UNITS", GL_POLYGON_OFFSET_UNITS) \
    X("const GLenum GL_POLYGON_OFFSET_POINT", GL_POLYGON_OFFSET_POINT) \
    X("const GLenum GL_POLYGON_OFFSET_LINE", GL_POLYGON_OFFSET_LINE) \
    X("const GLenum GL_POLYGON_OFFSET_FILL", GL_POLYGON_OFFSET_FILL) \
    X("const GLenum GL_COMPILE", GL_COMPILE) \
    X("const GLenum GL_COMPILE_AND_EXECUTE", GL_COMPILE_AND_EXECUTE) \
    X("const GLenum GL_LIST_BASE", GL_LIST_BASE) \
    X("const GLenum GL_LIST_INDEX", GL_LIST_INDEX) \
    X("const GLenum GL_LIST_MODE", GL_LIST_MODE) \
    X("const GLenum GL_NEVER", GL_NEVER) \
    X("const GLenum GL_LESS", GL_LESS) \
    X("const GLenum GL_EQUAL", GL_EQUAL) \
    X("const GLenum GL_LEQUAL", GL_LEQUAL) \
    X("const GLenum GL_GREATER", GL_GREATER) \
    X("const GLenum GL_NOTEQUAL", GL_NOTEQUAL) \
    X("const GLenum GL_GEQUAL", GL_GEQUAL) \
    X("const GLenum GL_ALWAYS", GL_ALWAYS) \
    X("const GLenum GL_DEPTH_TEST", GL_DEPTH_TEST) \
    X("const GLenum GL_DEPTH_BITS", GL_DEPTH_BITS) \
    X("const GLenum GL_DEPTH_CLEAR_VALUE", GL_DEPTH_CLEAR_VALUE) \
    X("const GLenum GL_DEPTH_FUNC", GL_DEPTH_FUNC) \
    X("const GLenum GL_DEPTH_RANGE", GL_DEPTH_RANGE) \
    X("const GLenum GL_DEPTH_WRITEMASK", GL_DEPTH_WRITEMASK) \
    X("const GLenum GL_DEPTH_COMPONENT", GL_DEPTH_COMPONENT) \
    X("const GLenum GL_LIGHTING", GL_LIGHTING) \
    X("const GLenum GL_LIGHT0", GL_LIGHT0) \
    X("const GLenum GL_LIGHT1", GL_LIGHT1) \
    X("const GLenum GL_LIGHT2", GL_LIGHT2) \
    X("const GLenum GL_LIGHT3", GL_LIGHT3) \
    X("const GLenum GL_LIGHT4", GL_LIGHT4) \
    X("const GLenum GL_LIGHT5", GL_LIGHT5) \
    X("const GLenum GL_LIGHT6", GL_LIGHT6) \
    X("const GLenum GL_LIGHT7", GL_LIGHT7) \
    X("const GLenum GL_SPOT_EXPONENT", GL_SPOT_EXPONENT) \
    X("const GLenum GL_SPOT_CUTOFF", GL_SPOT_CUTOFF) \
    X("const GLenum GL_CONSTANT_ATTENUATION", GL_CONSTANT_ATTENUATION) \
    X("const GLenum GL_LINEAR_ATTENUATION", GL_LINEAR_ATTENUATION) \
    X("const GLenum GL_QUADRATIC_ATTENUATION", GL_QUADRATIC_ATTENUATION) \
    X("const GLenum GL_AMBIENT", GL_AMBIENT) \
    X("const GLenum GL_DIFFUSE", GL_DIFFUSE) \
    X("const GLenum GL_SPECULAR", GL_SPECULAR) \
    X("const GLenum GL_SHININESS", GL_SHININESS) \
    X("const GLenum GL_EMISSION", GL_EMISSION) \
    X("const GLenum GL_POSITION", GL_POSITION) \
    X("const GLenum GL_SPOT_DIRECTION", GL_SPOT_DIRECTION) \
    X("const GLenum GL_AMBIENT_AND_DIFFUSE", GL_AMBIENT_AND_DIFFUSE) \
    X("const GLenum GL_COLOR_INDEXES", GL_COLOR_INDEXES) \
    X("const GLenum GL_LIGHT_MODEL_TWO_SIDE", GL_LIGHT_MODEL_TWO_SIDE) \
    X("const GLenum GL_LIGHT_MODEL_LOCAL_VIEWER", GL_LIGHT_MODEL_LOCAL_VIEWER) \
    X("const GLenum GL_LIGHT_MODEL_AMBIENT", GL_LIGHT_MODEL_AMBIENT) \
    X("const GLenum GL_FRONT_AND_BACK", GL_FRONT_AND_BACK) \
    X("const GLenum GL_SHADE_MODEL", GL_SHADE_MODEL) \
    X("const GLenum GL_FLAT", GL_FLAT) \
    X("const GLenum GL_SMOOTH", GL_SMOOTH) \
    X("const GLenum GL_COLOR_MATERIAL", GL_COLOR_MATERIAL) \
    X("const GLenum GL_COLOR_MATERIAL_FACE", GL_COLOR_MATERIAL_FACE) \
    X("const GLenum GL_COLOR_MATERIAL_PARAMETER", GL_COLOR_MATERIAL_PARAMETER) \
    X("const GLenum GL_NORMALIZE", GL_NORMALIZE) \
    X("const GLenum GL_CLIP_PLANE0", GL_CLIP_PLANE0) \
    X("const GLenum GL_CLIP_PLANE1", GL_CLIP_PLANE1) \
    X("const GLenum GL_CLIP_PLANE2", GL_CLIP_PLANE2) \
    X("const GLenum GL_CLIP_PLANE3", GL_CLIP_PLANE3) \
    X("const GLenum GL_CLIP_PLANE4", GL_CLIP_PLANE4) \
    X("const GLenum GL_CLIP_PLANE5", GL_CLIP_PLANE5) \
    X("const GLenum GL_ACCUM_RED_BITS", GL_ACCUM_RED_BITS) \
    X("const GLenum GL_ACCUM_GREEN_BITS", GL_ACCUM_GREEN_BITS) \
    X("const GLenum GL_ACCUM_BLUE_BITS", GL_ACCUM_BLUE_BITS) \
    X("const GLenum GL_ACCUM_ALPHA_BITS", GL_ACCUM_ALPHA_BITS) \
    X("const GLenum GL_ACCUM_CLEAR_VALUE", GL_ACCUM_CLEAR_VALUE) \
    X("const GLenum GL_ACCUM", GL_ACCUM) \
    X("const GLenum GL_ADD", GL_ADD) \
    X("const GLenum GL_LOAD", GL_LOAD) \
    X("const GLenum GL_MULT", GL_MULT) \
    X("const GLenum GL_RETURN", GL_RETURN) \
    X("const GLenum GL_ALPHA_TEST", GL_ALPHA_TEST) \
    X("const GLenum GL_ALPHA_TEST_REF", GL_ALPHA_TEST_REF) \
    X("const GLenum GL_ALPHA_TEST_FUNC", GL_ALPHA_TEST_FUNC) \
    X("const GLenum GL_BLEND", GL_BLEND) \
    X("const GLenum GL_BLEND_SRC", GL_BLEND_SRC) \
    X("const GLenum GL_BLEND_DST", GL_BLEND_DST) \
    X("const GLenum GL_ZERO", GL_ZERO) \
    X("const GLenum GL_ONE", GL_ONE) \
    X("const GLenum GL_SRC_COLOR", GL_SRC_COLOR) \
    X("const GLenum GL_ONE_MINUS_SRC_COLOR", GL_ONE_MINUS_SRC_COLOR) \
    X("const GLenum GL_SRC_ALPHA", GL_SRC_ALPHA) \
    X("const GLenum GL_ONE_MINUS_SRC_ALPHA", GL_ONE_MINUS_SRC_ALPHA) \
    X("const GLenum GL_DST_ALPHA", GL_DST_ALPHA) \
    X("const GLenum GL_ONE_MINUS_DST_ALPHA", GL_ONE_MINUS_DST_ALPHA) \
    X("const GLenum GL_DST_COLOR", GL_DST_COLOR) \
    X("const GLenum GL_ONE_MINUS_DST_COLOR", GL_ONE_MINUS_DST_COLOR) \
    X("const GLenum GL_SRC_ALPHA_SATURATE", GL_SRC_ALPHA_SATURATE) \
    X("const GLenum GL_FEEDBACK", GL_FEEDBACK) \
    X("const GLenum GL_RENDER", GL_RENDER) \
    X("const GLenum GL_SELECT", GL_SELECT) \
    X("const GLenum GL_2D", GL_2D) \
    X("const GLenum GL_3D", GL_3D) \
    X("const GLenum GL_3D_COLOR", GL_3D_COLOR) \
    X("const GLenum GL_3D_COLOR_TEXTURE", GL_3D_COLOR_TEXTURE) \
    X("const GLenum GL_4D_COLOR_TEXTURE", GL_4D_COLOR_TEXTURE) \
    X("const GLenum GL_POINT_TOKEN", GL_POINT_TOKEN) \
    X("const GLenum GL_LINE_TOKEN", GL_LINE_TOKEN) \
    X("const GLenum GL_LINE_RESET_TOKEN", GL_LINE_RESET_TOKEN) \
    X("const GLenum GL_POLYGON_TOKEN", GL_POLYGON_TOKEN) \
    X("const GLenum GL_BITMAP_TOKEN", GL_BITMAP_TOKEN) \
    X("const GLenum GL_DRAW_PIXEL_TOKEN", GL_DRAW_PIXEL_TOKEN) \
    X("const GLenum GL_COPY_PIXEL_TOKEN", GL_COPY_PIXEL_TOKEN) \
    X("const GLenum GL_PASS_THROUGH_TOKEN", GL_PASS_THROUGH_TOKEN) \
    X("const GLenum GL_FEEDBACK_BUFFER_POINTER", GL_FEEDBACK_BUFFER_POINTER) \
    X("const GLenum GL_FEEDBACK_BUFFER_SIZE", GL_FEEDBACK_BUFFER_SIZE) \
    X("const GLenum GL_FEEDBACK_BUFFER_TYPE", GL_FEEDBACK_BUFFER_TYPE) \
    X("const GLenum GL_SELECTION_BUFFER_POINTER", GL_SELECTION_BUFFER_POINTER) \
    X("const GLenum GL_SELECTION_BUFFER_SIZE", GL_SELECTION_BUFFER_SIZE) \
    X("const GLenum GL_FOG", GL_FOG) \
    X("const GLenum GL_FOG_MODE", GL_FOG_MODE) \
    X("const GLenum GL_FOG_DENSITY", GL_FOG_DENSITY) \
    X("const GLenum GL_FOG_COLOR", GL_FOG_COLOR) \
    X("const GLenum GL_FOG_INDEX", GL_FOG_INDEX) \
    X("const GLenum GL_FOG_START", GL_FOG_START) \
    X("const GLenum GL_FOG_END", GL_FOG_END) \
    X("const GLenum GL_LINEAR", GL_LINEAR) \
    X("const GLenum GL_EXP", GL_EXP) \
    X("const GLenum GL_EXP2", GL_EXP2) \
    X("const GLenum GL_INDEX_LOGIC_OP", GL_INDEX_LOGIC_OP) \
    X("const GLenum GL_COLOR_LOGIC_OP", GL_COLOR_LOGIC_OP) \
    X("const GLenum GL_LOGIC_OP_MODE", GL_LOGIC_OP_MODE) \
    X("const GLenum GL_CLEAR", GL_CLEAR) \
    X("const GLenum GL_SET", GL_SET) \
    X("const GLenum GL_COPY", GL_COPY) \
    X("const GLenum GL_COPY_INVERTED", GL_COPY_INVERTED) \
    X("const GLenum GL_NOOP", GL_NOOP) \
    X("const GLenum GL_INVERT", GL_INVERT) \
    X("const GLenum GL_AND", GL_AND) \
    X("const GLenum GL_NAND", GL_NAND) \
    X("const GLenum GL_OR", GL_OR) \
    X("const GLenum GL_NOR", GL_NOR) \
    X("const GLenum GL_XOR", GL_XOR) \
    X("const GLenum GL_EQUIV", GL_EQUIV) \
    X("const GLenum GL_AND_REVERSE", GL_AND_REVERSE) \
    X("const GLenum GL_AND_INVERTED", GL_AND_INVERTED) \
    X("const GLenum GL_OR_REVERSE", GL_OR_REVERSE) \
    X("const GLenum GL_OR_INVERTED", GL_OR_INVERTED) \
    X("const GLenum GL_STENCIL_BITS", GL_STENCIL_BITS) \
    X("const GLenum GL_STENCIL_TEST", GL_STENCIL_TEST) \
    X("const GLenum GL_STENCIL_CLEAR_VALUE", GL_STENCIL_CLEAR_VALUE) \
    X("const GLenum GL_STENCIL_FUNC", GL_STENCIL_FUNC) \
    X("const GLenum GL_STENCIL_VALUE_MASK", GL_STENCIL_VALUE_MASK) \
    X("const GLenum GL_STENCIL_FAIL", GL_STENCIL_FAIL) \
    X("const GLenum GL_STENCIL_PASS_DEPTH_FAIL", GL_STENCIL_PASS_DEPTH_FAIL) \
    X("const GLenum GL_STENCIL_PASS_DEPTH_PASS", GL_STENCIL_PASS_DEPTH_PASS) \
    X("const GLenum GL_STENCIL_REF", GL_STENCIL_REF) \
    X("const GLenum GL_STENCIL_WRITEMASK", GL_STENCIL_WRITEMASK) \
    X("const GLenum GL_STENCIL_INDEX", GL_STENCIL_INDEX) \
    X("const GLenum GL_KEEP", GL_KEEP) \
    X("const GLenum GL_REPLACE", GL_REPLACE) \
    X("const GLenum GL_INCR", GL_INCR) \
    X("const GLenum GL_DECR", GL_DECR) \
    X("const GLenum GL_NONE", GL_NONE) \
    X("const GLenum GL_LEFT", GL_LEFT) \
    X("const GLenum GL_RIGHT", GL_RIGHT) \
    X("const GLenum GL_FRONT_LEFT", GL_FRONT_LEFT) \
    X("const GLenum GL_FRONT_RIGHT", GL_FRONT_RIGHT) \
    X("const GLenum GL_BACK_LEFT", GL_BACK_LEFT) \
    X("const GLenum GL_BACK_RIGHT", GL_BACK_RIGHT) \
    X("const GLenum GL_AUX0", GL_AUX0) \
    X("const GLenum GL_AUX1", GL_AUX1) \
    X("const GLenum GL_AUX2", GL_AUX2) \
    X("const GLenum GL_AUX3", GL_AUX3) \
    X("const GLenum GL_COLOR_INDEX", GL_COLOR_INDEX) \
    X("const GLenum GL_RED", GL_RED) \
    X("const GLenum GL_GREEN", GL_GREEN) \
    X("const GLenum GL_BLUE", GL_BLUE) \
    X("const GLenum GL_ALPHA", GL_ALPHA) \
    X("const GLenum GL_LUMINANCE", GL_LUMINANCE) \
    X("const GLenum GL_LUMINANCE_ALPHA", GL_LUMINANCE_ALPHA) \
    X("const GLenum GL_ALPHA_BITS", GL_ALPHA_BITS) \
    X("const GLenum GL_RED_BITS", GL_RED_BITS) \
    X("const GLenum GL_GREEN_BITS", GL_GREEN_BITS) \
    X("const GLenum GL_BLUE_BITS", GL_BLUE_BITS) \
    X("const GLenum GL_INDEX_BITS", GL_INDEX_BITS) \
    X("const GLenum GL_SUBPIXEL_BITS", GL_SUBPIXEL_BITS) \
    X("const GLenum GL_AUX_BUFFERS", GL_AUX_BUFFERS) \
    X("const GLenum GL_READ_BUFFER", GL_READ_BUFFER) \
    X("const GLenum GL_DRAW_BUFFER", GL_DRAW_BUFFER) \
    X("const GLenum GL_DOUBLEBUFFER", GL_DOUBLEBUFFER) \
    X("const GLenum GL_STEREO", GL_STEREO) \
    X("const GLenum GL_BITMAP", GL_BITMAP) \
    X("const GLenum GL_COLOR", GL_COLOR) \
    X("const GLenum GL_DEPTH", GL_DEPTH) \
    X("const GLenum GL_STENCIL", GL_STENCIL) \
    X("const GLenum GL_DITHER", GL_DITHER) \
    X("const GLenum GL_RGB", GL_RGB) \
    X("const GLenum GL_RGBA", GL_RGBA) \
    X("const GLenum GL_MAX_LIST_NESTING", GL_MAX_LIST_NESTING) \
    X("const GLenum GL_MAX_EVAL_ORDER", GL_MAX_EVAL_ORDER) \
    X("const GLenum GL_MAX_LIGHTS", GL_MAX_LIGHTS) \
    X("const GLenum GL_MAX_CLIP_PLANES", GL_MAX_CLIP_PLANES) \
    X("const GLenum GL_MAX_TEXTURE_SIZE", GL_MAX_TEXTURE_SIZE) \
    X("const GLenum GL_MAX_PIXEL_MAP_TABLE", GL_MAX_PIXEL_MAP_TABLE) \
    X("const GLenum GL_MAX_ATTRIB_STACK_DEPTH", GL_MAX_ATTRIB_STACK_DEPTH) \
    X("const GLenum GL_MAX_MODELVIEW_STACK_DEPTH", GL_MAX_MODELVIEW_STACK_DEPTH) \
    X("const GLenum GL_MAX_NAME_STACK_DEPTH", GL_MAX_NAME_STACK_DEPTH) \
    X("const GLenum GL_MAX_PROJECTION_STACK_DEPTH", GL_MAX_PROJECTION_STACK_DEPTH) \
    X("const GLenum GL_MAX_TEXTURE_STACK_DEPTH", GL_MAX_TEXTURE_STACK_DEPTH) \
    X("const GLenum GL_MAX_VIEWPORT_DIMS", GL_MAX_VIEWPORT_DIMS) \
    X("const GLenum GL_MAX_CLIENT_ATTRIB_STACK_DEPTH", GL_MAX_CLIENT_ATTRIB_STACK_DEPTH) \
    X("const GLenum GL_ATTRIB_STACK_DEPTH", GL_ATTRIB_STACK_DEPTH) \
    X("const GLenum GL_CLIENT_ATTRIB_STACK_DEPTH", GL_CLIENT_ATTRIB_STACK_DEPTH) \
    X("const GLenum GL_COLOR_CLEAR_VALUE", GL_COLOR_CLEAR_VALUE) \
    X("const GLenum GL_COLOR_WRITEMASK", GL_COLOR_WRITEMASK) \
    X("const GLenum GL_CURRENT_INDEX", GL_CURRENT_INDEX) \
    X("const GLenum GL_CURRENT_COLOR", GL_CURRENT_COLOR) \
    X("const GLenum GL_CURRENT_NORMAL", GL_CURRENT_NORMAL) \
    X("const GLenum GL_CURRENT_RASTER_COLOR", GL_CURRENT_RASTER_COLOR) \
    X("const GLenum GL_CURRENT_RASTER_DISTANCE", GL_CURRENT_RASTER_DISTANCE) \
    X("const GLenum GL_CURRENT_RASTER_INDEX", GL_CURRENT_RASTER_INDEX) \
    X("const GLenum GL_CURRENT_RASTER_POSITION", GL_CURRENT_RASTER_POSITION) \
    X("const GLenum GL_CURRENT_RASTER_TEXTURE_COORDS", GL_CURRENT_RASTER_TEXTURE_COORDS) \
    X("const GLenum GL_CURRENT_RASTER_POSITION_VALID", GL_CURRENT_RASTER_POSITION_VALID) \
    X("const GLenum GL_CURRENT_TEXTURE_COORDS", GL_CURRENT_TEXTURE_COORDS) \
    X("const GLenum GL_INDEX_CLEAR_VALUE", GL_INDEX_CLEAR_VALUE) \
    X("const GLenum GL_INDEX_MODE", GL_INDEX_MODE) \
    X("const GLenum GL_INDEX_WRITEMASK", GL_INDEX_WRITEMASK) \
    X("const GLenum GL_MODELVIEW_MATRIX", GL_MODELVIEW_MATRIX) \
    X("const GLenum GL_MODELVIEW_STACK_DEPTH", GL_MODELVIEW_STACK_DEPTH) \
    X("const GLenum GL_NAME_STACK_DEPTH", GL_NAME_STACK_DEPTH) \
    X("const GLenum GL_PROJECTION_MATRIX", GL_PROJECTION_MATRIX) \
    X("const GLenum GL_PROJECTION_STACK_DEPTH", GL_PROJECTION_STACK_DEPTH) \
    X("const GLenum GL_RENDER_MODE", GL_RENDER_MODE) \
    X("const GLenum GL_RGBA_MODE", GL_RGBA_MODE) \
    X("const GLenum GL_TEXTURE_MATRIX", GL_TEXTURE_MATRIX) \
    X("const GLenum GL_TEXTURE_STACK_DEPTH", GL_TEXTURE_STACK_DEPTH) \
    X("const GLenum GL_VIEWPORT", GL_VIEWPORT) \
    X("const GLenum GL_AUTO_NORMAL", GL_AUTO_NORMAL) \
    X("const GLenum GL_MAP1_COLOR_4", GL_MAP1_COLOR_4) \
    X("const GLenum GL_MAP1_INDEX", GL_MAP1_INDEX) \
    X("const GLenum GL_MAP1_NORMAL", GL_MAP1_NORMAL) \
    X("const GLenum GL_MAP1_TEXTURE_COORD_1", GL_MAP1_TEXTURE_COORD_1) \
    X("const GLenum GL_MAP1_TEXTURE_COORD_2", GL_MAP1_TEXTURE_COORD_2) \
    X("const GLenum GL_MAP1_TEXTURE_COORD_3", GL_MAP1_TEXTURE_COORD_3) \
    X("const GLenum GL_MAP1_TEXTURE_COORD_4", GL_MAP1_TEXTURE_COORD_4) \
    X("const GLenum GL_MAP1_VERTEX_3", GL_MAP1_VERTEX_3) \
    X("const GLenum GL_MAP1_VERTEX_4", GL_MAP1_VERTEX_4) \
    X("const GLenum GL_MAP2_COLOR_4", GL_MAP2_COLOR_4) \
    X("const GLenum GL_MAP2_INDEX", GL_MAP2_INDEX) \
    X("const GLenum GL_MAP2_NORMAL", GL_MAP2_NORMAL) \
    X("const GLenum GL_MAP2_TEXTURE_COORD_1", GL_MAP2_TEXTURE_COORD_1) \
    X("const GLenum GL_MAP2_TEXTURE_COORD_2", GL_MAP2_TEXTURE_COORD_2) \
    X("const GLenum GL_MAP2_TEXTURE_COORD_3", GL_MAP2_TEXTURE_COORD_3) \
    X("const GLenum GL_MAP2_TEXTURE_COORD_4", GL_MAP2_TEXTURE_COORD_4) \
    X("const GLenum GL_MAP2_VERTEX_3", GL_MAP2_VERTEX_3) \
    X("const GLenum GL_MAP2_VERTEX_4", GL_MAP2_VERTEX_4) \
    X("const GLenum GL_MAP1_GRID_DOMAIN", GL_MAP1_GRID_DOMAIN) \
    X("const GLenum GL_MAP1_GRID_SEGMENTS", GL_MAP1_GRID_SEGMENTS) \
    X("const GLenum GL_MAP2_GRID_DOMAIN", GL_MAP2_GRID_DOMAIN) \
    X("const GLenum GL_MAP2_GRID_SEGMENTS", GL_MAP2_GRID_SEGMENTS) \
    X("const GLenum GL_COEFF", GL_COEFF) \
    X("const GLenum GL_ORDER", GL_ORDER) \
    X("const GLenum GL_DOMAIN", GL_DOMAIN) \
    X("const GLenum GL_PERSPECTIVE_CORRECTION_HINT", GL_PERSPECTIVE_CORRECTION_HINT) \
    X("const GLenum GL_POINT_SMOOTH_HINT", GL_POINT_SMOOTH_HINT) \
    X("const GLenum GL_LINE_SMOOTH_HINT", GL_LINE_SMOOTH_HINT) \
    X("const GLenum GL_POLYGON_SMOOTH_HINT", GL_POLYGON_SMOOTH_HINT) \
    X("const GLenum GL_FOG_HINT", GL_FOG_HINT) \
    X("const GLenum GL_DONT_CARE", GL_DONT_CARE) \
    X("const GLenum GL_FASTEST", GL_FASTEST) \
    X("const GLenum GL_NICEST", GL_NICEST) \
    X("const GLenum GL_SCISSOR_BOX", GL_SCISSOR_BOX) \
    X("const GLenum GL_SCISSOR_TEST", GL_SCISSOR_TEST) \
    X("const GLenum GL_MAP_COLOR", GL_MAP_COLOR) \
    X("const GLenum GL_MAP_STENCIL", GL_MAP_STENCIL) \
    X("const GLenum GL_INDEX_SHIFT", GL_INDEX_SHIFT) \
    X("const GLenum GL_INDEX_OFFSET", GL_INDEX_OFFSET) \
    X("const GLenum GL_RED_SCALE", GL_RED_SCALE) \
    X("const GLenum GL_RED_BIAS", GL_RED_BIAS) \
    X("const GLenum GL_GREEN_SCALE", GL_GREEN_SCALE) \
    X("const GLenum GL_GREEN_BIAS", GL_GREEN_BIAS) \
    X("const GLenum GL_BLUE_SCALE", GL_BLUE_SCALE) \
    X("const GLenum GL_BLUE_BIAS", GL_BLUE_BIAS) \
    X("const GLenum GL_ALPHA_SCALE", GL_ALPHA_SCALE) \
    X("const GLenum GL_ALPHA_BIAS", GL_ALPHA_BIAS) \
    X("const GLenum GL_DEPTH_SCALE", GL_DEPTH_SCALE) \
    X("const GLenum GL_DEPTH_BIAS", GL_DEPTH_BIAS) \
    X("const GLenum GL_PIXEL_MAP_S_TO_S_SIZE", GL_PIXEL_MAP_S_TO_S_SIZE) \
    X("const GLenum GL_PIXEL_MAP_I_TO_I_SIZE", GL_PIXEL_MAP_I_TO_I_SIZE) \
    X("const GLenum GL_PIXEL_MAP_I_TO_R_SIZE", GL_PIXEL_MAP_I_TO_R_SIZE) \
    X("const GLenum GL_PIXEL_MAP_I_TO_G_SIZE", GL_PIXEL_MAP_I_TO_G_SIZE) \
    X("const GLenum GL_PIXEL_MAP_I_TO_B_SIZE", GL_PIXEL_MAP_I_TO_B_SIZE) \
    X("const GLenum GL_PIXEL_MAP_I_TO_A_SIZE", GL_PIXEL_MAP_I_TO_A_SIZE) \
    X("const GLenum GL_PIXEL_MAP_R_TO_R_SIZE", GL_PIXEL_MAP_R_TO_R_SIZE) \
    X("const GLenum GL_PIXEL_MAP_G_TO_G_SIZE", GL_PIXEL_MAP_G_TO_G_SIZE) \
    X("const GLenum GL_PIXEL_MAP_B_TO_B_SIZE", GL_PIXEL_MAP_B_TO_B_SIZE) \
    X("const GLenum GL_PIXEL_MAP_A_TO_A_SIZE", GL_PIXEL_MAP_A_TO_A_SIZE) \
    X("const GLenum GL_PIXEL_MAP_S_TO_S", GL_PIXEL_MAP_S_TO_S) \
    X("const GLenum GL_PIXEL_MAP_I_TO_I", GL_PIXEL_MAP_I_TO_I) \
    X("const GLenum GL_PIXEL_MAP_I_TO_R", GL_PIXEL_MAP_I_TO_R) \
    X("const GLenum GL_PIXEL_MAP_I_TO_G", GL_PIXEL_MAP_I_TO_G) \
    X("const GLenum GL_PIXEL_MAP_I_TO_B", GL_PIXEL_MAP_I_TO_B) \
    X("const GLenum GL_PIXEL_MAP_I_TO_A", GL_PIXEL_MAP_I_TO_A) \
    X("const GLenum GL_PIXEL_MAP_R_TO_R", GL_PIXEL_MAP_R_TO_R) \
    X("const GLenum GL_PIXEL_MAP_G_TO_G", GL_PIXEL_MAP_G_TO_G) \
    X("const GLenum GL_PIXEL_MAP_B_TO_B", GL_PIXEL_MAP_B_TO_B) \
    X("const GLenum GL_PIXEL_MAP_A_TO_A", GL_PIXEL_MAP_A_TO_A) \
    X("const GLenum GL_PACK_ALIGNMENT", GL_PACK_ALIGNMENT) \
    X("const GLenum GL_PACK_LSB_FIRST", GL_PACK_LSB_FIRST) \
    X("const GLenum GL_PACK_ROW_LENGTH", GL_PACK_ROW_LENGTH) \
    X("const GLenum GL_PACK_SKIP_PIXELS", GL_PACK_SKIP_PIXELS) \
    X("const GLenum GL_PACK_SKIP_ROWS", GL_PACK_SKIP_ROWS) \
    X("const GLenum GL_PACK_SWAP_BYTES", GL_PACK_SWAP_BYTES) \
    X("const GLenum GL_UNPACK_ALIGNMENT", GL_UNPACK_ALIGNMENT) \
    X("const GLenum GL_UNPACK_LSB_FIRST", GL_UNPACK_LSB_FIRST) \
    X("const GLenum GL_UNPACK_ROW_LENGTH", GL_UNPACK_ROW_LENGTH) \
    X("const GLenum GL_UNPACK_SKIP_PIXELS", GL_UNPACK_SKIP_PIXELS) \
    X("const GLenum GL_UNPACK_SKIP_ROWS", GL_UNPACK_SKIP_ROWS) \
    X("const GLenum GL_UNPACK_SWAP_BYTES", GL_UNPACK_SWAP_BYTES) \
    X("const GLenum GL_ZOOM_X", GL_ZOOM_X) \
    X("const GLenum GL_ZOOM_Y", GL_ZOOM_Y) \
    X("const GLenum GL_TEXTURE_ENV", GL_TEXTURE_ENV) \
    X("const GLenum GL_TEXTURE_ENV_MODE", GL_TEXTURE_ENV_MODE) \
    X("const GLenum GL_TEXTURE_1D", GL_TEXTURE_1D) \
    X("const GLenum GL_TEXTURE_2D", GL_TEXTURE_2D) \
    X("const GLenum GL_TEXTURE_WRAP_S", GL_TEXTURE_WRAP_S) \
    X("const GLenum GL_TEXTURE_WRAP_T", GL_TEXTURE_WRAP_T) \
    X("const GLenum GL_TEXTURE_MAG_FILTER", GL_TEXTURE_MAG_FILTER) \
    X("const GLenum GL_TEXTURE_MIN_FILTER", GL_TEXTURE_MIN_FILTER) \
    X("const GLenum GL_TEXTURE_ENV_COLOR", GL_TEXTURE_ENV_COLOR) \
    X("const GLenum GL_TEXTURE_GEN_S", GL_TEXTURE_GEN_S) \
    X("const GLenum GL_TEXTURE_GEN_T", GL_TEXTURE_GEN_T) \
    X("const GLenum GL_TEXTURE_GEN_R", GL_TEXTURE_GEN_R) \
    X("const GLenum GL_TEXTURE_GEN_Q", GL_TEXTURE_GEN_Q) \
    X("const GLenum GL_TEXTURE_GEN_MODE", GL_TEXTURE_GEN_MODE) \
    X("const GLenum GL_TEXTURE_BORDER_COLOR", GL_TEXTURE_BORDER_COLOR) \
    X("const GLenum GL_TEXTURE_WIDTH", GL_TEXTURE_WIDTH) \
    X("const GLenum GL_TEXTURE_HEIGHT", GL_TEXTURE_HEIGHT) \
    X("const GLenum GL_TEXTURE_BORDER", GL_TEXTURE_BORDER) \
    X("const GLenum GL_TEXTURE_RED_SIZE", GL_TEXTURE_RED_SIZE) \
    X("const GLenum GL_TEXTURE_GREEN_SIZE", GL_TEXTURE_GREEN_SIZE) \
    X("const GLenum GL_TEXTURE_BLUE_SIZE", GL_TEXTURE_BLUE_SIZE) \
    X("const GLenum GL_TEXTURE_ALPHA_SIZE", GL_TEXTURE_ALPHA_SIZE) \
    X("const GLenum GL_TEXTURE_LUMINANCE_SIZE", GL_TEXTURE_LUMINANCE_SIZE) \
    X("const GLenum GL_TEXTURE_INTENSITY_SIZE", GL_TEXTURE_INTENSITY_SIZE) \
    X("const GLenum GL_NEAREST_MIPMAP_NEAREST", GL_NEAREST_MIPMAP_NEAREST) \
    X("const GLenum GL_NEAREST_MIPMAP_LINEAR", GL_NEAREST_MIPMAP_LINEAR) \
    X("const GLenum GL_LINEAR_MIPMAP_NEAREST", GL_LINEAR_MIPMAP_NEAREST) \
    X("const GLenum GL_LINEAR_MIPMAP_LINEAR", GL_LINEAR_MIPMAP_LINEAR) \
    X("const GLenum GL_OBJECT_LINEAR", GL_OBJECT_LINEAR) \
    X("const GLenum GL_OBJECT_PLANE", GL_OBJECT_PLANE) \
    X("const GLenum GL_EYE_LINEAR", GL_EYE_LINEAR) \
    X("const GLenum GL_EYE_PLANE", GL_EYE_PLANE) \
    X("const GLenum GL_SPHERE_MAP", GL_SPHERE_MAP) \
    X("const GLenum GL_DECAL", GL_DECAL) \
    X("const GLenum GL_MODULATE", GL_MODULATE) \
    X("const GLenum GL_NEAREST", GL_NEAREST) \
    X("const GLenum GL_REPEAT", GL_REPEAT) \
    X("const GLenum GL_CLAMP", GL_CLAMP) \
    X("const GLenum GL_S", GL_S) \
    X("const GLenum GL_T", GL_T) \
    X("const GLenum GL_R", GL_R) \
    X("const GLenum GL_Q", GL_Q) \
    X("const GLenum GL_VENDOR", GL_VENDOR) \
    X("const GLenum GL_RENDERER", GL_RENDERER) \
    X("const GLenum GL_VERSION", GL_VERSION) \
    X("const GLenum GL_EXTENSIONS", GL_EXTENSIONS) \
    X("const GLenum GL_NO_ERROR", GL_NO_ERROR) \
    X("const GLenum GL_INVALID_ENUM", GL_INVALID_ENUM) \
    X("const GLenum GL_INVALID_VALUE", GL_INVALID_VALUE) \
    X("const GLenum GL_INVALID_OPERATION", GL_INVALID_OPERATION) \
    X("const GLenum GL_STACK_OVERFLOW", GL_STACK_OVERFLOW) \
    X("const GLenum GL_STACK_UNDERFLOW", GL_STACK_UNDERFLOW) \
    X("const GLenum GL_OUT_OF_MEMORY", GL_OUT_OF_MEMORY) \
    X("const GLbitfield GL_CURRENT_BIT", GL_CURRENT_BIT) \
    X("const GLbitfield GL_POINT_BIT", GL_POINT_BIT) \
    X("const GLbitfield GL_LINE_BIT", GL_LINE_BIT) \
    X("const GLbitfield GL_POLYGON_BIT", GL_POLYGON_BIT) \
    X("const GLbitfield GL_POLYGON_STIPPLE_BIT", GL_POLYGON_STIPPLE_BIT) \
    X("const GLbitfield GL_PIXEL_MODE_BIT", GL_PIXEL_MODE_BIT) \
    X("const GLbitfield GL_LIGHTING_BIT", GL_LIGHTING_BIT) \
    X("const GLbitfield GL_FOG_BIT", GL_FOG_BIT) \
    X("const GLbitfield GL_DEPTH_BUFFER_BIT", GL_DEPTH_BUFFER_BIT) \
    X("const GLbitfield GL_ACCUM_BUFFER_BIT", GL_ACCUM_BUFFER_BIT) \
    X("const GLbitfield GL_STENCIL_BUFFER_BIT", GL_STENCIL_BUFFER_BIT) \
    X("const GLbitfield GL_VIEWPORT_BIT", GL_VIEWPORT_BIT) \
    X("const GLbitfield GL_TRANSFORM_BIT", GL_TRANSFORM_BIT) \
    X("const GLbitfield GL_ENABLE_BIT", GL_ENABLE_BIT) \
    X("const GLbitfield GL_COLOR_BUFFER_BIT", GL_COLOR_BUFFER_BIT) \
    X("const GLbitfield GL_HINT_BIT", GL_HINT_BIT) \
    X("const GLbitfield GL_EVAL_BIT", GL_EVAL_BIT) \
    X("const GLbitfield GL_LIST_BIT", GL_LIST_BIT) \
    X("const GLbitfield GL_TEXTURE_BIT", GL_TEXTURE_BIT) \
    X("const GLbitfield GL_SCISSOR_BIT", GL_SCISSOR_BIT) \
    X("const GLenum GL_ALL_ATTRIB_BITS", 0x000FFFFF) \
    X("const GLenum GL_PROXY_TEXTURE_1D", GL_PROXY_TEXTURE_1D) \
    X("const GLenum GL_PROXY_TEXTURE_2D", GL_PROXY_TEXTURE_2D) \
    X("const GLenum GL_TEXTURE_PRIORITY", GL_TEXTURE_PRIORITY) \
    X("const GLenum GL_TEXTURE_RESIDENT", GL_TEXTURE_RESIDENT) \
    X("const GLenum GL_TEXTURE_BINDING_1D", GL_TEXTURE_BINDING_1D) \
    X("const GLenum GL_TEXTURE_BINDING_2D", GL_TEXTURE_BINDING_2D) \
    X("const GLenum GL_TEXTURE_INTERNAL_FORMAT", GL_TEXTURE_INTERNAL_FORMAT) \
    X("const GLenum GL_ALPHA4", GL_ALPHA4) \
    X("const GLenum GL_ALPHA8", GL_ALPHA8) \
    X("const GLenum GL_ALPHA12", GL_ALPHA12) \
    X("const GLenum GL_ALPHA16", GL_ALPHA16) \
    X("const GLenum GL_LUMINANCE4", GL_LUMINANCE4) \
    X("const GLenum GL_LUMINANCE8", GL_LUMINANCE8) \
    X("const GLenum GL_LUMINANCE12", GL_LUMINANCE12) \
    X("const GLenum GL_LUMINANCE16", GL_LUMINANCE16) \
    X("const GLenum GL_LUMINANCE4_ALPHA4", GL_LUMINANCE4_ALPHA4) \
    X("const GLenum GL_LUMINANCE6_ALPHA2", GL_LUMINANCE6_ALPHA2) \
    X("const GLenum GL_LUMINANCE8_ALPHA8", GL_LUMINANCE8_ALPHA8) \
    X("const GLenum GL_LUMINANCE12_ALPHA4", GL_LUMINANCE12_ALPHA4) \
    X("const GLenum GL_LUMINANCE12_ALPHA12", GL_LUMINANCE12_ALPHA12) \
    X("const GLenum GL_LUMINANCE16_ALPHA16", GL_LUMINANCE16_ALPHA16) \
    X("const GLenum GL_INTENSITY", GL_INTENSITY) \
    X("const GLenum GL_INTENSITY4", GL_INTENSITY4) \
    X("const GLenum GL_INTENSITY8", GL_INTENSITY8) \
    X("const GLenum GL_INTENSITY12", GL_INTENSITY12) \
    X("const GLenum GL_INTENSITY16", GL_INTENSITY16) \
    X("const GLenum GL_R3_G3_B2", GL_R3_G3_B2) \
    X("const GLenum GL_RGB4", GL_RGB4) \
    X("const GLenum GL_RGB5", GL_RGB5) \
    X("const GLenum GL_RGB8", GL_RGB8) \
    X("const GLenum GL_RGB10", GL_RGB10) \
    X("const GLenum GL_RGB12", GL_RGB12) \
    X("const GLenum GL_RGB16", GL_RGB16) \
    X("const GLenum GL_RGBA2", GL_RGBA2) \
    X("const GLenum GL_RGBA4", GL_RGBA4) \
    X("const GLenum GL_RGB5_A1", GL_RGB5_A1) \
    X("const GLenum GL_RGBA8", GL_RGBA8) \
    X("const GLenum GL_RGB10_A2", GL_RGB10_A2) \
    X("const GLenum GL_RGBA12", GL_RGBA12) \
    X("const GLenum GL_RGBA16", GL_RGBA16) \
    X("const GLbitfield GL_CLIENT_PIXEL_STORE_BIT", GL_CLIENT_PIXEL_STORE_BIT) \
    X("const GLbitfield GL_CLIENT_VERTEX_ARRAY_BIT", GL_CLIENT_VERTEX_ARRAY_BIT) \
    X("const GLenum GL_CLIENT_ALL_ATTRIB_BITS", GL_CLIENT_ALL_ATTRIB_BITS) \
    X("const GLenum GL_EXT_vertex_array", 1) \
    X("const GLenum GL_EXT_bgra", 1) \
    X("const GLenum GL_EXT_paletted_texture", 1) \
    X("const GLenum GL_VERTEX_ARRAY_EXT", GL_VERTEX_ARRAY_EXT) \
    X("const GLenum GL_NORMAL_ARRAY_EXT", GL_NORMAL_ARRAY_EXT) \
    X("const GLenum GL_COLOR_ARRAY_EXT", GL_COLOR_ARRAY_EXT) \
    X("const GLenum GL_INDEX_ARRAY_EXT", GL_INDEX_ARRAY_EXT) \
    X("const GLenum GL_TEXTURE_COORD_ARRAY_EXT", GL_TEXTURE_COORD_ARRAY_EXT) \
    X("const GLenum GL_EDGE_FLAG_ARRAY_EXT", GL_EDGE_FLAG_ARRAY_EXT) \
    X("const GLenum GL_VERTEX_ARRAY_SIZE_EXT", GL_VERTEX_ARRAY_SIZE_EXT) \
    X("const GLenum GL_VERTEX_ARRAY_TYPE_EXT", GL_VERTEX_ARRAY_TYPE_EXT) \
    X("const GLenum GL_VERTEX_ARRAY_STRIDE_EXT", GL_VERTEX_ARRAY_STRIDE_EXT) \
    X("const GLenum GL_VERTEX_ARRAY_COUNT_EXT", GL_VERTEX_ARRAY_COUNT_EXT) \
    X("const GLenum GL_NORMAL_ARRAY_TYPE_EXT", GL_NORMAL_ARRAY_TYPE_EXT) \
    X("const GLenum GL_NORMAL_ARRAY_STRIDE_EXT", GL_NORMAL_ARRAY_STRIDE_EXT) \
    X("const GLenum GL_NORMAL_ARRAY_COUNT_EXT", GL_NORMAL_ARRAY_COUNT_EXT) \
    X("const GLenum GL_COLOR_ARRAY_SIZE_EXT", GL_COLOR_ARRAY_SIZE_EXT) \
    X("const GLenum GL_COLOR_ARRAY_TYPE_EXT", GL_COLOR_ARRAY_TYPE_EXT) \
    X("const GLenum GL_COLOR_ARRAY_STRIDE_EXT", GL_COLOR_ARRAY_STRIDE_EXT) \
    X("const GLenum GL_COLOR_ARRAY_COUNT_EXT", GL_COLOR_ARRAY_COUNT_EXT) \
    X("const GLenum GL_INDEX_ARRAY_TYPE_EXT", GL_INDEX_ARRAY_TYPE_EXT) \
    X("const GLenum GL_INDEX_ARRAY_STRIDE_EXT", GL_INDEX_ARRAY_STRIDE_EXT) \
    X("const GLenum GL_INDEX_ARRAY_COUNT_EXT", GL_INDEX_ARRAY_COUNT_EXT) \
    X("const GLenum GL_TEXTURE_COORD_ARRAY_SIZE_EXT", GL_TEXTURE_COORD_ARRAY_SIZE_EXT) \
    X("const GLenum GL_TEXTURE_COORD_ARRAY_TYPE_EXT", GL_TEXTURE_COORD_ARRAY_TYPE_EXT) \
    X("const GLenum GL_TEXTURE_COORD_ARRAY_STRIDE_EXT", GL_TEXTURE_COORD_ARRAY_STRIDE_EXT) \
    X("const GLenum GL_TEXTURE_COORD_ARRAY_COUNT_EXT", GL_TEXTURE_COORD_ARRAY_COUNT_EXT) \
    X("const GLenum GL_EDGE_FLAG_ARRAY_STRIDE_EXT", GL_EDGE_FLAG_ARRAY_STRIDE_EXT) \
    X("const GLenum GL_EDGE_FLAG_ARRAY_COUNT_EXT", GL_EDGE_FLAG_ARRAY_COUNT_EXT) \
    X("const GLenum GL_VERTEX_ARRAY_POINTER_EXT", GL_VERTEX_ARRAY_POINTER_EXT) \
    X("const GLenum GL_NORMAL_ARRAY_POINTER_EXT", GL_NORMAL_ARRAY_POINTER_EXT) \
    X("const GLenum GL_COLOR_ARRAY_POINTER_EXT", GL_COLOR_ARRAY_POINTER_EXT) \
    X("const GLenum GL_INDEX_ARRAY_POINTER_EXT", GL_INDEX_ARRAY_POINTER_EXT) \
    X("const GLenum GL_TEXTURE_COORD_ARRAY_POINTER_EXT", GL_TEXTURE_COORD_ARRAY_POINTER_EXT) \
    X("const GLenum GL_EDGE_FLAG_ARRAY_POINTER_EXT", GL_EDGE_FLAG_ARRAY_POINTER_EXT) \
    X("const GLenum GL_BGR_EXT", GL_BGR_EXT) \
    X("const GLenum GL_BGRA_EXT", GL_BGRA_EXT) \
    X("const GLenum GL_COLOR_INDEX1_EXT", GL_COLOR_INDEX1_EXT) \
    X("const GLenum GL_COLOR_INDEX2_EXT", GL_COLOR_INDEX2_EXT) \
    X("const GLenum GL_COLOR_INDEX4_EXT", GL_COLOR_INDEX4_EXT) \
    X("const GLenum GL_COLOR_INDEX8_EXT", GL_COLOR_INDEX8_EXT) \
    X("const GLenum GL_COLOR_INDEX12_EXT", GL_COLOR_INDEX12_EXT) \
    X("const GLenum GL_COLOR_INDEX16_EXT", GL_COLOR_INDEX16_EXT) \
    X("const GLenum GL_LOGIC_OP", GL_INDEX_LOGIC_OP) \
    X("const GLenum GL_TEXTURE_COMPONENTS", GL_TEXTURE_INTERNAL_FORMAT)

#define VELK_GL_FUNCTIONS(X) \
    X("void glAccum (GLenum op, GLfloat value) ", glAccum) \
    X("void glAlphaFunc (GLenum func, GLclampf ref) ", glAlphaFunc) \
    X("void glArrayElement (GLint i) ", CheckedArrayElement) \
    X("void glBegin (GLenum mode) ", glBegin) \
    X("void glBindTexture (GLenum target, GLuint texture) ", glBindTexture) \
    X("void glBlendFunc (GLenum sfactor, GLenum dfactor) ", glBlendFunc) \
    X("void glCallList (GLuint list) ", CheckedCallList) \
    X("void glClear (GLbitfield mask) ", glClear) \
    X("void glClearAccum (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) ", glClearAccum) \
    X("void glClearColor (GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha) ", glClearColor) \
    X("void glClearDepth (GLclampd depth) ", glClearDepth) \
    X("void glClearIndex (GLfloat c) ", glClearIndex) \
    X("void glClearStencil (GLint s) ", glClearStencil) \
    X("void glColor3b (GLbyte red, GLbyte green, GLbyte blue) ", glColor3b) \
    X("void glColor3d (GLdouble red, GLdouble green, GLdouble blue) ", glColor3d) \
    X("void glColor3f (GLfloat red, GLfloat green, GLfloat blue) ", glColor3f) \
    X("void glColor3i (GLint red, GLint green, GLint blue) ", glColor3i) \
    X("void glColor3s (GLshort red, GLshort green, GLshort blue) ", glColor3s) \
    X("void glColor3ub (GLubyte red, GLubyte green, GLubyte blue) ", glColor3ub) \
    X("void glColor3ui (GLuint red, GLuint green, GLuint blue) ", glColor3ui) \
    X("void glColor3us (GLushort red, GLushort green, GLushort blue) ", glColor3us) \
    X("void glColor4b (GLbyte red, GLbyte green, GLbyte blue, GLbyte alpha) ", glColor4b) \
    X("void glColor4d (GLdouble red, GLdouble green, GLdouble blue, GLdouble alpha) ", glColor4d) \
    X("void glColor4f (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) ", glColor4f) \
    X("void glColor4i (GLint red, GLint green, GLint blue, GLint alpha) ", glColor4i) \
    X("void glColor4s (GLshort red, GLshort green, GLshort blue, GLshort alpha) ", glColor4s) \
    X("void glColor4ub (GLubyte red, GLubyte green, GLubyte blue, GLubyte alpha) ", glColor4ub) \
    X("void glColor4ui (GLuint red, GLuint green, GLuint blue, GLuint alpha) ", glColor4ui) \
    X("void glColor4us (GLushort red, GLushort green, GLushort blue, GLushort alpha) ", glColor4us) \
    X("void glColorMask (GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha) ", glColorMask) \
    X("void glColorMaterial (GLenum face, GLenum mode) ", glColorMaterial) \
    X("void glCopyPixels (GLint x, GLint y, GLsizei width, GLsizei height, GLenum type) ", glCopyPixels) \
    X("void glCopyTexImage1D (GLenum target, GLint level, GLenum internalformat, GLint x, GLint y, GLsizei width, GLint border) ", glCopyTexImage1D) \
    X("void glCopyTexImage2D (GLenum target, GLint level, GLenum internalformat, GLint x, GLint y, GLsizei width, GLsizei height, GLint border) ", glCopyTexImage2D) \
    X("void glCopyTexSubImage1D (GLenum target, GLint level, GLint xoffset, GLint x, GLint y, GLsizei width) ", glCopyTexSubImage1D) \
    X("void glCopyTexSubImage2D (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y, GLsizei width, GLsizei height) ", glCopyTexSubImage2D) \
    X("void glCullFace (GLenum mode) ", glCullFace) \
    X("void glDeleteLists (GLuint list, GLsizei range) ", glDeleteLists) \
    X("void glDepthFunc (GLenum func) ", glDepthFunc) \
    X("void glDepthMask (GLboolean flag) ", glDepthMask) \
    X("void glDepthRange (GLclampd near_val, GLclampd far_val) ", glDepthRange) \
    X("void glDisable (GLenum cap) ", glDisable) \
    X("void glDisableClientState (GLenum cap) ", glDisableClientState) \
    X("void glDrawArrays (GLenum mode, GLint first, GLsizei count) ", CheckedDrawArrays) \
    X("void glDrawBuffer (GLenum mode) ", glDrawBuffer) \
    X("void glEdgeFlag (GLboolean flag) ", glEdgeFlag) \
    X("void glEnable (GLenum cap) ", glEnable) \
    X("void glEnableClientState (GLenum cap) ", glEnableClientState) \
    X("void glEnd (void) ", glEnd) \
    X("void glEndList (void) ", glEndList) \
    X("void glEvalCoord1d (GLdouble u) ", glEvalCoord1d) \
    X("void glEvalCoord1f (GLfloat u) ", glEvalCoord1f) \
    X("void glEvalCoord2d (GLdouble u, GLdouble v) ", glEvalCoord2d) \
    X("void glEvalCoord2f (GLfloat u, GLfloat v) ", glEvalCoord2f) \
    X("void glEvalMesh1 (GLenum mode, GLint i1, GLint i2) ", CheckedEvalMesh1) \
    X("void glEvalMesh2 (GLenum mode, GLint i1, GLint i2, GLint j1, GLint j2) ", CheckedEvalMesh2) \
    X("void glEvalPoint1 (GLint i) ", glEvalPoint1) \
    X("void glEvalPoint2 (GLint i, GLint j) ", glEvalPoint2) \
    X("void glFinish (void) ", glFinish) \
    X("void glFlush (void) ", glFlush) \
    X("void glFogf (GLenum pname, GLfloat param) ", glFogf) \
    X("void glFogi (GLenum pname, GLint param) ", glFogi) \
    X("void glFrontFace (GLenum mode) ", glFrontFace) \
    X("void glFrustum (GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble near_val, GLdouble far_val) ", glFrustum) \
    X("GLuint glGenLists (GLsizei range) ", glGenLists) \
    X("GLenum glGetError (void) ", glGetError) \
    X("void glHint (GLenum target, GLenum mode) ", glHint) \
    X("void glIndexMask (GLuint mask) ", glIndexMask) \
    X("void glIndexd (GLdouble c) ", glIndexd) \
    X("void glIndexf (GLfloat c) ", glIndexf) \
    X("void glIndexi (GLint c) ", glIndexi) \
    X("void glIndexs (GLshort c) ", glIndexs) \
    X("void glIndexub (GLubyte c) ", glIndexub) \
    X("void glInitNames (void) ", glInitNames) \
    X("GLboolean glIsEnabled (GLenum cap) ", glIsEnabled) \
    X("GLboolean glIsList (GLuint list) ", glIsList) \
    X("GLboolean glIsTexture (GLuint texture) ", glIsTexture) \
    X("void glLightModelf (GLenum pname, GLfloat param) ", glLightModelf) \
    X("void glLightModeli (GLenum pname, GLint param) ", glLightModeli) \
    X("void glLightf (GLenum light, GLenum pname, GLfloat param) ", glLightf) \
    X("void glLighti (GLenum light, GLenum pname, GLint param) ", glLighti) \
    X("void glLineStipple (GLint factor, GLushort pattern) ", glLineStipple) \
    X("void glLineWidth (GLfloat width) ", glLineWidth) \
    X("void glListBase (GLuint base) ", glListBase) \
    X("void glLoadIdentity (void) ", glLoadIdentity) \
    X("void glLoadName (GLuint name) ", glLoadName) \
    X("void glLogicOp (GLenum opcode) ", glLogicOp) \
    X("void glMapGrid1d (GLint un, GLdouble u1, GLdouble u2) ", glMapGrid1d) \
    X("void glMapGrid1f (GLint un, GLfloat u1, GLfloat u2) ", glMapGrid1f) \
    X("void glMapGrid2d (GLint un, GLdouble u1, GLdouble u2, GLint vn, GLdouble v1, GLdouble v2) ", glMapGrid2d) \
    X("void glMapGrid2f (GLint un, GLfloat u1, GLfloat u2, GLint vn, GLfloat v1, GLfloat v2) ", glMapGrid2f) \
    X("void glMaterialf (GLenum face, GLenum pname, GLfloat param) ", glMaterialf) \
    X("void glMateriali (GLenum face, GLenum pname, GLint param) ", glMateriali) \
    X("void glMatrixMode (GLenum mode) ", glMatrixMode) \
    X("void glNewList (GLuint list, GLenum mode) ", glNewList) \
    X("void glNormal3b (GLbyte nx, GLbyte ny, GLbyte nz) ", glNormal3b) \
    X("void glNormal3d (GLdouble nx, GLdouble ny, GLdouble nz) ", glNormal3d) \
    X("void glNormal3f (GLfloat nx, GLfloat ny, GLfloat nz) ", glNormal3f) \
    X("void glNormal3i (GLint nx, GLint ny, GLint nz) ", glNormal3i) \
    X("void glNormal3s (GLshort nx, GLshort ny, GLshort nz) ", glNormal3s) \
    X("void glOrtho (GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble near_val, GLdouble far_val) ", glOrtho) \
    X("void glPassThrough (GLfloat token) ", glPassThrough) \
    X("void glPixelStoref (GLenum pname, GLfloat param) ", glPixelStoref) \
    X("void glPixelStorei (GLenum pname, GLint param) ", glPixelStorei) \
    X("void glPixelTransferf (GLenum pname, GLfloat param) ", glPixelTransferf) \
    X("void glPixelTransferi (GLenum pname, GLint param) ", glPixelTransferi) \
    X("void glPixelZoom (GLfloat xfactor, GLfloat yfactor) ", glPixelZoom) \
    X("void glPointSize (GLfloat size) ", glPointSize) \
    X("void glPolygonMode (GLenum face, GLenum mode) ", glPolygonMode) \
    X("void glPolygonOffset (GLfloat factor, GLfloat units) ", glPolygonOffset) \
    X("void glPopAttrib (void) ", glPopAttrib) \
    X("void glPopClientAttrib (void) ", glPopClientAttrib) \
    X("void glPopMatrix (void) ", glPopMatrix) \
    X("void glPopName (void) ", glPopName) \
    X("void glPushAttrib (GLbitfield mask) ", glPushAttrib) \
    X("void glPushClientAttrib (GLbitfield mask) ", glPushClientAttrib) \
    X("void glPushMatrix (void) ", glPushMatrix) \
    X("void glPushName (GLuint name) ", glPushName) \
    X("void glRasterPos2d (GLdouble x, GLdouble y) ", glRasterPos2d) \
    X("void glRasterPos2f (GLfloat x, GLfloat y) ", glRasterPos2f) \
    X("void glRasterPos2i (GLint x, GLint y) ", glRasterPos2i) \
    X("void glRasterPos2s (GLshort x, GLshort y) ", glRasterPos2s) \
    X("void glRasterPos3d (GLdouble x, GLdouble y, GLdouble z) ", glRasterPos3d) \
    X("void glRasterPos3f (GLfloat x, GLfloat y, GLfloat z) ", glRasterPos3f) \
    X("void glRasterPos3i (GLint x, GLint y, GLint z) ", glRasterPos3i) \
    X("void glRasterPos3s (GLshort x, GLshort y, GLshort z) ", glRasterPos3s) \
    X("void glRasterPos4d (GLdouble x, GLdouble y, GLdouble z, GLdouble w) ", glRasterPos4d) \
    X("void glRasterPos4f (GLfloat x, GLfloat y, GLfloat z, GLfloat w) ", glRasterPos4f) \
    X("void glRasterPos4i (GLint x, GLint y, GLint z, GLint w) ", glRasterPos4i) \
    X("void glRasterPos4s (GLshort x, GLshort y, GLshort z, GLshort w) ", glRasterPos4s) \
    X("void glReadBuffer (GLenum mode) ", glReadBuffer) \
    X("void glRectd (GLdouble x1, GLdouble y1, GLdouble x2, GLdouble y2) ", glRectd) \
    X("void glRectf (GLfloat x1, GLfloat y1, GLfloat x2, GLfloat y2) ", glRectf) \
    X("void glRecti (GLint x1, GLint y1, GLint x2, GLint y2) ", glRecti) \
    X("void glRects (GLshort x1, GLshort y1, GLshort x2, GLshort y2) ", glRects) \
    X("GLint glRenderMode (GLenum mode) ", glRenderMode) \
    X("void glRotated (GLdouble angle, GLdouble x, GLdouble y, GLdouble z) ", glRotated) \
    X("void glRotatef (GLfloat angle, GLfloat x, GLfloat y, GLfloat z) ", glRotatef) \
    X("void glScaled (GLdouble x, GLdouble y, GLdouble z) ", glScaled) \
    X("void glScalef (GLfloat x, GLfloat y, GLfloat z) ", glScalef) \
    X("void glScissor (GLint x, GLint y, GLsizei width, GLsizei height) ", glScissor) \
    X("void glShadeModel (GLenum mode) ", glShadeModel) \
    X("void glStencilFunc (GLenum func, GLint ref, GLuint mask) ", glStencilFunc) \
    X("void glStencilMask (GLuint mask) ", glStencilMask) \
    X("void glStencilOp (GLenum fail, GLenum zfail, GLenum zpass) ", glStencilOp) \
    X("void glTexCoord1d (GLdouble s) ", glTexCoord1d) \
    X("void glTexCoord1f (GLfloat s) ", glTexCoord1f) \
    X("void glTexCoord1i (GLint s) ", glTexCoord1i) \
    X("void glTexCoord1s (GLshort s) ", glTexCoord1s) \
    X("void glTexCoord2d (GLdouble s, GLdouble t) ", glTexCoord2d) \
    X("void glTexCoord2f (GLfloat s, GLfloat t) ", glTexCoord2f) \
    X("void glTexCoord2i (GLint s, GLint t) ", glTexCoord2i) \
    X("void glTexCoord2s (GLshort s, GLshort t) ", glTexCoord2s) \
    X("void glTexCoord3d (GLdouble s, GLdouble t, GLdouble r) ", glTexCoord3d) \
    X("void glTexCoord3f (GLfloat s, GLfloat t, GLfloat r) ", glTexCoord3f) \
    X("void glTexCoord3i (GLint s, GLint t, GLint r) ", glTexCoord3i) \
    X("void glTexCoord3s (GLshort s, GLshort t, GLshort r) ", glTexCoord3s) \
    X("void glTexCoord4d (GLdouble s, GLdouble t, GLdouble r, GLdouble q) ", glTexCoord4d) \
    X("void glTexCoord4f (GLfloat s, GLfloat t, GLfloat r, GLfloat q) ", glTexCoord4f) \
    X("void glTexCoord4i (GLint s, GLint t, GLint r, GLint q) ", glTexCoord4i) \
    X("void glTexCoord4s (GLshort s, GLshort t, GLshort r, GLshort q) ", glTexCoord4s) \
    X("void glTexEnvf (GLenum target, GLenum pname, GLfloat param) ", glTexEnvf) \
    X("void glTexEnvi (GLenum target, GLenum pname, GLint param) ", glTexEnvi) \
    X("void glTexGend (GLenum coord, GLenum pname, GLdouble param) ", glTexGend) \
    X("void glTexGenf (GLenum coord, GLenum pname, GLfloat param) ", glTexGenf) \
    X("void glTexGeni (GLenum coord, GLenum pname, GLint param) ", glTexGeni) \
    X("void glTexParameterf (GLenum target, GLenum pname, GLfloat param) ", glTexParameterf) \
    X("void glTexParameteri (GLenum target, GLenum pname, GLint param) ", glTexParameteri) \
    X("void glTranslated (GLdouble x, GLdouble y, GLdouble z) ", glTranslated) \
    X("void glTranslatef (GLfloat x, GLfloat y, GLfloat z) ", glTranslatef) \
    X("void glVertex2d (GLdouble x, GLdouble y) ", glVertex2d) \
    X("void glVertex2f (GLfloat x, GLfloat y) ", glVertex2f) \
    X("void glVertex2i (GLint x, GLint y) ", glVertex2i) \
    X("void glVertex2s (GLshort x, GLshort y) ", glVertex2s) \
    X("void glVertex3d (GLdouble x, GLdouble y, GLdouble z) ", glVertex3d) \
    X("void glVertex3f (GLfloat x, GLfloat y, GLfloat z) ", glVertex3f) \
    X("void glVertex3i (GLint x, GLint y, GLint z) ", glVertex3i) \
    X("void glVertex3s (GLshort x, GLshort y, GLshort z) ", glVertex3s) \
    X("void glVertex4d (GLdouble x, GLdouble y, GLdouble z, GLdouble w) ", glVertex4d) \
    X("void glVertex4f (GLfloat x, GLfloat y, GLfloat z, GLfloat w) ", glVertex4f) \
    X("void glVertex4i (GLint x, GLint y, GLint z, GLint w) ", glVertex4i) \
    X("void glVertex4s (GLshort x, GLshort y, GLshort z, GLshort w) ", glVertex4s) \
    X("void glViewport (GLint x, GLint y, GLsizei width, GLsizei height) ", glViewport)
