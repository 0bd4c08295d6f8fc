/*
 * Fills a pipe from a second thread while the calling thread decodes from it, since a pipe holds
 * little and writing everything first could block forever.
 */
#include "pipe_decode.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <thread>

DecodeResult decodeFromPipe(const Bytes& bytes, std::size_t length,
                            LoadFlags flags,
                            const TargaDecodeOptions& options) {
  int ends[2];
  if (pipe(ends) != 0) {
    ADD_FAILURE() << "no pipe";
    return {};
  }
  std::thread writer([&] {
    // A decode that stops reading makes the write fail instead of ending the
    // process.
    sigset_t brokenPipe;
    sigemptyset(&brokenPipe);
    sigaddset(&brokenPipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &brokenPipe, nullptr);
    // A write may take only part of the data, so the loop resumes at the first unsent byte.
    for (std::size_t at = 0; at < length;) {
      const ssize_t wrote = write(ends[1], bytes.data() + at, length - at);
      if (wrote <= 0) break;
      at += static_cast<std::size_t>(wrote);
    }
    close(ends[1]);
  });
  DecodeResult result = decodeFromFile(
      "/proc/self/fd/" + std::to_string(ends[0]), flags, options);
  // Closed before the join: a writer blocked on a full pipe wakes only once no read end is open.
  close(ends[0]);
  writer.join();
  return result;
}
