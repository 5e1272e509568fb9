// Attack detection straight on the board arrays.
#pragma once

// 1 when a piece of the opponent of `defender` attacks `sq`, else 0. The content of
// the square itself does not matter.
int is_attacked(int sq, int defender);
