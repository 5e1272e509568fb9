// The name the engine gives itself: in the banner, and to a GUI in the xboard
// feature line and the UCI identity.
#pragma once

constexpr const char *ENGINE_NAME = "Kestrun v.4.66 QB";
