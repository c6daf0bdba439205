// Screenshots: what the window shows, as a PNG in the person's Pictures
// folder (XDG_PICTURES_DIR from user-dirs.dirs, else ~/Pictures if it
// exists, else the current folder), named from the local time.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

// The folder screenshots go to, without a trailing slash ("." for the current one).
std::string screenshot_folder();

// afterglow-YYYYMMDD-HHMMSS.png for the local time `when`.
std::string screenshot_name(std::time_t when);

// Writes 0x00RRGGBB pixels (`width` x `height`, rows following one another)
// as a PNG: under a temporary name first, renamed when whole. Returns false
// with a message naming the file when it cannot.
bool screenshot_write(const std::string& path, const uint32_t* pixels, int width, int height, std::string& error);
