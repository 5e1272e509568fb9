// Playing below full strength, for people who want a game they can win: a
// shallow search that scores every root move, then a choice among the best of
// them weighted by how much worse each is than the best. The weaker the level,
// the shallower the search and the larger the losses it will accept.
#pragma once

#include <cstdint>

#include "board/position.h"

constexpr int ELO_MIN = 1350;    // the lowest level, on the rating scale of the anchor it was measured against
constexpr int ELO_MAX = 2000;    // full strength on that scale
constexpr int SKILL_MAX = 20;    // Skill Level at full strength
constexpr int SEED_MAX = 2147483647;

// Settings, changed by the drivers' options.
extern int limit_strength;   // 1: play at strength_elo
extern int strength_elo;     // ELO_MIN .. ELO_MAX
extern int skill_level;      // 0 .. SKILL_MAX; below SKILL_MAX it weakens the play on its own
extern int strength_seed;    // 0: a seed from the clock, new every run; else the choices repeat

// The rating the engine plays at: 0 for full strength. limit_strength with
// strength_elo comes first; else a skill level below SKILL_MAX. ELO_MAX is
// full strength.
int playing_elo();

// The rating a skill level stands for: 0 .. SKILL_MAX spread evenly over
// ELO_MIN .. ELO_MAX.
int elo_of_skill(int level);

// What a level does: the deepest iteration, the nodes after which no new
// iteration or root move is started, and the score loss (centipawns) at which
// a move is chosen e times less often than the best one.
struct StrengthLevel {
    int depth;
    int64_t nodes;
    int spread;
};
StrengthLevel level_for_elo(int elo);

// The pick among scored root moves: index into scores (count >= 1) chosen
// with weights exp(-(best - score) / spread), by the random number r (any
// 64-bit value). A mate found is always played, moves far below the best
// never are.
int choose_scored_move(const int *scores, int count, int spread, uint64_t r);

// The search of a weakened level from the current position, which has a legal
// move; set_up_search must have run. Returns the move to play (never no_move),
// and leaves it at the start of row 0 of the principal variation.
Move search_at_strength(int elo);
