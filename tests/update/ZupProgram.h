#pragma once

#include <string>
#include <vector>

#include "tests/support/Subprocess.h"

namespace fixture {

// zup of this build (through the emulator in a cross build), with its output collected.
inline testsupport::ProcessResult Zup(const std::vector<std::string>& args) {
    return testsupport::RunProgram("zup", args);
}

}  // namespace fixture
