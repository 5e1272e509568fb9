// Units the engine counts in.
#pragma once

constexpr int MS_PER_SECOND = 1000;
constexpr int BYTES_PER_MEGABYTE = 1 << 20;
