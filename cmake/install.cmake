# Installing and packaging. The program goes to bin/, its data to share/redrun/ (scenes/,
# resources/, generated/), where it looks for it relative to its own folder (game/game.cpp).
# The interface fonts stay where the system keeps them: the package depends on their package.
include(GNUInstallDirs)

install(TARGETS redrun RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The leaderboard server replays runs on the same scene files, found beside it as the game's.
if(REDRUN_SERVER)
    install(TARGETS redrun-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
set(REDRUN_DATA_DESTINATION ${CMAKE_INSTALL_DATADIR}/redrun)
install(DIRECTORY ${REDRUN_SOURCE_DIR}/game/scenes ${REDRUN_SOURCE_DIR}/game/resources
    DESTINATION ${REDRUN_DATA_DESTINATION} PATTERN "*.md" EXCLUDE)
get_property(_generated GLOBAL PROPERTY REDRUN_GENERATED_RESOURCES)
install(DIRECTORY ${_generated}/ DESTINATION ${REDRUN_DATA_DESTINATION}/generated)
install(FILES ${REDRUN_SOURCE_DIR}/app/desktop/redrun.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${REDRUN_SOURCE_DIR}/game/resources/UI/app_icon.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME redrun.svg)

set(CPACK_PACKAGE_NAME redrun)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Red Run")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "One-finger arcade game: drag the red runner past hazards")
set(CPACK_PACKAGE_CONTACT "Red Run developers <redrun@localhost>")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The libraries come from the program's own links; the fonts are read by path.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
include(CPack)
# The menu's first frame at the default window size, rasterised by the build (app/CMakeLists.txt).
install(DIRECTORY ${_generated}/../raster-cache/ DESTINATION ${REDRUN_DATA_DESTINATION}/raster-cache
        OPTIONAL)
