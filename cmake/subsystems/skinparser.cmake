# The skin parser reads VUIML with the SAX2 reader of Xerces-C. Xerces brings
# some forty libraries (network, TLS, Unicode): loading them is most of a
# process's start-up, and most processes never read a skin. So the reader is a
# module of its own beside libvelk.so, opened with the first document read
# (appengine/parser/XmlDocumentReader.cpp); nothing in libvelk links Xerces.
find_package(XercesC REQUIRED)
# The raw-byte scan of long values is core's (the tinyxml2 reads use it too),
# compiled in: the module shares no symbol with libvelk.
add_library(velk_xml MODULE ${CMAKE_SOURCE_DIR}/appengine/parser/xml/XercesDocumentReader.cpp
            ${CMAKE_SOURCE_DIR}/core/serialization/XmlMarkupScan.cpp)
target_include_directories(velk_xml PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(velk_xml PRIVATE XercesC::XercesC)
set_target_properties(velk_xml PROPERTIES OUTPUT_NAME velk-xml PREFIX lib
                      LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
                      CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
target_link_libraries(velk_appengine PUBLIC ${CMAKE_DL_LIBS})
# Whatever runs the library can read skins: the module is built with it
# (libvelk is declared after the subsystems).
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL add_dependencies velk velk_xml)
