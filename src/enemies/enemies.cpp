#include "enemies/enemies.h"

EnemyTable Enemy;
