/*
 * Holds recorded operations in one list that outlasts the recording switch: turning recording off
 * keeps the entries already there.
 */
#include <vector>

#include "platform/kit_internal.h"

namespace kit {
namespace {

std::vector<KitOp> ops;

}  // namespace

bool recordingOps = false;

void TraceStart() { ops.clear(); }

void AppendOp(const char* name, std::initializer_list<double> args, std::string_view text) {
    ops.push_back(KitOp{name, std::vector<double>(args), std::string(text)});
}

}  // namespace kit

void KitTestRecord(bool on) { kit::recordingOps = on; }

// Refers to the live list, so later appends and clears show through it.
const std::vector<KitOp>& KitTestOps() { return kit::ops; }

void KitTestClearOps() { kit::ops.clear(); }
