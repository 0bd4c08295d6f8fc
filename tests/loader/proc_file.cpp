#include "proc_file.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "fixture_files.h"
#include "stream_feeder.h"

namespace {

// How long to wait for a child to be ready before letting the test fail.
constexpr auto patience = std::chrono::seconds(60);

}  // namespace

ProcFile procFileHolding(const Bytes& bytes) {
  std::vector<std::string> strings(1);
  for (const std::uint8_t byte : bytes) {
    if (byte == 0)
      strings.emplace_back();
    else
      strings.back().push_back(static_cast<char>(byte));
  }
  // A last zero byte ends the last string instead of starting one more.
  if (!bytes.empty() && bytes.back() == 0) strings.pop_back();
  std::vector<char*> environment;
  for (std::string& s : strings) environment.push_back(s.data());
  environment.push_back(nullptr);

  ProcFile file;
  const Pipe input = openPipe();
  if (input.readEnd < 0) return file;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input.readEnd, STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null",
                                   O_WRONLY, 0);
  char name[] = "cat";
  char* arguments[] = {name, nullptr};
  pid_t child = -1;
  const bool spawned = posix_spawn(&child, "/bin/cat", &actions, nullptr,
                                   arguments, environment.data()) == 0;
  posix_spawn_file_actions_destroy(&actions);
  close(input.readEnd);
  if (!spawned) {
    close(input.writeEnd);
    return file;
  }
  file = {child, input.writeEnd, "/proc/" + std::to_string(child) + "/environ"};
  // posix_spawn returns once the child has begun its exec, which sets the
  // environment's place a little later: until then the file reads empty.
  Bytes expected = bytes;
  if (expected.empty() || expected.back() != 0) expected.push_back(0);
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (readFile(file.path) != expected &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return file;
}

void endProcFile(const ProcFile& file) {
  close(file.childInput);
  int status = 0;
  waitpid(file.child, &status, 0);
}
