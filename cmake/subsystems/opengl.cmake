# OpenGL: Mesa's off-screen renderer under the stand-in's WGL, and GLU for
# the views' projections. Neither is linked: their loading (Mesa brings its
# shader compiler) would cost every process that loads the library, most of
# which never draw with OpenGL. The library defines every function the two
# export as a trampoline that opens them on first use (platform/opengl/), Mesa
# first so that every gl* call (GLU's included) binds to it rather than to the
# GL dispatch library GLU pulls in.
pkg_check_modules(VELK_OPENGL REQUIRED osmesa glu)
target_include_directories(velk_platform PUBLIC ${VELK_OPENGL_INCLUDE_DIRS})
target_include_directories(velk_gui PUBLIC ${VELK_OPENGL_INCLUDE_DIRS})

find_library(VELK_OSMESA_LIBRARY OSMesa HINTS ${VELK_OPENGL_LIBRARY_DIRS} REQUIRED)
find_library(VELK_GLU_LIBRARY GLU HINTS ${VELK_OPENGL_LIBRARY_DIRS} REQUIRED)

# The table of entry points and their trampolines, from the libraries' exports.
set(VELK_OPENGL_ENTRIES ${CMAKE_BINARY_DIR}/generated/platform/opengl/OpenGLEntries.cpp)
set(velk_gl_names "")
set(velk_gl_asm "")
set(velk_gl_sonames "")
set(velk_gl_index 0)
set(velk_gl_library 0)
foreach(library ${VELK_OSMESA_LIBRARY} ${VELK_GLU_LIBRARY})
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${library} OUTPUT_VARIABLE headers COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCH "SONAME +([^\n ]+)" soname "${headers}")
  if(NOT CMAKE_MATCH_1)
    message(FATAL_ERROR "No SONAME in ${library}")
  endif()
  list(APPEND velk_gl_sonames "\"${CMAKE_MATCH_1}\"")
  execute_process(COMMAND ${CMAKE_NM} -D --defined-only ${library} OUTPUT_VARIABLE exports COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "[0-9a-f]+ T [A-Za-z_][A-Za-z0-9_]*" functions "${exports}")
  foreach(line ${functions})
    string(REGEX REPLACE ".* T " "" name "${line}")
    string(APPEND velk_gl_names "    {\"${name}\", ${velk_gl_library}},\n")
    string(APPEND velk_gl_asm
      "    .globl ${name}\n    .type ${name}, @function\n    .p2align 4\n${name}:\n"
      "    movq velk_gl_slots+${velk_gl_index}*8(%rip), %r11\n    testq %r11, %r11\n    jz 1f\n    jmp *%r11\n"
      "1:  movl $${velk_gl_index}, %r11d\n    jmp velk_gl_enter\n    .size ${name}, .-${name}\n")
    math(EXPR velk_gl_index "${velk_gl_index} + 1")
  endforeach()
  math(EXPR velk_gl_library "${velk_gl_library} + 1")
endforeach()
list(JOIN velk_gl_sonames ", " velk_gl_sonames)
set(velk_gl_source "// Generated from the exports of ${VELK_OSMESA_LIBRARY} and ${VELK_GLU_LIBRARY}.
#include \"platform/opengl/OpenGLLibraries.h\"

namespace Velk::Platform::Detail {
const char* const kOpenGLLibraryNames[2] = {${velk_gl_sonames}};
const COpenGLEntry kOpenGLEntries[] = {
${velk_gl_names}};
const uint32_t kOpenGLEntryCount = ${velk_gl_index};
} // namespace Velk::Platform::Detail

// An empty slot leads to velk_gl_enter with the entry's index in r11: every argument
// register is kept around the call that fills the slots, then the function runs.
asm(R\"(
    .pushsection .bss
    .p2align 3
    .globl velk_gl_slots
    .hidden velk_gl_slots
    .type velk_gl_slots, @object
velk_gl_slots:
    .zero ${velk_gl_index}*8
    .size velk_gl_slots, .-velk_gl_slots
    .popsection

    .pushsection .text
    .p2align 4
    .type velk_gl_enter, @function
velk_gl_enter:
    pushq %rbp
    movq %rsp, %rbp
    pushq %rdi
    pushq %rsi
    pushq %rdx
    pushq %rcx
    pushq %r8
    pushq %r9
    pushq %rax
    pushq %r10
    subq $128, %rsp
    movdqu %xmm0, 0(%rsp)
    movdqu %xmm1, 16(%rsp)
    movdqu %xmm2, 32(%rsp)
    movdqu %xmm3, 48(%rsp)
    movdqu %xmm4, 64(%rsp)
    movdqu %xmm5, 80(%rsp)
    movdqu %xmm6, 96(%rsp)
    movdqu %xmm7, 112(%rsp)
    movl %r11d, %edi
    call velk_gl_resolve
    movq %rax, %r11
    movdqu 0(%rsp), %xmm0
    movdqu 16(%rsp), %xmm1
    movdqu 32(%rsp), %xmm2
    movdqu 48(%rsp), %xmm3
    movdqu 64(%rsp), %xmm4
    movdqu 80(%rsp), %xmm5
    movdqu 96(%rsp), %xmm6
    movdqu 112(%rsp), %xmm7
    addq $128, %rsp
    popq %r10
    popq %rax
    popq %r9
    popq %r8
    popq %rcx
    popq %rdx
    popq %rsi
    popq %rdi
    popq %rbp
    jmp *%r11
    .size velk_gl_enter, .-velk_gl_enter

${velk_gl_asm}    .popsection
)\");
")
set(velk_gl_old "")
if(EXISTS ${VELK_OPENGL_ENTRIES})
  file(READ ${VELK_OPENGL_ENTRIES} velk_gl_old)
endif()
if(NOT velk_gl_old STREQUAL velk_gl_source)
  file(WRITE ${VELK_OPENGL_ENTRIES} "${velk_gl_source}")
endif()
target_sources(velk_platform PRIVATE ${VELK_OPENGL_ENTRIES})
# The dynamic loader's functions for opening them.
target_link_libraries(velk_platform PUBLIC ${CMAKE_DL_LIBS})
