# Installing like any other game of the system: the program, its manual
# page, menu entries, icons, AppStream data and documents, and a Debian
# package built from the same rules (./kestrix.sh package).
include(GNUInstallDirs)

# Debian keeps games in /usr/games (and /usr/local/games): both on the
# default PATH. For a prefix such as ~/.local set this to bin.
set(KESTRIX_INSTALL_GAMESDIR games CACHE STRING "Where the program goes, under the install prefix")
set(KESTRIX_HOMEPAGE "https://kestrix.org" CACHE STRING "The project's home page (AppStream, package)")
set(KESTRIX_MAINTAINER "KESTRIX developers <developers@kestrix.org>" CACHE STRING "The package's maintainer")

set(KX_DIST ${CMAKE_SOURCE_DIR}/dist)
set(KX_OUT ${CMAKE_BINARY_DIR}/dist)
set(KESTRIX_VERSION ${PROJECT_VERSION})
set(KESTRIX_ICON_SIZES 16 32 48 64 128 256)

find_program(KX_GZIP gzip REQUIRED)

# Text files with the version and addresses filled in.
configure_file(${KX_DIST}/kestrix.6 ${KX_OUT}/kestrix.6 @ONLY)
configure_file(${KX_DIST}/changelog ${KX_OUT}/changelog @ONLY)
configure_file(${KX_DIST}/org.kestrix.Kestrix.metainfo.xml.in ${KX_OUT}/org.kestrix.Kestrix.metainfo.xml @ONLY)

# The Debian copyright file: the licence file's two parts, in the
# machine-readable format (each line indented, blank lines as " .").
file(STRINGS ${CMAKE_SOURCE_DIR}/LICENSE KX_LICENSE_LINES)
set(KX_PART mit)
set(KX_MIT "")
set(KX_OFL "")
foreach(line IN LISTS KX_LICENSE_LINES)
  if(line MATCHES "^-+$")
    set(KX_PART gap)
    continue()
  endif()
  if(KX_PART STREQUAL "gap")
    if(line MATCHES "^Terminus Font is licensed")
      set(KX_PART ofl)
    else()
      continue()
    endif()
  endif()
  if(line STREQUAL "")
    set(line ".")
  endif()
  if(KX_PART STREQUAL "mit")
    string(APPEND KX_MIT " ${line}\n")
  else()
    string(APPEND KX_OFL " ${line}\n")
  endif()
endforeach()
file(CONFIGURE OUTPUT ${KX_OUT}/copyright CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: KESTRIX
Source: @KESTRIX_HOMEPAGE@

Files: *
Copyright: 2026 the KESTRIX developers
License: Expat

Files: terminus-font
Copyright: 2010 Dimitar Toshkov Zhekov
Comment: The console font built into the program (8 x 14 and 8 x 16),
 converted at build time from console-setup-linux's Uni2-Terminus PSF files.
License: OFL-1.1

License: Expat
@KX_MIT@
License: OFL-1.1
@KX_OFL@" @ONLY)

# Compressed as Debian keeps them, without a time stamp so the bytes stay
# the same from build to build.
foreach(doc kestrix.6 changelog)
  add_custom_command(
    OUTPUT ${KX_OUT}/${doc}.gz
    COMMAND ${KX_GZIP} -9nkf ${KX_OUT}/${doc}
    DEPENDS ${KX_OUT}/${doc}
    COMMENT "Compressing ${doc}")
endforeach()

# The icon, drawn from the program's own board sprites.
add_executable(kestrix_icon tools/icongen.cpp)
target_link_libraries(kestrix_icon PRIVATE kxcore PkgConfig::PNG)
set(KX_ICONS "")
foreach(size ${KESTRIX_ICON_SIZES})
  list(APPEND KX_ICONS ${KX_OUT}/icons/${size}x${size}/apps/kestrix.png)
endforeach()
add_custom_command(
  OUTPUT ${KX_ICONS}
  COMMAND kestrix_icon ${KX_OUT}/icons ${KESTRIX_ICON_SIZES}
  DEPENDS kestrix_icon
  COMMENT "Drawing the icons")
add_custom_target(kestrix_dist ALL DEPENDS ${KX_ICONS} ${KX_OUT}/kestrix.6.gz ${KX_OUT}/changelog.gz)

# The whole offset table read-only once the program has started.
target_link_options(kestrix PRIVATE -Wl,-z,relro,-z,now)

install(TARGETS kestrix RUNTIME DESTINATION ${KESTRIX_INSTALL_GAMESDIR})
install(FILES ${KX_OUT}/kestrix.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${KX_DIST}/kestrix.desktop ${KX_DIST}/kestrix-terminal.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${KX_OUT}/org.kestrix.Kestrix.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size ${KESTRIX_ICON_SIZES})
  install(FILES ${KX_OUT}/icons/${size}x${size}/apps/kestrix.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE ${KX_OUT}/changelog.gz ${KX_OUT}/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# ./kestrix.sh package: build/kestrix_VERSION_ARCH.deb. Its dependencies are
# found by dpkg-shlibdeps from the libraries the program links.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the KESTRIX developers")
set(CPACK_PACKAGE_CONTACT "${KESTRIX_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Reversi on boards from 4x4 to 19x19 against a serious opponent")
set(CPACK_PACKAGE_DESCRIPTION "KESTRIX is Reversi, the game of flipping discs, against a computer
opponent that takes it seriously. Boards have any size from 4x4 to 19x19,
and sixteen corner shapes cut squares out of the corners; you play to win,
or to lose with the fewest discs. The computer searches within a time per
move that you set, or at a fixed strength, knows the common openings of the
8x8 board and plays the last empty squares perfectly.
.
It plays in a window (text, CGA, EGA and VGA display modes) or in a
terminal, and is also a GTP engine for Othello front ends.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_STRIP_PROGRAM ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/debstrip.cmake)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${KESTRIX_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "lpr")
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)

# The README's pictures (./kestrix.sh screenshots writes them into docs/).
add_executable(kestrix_shots tools/screenshots.cpp)
target_link_libraries(kestrix_shots PRIVATE kxcore)
set_target_properties(kestrix_shots PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# The packaging checks: the data files, the window's icon and class, the
# README's pictures, and the package in a fresh Debian (release trees only:
# a sanitizer build is no package).
if(KESTRIX_TESTS)
  set(KX_PKGTESTS ${CMAKE_SOURCE_DIR}/tests/package)
  foreach(check desktop metainfo manpage)
    add_test(NAME package.${check}
             COMMAND bash ${KX_PKGTESTS}/validate_test.sh $<TARGET_FILE:kestrix> ${CMAKE_BINARY_DIR} ${check})
  endforeach()
  add_test(NAME package.windowicon
           COMMAND bash ${KX_PKGTESTS}/windowicon_test.sh $<TARGET_FILE:kestrix> ${CMAKE_BINARY_DIR})
  add_test(NAME package.screenshots
           COMMAND bash ${KX_PKGTESTS}/screenshots_test.sh $<TARGET_FILE:kestrix> ${CMAKE_BINARY_DIR})
  set_tests_properties(package.desktop package.metainfo package.manpage package.windowicon package.screenshots
                       PROPERTIES TIMEOUT 60 SKIP_RETURN_CODE 77)
  if(NOT KESTRIX_SANITIZE)
    add_test(NAME package.debian
             COMMAND bash ${KX_PKGTESTS}/debian_test.sh $<TARGET_FILE:kestrix> ${CMAKE_BINARY_DIR})
    # The first run downloads a minimal Debian; later runs unpack it from the build tree.
    set_tests_properties(package.debian PROPERTIES TIMEOUT 900 SKIP_RETURN_CODE 77 RUN_SERIAL FALSE)
  endif()
endif()
