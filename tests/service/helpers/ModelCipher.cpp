// model_cipher IN OUT: enciphers a plain model file the way the shipped ones are, for the
// model packages the scripted tests put into the service's data folder.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "data/BuildSettings.h"
#include "data/Cryptor.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: model_cipher IN OUT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string plain((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream out(argv[2], std::ios::binary);
    out << Cryptor::encryptAES128(BuildSettings::kValueKey, plain);
    return in && out ? 0 : 1;
}
