// Loading the Rebel book files.
#pragma once

extern int book_loaded;

void load_rebel_book();
void free_rebel_book();
