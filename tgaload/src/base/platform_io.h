// The operating system's part of reading a file, behind one small
// interface: POSIX calls in platform_io_posix.cpp, Windows calls in
// platform_io_windows.cpp, the build choosing one (as it chooses the pixel
// memory of pixel_allocation.h). A file is a C runtime descriptor on both.

#ifndef TGALOAD_SRC_BASE_PLATFORM_IO_H
#define TGALOAD_SRC_BASE_PLATFORM_IO_H

#include <cstddef>
#include <cstdint>

namespace tgaload_detail {

// Opens the file at `path`, a UTF-8 name on every system, for reading only,
// so that programs the process starts do not inherit it; an open cut short
// by a signal is taken up again. -1 when it cannot be opened, or names a
// directory. `size` gets the size of a regular file that reports one above
// 0, else -1 (a pipe, a terminal, a Linux /proc file, which reports 0 yet
// holds data).
// Not a cancellation point, and it does not wait: a FIFO with no writer
// opens at once, and waitForWriter waits for one. A cancel acted on in a
// blocking open would unwind with the new descriptor owned by nobody; the
// caller hands it to its owner before its next cancellation point.
int openFileForReading(const char* path, std::int64_t& size);

// Waits until a FIFO that openFileForReading opened has bytes to read or a
// writer that has come and closed its end (the first read then finds the
// end of the data), as a blocking open and read would; returns at once for
// anything else. A cancellation point where it waits (POSIX poll); Windows
// opens no pipe without its writer, so there it returns at once.
void waitForWriter(int descriptor);

// Reads up to `count` bytes into `out`; fewer only at the end of the data or
// on a read error. A read cut short by a signal is taken up again.
std::size_t readFromFile(int descriptor, void* out, std::size_t count);

// Reads up to `count` bytes at `offset` of the file, leaving its position
// where it was; fewer only at the end of the file or on a read error.
std::size_t readFromFileAt(int descriptor, void* out, std::size_t count,
                           std::uint64_t offset);

// Moves the position `count` bytes on (past the end is allowed); false, with
// nothing moved, when the file has no position (a pipe).
bool seekForward(int descriptor, std::uint64_t count);

// True when the file has a position (a pipe, a FIFO or a terminal has none).
bool hasPosition(int descriptor);

// Closes what openFileForReading opened. Not a cancellation point: a cancel
// acted on here could leave the descriptor open, or, inside an owner's
// destructor, end the process.
void closeFile(int descriptor);

}  // namespace tgaload_detail

#endif
