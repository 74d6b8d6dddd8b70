# The programs, listed here and nowhere else. The C++ code takes the lists
# from the header generated/program_list.h and the scripts from the shell
# file generated/programs.sh, both written into the build tree; CMake's own
# loops (install, pages, tests) read the variables.
#
#   NUMBERSTREAM_PREDICTORS    the predictor programs, in the order bandscore
#                              runs them when no -p is given
#   NUMBERSTREAM_CALIBRATED    those among them that take -c P, a coverage of
#                              their own (the others are wrapped by bandwrap)
#   NUMBERSTREAM_MEMORYLESS    those that answer each number from it alone
#                              (their cost does not grow with the run)
#   NUMBERSTREAM_TOOLS         the programs that run predictors
set(NUMBERSTREAM_PREDICTORS flatband-1000 flatband-100 pearsight slopecast adaptband)
set(NUMBERSTREAM_CALIBRATED adaptband)
set(NUMBERSTREAM_MEMORYLESS flatband-1000 flatband-100)
set(NUMBERSTREAM_TOOLS bandscore bandwrap)
set(NUMBERSTREAM_PROGRAMS ${NUMBERSTREAM_PREDICTORS} ${NUMBERSTREAM_TOOLS})

# A list as C++ string literals ("a", "b"), as words (a b), and as a phrase
# (a, b).
function(numberstream_list_forms prefix)
  list(TRANSFORM ARGN PREPEND "\"" OUTPUT_VARIABLE quoted)
  list(TRANSFORM quoted APPEND "\"")
  list(JOIN quoted ", " literals)
  list(JOIN ARGN " " words)
  list(JOIN ARGN ", " phrase)
  set(${prefix}_LITERALS "${literals}" PARENT_SCOPE)
  set(${prefix}_WORDS "${words}" PARENT_SCOPE)
  set(${prefix}_PHRASE "${phrase}" PARENT_SCOPE)
endfunction()

numberstream_list_forms(PREDICTORS ${NUMBERSTREAM_PREDICTORS})
numberstream_list_forms(CALIBRATED ${NUMBERSTREAM_CALIBRATED})
numberstream_list_forms(MEMORYLESS ${NUMBERSTREAM_MEMORYLESS})
numberstream_list_forms(TOOLS ${NUMBERSTREAM_TOOLS})
configure_file(${PROJECT_SOURCE_DIR}/cmake/program_list.h.in
               ${PROJECT_BINARY_DIR}/generated/program_list.h @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/cmake/programs.sh.in
               ${PROJECT_BINARY_DIR}/generated/programs.sh @ONLY)

# The header, for the code that names the programs: #include "generated/program_list.h".
add_library(program_list INTERFACE)
target_include_directories(program_list INTERFACE ${PROJECT_BINARY_DIR})
