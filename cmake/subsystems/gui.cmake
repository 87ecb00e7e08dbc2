# The GUI toolkit draws through the graphics subsystem's cairo binding (the
# libraries open on first use, graphics.cmake).
target_link_libraries(velk_gui PUBLIC velk_drawing_headers)
