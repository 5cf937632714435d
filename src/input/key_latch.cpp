/*
 * A press is new only while its latch is still 0, so test the key before updating the latch.
 */
#include "input/key_latch.h"

bool KeyNewlyPressed(KitKey key, std::int32_t latch) { return KitKeyDown(key) != 0 && latch == 0; }

void UpdateKeyLatch(std::int32_t& latch, KitKey key) { latch = KitKeyDown(key) != 0 ? 1 : 0; }

namespace {

std::int32_t escapeLatch = 0;

}  // namespace

std::int32_t EscapeLatch() { return escapeLatch; }

void SetEscapeLatch(std::int32_t latch) { escapeLatch = latch; }
