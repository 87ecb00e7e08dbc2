# The product's factory data ("CV Vantrel data": presets, models, skins)
# beside libvelk.so, where the plug-in core looks for it. The factory skin's
# pictures are drawn by tools/vantrel-art into the copy. The copy is made anew,
# so that a file moved or removed in the sources does not linger in a build.
add_custom_target(vantrel_data ALL
  COMMAND ${CMAKE_COMMAND} -E rm -rf "${CMAKE_BINARY_DIR}/CV Vantrel data"
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/audio/plugin/data
          "${CMAKE_BINARY_DIR}/CV Vantrel data"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/CV Vantrel data/Skins/Default"
  COMMAND $<TARGET_FILE:vantrel-art> "${CMAKE_BINARY_DIR}/CV Vantrel data/Skins/Default"
  COMMENT "Copying the product's factory data")
add_dependencies(vantrel_data vantrel-art)
add_dependencies(velk_plugin vantrel_data)
