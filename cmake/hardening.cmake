# Hardening: the flags Debian builds its packages with (dpkg-buildflags with
# hardening=+all), on every target of an optimized build:
#   -fstack-protector-strong        a canary in every frame with an array
#   -D_FORTIFY_SOURCE=2             checked copies where sizes are known; needs -O
#   -Wformat -Werror=format-security
#   -fPIE, -pie                     a position-independent executable
#   -Wl,-z,relro -Wl,-z,now         relocations read-only, bound at start-up
# and -fstack-clash-protection (a probe in every page of a large frame), which
# newer dpkg-buildflags add too. Not -fcf-protection: a program is marked for
# control-flow enforcement only when every object linked in is, and the C
# start-up files of Debian 12 (Scrt1.o) are not, so it would add instructions
# and protect nothing here.
# The sanitizer and fuzzer builds leave them out: the sanitizers replace the
# checks _FORTIFY_SOURCE would make, and catch more.
option(NUMBERSTREAM_HARDEN "Build with Debian's hardening flags (optimized builds)" ON)

include(CheckCXXCompilerFlag)

function(numberstream_harden)
  if(NOT NUMBERSTREAM_HARDEN OR NUMBERSTREAM_SANITIZE OR NUMBERSTREAM_FUZZ)
    return()
  endif()
  # _FORTIFY_SOURCE only works on optimized code; glibc warns without -O.
  set(optimized "$<OR:$<CONFIG:Release>,$<CONFIG:RelWithDebInfo>,$<CONFIG:MinSizeRel>>")
  add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security -fPIE)
  add_compile_definitions("$<${optimized}:_FORTIFY_SOURCE=2>")
  check_cxx_compiler_flag(-fstack-clash-protection NUMBERSTREAM_HAS_STACK_CLASH_PROTECTION)
  if(NUMBERSTREAM_HAS_STACK_CLASH_PROTECTION)
    add_compile_options(-fstack-clash-protection)
  endif()
  add_link_options(-pie LINKER:-z,relro LINKER:-z,now)
endfunction()

numberstream_harden()
# Whether this build is hardened, for the tests of it.
if(NUMBERSTREAM_HARDEN AND NOT NUMBERSTREAM_SANITIZE AND NOT NUMBERSTREAM_FUZZ
   AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  set(NUMBERSTREAM_HARDENED ON)
else()
  set(NUMBERSTREAM_HARDENED OFF)
endif()
