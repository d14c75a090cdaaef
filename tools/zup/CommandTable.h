#pragma once

#include <string>
#include <vector>

#include "tools/zup/ZupOptions.h"

namespace zup {

// One command of zup: what it is called, how it is used (the only copy of that text) and what
// runs it.
struct CommandEntry {
    Command command;
    const char* name;
    const char* usage;                   // the words after "zup"
    const char* summary;                 // the paragraph of --help, options included
    int (*run)(const Options& options);  // returns the exit status
};

const std::vector<CommandEntry>& Commands();
// Null for an unknown name.
const CommandEntry* FindCommand(const std::string& name);
const CommandEntry* FindCommand(Command command);

// The short usage shown after a usage error, and the full one of --help.
std::string ShortUsage();
std::string FullUsage();

}  // namespace zup
