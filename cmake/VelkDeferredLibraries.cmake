# velk_deferred_libraries(<group> TARGET <target> PURPOSE <text> [OPTIONAL] LIBRARIES <file>...)
# Libraries that libvelk.so uses without linking them, because loading them would
# cost every process that loads the library. One source is generated for the group
# from the libraries' exports: a hidden trampoline for each function (so that none
# interposes other code in the process), jumping through a slot; the first call of
# any of them opens the libraries by SONAME in the order given and fills every slot
# (platform/runtime/DeferredLibraryGroup.cpp). A library that cannot be opened is
# reported with PURPOSE ("<PURPOSE> is not available: ...") and ends the process,
# or with OPTIONAL leaves the group's functions returning 0. Only functions are
# deferred: the code must not use data that the libraries export. Programs that
# call such libraries themselves (the test suites, the fuzz harnesses) get groups
# of their own the same way, so that they too load them only when used.
function(velk_deferred_libraries group)
  cmake_parse_arguments(ARG "OPTIONAL" "TARGET;PURPOSE" "LIBRARIES" ${ARGN})
  string(MAKE_C_IDENTIFIER "${group}" id)
  string(TOLOWER "velk_${id}" prefix)
  set(output ${CMAKE_BINARY_DIR}/generated/deferred/${group}Libraries.cpp)
  set(names "")
  set(trampolines "")
  set(sonames "")
  set(index 0)
  set(library_index 0)
  foreach(library ${ARG_LIBRARIES})
    velk_library_soname(soname ${library})
    list(APPEND sonames "\"${soname}\"")
    execute_process(COMMAND ${CMAKE_NM} -D --defined-only ${library} OUTPUT_VARIABLE exports
                    COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "[0-9a-f]+ T [A-Za-z_][A-Za-z0-9_]*" functions "${exports}")
    foreach(line ${functions})
      string(REGEX REPLACE ".* T " "" name "${line}")
      # A function two of the libraries export is taken from the first.
      if(DEFINED seen_${name})
        continue()
      endif()
      set(seen_${name} 1)
      string(APPEND names "    {\"${name}\", ${library_index}},\n")
      string(APPEND trampolines
        "    .globl ${name}\n    .hidden ${name}\n    .type ${name}, @function\n    .p2align 4\n${name}:\n"
        "    movq ${prefix}_slots+${index}*8(%rip), %r11\n    testq %r11, %r11\n    jz 1f\n    jmp *%r11\n"
        "1:  movl $${index}, %r11d\n    jmp ${prefix}_enter\n    .size ${name}, .-${name}\n")
      math(EXPR index "${index} + 1")
    endforeach()
    math(EXPR library_index "${library_index} + 1")
  endforeach()
  list(LENGTH sonames library_count)
  list(JOIN sonames ", " sonames)
  if(ARG_OPTIONAL)
    set(optional true)
  else()
    set(optional false)
  endif()
  set(source "// Generated from the exports of ${ARG_LIBRARIES}.
#include \"platform/runtime/DeferredLibraryGroup.h\"

using Velk::Platform::Detail::CDeferredLibraryEntry;
using Velk::Platform::Detail::CDeferredLibraryGroup;

namespace {
const char* const kLibraries[] = {${sonames}};
const CDeferredLibraryEntry kEntries[] = {
${names}};
} // namespace

extern \"C\" {
__attribute__((visibility(\"hidden\"))) extern void* ${prefix}_slots[];
__attribute__((visibility(\"hidden\"))) extern const CDeferredLibraryGroup ${prefix}_group;
const CDeferredLibraryGroup ${prefix}_group = {\"${ARG_PURPOSE}\", kLibraries, ${library_count}, kEntries, ${index},
                                      ${prefix}_slots, ${optional}};
}

// An empty slot leads to ${prefix}_enter with the entry's index in r11: every argument
// register is kept around the call that fills the slots, then the function runs.
asm(R\"(
    .pushsection .bss
    .p2align 3
    .globl ${prefix}_slots
    .hidden ${prefix}_slots
    .type ${prefix}_slots, @object
${prefix}_slots:
    .zero ${index}*8
    .size ${prefix}_slots, .-${prefix}_slots
    .popsection

    .pushsection .text
    .p2align 4
    .type ${prefix}_enter, @function
${prefix}_enter:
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
    leaq ${prefix}_group(%rip), %rdi
    movl %r11d, %esi
    call velk_deferred_resolve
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
    .size ${prefix}_enter, .-${prefix}_enter

${trampolines}    .popsection
)\");
")
  set(old "")
  if(EXISTS ${output})
    file(READ ${output} old)
  endif()
  if(NOT old STREQUAL source)
    file(WRITE ${output} "${source}")
  endif()
  target_sources(${ARG_TARGET} PRIVATE ${output})
  # The dynamic loader's functions for opening them.
  target_link_libraries(${ARG_TARGET} PUBLIC ${CMAKE_DL_LIBS})
endfunction()
