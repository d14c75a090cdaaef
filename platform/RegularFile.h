#pragma once

#include <cstdio>

namespace platform {

// Opens a regular file for reading, as the operating system names it: a final link is not
// followed and the open never waits (a FIFO or a device node would block, or read hardware). The
// kind is checked on the open descriptor, so nothing can be swapped in between. Null with errno
// set (ELOOP for a link, EINVAL for anything not a regular file) otherwise.
FILE* OpenRegularNoFollow(const char* path);

}  // namespace platform
