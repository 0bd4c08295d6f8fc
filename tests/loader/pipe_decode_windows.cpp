// decodeFromPipe on Windows: a named pipe (\\.\pipe\...), which has no
// size and no position, written by a thread of its own in pieces of 4 KiB
// and closed; the decoder reads it with ReadFile until the writer's end
// closes.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

#include "pipe_decode.h"

DecodeResult decodeFromPipe(const Bytes& bytes, std::size_t length,
                            LoadFlags flags,
                            const TargaDecodeOptions& options) {
  static std::atomic<int> made{0};
  const std::string name = "\\\\.\\pipe\\tgaload-test-" +
                           std::to_string(GetCurrentProcessId()) + "-" +
                           std::to_string(made.fetch_add(1));
  HANDLE server =
      CreateNamedPipeA(name.c_str(), PIPE_ACCESS_OUTBOUND,
                       PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
  if (server == INVALID_HANDLE_VALUE) {
    ADD_FAILURE() << "no named pipe";
    return {};
  }
  std::thread writer([&] {
    if (ConnectNamedPipe(server, nullptr) ||
        GetLastError() == ERROR_PIPE_CONNECTED) {
      for (std::size_t at = 0; at < length;) {
        DWORD done = 0;
        const auto piece =
            static_cast<DWORD>(std::min<std::size_t>(length - at, 4096));
        if (!WriteFile(server, bytes.data() + at, piece, &done, nullptr)) break;
        at += done;
      }
      // Until the reader has taken everything or gone.
      FlushFileBuffers(server);
    }
    CloseHandle(server);
  });
  const DecodeResult result = decodeFromFile(name, flags, options);
  if (result.status == TargaStatus::fileNotFound) {
    // The writer still waits for a reader: give it one that goes at once.
    CloseHandle(CreateFileA(name.c_str(), GENERIC_READ, 0, nullptr,
                            OPEN_EXISTING, 0, nullptr));
  }
  writer.join();
  return result;
}
