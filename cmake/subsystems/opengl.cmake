# OpenGL: Mesa's off-screen renderer under the stand-in's WGL, and GLU for
# the views' projections. OSMesa comes first so that every gl* call (GLU's
# included) binds to it rather than to the GL dispatch library GLU pulls in.
pkg_check_modules(VELK_OPENGL REQUIRED IMPORTED_TARGET osmesa glu)
target_link_libraries(velk_platform PUBLIC PkgConfig::VELK_OPENGL)
target_link_libraries(velk_gui PUBLIC PkgConfig::VELK_OPENGL)
