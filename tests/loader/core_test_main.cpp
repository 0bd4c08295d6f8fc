// Test main for the loader tests in a core-like context: one headless
// OpenGL 4.5 core context with the debug flag for the whole process, current
// before the first test runs, with tightly packed pixel rows for uploads and
// read-backs alike. Every error message OpenGL emits fails the test running
// at the time, at the call that caused it.
//
// Run under MESA_GL_VERSION_OVERRIDE=3.1FC (or another version with FC), it
// makes a forward-compatible context of that version instead, which has no
// profile but lacks the deprecated features all the same.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "gl_context.h"

namespace {

void APIENTRY failOnError(GLenum /*source*/, GLenum type, GLuint /*id*/,
                          GLenum /*severity*/, GLsizei /*length*/,
                          const GLchar* message, const void* /*user*/) {
  if (type == GL_DEBUG_TYPE_ERROR) ADD_FAILURE() << "OpenGL error: " << message;
}

class HeadlessCoreGlEnvironment : public ::testing::Environment {
 public:
  // A failure here would only have every test reported as skipped, which a
  // test run counts as no failure: it ends the run as failed instead.
  void SetUp() override {
    setUpContext();
    if (::testing::Test::HasFatalFailure()) std::exit(EXIT_FAILURE);
  }

 private:
  void setUpContext() {
    const char* override = std::getenv("MESA_GL_VERSION_OVERRIDE");
    const bool forwardCompatible =
        override && std::strstr(override, "FC") != nullptr;
    ASSERT_TRUE(makeHeadlessGlContextCurrent(
        forwardCompatible ? GlProfile::forwardCompatible : GlProfile::core))
        << "no headless core-like context (EGL surfaceless platform)";
    GLint flags = 0;
    glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
    ASSERT_TRUE(flags & GL_CONTEXT_FLAG_DEBUG_BIT);
    if (forwardCompatible) {
      ASSERT_TRUE(flags & GL_CONTEXT_FLAG_FORWARD_COMPATIBLE_BIT);
      const auto* version =
          reinterpret_cast<const char*>(glGetString(GL_VERSION));
      ASSERT_EQ(std::strncmp(version, override, 3), 0)
          << "asked for " << override << ", got " << version;
    } else {
      GLint profile = 0;
      glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
      ASSERT_EQ(profile, GL_CONTEXT_CORE_PROFILE_BIT);
    }
    ASSERT_TRUE(enableGlDebugMessages(failOnError, nullptr));
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests (as test discovery does) needs no context: the
  // environment is set up only when tests run.
  ::testing::AddGlobalTestEnvironment(new HeadlessCoreGlEnvironment);
  return RUN_ALL_TESTS();
}
