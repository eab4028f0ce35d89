#include <cstdio>

int main() {
    std::fputs("konvertierung: das Fenster ist noch nicht gebaut.\n", stderr);
    return 1;
}
