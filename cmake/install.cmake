# `cmake --install build [--prefix DIR]` and `cpack -G DEB` (run in build/): the game, the
# server, the assets, a desktop entry and an icon in the usual places. The installed game finds
# its assets at ../share/rovanta/assets beside its executable (src/app/main.cpp).
include(GNUInstallDirs)

set(ROVANTA_DATA_DIR ${CMAKE_INSTALL_DATADIR}/rovanta)
file(RELATIVE_PATH _rovanta_assets_rel /${CMAKE_INSTALL_BINDIR} /${ROVANTA_DATA_DIR}/assets)
target_compile_definitions(rovanta PRIVATE ROVANTA_INSTALLED_ASSETS="${_rovanta_assets_rel}")

# The icon is drawn at build time with the engine's art routines.
add_executable(rovanta-make-icon ${CMAKE_SOURCE_DIR}/tools/make_icon.cpp)
rovanta_target(rovanta-make-icon)
target_link_libraries(rovanta-make-icon PRIVATE rovanta_platform)
set(ROVANTA_ICON_SIZES 256 128 64 48)
set(_rovanta_icons)
foreach(size ${ROVANTA_ICON_SIZES})
  set(png ${CMAKE_BINARY_DIR}/icons/${size}/rovanta.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}
    COMMAND rovanta-make-icon ${png} ${size}
    DEPENDS rovanta-make-icon VERBATIM)
  list(APPEND _rovanta_icons ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(rovanta-icon ALL DEPENDS ${_rovanta_icons})

install(TARGETS rovanta RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET rovanta-cloud)
  install(TARGETS rovanta-cloud RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_SOURCE_DIR}/server/config.example.json DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${ROVANTA_DATA_DIR}/assets)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/rovanta.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# Debian package. Library dependencies come from dpkg-shlibdeps (dpkg-dev); the rest is listed.
set(CPACK_PACKAGE_NAME rovanta)
set(CPACK_PACKAGE_VENDOR "Rovanta")
set(CPACK_PACKAGE_CONTACT "Rovanta developers <rovanta@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "2D side-scrolling hill-driving game, with its cloud backend")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# Text is set in DejaVu; links open through xdg-open.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)

if(ROVANTA_TESTS)
  add_test(NAME install_package COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/install.sh
    ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/install-test)
  set_tests_properties(install_package PROPERTIES TIMEOUT 600
    ENVIRONMENT "SDL_VIDEODRIVER=dummy;ALSOFT_DRIVERS=null;SDL_AUDIODRIVER=dummy")
endif()
