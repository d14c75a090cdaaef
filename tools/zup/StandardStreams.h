#pragma once

namespace zup {

// Writes out standard output before a message on standard error, so that the two keep their
// order on a terminal; a failure is remembered for FinishStandardStreams.
void FlushOutput();

// Writes out standard output and standard error; when either could not be written completely
// (a full disk, a closed pipe, /dev/full) says so on standard error if it still can and returns
// false, so that a script never takes a cut listing for a whole one.
bool FinishStandardStreams();

}  // namespace zup
