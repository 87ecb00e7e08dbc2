# The GUI toolkit draws through the graphics subsystem's cairo binding.
target_link_libraries(velk_gui PUBLIC PkgConfig::CAIRO PkgConfig::PIXMAN)
