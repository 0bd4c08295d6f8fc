// The state that start-up leaves, the projection's reaction to reshapes, and
// the angles' wrap at a full turn.

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "demo_window_session.h"
#include "texture_demo.h"
#include "texture_queries.h"

namespace {

// Gives each test the one window and GL context that firstFrame opens. GL state and the angle
// globals carry over between tests, so the angle tests zero the angles first.
class StartedDemo : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed assertion here skips the test body; firstFrame would instead end the whole process.
    ASSERT_TRUE(displayNamed()) << "needs an X display: DISPLAY is not set";
    firstFrame();
  }
};

TEST_F(StartedDemo, EnablesCullingColourMaterialAndTexturingOnly) {
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  // Rows of the 24-bit image are 50 * 3 = 150 bytes; with GL's default alignment of 4 each would
  // be read as 152 and the picture would shear.
  GLint alignment = 0;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  EXPECT_EQ(alignment, 1);
}

struct TextureCase {
  GLuint name;
  GLint internalFormat;
  QuadrantImage image;
};

TEST_F(StartedDemo, TexturesHoldTheImagesAsFourBitMipmapChains) {
  EXPECT_EQ(textureNames[0], 1001u);
  EXPECT_EQ(textureNames[1], 1002u);
  const TextureCase cases[] = {{1001, GL_RGB4, firstImage},
                               {1002, GL_RGBA4, secondImage}};
  for (const TextureCase& c : cases) {
    SCOPED_TRACE("texture " + std::to_string(c.name));
    ASSERT_TRUE(glIsTexture(c.name));
    glBindTexture(GL_TEXTURE_2D, c.name);
    EXPECT_EQ(levelParameter(0, GL_TEXTURE_INTERNAL_FORMAT), c.internalFormat);

    // Every level halves the one before, down to 1 x 1, and none follows.
    int w = levelParameter(0, GL_TEXTURE_WIDTH);
    int h = levelParameter(0, GL_TEXTURE_HEIGHT);
    ASSERT_GT(w, 1);
    const int baseWidth = w;
    const int baseHeight = h;
    int level = 0;
    // A side that reaches 1 stays there while the other goes on halving: a 64 x 32 base would
    // reach 2 x 1 at level 5 and 1 x 1 at level 6.
    while (w > 1 || h > 1) {
      ++level;
      w = w > 1 ? w / 2 : 1;
      h = h > 1 ? h / 2 : 1;
      EXPECT_EQ(levelParameter(level, GL_TEXTURE_WIDTH), w)
          << "level " << level;
      EXPECT_EQ(levelParameter(level, GL_TEXTURE_HEIGHT), h)
          << "level " << level;
      EXPECT_EQ(levelParameter(level, GL_TEXTURE_INTERNAL_FORMAT),
                c.internalFormat);
    }
    // A level that was never defined reports width 0.
    EXPECT_EQ(levelParameter(level + 1, GL_TEXTURE_WIDTH), 0);

    // Level 0 holds the image, bottom row first.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    const Bytes texels = readTexels(0, GL_RGBA);
    ASSERT_EQ(texels.size(),
              static_cast<std::size_t>(baseWidth) * baseHeight * 4);
    for (const float s : {0.25f, 0.75f}) {
      for (const float t : {0.25f, 0.75f}) {
        // These points fall in the middle of each quadrant, away from the borders where scaling
        // may blend two colours.
        const int x = static_cast<int>(s * baseWidth);
        const int y = static_cast<int>(t * baseHeight);
        const GLubyte* texel = &texels[(y * baseWidth + x) * 4];
        const Rgb want = quadrantColour(c.image, s, t);
        // Four bits a channel put stored values 255 / 15 = 17 apart. The fixture colours 0, 136
        // and 255 are multiples of 17, so 12 forgives small conversion differences but not a whole
        // step.
        EXPECT_NEAR(texel[0], want.r, 12) << "s " << s << ", t " << t;
        EXPECT_NEAR(texel[1], want.g, 12) << "s " << s << ", t " << t;
        EXPECT_NEAR(texel[2], want.b, 12) << "s " << s << ", t " << t;
      }
    }
  }
}

TEST_F(StartedDemo, ReshapeCoversTheWindowAndTakesHeightZeroAsOne) {
  struct Case {
    int width, height;
    GLint viewport[4];
    float aspect;
  };
  // Height 0 must act as 1, giving 500 / 1 = 500 rather than a division by zero; width 0 simply
  // gives 0 / 300 = 0.
  const Case cases[] = {{700, 500, {0, 0, 700, 500}, 700.0f / 500.0f},
                        {500, 0, {0, 0, 500, 1}, 500.0f},
                        {0, 300, {0, 0, 0, 300}, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    reshapeWindow(c.width, c.height);
    GLint viewport[4] = {-1, -1, -1, -1};
    glGetIntegerv(GL_VIEWPORT, viewport);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(viewport[i], c.viewport[i]);
    EXPECT_EQ(aspectRatio, c.aspect);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
  }
  // Later tests draw in the same window.
  reshapeWindow(windowWidth, windowHeight);
}

// The slowest angle, y at 0.2 a frame, needs about 1800 frames for a turn. A wrap shows as a value
// below the one before.
TEST_F(StartedDemo, AnglesStayWithinAFullTurnFrameAfterFrame) {
  angleX = angleY = angleZ = 0.0f;
  bool wrapped[3] = {false, false, false};
  // 1900 frames take every angle past 360 degrees at least once.
  for (int frame = 1; frame <= 1900; ++frame) {
    const float before[3] = {angleX, angleY, angleZ};
    displayFrame();
    const float after[3] = {angleX, angleY, angleZ};
    for (int i = 0; i < 3; ++i) {
      ASSERT_GE(after[i], 0.0f) << "angle " << i << ", frame " << frame;
      ASSERT_LT(after[i], 360.0f) << "angle " << i << ", frame " << frame;
      if (after[i] < before[i]) wrapped[i] = true;
    }
    // 0.4f is exactly twice 0.2f, so the float sums keep that ratio, rounding included, until z
    // wraps.
    if (!wrapped[2]) {
      ASSERT_EQ(angleZ, 2.0f * angleY) << "frame " << frame;
    }
  }
  EXPECT_TRUE(wrapped[0] && wrapped[1] && wrapped[2]);
}

// Repeated steps may jump over 360; here the sum lands on it exactly, and a wrap that tested >
// rather than >= would leave 360 standing.
TEST_F(StartedDemo, AnAngleThatReachesExactly360BecomesZero) {
  struct Case {
    float* angle;
    float step;
  };
  const Case cases[] = {{&angleX, 0.3f}, {&angleY, 0.2f}, {&angleZ, 0.4f}};
  for (const Case& c : cases) {
    angleX = angleY = angleZ = 0.0f;
    float start = 360.0f - c.step;
    // The float just below 360 - step whose sum with the step is 360.
    while (start + c.step > 360.0f) start = std::nextafter(start, 0.0f);
    while (start + c.step < 360.0f) start = std::nextafter(start, 360.0f);
    ASSERT_EQ(start + c.step, 360.0f);
    *c.angle = start;
    displayFrame();
    EXPECT_EQ(*c.angle, 0.0f) << "step " << c.step;
  }
}

}  // namespace
