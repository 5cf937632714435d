#include "enemies/enemy_bullets.h"

EnemyBulletTable EnemyBullet;
