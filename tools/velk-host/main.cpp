#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc < 2 || std::strcmp(argv[1], "info") == 0) {
        std::printf("velk-host\n");
        return 0;
    }
    std::fprintf(stderr, "velk-host: unknown command '%s'\n", argv[1]);
    return 2;
}
