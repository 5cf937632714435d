/*
 * Holds the particle table and hands out its slots, wrapping a group's cursor only on the spawn
 * after slot 499.
 */
#include "enemies/particles.h"

ParticleGroupsTable ParticleGroups;

int SpawnParticle(int group, Vec3 position, int life) {
    ParticleGroupsTable& p = ParticleGroups;
    if (p.nextSlot[group] >= ParticleGroupsTable::kSlots) {
        p.nextSlot[group] = 0;
    }
    const int slot = p.nextSlot[group];
    p.position[group][slot] = position;
    p.life[group][slot] = life;
    // Clears what the slot's previous particle left.
    p.velocity[group][slot] = Vec3{};
    p.nextSlot[group] += 1;
    return slot;
}
