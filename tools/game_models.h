#pragma once

// The game's five models as Metasequoia text documents. The media/*.mqo
// files are this output, committed, so a change here shows up as a change
// of those files.

#include <string>
#include <vector>

struct ModelDocument {
    std::string fileName;  // "fighter1.mqo"
    std::string text;
};

// The same bytes on every run.
std::vector<ModelDocument> BuildGameModels();
