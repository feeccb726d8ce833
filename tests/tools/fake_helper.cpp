// fake-helper MODE [LOG] -resize W% H% FILE: stands in for the resize helper in tests.
//   sleep        sleeps for ever
//   spawn-spin   starts a grandchild that sleeps, then spins
//   allocate     allocates memory until it is refused
//   record LOG   appends its arguments to LOG, one per line, then a blank line, and exits 0
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char* argv[]) {
    if (argc < 2) return 2;
    const char* mode = argv[1];
    if (std::strcmp(mode, "sleep") == 0) {
        for (;;) ::pause();
    }
    if (std::strcmp(mode, "spawn-spin") == 0) {
        if (::fork() == 0) {
            for (;;) ::pause();
        }
        volatile unsigned long spins = 0;
        for (;;) spins = spins + 1;
    }
    if (std::strcmp(mode, "allocate") == 0) {
        std::vector<void*> blocks;
        for (;;) {
            void* block = std::malloc(64 << 20);
            if (!block) return 7;
            std::memset(block, 1, 4096);
            blocks.push_back(block);
        }
    }
    if (std::strcmp(mode, "record") == 0 && argc >= 3) {
        FILE* log = std::fopen(argv[2], "a");
        if (!log) return 3;
        for (int i = 3; i < argc; ++i) std::fprintf(log, "%s\n", argv[i]);
        std::fprintf(log, "\n");
        std::fclose(log);
        return 0;
    }
    return 2;
}
