// The xboard protocol driver.
#pragma once

extern int ponder_pending;   // 1 after an engine move until one ponder search has run

void run_xboard();
