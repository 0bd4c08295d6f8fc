// Streams that a test feeds from a thread of its own while the loader reads
// them: pipes and FIFOs written in steps, the reader's blocking calls cut
// short by a signal whose handler does not ask for restarts, and the reader's
// state read from /proc while it waits.

#ifndef TGALOAD_TESTS_STREAM_FEEDER_H
#define TGALOAD_TESTS_STREAM_FEEDER_H

#include <pthread.h>
#include <signal.h>
#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

#include "tga_writer.h"

// The thread that reads, as the feeding thread sees it. The reader makes the
// record on its own thread (readerOnThisThread) and sets `done` once its call
// has returned, so that a feeder never waits for a reader that has given up.
struct Reader {
  pthread_t thread;
  pid_t tid;
  std::atomic<bool> done;
};

// Fills in `reader` for the calling thread, not done.
void readerOnThisThread(Reader& reader);

// The handler that was in place before installInterruptingHandler.
struct SavedHandler {
  struct sigaction previous;
};

// Installs a do-nothing handler for the interrupting signal (SIGUSR1)
// without SA_RESTART, so that a blocking open or read it arrives in fails
// with EINTR. restoreHandler puts the earlier one back.
SavedHandler installInterruptingHandler();
void restoreHandler(const SavedHandler& saved);

// True once the reader sits blocked in the system call `number` (SYS_read,
// SYS_poll), as /proc/self/task/<tid>/syscall shows it; false when the
// reader is done first or a minute passes.
bool waitUntilBlockedIn(const Reader& reader, long number);

// True once the reader is done; false when a minute passes first.
bool waitUntilDone(const Reader& reader);

// Waits until the reader is done (false) or sits blocked in a read while
// nothing written to the pipe or FIFO `fd` is left unread (true): it waits
// for more than was sent. False too when a minute passes.
bool waitsForMore(const Reader& reader, int fd);

// `times` times: waits until the reader is blocked in the system call
// `number`, sends it the interrupting signal and waits until the handler has
// run. False, at once, when the reader is not found blocked there.
bool interruptBlockedCall(const Reader& reader, long number, int times);

// How many times the interrupting handler has run in this process.
int interruptionsHandled();

// A new FIFO in the fixture directory; its path, or "" on failure.
std::string makeFifo(const std::string& name);

// Opens the FIFO at `path` for writing once a reader has opened it; -1 when
// the reader is done first (it will never open it) or a minute passes.
int openFifoForWriting(const std::string& path, const Reader& reader);

// The two ends of a pipe, -1 when it could not be made.
struct Pipe {
  int readEnd;
  int writeEnd;
};

// A pipe whose buffer holds at least `capacity` bytes (the kernel's default
// is 64 KiB).
Pipe openPipe(std::size_t capacity = 0);

// The read end of a pipe that already holds `bytes` and has no writer left;
// -1 on failure. `bytes` must fit in a pipe of 1 MiB.
int pipeHolding(const Bytes& bytes);

// The name under which a process's descriptor `fd` opens anew:
// "/proc/self/fd/<fd>".
std::string descriptorPath(int fd);

// Writes bytes [from, to) of `bytes` to `fd`, taking up short writes; false
// when a write fails (the reader went away: SIGPIPE is blocked on the
// calling thread).
bool writeRange(int fd, const Bytes& bytes, std::size_t from, std::size_t to);

// Blocks SIGPIPE on the calling thread, so a write to a stream whose reader
// has gone fails instead of ending the process.
void ignoreBrokenPipes();

// Feeds `bytes` to `fd` in pieces that end at each of `pauses` (ascending
// offsets), then the rest; after each piece, while the reader is blocked
// reading, interrupts that read `interruptions` times. Closes `fd`. False
// when a write fails or the reader was not found blocked where expected.
bool feedWithInterruptions(int fd, const Bytes& bytes,
                           const std::vector<std::size_t>& pauses,
                           int interruptions, const Reader& reader);

#endif  // TGALOAD_TESTS_STREAM_FEEDER_H
