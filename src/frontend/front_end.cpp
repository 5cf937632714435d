#include "frontend/front_end.h"

#include "app/game_session.h"

// Until the title and menu screens exist, play begins at once.
int RunFrontEnd() {
    GameSession.fadeLevel = 255;
    GameSession.stage = 1;
    return 0;
}
