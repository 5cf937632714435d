/*
 * Holds the single boss table that flight and weapons code both update.
 */
#include "stage/boss.h"

BossUnitTable BossUnit;
