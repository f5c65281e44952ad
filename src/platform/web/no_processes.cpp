// A web page cannot start programs. The desktop's "open in the system browser" path names
// posix_spawnp, which the page's C library lacks; here it fails as a system without process
// creation does (the page sets its own address handler, so this is never reached in practice).
#include <spawn.h>

#include <cerrno>

extern "C" int posix_spawnp(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*,
                            char* const[], char* const[]) {
    return ENOSYS;
}
