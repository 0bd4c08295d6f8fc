// A file that replaces its destination whole or not at all: written under a
// temporary name beside the destination, then renamed over it. The
// platform's part of the writer, behind four calls. Of them, only the
// writes and the flush before the rename are cancellation points, and a
// thread cancelled there leaves the destination as it was once it has
// discarded the file (ReleaseOnExit<AtomicFile, discardAtomicFile>).

#ifndef TGALOAD_SRC_ENCODE_ATOMIC_FILE_H
#define TGALOAD_SRC_ENCODE_ATOMIC_FILE_H

#include <cstddef>

namespace tgaload_detail {

struct AtomicFile {
  const char* destination;  // the caller's path
  char* temporaryPath;      // heap, or null
  int descriptor;           // the temporary file, or -1
  bool created;             // whether the temporary file is ours to remove
  int folder;               // the destination's folder (POSIX), or -1
};

// Creates the temporary file for `destination` in its folder, exclusively
// and close-on-exec, with the owner, group and permission bits the
// destination has as far as the process may give them (0666 less the umask
// for a new one), all set before any byte is written. False, with nothing
// left behind, when the destination is a folder or not a regular file, or
// the file cannot be created.
bool beginAtomicFile(AtomicFile& file, const char* destination);

// Writes all `count` bytes, taking interrupted and partial writes up again.
bool writeAtomicFile(AtomicFile& file, const void* bytes, std::size_t count);

// Flushes the file to disk, closes it, renames it over the destination and
// flushes the folder. On a failure the temporary file is removed and the
// destination is left as it was.
bool commitAtomicFile(AtomicFile& file);

// Closes and removes the temporary file; nothing for a file that is
// committed, discarded, or was never begun ({destination, nullptr, -1,
// false, -1}).
void discardAtomicFile(AtomicFile& file);

}  // namespace tgaload_detail

#endif
