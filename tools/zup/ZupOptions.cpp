/*
 * Turns argv into Options. ParseOptions first looks for -h or --help anywhere before "--", then
 * takes the first argument as the command or --version. The remaining arguments are split into
 * operands and options, and each option is checked against kOptions for that command. Values are
 * gathered by name, then ApplyCreate or ApplyOthers checks and copies them. Sign's required
 * options are checked, and TakeOperands fills the command's operand slots in order.
 */
#include "tools/zup/ZupOptions.h"

#include <cerrno>
#include <cstdlib>
#include <map>
#include <vector>

#include "tools/zup/CommandTable.h"

namespace zup {

namespace {

// An option a command takes: one with a value (stored as text, then checked) or a flag.
struct OptionRule {
    Command command;
    const char* name;
    bool valued;
};

// One row per command and option, so an option such as --ca is allowed only for the commands
// listed with it.
const OptionRule kOptions[] = {
    {Command::kCreate, "-o", true},
    {Command::kCreate, "--output", true},
    {Command::kCreate, "--type", true},
    {Command::kCreate, "--content-version", true},
    {Command::kCreate, "--compress", true},
    {Command::kCreate, "--large-threshold", true},
    {Command::kCreate, "--device-table", true},
    {Command::kList, "--json", false},
    {Command::kInfo, "--json", false},
    {Command::kInfo, "--ca", true},
    {Command::kVerify, "--ca", true},
    {Command::kExtract, "--ca", true},
    {Command::kExtract, "--skip-nodes", false},
    {Command::kSign, "--cert", true},
    {Command::kSign, "--key", true},
    {Command::kSign, "--chain", true},
};

const OptionRule* FindOption(Command command, const std::string& name) {
    for (const OptionRule& rule : kOptions) {
        if (rule.command == command && name == rule.name)
            return &rule;
    }
    return nullptr;
}

bool ParseNumber(const std::string& text, uint64_t max, uint64_t* value) {
    // Requiring a leading digit rejects the spaces and signs strtoull would accept, such as "-1",
    // which it would wrap to a huge value. "70000" with max 65535 fails at the range check.
    if (text.empty() || text[0] < '0' || text[0] > '9')
        return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v > max)
        return false;
    *value = v;
    return true;
}

using Values = std::map<std::string, std::string>;

bool ApplyCreate(const Values& values, Options* o, std::string* error) {
    uint64_t n = 0;
    // The map holds one value per name, the last given, and iterates names in sorted order.
    // "--output" sorts before "-o", so when both are given, -o wins.
    for (const auto& [name, v] : values) {
        if (name == "-o" || name == "--output") {
            o->output = v;
        } else if (name == "--type") {
            // The bundle type must be at least 1; the content version may be 0.
            if (!ParseNumber(v, 65535, &n) || n == 0) {
                *error = "--type must be 1 to 65535";
                return false;
            }
            o->bundleType = static_cast<uint16_t>(n);
        } else if (name == "--content-version") {
            if (!ParseNumber(v, 65535, &n)) {
                *error = "--content-version must be 0 to 65535";
                return false;
            }
            o->contentVersion = static_cast<uint16_t>(n);
        } else if (name == "--compress") {
            if (v != "lzo" && v != "none") {
                *error = "--compress must be lzo or none";
                return false;
            }
            o->lzo = v == "lzo";
        } else if (name == "--device-table") {
            o->deviceTable = v;
        } else if (name == "--large-threshold") {
            if (!ParseNumber(v, UINT32_MAX, &n)) {
                *error = "--large-threshold must be 0 to 4294967295 bytes";
                return false;
            }
            o->largeThreshold = static_cast<uint32_t>(n);
        }
    }
    if (o->output.empty()) {
        *error = "create needs -o OUT.zup";
        return false;
    }
    return true;
}

void ApplyOthers(const Values& values, Options* o) {
    const std::map<std::string, std::string*> texts = {
        {"--ca", &o->ca}, {"--cert", &o->cert}, {"--key", &o->key}, {"--chain", &o->chain}};
    const std::map<std::string, bool*> flags = {{"--json", &o->json},
                                                {"--skip-nodes", &o->skipNodes}};
    for (const auto& [name, v] : values) {
        // A flag is recorded with an empty value, so only its presence matters here.
        if (texts.count(name) != 0)
            *texts.at(name) = v;
        if (flags.count(name) != 0)
            *flags.at(name) = true;
    }
}

// The operands each command wants, in order.
bool TakeOperands(const std::string& command, const std::vector<std::string>& operands, Options* o,
                  std::string* error) {
    const std::map<Command, std::vector<std::string*>> wanted = {
        {Command::kCreate, {&o->rootDir}},
        {Command::kList, {&o->bundle}},
        {Command::kInfo, {&o->bundle}},
        {Command::kVerify, {&o->bundle}},
        {Command::kExtract, {&o->bundle, &o->destDir}},
        {Command::kSign, {&o->bundle}},
    };
    // Help and version have returned before this point, so only the listed commands reach the
    // lookup.
    const std::vector<std::string*>& slots = wanted.at(o->command);
    if (operands.size() != slots.size()) {
        *error = command + (o->command == Command::kCreate    ? " needs one ROOT"
                            : o->command == Command::kExtract ? " needs BUNDLE and DESTDIR"
                                                              : " needs one BUNDLE");
        return false;
    }
    for (size_t i = 0; i < slots.size(); ++i)
        *slots[i] = operands[i];
    return true;
}

}  // namespace

bool ParseOptions(int argc, char** argv, Options* o, std::string* error) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Help wins wherever it appears before "--", even after an unknown command or a bad option.
    for (const std::string& a : args) {
        if (a == "--")
            break;
        if (a == "--help" || a == "-h") {
            o->command = Command::kHelp;
            return true;
        }
    }
    if (args.empty()) {
        *error = "no command";
        return false;
    }
    const std::string command = args[0];
    if (command == "--version") {
        o->command = Command::kVersion;
        return true;
    }
    const CommandEntry* entry = FindCommand(command);
    if (entry == nullptr) {
        *error = "unknown command " + command;
        return false;
    }
    o->command = entry->command;
    Values values;
    std::vector<std::string> operands;
    bool optionsEnded = false;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A lone "-" is shorter than two characters and is taken as an operand.
        if (optionsEnded || a.size() < 2 || a[0] != '-') {
            operands.push_back(a);
            continue;
        }
        if (a == "--") {
            optionsEnded = true;
            continue;
        }
        // Only long options take "=value": "--type=3" gives name "--type" and value "3", whereas
        // "-o=x" stays whole and is reported as an unknown option.
        const size_t equals = a.rfind("--", 0) == 0 ? a.find('=') : std::string::npos;
        const std::string name = a.substr(0, equals);
        // -q is accepted for every command without a row in kOptions.
        if ((name == "-q" || name == "--quiet") && equals == std::string::npos) {
            o->quiet = true;
            continue;
        }
        const OptionRule* rule = FindOption(o->command, name);
        if (rule == nullptr) {
            *error = "unknown option " + name;
            return false;
        }
        if (!rule->valued) {
            if (equals != std::string::npos) {
                *error = name + " takes no value";
                return false;
            }
            values[name] = "";
            continue;
        }
        if (equals != std::string::npos) {
            values[name] = a.substr(equals + 1);
        } else if (i + 1 < args.size()) {
            // The next argument is taken as the value even if it starts with '-'.
            values[name] = args[++i];
        } else {
            values[name] = "";
        }
        // An empty value is refused whether it came from "--name=" or from a missing following
        // argument.
        if (values[name].empty()) {
            *error = name + " needs a value";
            return false;
        }
    }
    if (o->command == Command::kCreate) {
        if (!ApplyCreate(values, o, error))
            return false;
    } else {
        ApplyOthers(values, o);
    }
    // Checked after the values are applied, since the order of options is free.
    if (o->command == Command::kSign && (o->cert.empty() || o->key.empty())) {
        *error = "sign needs --cert CERT.pem and --key KEY.pem";
        return false;
    }
    return TakeOperands(command, operands, o, error);
}

}  // namespace zup
