# Every program and module is built with the hardening Debian 12 gives its packages
# (dpkg-buildflags with hardening=+all): the stack protector, the fortified C library functions
# where the compiler optimises, and read-only relocations bound at once; position-independent
# executables are the compiler's default. Sanitizer builds bring their own checks, with which
# fortified functions do not mix.
option(TOLVANE_HARDENING "Build with the distribution's hardening flags" ON)

if(TOLVANE_HARDENING AND NOT TOLVANE_SANITIZE)
    add_compile_options(-fstack-protector-strong)
    # glibc fortifies only optimised code, and says so in a warning for code that is not (a Debug
    # build, or one without a build type).
    add_compile_definitions($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
    add_link_options(-Wl,-z,relro,-z,now)
endif()
