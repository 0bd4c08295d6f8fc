// decodeTargaFile from a Windows named pipe (\\.\pipe\...): a file whose
// size is not known and that has no position, read with ReadFile until the
// writer's end closes. The buffer grows with the data, and the record ends
// as a decode from memory ends. Windows only; decode_pipe_test.cpp does the
// same on Linux.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

#include "decode_fixtures.h"
#include "decode_results.h"
#include "tgaload/tgaload.h"

namespace {

// Decodes the first `length` bytes of `bytes` from a named pipe that a
// thread of its own writes in pieces of 4 KiB and then closes.
DecodeResult decodeFromNamedPipe(const Bytes& bytes, std::size_t length,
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

TEST(DecodeNamedPipe, APipeGivesWhatMemoryGives) {
  // 300 x 200 pixels: more than the first step of a growing buffer, before
  // and after expansion.
  for (const DecodeFixture& f : decodeFixtures(300, 200)) {
    SCOPED_TRACE(f.name);
    const DecodeResult fromMemory =
        decodeFromMemory(f.bytes, f.flags, f.options);
    ASSERT_EQ(fromMemory.status, TargaStatus::ok);
    EXPECT_EQ(differenceBetween(decodeFromNamedPipe(f.bytes, f.bytes.size(),
                                                    f.flags, f.options),
                                fromMemory),
              "");
    const DecodeResult cut =
        decodeFromNamedPipe(f.bytes, f.bytes.size() - 1, f.flags, f.options);
    EXPECT_EQ(cut.status, TargaStatus::pixelDataEndsEarly);
    EXPECT_EQ(cut.pixelsAfter, PixelsAfter::null);
  }
}

}  // namespace
