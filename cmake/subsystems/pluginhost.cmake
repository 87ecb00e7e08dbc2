# Plug-in hosting: VST2 through the free VST 2.x header (fst-dev), modules
# through the dynamic loader, texts checked with utfcpp.
find_path(VELK_FST_INCLUDE_DIR pluginterfaces/fst/fst.h REQUIRED)
find_path(VELK_UTF8CPP_INCLUDE_DIR utf8.h PATHS /usr/include/utf8cpp REQUIRED)
target_include_directories(velk_pluginhost PUBLIC ${VELK_FST_INCLUDE_DIR} ${VELK_UTF8CPP_INCLUDE_DIR})
target_link_libraries(velk_pluginhost PUBLIC ${CMAKE_DL_LIBS})

# VST3: the interface and hosting sources of the SDK subset that Debian's
# juce-modules-source-data installs, built into the library with hidden
# symbols so that a hosted plug-in's own copy of the SDK never binds to ours.
set(VELK_VST3_SDK_DIR /usr/share/juce/modules/juce_audio_processors/format_types/VST3_SDK
    CACHE PATH "The VST3 SDK subset")
if(NOT EXISTS ${VELK_VST3_SDK_DIR}/pluginterfaces/vst/ivstcomponent.h)
  message(FATAL_ERROR "VST3 SDK not found in ${VELK_VST3_SDK_DIR} (Debian package juce-modules-source-data)")
endif()
set(VELK_VST3_SDK_BASE_SOURCES
  pluginterfaces/base/funknown.cpp
  pluginterfaces/base/coreiids.cpp
  pluginterfaces/base/ustring.cpp
  base/source/fobject.cpp
  base/source/fdebug.cpp
  base/source/fstring.cpp
  base/source/updatehandler.cpp
  base/source/fbuffer.cpp
  base/source/baseiids.cpp
  base/thread/source/flock.cpp
  public.sdk/source/common/memorystream.cpp
  public.sdk/source/vst/vstinitiids.cpp)
set(VELK_VST3_SDK_HOST_SOURCES
  public.sdk/source/vst/vstpresetfile.cpp
  public.sdk/source/vst/hosting/hostclasses.cpp
  public.sdk/source/vst/hosting/pluginterfacesupport.cpp)
list(TRANSFORM VELK_VST3_SDK_BASE_SOURCES PREPEND ${VELK_VST3_SDK_DIR}/)
list(TRANSFORM VELK_VST3_SDK_HOST_SOURCES PREPEND ${VELK_VST3_SDK_DIR}/)
set(VELK_VST3_SDK_SOURCES ${VELK_VST3_SDK_BASE_SOURCES} ${VELK_VST3_SDK_HOST_SOURCES})
target_sources(velk_pluginhost PRIVATE ${VELK_VST3_SDK_SOURCES})
# Third-party code: its warnings are not ours to fix.
set_source_files_properties(${VELK_VST3_SDK_SOURCES} PROPERTIES
  COMPILE_OPTIONS "-w;-fvisibility=hidden;-fvisibility-inlines-hidden")
target_include_directories(velk_pluginhost SYSTEM PUBLIC ${VELK_VST3_SDK_DIR})
target_compile_definitions(velk_pluginhost PUBLIC RELEASE=1)

# Objects of a hosted VST3 module (its factory, components, views, streams)
# carry the module's type information, or none: a module built without RTTI
# or with its own hidden copy of the SDK. The sanitizer build does not check
# calls through them against ours; the rest of the checks stay on.
if(VELK_SANITIZE OR VELK_FUZZ)
  file(GLOB velk_vst3_host_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/audio/pluginhost/vst3/*.cpp)
  set_property(SOURCE ${velk_vst3_host_sources} ${VELK_VST3_SDK_SOURCES} APPEND PROPERTY COMPILE_OPTIONS
               -fno-sanitize=vptr)
endif()
