#pragma once

#include <cstdint>

#include "platform/kit.h"

// A key counts as newly pressed when it is down and its latch is 0, the
// latch holding the key's state at the end of the previous pass.
bool KeyNewlyPressed(KitKey key, std::int32_t latch);
// The latch becomes 1 when its key is seen down and 0 when seen up.
void UpdateKeyLatch(std::int32_t& latch, KitKey key);

// Esc's latch in play, outside the game's tables like the key itself; a
// replay carries it.
std::int32_t EscapeLatch();
void SetEscapeLatch(std::int32_t latch);
