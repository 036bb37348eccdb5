# The installed application: the program in bin/, the recorder tool in libexec/tolvane/ (where the
# program looks for it), the desktop entry that also takes `tolvane:` links, and the icon in the
# hicolor theme. scripts/package builds the Debian package from these same rules.
include(GNUInstallDirs)

install(TARGETS Tolvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS tolvane RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/tolvane)
install(FILES ${PROJECT_SOURCE_DIR}/App/tolvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/App/tolvane.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
