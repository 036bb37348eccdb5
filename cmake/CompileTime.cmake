# Most files share most of their headers and the templates those instantiate (Qt, the JSON
# library, the model with its fakes, GoogleTest): compiled a few at a time, each batch reads and
# generates them once, which more than halves the compile time. A file whose helpers clash with a
# neighbour's in a batch stays out of the batches (SKIP_UNITY_BUILD_INCLUSION).
option(TOLVANE_UNITY_BUILD "Compile the libraries and the test suites in batches of files" ON)

function(tolvane_batch_compile target)
    if(TOLVANE_UNITY_BUILD)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
        # In a batch every file but the first counts as a header, so a fixture in an anonymous
        # namespace draws this warning though each is still used by its own file alone.
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
endfunction()
