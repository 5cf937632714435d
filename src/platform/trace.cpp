#include <vector>

#include "platform/kit_internal.h"

namespace kit {
namespace {

bool recording = false;
std::vector<KitOp> ops;

}  // namespace

bool Recording() { return recording; }

void Record(const char* name, std::initializer_list<double> args, std::string_view text) {
    if (recording) {
        ops.push_back(KitOp{name, std::vector<double>(args), std::string(text)});
    }
}

}  // namespace kit

void KitTestRecord(bool on) { kit::recording = on; }

const std::vector<KitOp>& KitTestOps() { return kit::ops; }

void KitTestClearOps() { kit::ops.clear(); }
