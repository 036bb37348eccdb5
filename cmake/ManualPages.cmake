# The manual pages of the two commands on PATH, Tolvane(1) and tolvane-record(1), made from each
# program's own --help (see HelpToManualPage.cmake) and the templates in App/man.
set(TOLVANE_MAN_DIR ${CMAKE_BINARY_DIR}/man)
file(MAKE_DIRECTORY ${TOLVANE_MAN_DIR})

function(tolvane_manual_page page program target)
    add_custom_command(
        OUTPUT ${TOLVANE_MAN_DIR}/${page}.1
        COMMAND ${CMAKE_COMMAND} -DPROGRAM=${program} -DTEMPLATE=${PROJECT_SOURCE_DIR}/App/man/${page}.1.in
                -DOUTPUT=${TOLVANE_MAN_DIR}/${page}.1 -DVERSION=${PROJECT_VERSION}
                -P ${PROJECT_SOURCE_DIR}/cmake/HelpToManualPage.cmake
        DEPENDS ${PROJECT_SOURCE_DIR}/App/man/${page}.1.in ${PROJECT_SOURCE_DIR}/cmake/HelpToManualPage.cmake
                ${target}
        VERBATIM)
endfunction()

# The recorder tool's help names the command it was started by: here its name on PATH.
add_custom_command(
    OUTPUT ${TOLVANE_MAN_DIR}/tolvane-record
    COMMAND ${CMAKE_COMMAND} -E create_symlink $<TARGET_FILE:tolvane> ${TOLVANE_MAN_DIR}/tolvane-record
    VERBATIM)
tolvane_manual_page(Tolvane $<TARGET_FILE:Tolvane> Tolvane)
tolvane_manual_page(tolvane-record ${TOLVANE_MAN_DIR}/tolvane-record "tolvane;${TOLVANE_MAN_DIR}/tolvane-record")
add_custom_target(tolvane-manual-pages ALL DEPENDS ${TOLVANE_MAN_DIR}/Tolvane.1 ${TOLVANE_MAN_DIR}/tolvane-record.1)
