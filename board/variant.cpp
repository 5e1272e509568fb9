/*
 * Sets the variant's code and its stored name together, from either one.
 */
#include "board/variant.h"

#include <cstdio>
#include <cstring>

char variant_name[VARIANT_NAME_SIZE] = "normal";
Variant game_variant = VARIANT_NORMAL;

void set_variant(Variant v) {
    game_variant = v;
    snprintf(variant_name, sizeof variant_name, "%s", VARIANT_NAMES[v]);
}

void set_variant_name(const char *name) {
    snprintf(variant_name, sizeof variant_name, "%s", name);
    // Stands when the loop finds no match; the comparison is case-sensitive, so Normal stays
    // VARIANT_OTHER.
    game_variant = VARIANT_OTHER;
    for (int v = VARIANT_NORMAL; v < VARIANT_OTHER; v++)
        if (strcmp(variant_name, VARIANT_NAMES[v]) == 0) game_variant = Variant(v);
}
