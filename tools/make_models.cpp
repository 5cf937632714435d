// Writes the game's five models as Metasequoia text files:
//   make_models <output media dir>
// The shapes are built in game_models.cpp; the output depends only on that
// file, so media/*.mqo can be regenerated and compared.

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "game_models.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_models <output media dir>\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    for (const ModelDocument& model : BuildGameModels()) {
        const std::filesystem::path path = dir / model.fileName;
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(model.text.data(), std::streamsize(model.text.size()));
        if (!file) {
            std::fprintf(stderr, "make_models: cannot write %s\n", path.string().c_str());
            return 1;
        }
    }
    return 0;
}
