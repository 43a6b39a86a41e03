#pragma once

// What every fuzz target shares: a process set up like the tests' (offscreen application,
// private program and XDG folders, every question answered by a script, status texts
// dropped), and a reader that takes the fuzzer's bytes apart into choices and chunks.

#include <cstddef>
#include <cstdint>
#include <QByteArray>
#include <QString>

namespace fuzz {

// Ends the process with the broken expectation: the fuzzer keeps the input as a crash.
[[noreturn]] void fail(const char* expectation, const char* file, int line);

#define FUZZ_CHECK(expectation)                                                                    \
    ((expectation) ? void(0) : fuzz::fail(#expectation, __FILE__, __LINE__))

// Once per process: the application and the private folders. Every run: a fresh script for
// the questions (each answered with `answer`), so nothing asked piles up between runs.
void beginRun(int answer = 2);

// The private folder every target writes below; it lies outside any folder of the user's.
QString scratchFolder();

// True when everything below `root` lies strictly inside it (no symbolic link), a root in
// scratchFolder() + "/work" is alone there, and the scratch folder holds only the folders
// the process made: nothing was written outside the root.
bool onlyInside(const QString& root);

// Empties a folder below the scratch folder (made when missing).
void emptyFolder(const QString& path);

// Reads the data file at `path`, which holds `bytes`, within limits scaled down to the
// fuzzer's sizes (from `choice`), and checks what the size ceiling must keep: the head read
// is whole lines of the file within the limits, all of it when it fits; a file cut to them is
// kept aside whole, and that copy stays as it was when the file is saved again.
void checkDataFileHead(const QString& path, const QByteArray& bytes, uint8_t choice);

// Takes the fuzzer's bytes apart from the front: single choices, and chunks whose length is
// given by a byte before them. What runs out reads as zero or empty.
class Input
{
public:
    Input(const uint8_t* data, size_t size)
        : m_bytes(reinterpret_cast<const char*>(data), qsizetype(size))
    {
    }

    bool atEnd() const { return m_pos >= m_bytes.size(); }
    uint8_t byte();
    // A chunk of up to 255 bytes (its length first); `lengthShift` scales the length up.
    QByteArray chunk(int lengthShift = 0);
    QByteArray rest();
    // An arrival: a chunk, or, where the chunk's length is 0, a flood of the next byte's
    // number of 32 KiB blocks, so that bounds far beyond the fuzzer's input size are reached.
    QByteArray arrival(int lengthShift = 0);

private:
    QByteArray m_bytes;
    qsizetype m_pos = 0;
};

} // namespace fuzz
