// Test main for the loader tests in a core-profile context: one headless
// OpenGL 4.5 core context with the debug flag for the whole process, current
// before the first test runs, with tightly packed pixel rows for uploads and
// read-backs alike. Every error message OpenGL emits fails the test running
// at the time, at the call that caused it.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "gl_context.h"

namespace {

void GLAPIENTRY failOnError(GLenum /*source*/, GLenum type, GLuint /*id*/,
                            GLenum /*severity*/, GLsizei /*length*/,
                            const GLchar* message, const void* /*user*/) {
  if (type == GL_DEBUG_TYPE_ERROR) ADD_FAILURE() << "OpenGL error: " << message;
}

class HeadlessCoreGlEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_TRUE(makeHeadlessGlContextCurrent(GlProfile::core))
        << "no headless core-profile context (EGL surfaceless platform)";
    GLint profile = 0;
    GLint flags = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
    ASSERT_EQ(profile, GL_CONTEXT_CORE_PROFILE_BIT);
    ASSERT_TRUE(flags & GL_CONTEXT_FLAG_DEBUG_BIT);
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
