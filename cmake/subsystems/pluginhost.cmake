# Plug-in hosting: VST2 through the free VST 2.x header (fst-dev), modules
# through the dynamic loader, texts checked with utfcpp.
find_path(VELK_FST_INCLUDE_DIR pluginterfaces/fst/fst.h REQUIRED)
find_path(VELK_UTF8CPP_INCLUDE_DIR utf8.h PATHS /usr/include/utf8cpp REQUIRED)
target_include_directories(velk_pluginhost PUBLIC ${VELK_FST_INCLUDE_DIR} ${VELK_UTF8CPP_INCLUDE_DIR})
target_link_libraries(velk_pluginhost PUBLIC ${CMAKE_DL_LIBS})
