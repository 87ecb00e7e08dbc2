# The sample-rate converter of the DSP subsystem.
pkg_check_modules(SAMPLERATE REQUIRED IMPORTED_TARGET samplerate)
target_link_libraries(velk_dsp PUBLIC PkgConfig::SAMPLERATE)
