# Dense matrices and the symmetric eigen-decomposition of the preset-map
# actions (header only).
find_package(Eigen3 3.3 REQUIRED NO_MODULE)
target_link_libraries(velk_appengine PUBLIC Eigen3::Eigen)
