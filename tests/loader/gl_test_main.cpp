// Test main for the loader tests that need OpenGL: one headless context for
// the whole process, current before the first test runs, with tightly packed
// pixel rows for uploads and read-backs alike.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "gl_context.h"

namespace {

class HeadlessGlEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // Without a context every test would be reported as skipped, which a
    // test run counts as no failure: end the run as failed instead.
    if (!makeHeadlessGlContextCurrent()) {
      ADD_FAILURE() << "no headless OpenGL context";
      std::exit(EXIT_FAILURE);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
  }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests (as test discovery does) needs no context: the
  // environment is set up only when tests run.
  ::testing::AddGlobalTestEnvironment(new HeadlessGlEnvironment);
  return RUN_ALL_TESTS();
}
