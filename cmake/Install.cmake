# `cmake --install BUILD --prefix P`: the game alone (no tests, tools, benchmarks or service)
# under P/bin, its content under P/share/tarnwick/content, and what a desktop needs to list it:
# the launcher entry, the icon and the AppStream description, all under one application id.
include(GNUInstallDirs)

set(TARNWICK_APP_ID io.tarnwick.Tarnwick)
set(TARNWICK_INSTALLED_CONTENT_DIR ${CMAKE_INSTALL_DATADIR}/tarnwick/content)

# The game finds its content from its own path, so the two folders' places are told to it.
file(RELATIVE_PATH _tarnwick_content_from_bin ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${TARNWICK_INSTALLED_CONTENT_DIR})
target_compile_definitions(tarnwick PRIVATE
                           TARNWICK_INSTALLED_CONTENT="${_tarnwick_content_from_bin}")

# The icon is the guide character the content tool draws, cut from this build's own atlas.
add_executable(tarnwick-icon ${CMAKE_SOURCE_DIR}/packaging/IconMaker.cpp)
target_link_libraries(tarnwick-icon PRIVATE tw_engine)
set(TARNWICK_ICON_SIDE 256)
set(TARNWICK_ICON ${CMAKE_BINARY_DIR}/packaging/${TARNWICK_APP_ID}.png)
add_custom_command(
  OUTPUT ${TARNWICK_ICON}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND tarnwick-icon ${TARNWICK_CONTENT_DIR} sp_char.png ${TARNWICK_ICON_SIDE} ${TARNWICK_ICON}
  DEPENDS tarnwick-icon ${TARNWICK_CONTENT_DIR}/content.stamp
  COMMENT "Cutting the desktop icon from the content's atlas"
  VERBATIM)
add_custom_target(desktop_icon ALL DEPENDS ${TARNWICK_ICON})
add_dependencies(desktop_icon content)

install(TARGETS tarnwick RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The built content as the game reads it, without the build's stamp or a writer's temporary files.
install(DIRECTORY ${TARNWICK_CONTENT_DIR}/ DESTINATION ${TARNWICK_INSTALLED_CONTENT_DIR}
        PATTERN "*.stamp" EXCLUDE
        PATTERN ".*" EXCLUDE
        PATTERN "*.tmp" EXCLUDE)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${TARNWICK_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${TARNWICK_ICON}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${TARNWICK_ICON_SIDE}x${TARNWICK_ICON_SIDE}/apps)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${TARNWICK_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
