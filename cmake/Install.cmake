# The installed application: the program in bin/, the recorder tool in libexec/tolvane/ (where the
# program looks for it) with the command tolvane-record in bin/ that starts it, the media and network
# modules in lib/tolvane/ (where the core loads them from), the desktop entry that also takes
# `tolvane:` links, the icon in the hicolor theme at each of its sizes, the takes' MIME type, the
# manual pages of the two commands, the copyright file and the changelog. scripts/package builds
# the Debian package from these same rules.
include(GNUInstallDirs)

install(TARGETS Tolvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS tolvane RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/tolvane)
# A link, so the tool keeps its own name and place, where the application finds it. On PATH it
# needs another name than "tolvane", which a file system that ignores case takes for "Tolvane".
file(RELATIVE_PATH TOLVANE_RECORD_TARGET /prefix/${CMAKE_INSTALL_BINDIR}
    /prefix/${CMAKE_INSTALL_LIBEXECDIR}/tolvane/tolvane)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/install-links)
file(CREATE_LINK ${TOLVANE_RECORD_TARGET} ${CMAKE_BINARY_DIR}/install-links/tolvane-record SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/install-links/tolvane-record DESTINATION ${CMAKE_INSTALL_BINDIR})
# Not CMAKE_INSTALL_LIBDIR: the core finds the modules at this place relative to bin/ in any prefix.
install(TARGETS tolvane-media tolvane-net tolvane-keychain LIBRARY DESTINATION lib/tolvane)
install(FILES ${PROJECT_SOURCE_DIR}/App/tolvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/App/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${PROJECT_SOURCE_DIR}/App/tolvane-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
    RENAME tolvane.xml)
# Not CMAKE_INSTALL_DOCDIR, which is named after the project: Debian's place for the package's.
install(FILES ${PROJECT_SOURCE_DIR}/App/copyright ${PROJECT_SOURCE_DIR}/App/changelog
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tolvane)
install(FILES ${TOLVANE_MAN_DIR}/Tolvane.1 ${TOLVANE_MAN_DIR}/tolvane-record.1
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The MIME database reads its index, not the definitions: index the prefix's database where the
# install is the real one. A staged install (DESTDIR, the Debian package) leaves it to the system,
# whose package manager indexes /usr/share/mime when a package puts a definition there.
install(CODE "set(TOLVANE_MIME_DATABASE \"${CMAKE_INSTALL_DATADIR}/mime\")")
install(CODE [[
    find_program(TOLVANE_UPDATE_MIME_DATABASE update-mime-database)
    if("$ENV{DESTDIR}" STREQUAL "" AND TOLVANE_UPDATE_MIME_DATABASE)
        execute_process(COMMAND ${TOLVANE_UPDATE_MIME_DATABASE} "${CMAKE_INSTALL_PREFIX}/${TOLVANE_MIME_DATABASE}")
    endif()
]])
