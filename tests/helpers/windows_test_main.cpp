// Entry point of the Windows test programs. Their output goes out with bare line feeds, as
// on Linux: ctest reads test names from --gtest_list_tests, and a carriage return left at the
// end of a line would become part of a name.
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
