# Every library comes from a Debian package (scripts/deps installs them).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3.10 REQUIRED)

pkg_check_modules(PULSE REQUIRED IMPORTED_TARGET libpulse)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswresample libavutil)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc icu-i18n)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(SYSTEMD REQUIRED IMPORTED_TARGET libsystemd)
pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)
# Comes with libsecret; the core uses its URI escaping.
pkg_check_modules(GLIB REQUIRED IMPORTED_TARGET glib-2.0)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(TAGLIB REQUIRED IMPORTED_TARGET taglib)

# The windowed application: Qt Widgets, and the Roboto faces it embeds in place of the display and
# system fonts.
find_package(Qt6 6.4 REQUIRED COMPONENTS Widgets)
# The global hot key grabs its key from the X server itself.
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
# The start reads the font configuration while Qt connects to the display.
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
set(TOLVANE_ROBOTO_DIR /usr/share/fonts/truetype/roboto/unhinted)
foreach(face Roboto-Regular Roboto-Medium Roboto-Bold RobotoCondensed-Bold)
    find_file(TOLVANE_FONT_${face} ${face}.ttf
        PATHS ${TOLVANE_ROBOTO_DIR} ${TOLVANE_ROBOTO_DIR}/RobotoTTF NO_DEFAULT_PATH REQUIRED)
    list(APPEND TOLVANE_FONT_FILES ${TOLVANE_FONT_${face}})
endforeach()

if(TOLVANE_BUILD_TESTS OR TOLVANE_BUILD_BENCH)
    pkg_check_modules(EBUR128 REQUIRED IMPORTED_TARGET libebur128)
endif()
if(TOLVANE_BUILD_TESTS)
    find_package(GTest REQUIRED)
    pkg_check_modules(OPENSSL REQUIRED IMPORTED_TARGET openssl)
    # Debian builds cpp-httplib as a library beside its header, with TLS and compression on; the
    # test servers must use the same definitions.
    pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
    # The keyring fixture waits for the Secret Service on its private bus through GIO.
    pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0)
endif()
