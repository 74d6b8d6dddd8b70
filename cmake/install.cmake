# Installation: the predictors, bandscore and bandwrap into bin, and a manual page
# for each into share/man/man1, so that
#   cmake --install BUILD --prefix P
# lays out P/bin/pearsight, P/share/man/man1/pearsight.1.gz and so on.
# The programs are those of NUMBERSTREAM_PROGRAMS (cmake/programs.cmake), each
# with its page written from man/NAME.1.in to NUMBERSTREAM_MAN_DIR/NAME.1.
# Programs that this tree does not build are left out, with their pages.
include(GNUInstallDirs)

set(NUMBERSTREAM_MAN_DATE "December 2026")
# The pages as the build writes them from man/*.1.in; the tests read them here.
set(NUMBERSTREAM_MAN_DIR ${PROJECT_BINARY_DIR}/man)

# value with every minus sign written as roff's \-, for a page.
function(numberstream_roff out value)
  string(REPLACE "-" "\\-" roff "${value}")
  set(${out} "${roff}" PARENT_SCOPE)
endfunction()

# The answer line to a number x from a flatband program of this margin,
# in roff.
function(numberstream_flatband_answer out x margin)
  math(EXPR lower "${x} - ${margin}")
  math(EXPR upper "${x} + ${margin}")
  numberstream_roff(line "${lower} ${upper}")
  set(${out} "${line}" PARENT_SCOPE)
endfunction()

# Writes the page of one flatband program from the source both share.
function(numberstream_flatband_page name margin other)
  numberstream_roff(FLATBAND_NAME ${name})
  numberstream_roff(FLATBAND_OTHER ${other})
  string(TOUPPER "${FLATBAND_NAME}" FLATBAND_TITLE)
  set(FLATBAND_MARGIN ${margin})
  numberstream_flatband_answer(FLATBAND_FIVE 5 ${margin})
  numberstream_flatband_answer(FLATBAND_MINUS_FIVE -5 ${margin})
  # The bounds that stop at the 64-bit limits rather than wrap.
  math(EXPR maxLower "9223372036854775807 - ${margin}")
  math(EXPR minUpper "-9223372036854775807 - 1 + ${margin}")
  numberstream_roff(FLATBAND_MAX_LOWER ${maxLower})
  numberstream_roff(FLATBAND_MIN_UPPER ${minUpper})
  configure_file(${PROJECT_SOURCE_DIR}/man/flatband.1.in
                 ${NUMBERSTREAM_MAN_DIR}/${name}.1 @ONLY)
endfunction()

# The predictors as a roff phrase, one name a line: "a, b, c and d," as
# bandscore's page names its default programs.
function(numberstream_roff_phrase out)
  set(phrase "")
  list(LENGTH ARGN count)
  math(EXPR last "${count} - 1")
  math(EXPR beforeLast "${count} - 2")
  foreach(index RANGE ${last})
    list(GET ARGN ${index} name)
    numberstream_roff(name ${name})
    if(index EQUAL last AND count GREATER 1)
      string(APPEND phrase "and\n.BR \\%${name} ,")
    elseif(index EQUAL beforeLast)
      string(APPEND phrase ".B \\%${name}\n")
    else()
      string(APPEND phrase ".BR \\%${name} ,\n")
    endif()
  endforeach()
  set(${out} "${phrase}" PARENT_SCOPE)
endfunction()
numberstream_roff_phrase(NUMBERSTREAM_PREDICTORS_ROFF ${NUMBERSTREAM_PREDICTORS})

numberstream_flatband_page(flatband-1000 1000 flatband-100)
numberstream_flatband_page(flatband-100 100 flatband-1000)
set(pages ${NUMBERSTREAM_PROGRAMS})
list(REMOVE_ITEM pages flatband-1000 flatband-100)
foreach(page IN LISTS pages)
  configure_file(${PROJECT_SOURCE_DIR}/man/${page}.1.in
                 ${NUMBERSTREAM_MAN_DIR}/${page}.1 @ONLY)
endforeach()

# Installs a program into bin. An install that strips (cmake --install
# --strip, and the package) also drops the compilers' .comment notes, as
# Debian's own packages do.
function(numberstream_install_program program)
  install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  set(installed "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}")
  string(APPEND installed "/$<TARGET_FILE_NAME:${program}>")
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment \"${installed}\"
                      RESULT_VARIABLE status)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR \"objcopy ${installed}: \${status}\")
      endif()
    endif()")
endfunction()

# Pages are installed compressed with gzip -9n: the best compression, and no
# file name or time stamp in the header, so the same page gives the same bytes.
find_program(NUMBERSTREAM_GZIP gzip REQUIRED)
set(compressedPages "")
foreach(program IN LISTS NUMBERSTREAM_PROGRAMS)
  if(TARGET ${program})
    set(page ${NUMBERSTREAM_MAN_DIR}/${program}.1)
    add_custom_command(OUTPUT ${page}.gz
                       COMMAND ${NUMBERSTREAM_GZIP} -9nkf ${page}
                       DEPENDS ${page}
                       COMMENT "Compressing ${program}.1"
                       VERBATIM)
    list(APPEND compressedPages ${page}.gz)
    numberstream_install_program(${program})
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endforeach()
add_custom_target(numberstream_man_pages ALL DEPENDS ${compressedPages})
