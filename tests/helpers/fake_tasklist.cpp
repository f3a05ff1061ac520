// Stands in for Windows' tasklist in the Windows backend tests, started by its full path: it
// prints a canned CSV listing.
//   TOVRIN_FAKE_TASKLIST_PID   also list this PID, as "tovrin_windows_tests.exe"
//   TOVRIN_FAKE_TASKLIST_EXIT  exit with this status instead
#include <cstdio>
#include <cstdlib>

int main() {
    if (const char* code = std::getenv("TOVRIN_FAKE_TASKLIST_EXIT")) return std::atoi(code);
    // Raw bytes on stdout: no line-end translation.
    std::fputs("\"System Idle Process\",\"0\",\"Services\",\"0\",\"8 K\"\r\n"
               "\"System\",\"4\",\"Services\",\"0\",\"9\xff" "876 K\"\r\n"
               "\"a,b.exe\",\"1234\",\"Console\",\"1\",\"12,345 K\"\r\n"
               "\"short.exe\",\"77\",\"Console\"\r\n"
               "\"notepad.exe\",\"x\",\"Console\",\"1\",\"5 K\"\r\n",
               stdout);
    if (const char* pid = std::getenv("TOVRIN_FAKE_TASKLIST_PID"))
        std::printf("\"tovrin_windows_tests.exe\",\"%s\",\"Console\",\"1\",\"2 048 K\"\r\n", pid);
    return 0;
}
