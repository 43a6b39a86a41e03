// No system header that declares these functions is included here: the definitions below
// take their place for the whole test program, and only count.

#include "FileCallCount.h"

#include <dlfcn.h>
#include <sys/types.h>

namespace {

thread_local long long calls = 0;

template <typename Function>
Function next(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

long long FileCallCount::SoFar()
{
    return calls;
}

extern "C" {

int statx(int dirfd, const char* path, int flags, unsigned int mask, void* buffer)
{
    using Function = int (*)(int, const char*, int, unsigned int, void*);
    static const Function real = next<Function>("statx");
    ++calls;
    return real(dirfd, path, flags, mask, buffer);
}

int fstat64(int fd, void* buffer)
{
    using Function = int (*)(int, void*);
    static const Function real = next<Function>("fstat64");
    ++calls;
    return real(fd, buffer);
}

off_t lseek64(int fd, off_t offset, int whence)
{
    using Function = off_t (*)(int, off_t, int);
    static const Function real = next<Function>("lseek64");
    ++calls;
    return real(fd, offset, whence);
}

off_t lseek(int fd, off_t offset, int whence)
{
    return lseek64(fd, offset, whence);
}

} // extern "C"
