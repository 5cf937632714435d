/*
 * Gives the program its single definition of these two global tables.
 */
#include "app/game_session.h"

GameSessionTable GameSession;
CameraRigTable CameraRig;
