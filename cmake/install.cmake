# Installing like any other game of the system: the program, its manual
# page, menu entries, icons, AppStream data and documents. The Debian
# package (debian/, ./kestrix.sh package) installs through these rules.
include(GNUInstallDirs)

# Debian keeps games in /usr/games (and /usr/local/games): both on the
# default PATH. For a prefix such as ~/.local set this to bin.
set(KESTRIX_INSTALL_GAMESDIR games CACHE STRING "Where the program goes, under the install prefix")
# Empty unless a packager names them: the AppStream file then lists no home
# page and no screenshots rather than addresses nobody here owns.
set(KESTRIX_HOMEPAGE "" CACHE STRING "The project's home page, for the AppStream data (none when empty)")
set(KESTRIX_SCREENSHOTS_URL "" CACHE STRING
    "Where game-vga.png, game-cga.png and game-text.png of docs/ are served, for the AppStream data (none when empty)")

set(KX_DIST ${CMAKE_SOURCE_DIR}/dist)
set(KX_OUT ${CMAKE_BINARY_DIR}/dist)
set(KESTRIX_VERSION ${PROJECT_VERSION})
set(KESTRIX_ICON_SIZES 16 32 48 64 128 256)

find_program(KX_GZIP gzip REQUIRED)

configure_file(${KX_DIST}/kestrix.6 ${KX_OUT}/kestrix.6 @ONLY)
set(KX_METAINFO_IN ${KX_DIST}/org.kestrix.Kestrix.metainfo.xml.in)
set(KX_METAINFO_OUT ${KX_OUT}/org.kestrix.Kestrix.metainfo.xml)
include(${CMAKE_CURRENT_LIST_DIR}/metainfo.cmake)

# Compressed as Debian keeps them, without a name or time stamp so the bytes
# stay the same from build to build.
add_custom_command(
  OUTPUT ${KX_OUT}/kestrix.6.gz
  COMMAND ${KX_GZIP} -9nkf ${KX_OUT}/kestrix.6
  DEPENDS ${KX_OUT}/kestrix.6
  COMMENT "Compressing the manual page")

# The icon, drawn from the program's own board sprites: bitmaps at the
# usual sizes and the same cells as a scalable image.
add_executable(kestrix_icon tools/icongen.cpp)
target_link_libraries(kestrix_icon PRIVATE kxcore PkgConfig::PNG)
set(KX_ICONS ${KX_OUT}/icons/scalable/apps/kestrix.svg)
foreach(size ${KESTRIX_ICON_SIZES})
  list(APPEND KX_ICONS ${KX_OUT}/icons/${size}x${size}/apps/kestrix.png)
endforeach()
add_custom_command(
  OUTPUT ${KX_ICONS}
  COMMAND kestrix_icon ${KX_OUT}/icons ${KESTRIX_ICON_SIZES} scalable
  DEPENDS kestrix_icon
  COMMENT "Drawing the icons")
add_custom_target(kestrix_dist ALL DEPENDS ${KX_ICONS} ${KX_OUT}/kestrix.6.gz)

# The whole offset table read-only once the program has started.
target_link_options(kestrix PRIVATE -Wl,-z,relro,-z,now)

install(TARGETS kestrix RUNTIME DESTINATION ${KESTRIX_INSTALL_GAMESDIR})
install(FILES ${KX_OUT}/kestrix.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${KX_DIST}/kestrix.desktop ${KX_DIST}/kestrix-terminal.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${KX_METAINFO_OUT} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size ${KESTRIX_ICON_SIZES})
  install(FILES ${KX_OUT}/icons/${size}x${size}/apps/kestrix.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${KX_OUT}/icons/scalable/apps/kestrix.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The README's pictures (./kestrix.sh screenshots writes them into docs/).
add_executable(kestrix_shots tools/screenshots.cpp)
target_link_libraries(kestrix_shots PRIVATE kxcore)
set_target_properties(kestrix_shots PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
if(NOT KESTRIX_TESTS)
  # Only its test and ./kestrix.sh screenshots need it.
  set_target_properties(kestrix_shots PROPERTIES EXCLUDE_FROM_ALL ON)
endif()

# The packaging checks: the data files, the source package's own files, the
# window's icon and class, the README's pictures, the set-up's wait for apt,
# and the Debian package itself (release trees only: a sanitizer build is no
# package). Labels say what a test needs beyond the build: display, root,
# network, or package (it builds the Debian package itself); the package
# build runs the tests without them.
if(KESTRIX_TESTS)
  set(KX_PKGTESTS ${CMAKE_SOURCE_DIR}/tests/package)
  foreach(check desktop metainfo manpage icon debian)
    add_test(NAME package.${check}
             COMMAND bash ${KX_PKGTESTS}/validate_test.sh $<TARGET_FILE:kestrix> ${CMAKE_BINARY_DIR} ${check})
  endforeach()
  add_test(NAME package.windowicon
           COMMAND bash ${KX_PKGTESTS}/windowicon_test.sh $<TARGET_FILE:kestrix> ${CMAKE_BINARY_DIR})
  add_test(NAME package.screenshots
           COMMAND bash ${KX_PKGTESTS}/screenshots_test.sh $<TARGET_FILE:kestrix> ${CMAKE_BINARY_DIR})
  add_test(NAME package.aptlock
           COMMAND bash ${KX_PKGTESTS}/aptlock_test.sh $<TARGET_FILE:kestrix> ${CMAKE_BINARY_DIR})
  set_tests_properties(package.desktop package.metainfo package.manpage package.icon package.debian
                       package.windowicon package.screenshots package.aptlock
                       PROPERTIES TIMEOUT 60 SKIP_RETURN_CODE 77)
  set_tests_properties(package.windowicon PROPERTIES LABELS display)
  if(NOT KESTRIX_SANITIZE)
    # The .deb built once from this source tree and checked by lintian
    # (nocheck: these tests run here), then built again in another folder
    # and compared byte for byte, and installed into a fresh minimal Debian.
    foreach(step build again)
      add_test(NAME package.deb.${step}
               COMMAND bash ${KX_PKGTESTS}/deb_test.sh $<TARGET_FILE:kestrix> ${CMAKE_BINARY_DIR} ${step})
    endforeach()
    add_test(NAME package.chroot
             COMMAND bash ${KX_PKGTESTS}/debian_test.sh $<TARGET_FILE:kestrix> ${CMAKE_BINARY_DIR})
    set_tests_properties(package.deb.build PROPERTIES FIXTURES_SETUP kxdeb)
    set_tests_properties(package.deb.again package.chroot PROPERTIES FIXTURES_REQUIRED kxdeb)
    set_tests_properties(package.deb.build package.deb.again
                         PROPERTIES TIMEOUT 600 SKIP_RETURN_CODE 77 LABELS package PROCESSORS 2)
    # The first run downloads a minimal Debian; later runs unpack it from the build tree.
    set_tests_properties(package.chroot PROPERTIES TIMEOUT 900 SKIP_RETURN_CODE 77 LABELS "package;root;network")
  endif()
endif()
