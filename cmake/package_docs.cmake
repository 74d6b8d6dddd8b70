# The two documents a Debian package must carry in /usr/share/doc/PACKAGE.

# Writes the licence file LICENSE (the MIT licence: a title line, the
# copyright line, then the terms) as a copyright file in the Debian
# machine-readable format, at configure time.
function(numberstream_copyright license out)
  file(READ ${license} text)
  if(NOT text MATCHES "\nCopyright \\(c\\) ([^\n]+)\n\n(.*)$")
    message(FATAL_ERROR "${license}: no \"Copyright (c) ...\" line before the terms")
  endif()
  set(NUMBERSTREAM_COPYRIGHT "${CMAKE_MATCH_1}")
  string(STRIP "${CMAKE_MATCH_2}" terms)
  # Continuation lines start with a blank; an empty line is written " .".
  string(REPLACE "\n\n" "\n.\n" terms "${terms}")
  string(REPLACE "\n" "\n " NUMBERSTREAM_LICENSE_TERMS "${terms}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${license})
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/copyright.in ${out} @ONLY)
endfunction()

# Makes the Debian changelog of the released sections of CHANGELOG.md at
# build time, compressed with gzip -9n (no name, no time stamp).
function(numberstream_changelog markdown out)
  find_program(NUMBERSTREAM_GZIP gzip REQUIRED)
  get_filename_component(dir ${out} DIRECTORY)
  set(script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/debian_changelog.sh)
  add_custom_command(
    OUTPUT ${out}
    COMMAND sh ${script} ${markdown} ${CPACK_PACKAGE_NAME} ${PROJECT_VERSION}
            ${CPACK_DEBIAN_PACKAGE_MAINTAINER} ${dir}/changelog
    COMMAND ${NUMBERSTREAM_GZIP} -9nf ${dir}/changelog
    DEPENDS ${markdown} ${script}
    COMMENT "Writing the Debian changelog from CHANGELOG.md"
    VERBATIM)
  add_custom_target(numberstream_changelog ALL DEPENDS ${out})
endfunction()
