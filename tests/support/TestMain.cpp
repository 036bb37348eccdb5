// Every test process gets a fresh HOME, XDG folders and TMPDIR, so no test ever touches the
// developer's own files, preferences or sound server.

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    tolvane::test::isolateEnvironment();
    const int result = RUN_ALL_TESTS();
    tolvane::test::removeIsolatedEnvironment();
    return result;
}
