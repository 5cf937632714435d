#pragma once

// What a game carries over from what came before it. A new game frees every
// slot and sets the per-kind values, but leaves the session (frame counter,
// latches, difficulty), the camera, which eases on from where the last frame
// left it, the ship's and the boss's other fields, the last tally, the stage
// script's scratch values, each enemy slot's attack step and frame and each
// shot slot's target, which a spawn does not reset: the fields that
// state/table_fields.h marks carried. A replay stores these field by field,
// as text that reads back to the same bits.

#include <string>
#include <string_view>

// `set <Table>.<field> <value> ...` lines, one a field, each ending in a
// newline. Floats in shortest round-trip form, vectors as x y z, arrays
// flattened in index order.
std::string FormatCarriedTables();

// One `<Table>.<field> <value> ...` (the text after `set `): empty when it
// names a carried field and holds its values, each one a value play can give
// that field (an index inside its table, a divisor that is not zero, a
// finite number within bounds); else the field's name and what is wrong
// with it.
std::string CheckCarriedField(std::string_view line);
// The same, putting the values into the live table when they pass.
std::string ApplyCarriedField(std::string_view line);
