# Installing cplane the way the system installs everything else: the two programs
# (and the window module they load, in a directory of their own under lib),
# their manual page, a desktop entry with an icon the program draws itself, and the
# README, in the GNU directories under the prefix (cmake --install build --prefix DIR);
# and a Debian package of the same files (cpack -G DEB from the build directory).
# Nothing installed refers to the source or build directory.
include(GNUInstallDirs)

install(TARGETS cplane cplane-sw RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The poster tools: each runs the other from its own directory.
install(TARGETS cplane-poster cplane-poster-sw RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The window's module, private to the programs; dpkg-shlibdeps reads its SDL2.
if(TARGET cplane_window_module)
  install(TARGETS cplane_window_module LIBRARY DESTINATION ${CPLANE_WINDOW_MODULE_INSTALL_DIR})
endif()

# The manual page, compressed as Debian keeps them; cplane-sw(6) is a link to it.
set(man_build_dir ${CMAKE_BINARY_DIR}/man)
set(man_page ${man_build_dir}/cplane.6.gz)
find_program(CPLANE_GZIP gzip REQUIRED)
add_custom_command(
  OUTPUT ${man_page}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/docs/cplane.6 ${man_build_dir}/cplane.6
  COMMAND ${CPLANE_GZIP} -9nf ${man_build_dir}/cplane.6
  DEPENDS ${CMAKE_SOURCE_DIR}/docs/cplane.6
  COMMENT "Compressing the manual page"
  VERBATIM)
add_custom_target(cplane_man_page ALL DEPENDS ${man_page})
file(MAKE_DIRECTORY ${man_build_dir})
file(CREATE_LINK cplane.6.gz ${man_build_dir}/cplane-sw.6.gz SYMBOLIC)
install(FILES ${man_page} ${man_build_dir}/cplane-sw.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

install(FILES ${CMAKE_SOURCE_DIR}/data/cplane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The README and the pictures it shows.
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
file(GLOB readme_pictures ${CMAKE_SOURCE_DIR}/docs/*.png)
install(FILES ${readme_pictures} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)

# The icon: cplane draws the Mandelbrot set headless and prints the screen, and
# ImageMagick scales the print to each size. Without ImageMagick the build goes on
# without an icon (the desktop shows its generic one).
find_program(CPLANE_IMAGE_TOOL NAMES convert magick)
if(CPLANE_IMAGE_TOOL)
  set(icon_sizes 48 128 256)
  set(icon_build_dir ${CMAKE_BINARY_DIR}/icon)
  set(icons)
  foreach(size ${icon_sizes})
    list(APPEND icons ${icon_build_dir}/${size}/cplane.png)
    install(FILES ${icon_build_dir}/${size}/cplane.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  string(JOIN " " icon_size_list ${icon_sizes})
  add_custom_command(
    OUTPUT ${icons}
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:cplane> -DIMAGE_TOOL=${CPLANE_IMAGE_TOOL}
            -DOUT_DIR=${icon_build_dir} "-DSIZES=${icon_size_list}" -P ${CMAKE_CURRENT_LIST_DIR}/make_icon.cmake
    DEPENDS cplane ${CMAKE_CURRENT_LIST_DIR}/make_icon.cmake
    COMMENT "Drawing the icon with cplane"
    VERBATIM)
  add_custom_target(cplane_icon ALL DEPENDS ${icons})
else()
  message(STATUS "ImageMagick's convert not found: building and installing without the icon")
endif()

# The Debian package: cpack -G DEB in the build directory makes cplane_VERSION_ARCH.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME cplane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "explorer of the Mandelbrot and Julia sets, after a classic DOS program")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "cplane re-creates a classic MS-DOS explorer of the Mandelbrot and Julia sets,
with its exact pictures and keys: a text dialogue chooses a display mode
(Hercules, CGA, EGA or VGA), colours, an iteration budget and a plane, the
picture is drawn row by row, and a cross-hair picks the next centre.
.
Two programs are included: cplane computes in x87 extended precision,
cplane-sw rounds every operation at once; both can iterate in 32-bit fixed
point. They show the emulated PC's screen in a window (SDL2), in the terminal,
or run headless on key scripts, and write screen prints as PNG files.")
set(CPACK_PACKAGE_CONTACT "cplane maintainers <cplane@localhost>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from the binaries; the window's text screen needs a console
# font, which console-setup-linux provides.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS console-setup-linux)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
