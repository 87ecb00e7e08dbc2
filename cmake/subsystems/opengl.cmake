# OpenGL: Mesa's off-screen renderer under the stand-in's WGL, and GLU for
# the views' projections. Neither is linked: their loading (Mesa brings its
# shader compiler) would cost every process that loads the library, most of
# which never draw with OpenGL. Mesa is opened first so that every gl* call
# (GLU's included) binds to it rather than to the GL dispatch library GLU pulls
# in. Without them no context can be made, which is refused like any other.
pkg_check_modules(VELK_OPENGL REQUIRED osmesa glu)
target_include_directories(velk_platform PUBLIC ${VELK_OPENGL_INCLUDE_DIRS})
target_include_directories(velk_gui PUBLIC ${VELK_OPENGL_INCLUDE_DIRS})

find_library(VELK_OSMESA_LIBRARY OSMesa HINTS ${VELK_OPENGL_LIBRARY_DIRS} REQUIRED)
find_library(VELK_GLU_LIBRARY GLU HINTS ${VELK_OPENGL_LIBRARY_DIRS} REQUIRED)
velk_deferred_libraries(OpenGL TARGET velk_platform PURPOSE "OpenGL" OPTIONAL
                        LIBRARIES ${VELK_OSMESA_LIBRARY} ${VELK_GLU_LIBRARY})
# Code outside the library that calls OpenGL itself links this (Mesa first).
add_library(velk_opengl_libraries INTERFACE)
target_link_libraries(velk_opengl_libraries INTERFACE ${VELK_OSMESA_LIBRARY} ${VELK_GLU_LIBRARY})
