# The sample-rate converter of the DSP subsystem.
pkg_check_modules(SAMPLERATE REQUIRED IMPORTED_TARGET samplerate)
target_link_libraries(velk_dsp PUBLIC PkgConfig::SAMPLERATE)
# Per-block code calls its own helpers directly (and may inline them) instead of
# through the shared library's PLT: nothing interposes these symbols.
target_compile_options(velk_dsp PRIVATE -fno-semantic-interposition)
# The meters' lanes keep every multiply and add apart, as the scalar recursion does:
# their results stay bit for bit whatever instruction sets the lanes use.
set_source_files_properties(${CMAKE_SOURCE_DIR}/audio/dsp/filters/CPeakMeter.cpp PROPERTIES
  COMPILE_OPTIONS "-ffp-contract=off")
