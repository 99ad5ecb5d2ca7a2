// The machine's menu in one place: the command list of its description, whose
// entry k arrives as command k, and the items of its "/Video" submenu, whose
// item k arrives as command 256 + k (the table in Commands.cpp). Everything
// that names a command or an item takes it from here.
#pragma once

#include <cstdint>

// Entry 0 is the submenu (its items come from GetSubMenu, as submenu 0).
constexpr char kCommandList[] = "/Video\nDisplay\nAbout";

// The number of the command list's entry `label`: its line, counted from 0; -1 if none.
constexpr int32_t CommandNumber(const char* list, const char* label) {
    int32_t entry = 0;
    for (const char* line = list;; ++entry) {
        const char* c = line;
        const char* l = label;
        while (*l && *c == *l) ++c, ++l;
        if (!*l && (*c == '\n' || !*c)) return entry;
        while (*c && *c != '\n') ++c;
        if (!*c) return -1;
        line = c + 1;
    }
}

constexpr int32_t kVideoSubMenu = 0;
constexpr int32_t kDisplayCommand = CommandNumber(kCommandList, "Display");
constexpr int32_t kAboutCommand = CommandNumber(kCommandList, "About");
constexpr int32_t kFirstVideoItem = 256;  // item k of "/Video" arrives as 256 + k
static_assert(CommandNumber(kCommandList, "/Video") == 0 && kDisplayCommand == 1 && kAboutCommand == 2,
              "the host's numbers: /Video is entry 0, Display command 1, About command 2");
