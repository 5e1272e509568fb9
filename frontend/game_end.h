// Game-end adjudication.
#pragma once

extern int game_over;   // 1 once a result line has been printed, until the next setup
