#pragma once

// How many times the calling thread has asked the system for a file's size or moved a file
// position (statx, fstat, lseek) so far. The test program counts these calls by standing in
// front of the C library's functions, which it then calls as they are.

namespace FileCallCount {

long long SoFar();

} // namespace FileCallCount
