// Entry point of the Windows test programs. Their output goes out with bare line feeds, as
// on Linux, so that the test logs read the same on both.
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include <gtest/gtest.h>

#include "helpers/test_watchdog.h"

int main(int argc, char** argv) {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    ::testing::InitGoogleTest(&argc, argv);
    return tovrin::test::run_all_tests_watched();
}
