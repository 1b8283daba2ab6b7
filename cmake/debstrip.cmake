# Run by CPack on the staged files before they are packed: strip the program
# as Debian's own tools do, the compiler's notes included.
file(GLOB_RECURSE KX_STAGED_PROGRAMS "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/games/kestrix"
                                     "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/kestrix")
foreach(program ${KX_STAGED_PROGRAMS})
  execute_process(COMMAND "${CPACK_STRIP_PROGRAM}" --remove-section=.comment --remove-section=.note "${program}"
                  RESULT_VARIABLE KX_STRIPPED)
  if(NOT KX_STRIPPED EQUAL 0)
    message(FATAL_ERROR "could not strip ${program}")
  endif()
endforeach()
