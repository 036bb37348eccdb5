# Every program and module is built with the hardening Debian 12 gives its packages
# (dpkg-buildflags with hardening=+all): the stack protector, the fortified C library functions
# where the compiler optimises, and read-only relocations bound at once; position-independent
# executables are the compiler's default. Sanitizer builds bring their own checks, with which
# fortified functions do not mix.
option(TOLVANE_HARDENING "Build with the distribution's hardening flags" ON)

# Whether the compiler optimises under the build type `config`: as for the compiler, the last -O
# option of the flags it gets decides, and none is -O0.
function(tolvane_optimises config result)
    string(TOUPPER "${config}" type)
    string(REGEX MATCHALL "(^| )-O[^ ]*" levels " ${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${type}}")
    set(optimises OFF)
    if(levels)
        list(GET levels -1 level)
        if(NOT level MATCHES "-O0$")
            set(optimises ON)
        endif()
    endif()
    set(${result} ${optimises} PARENT_SCOPE)
endfunction()

if(TOLVANE_HARDENING AND NOT TOLVANE_SANITIZE)
    add_compile_options(-fstack-protector-strong)
    # glibc fortifies only optimised code, and says so in a warning for code that is not (a Debug
    # build, or one without a build type): every build type that optimises, whichever -O it uses.
    get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
    if(multi_config)
        set(fortified)
        foreach(config IN LISTS CMAKE_CONFIGURATION_TYPES)
            tolvane_optimises("${config}" optimises)
            if(optimises)
                list(APPEND fortified ${config})
            endif()
        endforeach()
        if(fortified)
            list(JOIN fortified "," fortified)
            add_compile_definitions($<$<CONFIG:${fortified}>:_FORTIFY_SOURCE=2>)
        endif()
    else()
        tolvane_optimises("${CMAKE_BUILD_TYPE}" optimises)
        if(optimises)
            add_compile_definitions(_FORTIFY_SOURCE=2)
        endif()
    endif()
    add_link_options(-Wl,-z,relro,-z,now)
endif()
