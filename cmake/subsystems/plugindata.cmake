# The product's factory data ("CV Vantrel data": presets, models, skins)
# beside libvelk.so, where the plug-in core looks for it.
add_custom_target(vantrel_data ALL
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/audio/plugin/data
          "${CMAKE_BINARY_DIR}/CV Vantrel data"
  COMMENT "Copying the product's factory data")
add_dependencies(velk_plugin vantrel_data)
