# The installed application: the program in bin/, the recorder tool in libexec/tolvane/ (where the
# program looks for it), the media and network modules in lib/tolvane/ (where the core loads them
# from), the desktop entry that also takes `tolvane:` links, and the icon in the hicolor theme at each of its
# sizes. scripts/package builds the Debian package from these same rules.
include(GNUInstallDirs)

install(TARGETS Tolvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS tolvane RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/tolvane)
# Not CMAKE_INSTALL_LIBDIR: the core finds the modules at this place relative to bin/ in any prefix.
install(TARGETS tolvane-media tolvane-net tolvane-keychain LIBRARY DESTINATION lib/tolvane)
install(FILES ${PROJECT_SOURCE_DIR}/App/tolvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/App/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
