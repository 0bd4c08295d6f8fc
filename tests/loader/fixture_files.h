// Fixture files for the loader tests: TGA images built in code, written to a
// temporary directory of the process's own that is removed when the process
// ends.

#ifndef TGALOAD_TESTS_FIXTURE_FILES_H
#define TGALOAD_TESTS_FIXTURE_FILES_H

#include <string>
#include <vector>

#include "tga_writer.h"

// The path of `name` inside the process's fixture directory (created on first
// use); the file itself is not created.
std::string fixturePath(const std::string& name);

// Writes `bytes` to the fixture `name` and returns its path; an empty string
// when the file could not be written.
std::string writeFixture(const std::string& name, const Bytes& bytes);

// A fresh, empty folder `name` in the fixture directory (removed first if it
// is there); its path, in UTF-8.
std::string freshFolder(const std::string& name);

// The names in `folder` (UTF-8), sorted.
std::vector<std::string> entriesOf(const std::string& folder);

// The bytes of the file at `path` (any file, not only fixtures); none when it
// cannot be opened.
Bytes readFile(const std::string& path);

#endif  // TGALOAD_TESTS_FIXTURE_FILES_H
