# The skin parser reads VUIML with the SAX2 reader of Xerces-C.
find_package(XercesC REQUIRED)
target_link_libraries(velk_appengine PUBLIC XercesC::XercesC)
