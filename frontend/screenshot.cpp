/*
 * Picks where a screenshot goes, names it from the local time and writes it as a PNG.
 * screenshot_folder tries the pictures folder named in user-dirs.dirs, then ~/Pictures, then the
 * current folder, and takes each only if it is an existing directory. screenshot_write writes to a
 * temporary file named after the target and the process id. It moves that file over the path with
 * file_replace only after the PNG writer and fclose both succeed, and removes it on any failure. A
 * build without AFTERGLOW_FRONTEND_PNG always fails with a message.
 */
#include "frontend/screenshot.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "frontend/file_replace.h"
#ifdef AFTERGLOW_FRONTEND_PNG
#include "tools/png/png.h"
#endif

namespace {

// The error_code overload keeps a missing or unreadable path from throwing; such a path just
// counts as not a folder. An empty path is refused before the filesystem is asked.
bool is_folder(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_directory(path, ec);
}

// XDG_PICTURES_DIR from user-dirs.dirs: a line XDG_PICTURES_DIR="$HOME/..."
// or with an absolute path; "" when there is none.
std::string pictures_from_user_dirs(const std::string& home) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // XDG_CONFIG_HOME is used only when absolute; otherwise HOME=/home/a gives
    // /home/a/.config/user-dirs.dirs.
    const std::string file =
        (config && config[0] == '/' ? std::string(config) : home + "/.config") + "/user-dirs.dirs";
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_PICTURES_DIR=";
        if (line.rfind(key, 0) != 0) continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        // Only a leading $HOME is expanded, so "$HOME/Pictures" becomes home + "/Pictures"; any
        // other variable leaves a value not starting with '/', which the next check rejects.
        if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
        if (value.empty() || value[0] != '/') return "";
        // The folder is the home folder itself when the person has no Pictures.
        if (value == home || value == home + "/") return "";
        return value;
    }
    return "";
}

}  // namespace

std::string screenshot_folder() {
    const char* home_env = std::getenv("HOME");
    const std::string home = home_env ? home_env : "";
    if (!home.empty()) {
        const std::string xdg = pictures_from_user_dirs(home);
        if (is_folder(xdg)) return xdg;
        if (is_folder(home + "/Pictures")) return home + "/Pictures";
    }
    return ".";
}

std::string screenshot_name(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char name[64];
    std::strftime(name, sizeof name, "afterglow-%Y%m%d-%H%M%S.png", &local);
    return name;
}

bool screenshot_write(const std::string& path, const uint32_t* pixels, int width, int height, std::string& error) {
#ifdef AFTERGLOW_FRONTEND_PNG
    const std::string temp = path + "." + std::to_string(static_cast<long>(getpid())) + ".tmp";
    FILE* out = std::fopen(temp.c_str(), "wb");
    if (!out) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    std::string why;
    bool ok = png_write_xrgb(out, pixels, width, height, width, why);
    // fclose can report a write error that buffering delayed; it replaces the reason only when the
    // PNG writer itself succeeded, so the first failure's reason is kept.
    if (std::fclose(out) != 0 && ok) {
        ok = false;
        why = std::strerror(errno);
    }
    if (ok && !file_replace(temp.c_str(), path.c_str())) {
        ok = false;
        why = std::strerror(errno);
    }
    if (!ok) {
        std::remove(temp.c_str());
        error = "cannot write " + path + ": " + why;
    }
    return ok;
#else
    (void)pixels, (void)width, (void)height;
    error = "cannot write " + path + ": this build has no PNG support";
    return false;
#endif
}
