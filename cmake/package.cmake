# The Debian package, made by CPack from the install rules:
#   cmake --build BUILD --target package
# writes BUILD/numberstream_VERSION_ARCH.deb, which installs the programs into
# /usr/bin, their pages into /usr/share/man/man1 and the copyright file and
# changelog.gz into /usr/share/doc/numberstream.
#
# `lintian --pedantic -I` on it reports no error, warning or pedantic tag
# (tests/install/package_test.sh checks), and one informational tag:
#   hardening-no-fortify-functions, for the four predictors. They are built
#   with -D_FORTIFY_SOURCE=2 like everything else, but no call of theirs
#   needs a run-time check, so no checked __*_chk function shows in them;
#   CMakeLists.txt (predictor_program) says why. Expected, not overridden.
include(${CMAKE_CURRENT_LIST_DIR}/package_docs.cmake)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME numberstream)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "numberstream developers")
set(CPACK_PACKAGE_CONTACT "numberstream developers <dev@numberstream.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "command-line predictors for a stream of whole numbers")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The synopsis is the summary above; this is the long description. An empty
# line starts a paragraph, and a line that starts with a blank is shown as it
# stands.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Small Unix filters that read one integer per line on standard input and,
for every number, at once write two bounds, LOWER UPPER, between which they
expect the next number to fall, so that a partner can talk to them in
lockstep:

 flatband-1000, flatband-100  the last number, plus or minus a margin
 pearsight                    the last number scaled by its correlation
                              with position
 slopecast                    a least-squares line through all numbers
 adaptband                    a band that holds the next number as often
                              as asked, as narrow as that allows

bandscore replays number streams, from files or built-in generators, into
such predictors and scores their bands side by side: coverage, width,
interval score and latency, as a table, CSV or JSON, with an SVG plot.
bandwrap runs any such predictor as a child and calibrates its bands to
hold the next number as often as asked, with a bound for every stream.")
# Depends: worked out from the shared libraries the programs link, by
# dpkg-shlibdeps (package dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# The package's documents, installed by every install into
# share/doc/numberstream: the licence as a machine-readable copyright file,
# and the changelog made from CHANGELOG.md, compressed like the pages.
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(NUMBERSTREAM_DOC_DIR ${PROJECT_BINARY_DIR}/doc)
numberstream_copyright(${PROJECT_SOURCE_DIR}/LICENSE ${NUMBERSTREAM_DOC_DIR}/copyright)
numberstream_changelog(${PROJECT_SOURCE_DIR}/CHANGELOG.md ${NUMBERSTREAM_DOC_DIR}/changelog.gz)
install(FILES ${NUMBERSTREAM_DOC_DIR}/copyright ${NUMBERSTREAM_DOC_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Keep build folders and the repository out of `make package_source`.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/;/\\\\.git$;/build[^/]*/;/out/")

include(CPack)
