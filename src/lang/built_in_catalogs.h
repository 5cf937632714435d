#pragma once

// The catalogs compiled into the program from po/*.po (a generated source).

#include <string_view>
#include <vector>

struct BuiltInCatalog {
    // The file's stem: "en" for po/en.po.
    std::string_view code;
    std::string_view text;
};

// In the order of their codes.
std::vector<BuiltInCatalog> BuiltInCatalogs();
