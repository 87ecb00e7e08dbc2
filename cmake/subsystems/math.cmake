# The formula grammar is compiled to C at build time and linked against the
# ANTLR 3 C runtime.
find_program(ANTLR3_TOOL antlr3 REQUIRED)
find_path(ANTLR3C_INCLUDE_DIR antlr3.h REQUIRED)
find_library(ANTLR3C_LIBRARY antlr3c REQUIRED)

set(VELK_FORMULA_GRAMMAR ${CMAKE_SOURCE_DIR}/math/formula/Formula.g)
set(VELK_FORMULA_VOCAB ${CMAKE_SOURCE_DIR}/math/formula/FormulaVocab.tokens)
set(VELK_FORMULA_OUT ${CMAKE_BINARY_DIR}/generated/math/formula)
set(VELK_FORMULA_SOURCES ${VELK_FORMULA_OUT}/FormulaLexer.c ${VELK_FORMULA_OUT}/FormulaParser.c)

# The generator's C templates print harmless "template error" warnings; keep
# them out of the build log.
add_custom_command(
  OUTPUT ${VELK_FORMULA_SOURCES} ${VELK_FORMULA_OUT}/FormulaLexer.h ${VELK_FORMULA_OUT}/FormulaParser.h
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VELK_FORMULA_OUT}
  COMMAND sh -c "'${ANTLR3_TOOL}' -fo '${VELK_FORMULA_OUT}' -lib . Formula.g > '${VELK_FORMULA_OUT}/antlr3.log' 2>&1; s=$?; grep -v 'template error' '${VELK_FORMULA_OUT}/antlr3.log'; exit $s"
  DEPENDS ${VELK_FORMULA_GRAMMAR} ${VELK_FORMULA_VOCAB}
  # Run beside the grammar so that the recognizers report "Formula.g" as their file.
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/math/formula
  COMMENT "Generating the formula parser from Formula.g"
  VERBATIM)

target_sources(velk_math PRIVATE ${VELK_FORMULA_SOURCES})
set_source_files_properties(${VELK_FORMULA_SOURCES} PROPERTIES
  GENERATED TRUE
  COMPILE_OPTIONS "-w")
target_include_directories(velk_math PUBLIC ${ANTLR3C_INCLUDE_DIR})
target_link_libraries(velk_math PUBLIC ${ANTLR3C_LIBRARY} m)

# Formula programs are compiled to machine code with xbyak (header only) on
# x86-64; elsewhere they run in the interpreter.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  find_path(XBYAK_INCLUDE_DIR xbyak/xbyak.h REQUIRED)
  set_source_files_properties(${CMAKE_SOURCE_DIR}/math/functions/EvaluationMachineCode.cpp PROPERTIES
    COMPILE_DEFINITIONS VELK_FORMULA_MACHINE_CODE=1
    INCLUDE_DIRECTORIES ${XBYAK_INCLUDE_DIR})
endif()
