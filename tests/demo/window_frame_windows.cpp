// window-frame: prints "X Y", where Windows puts the top-left pixel of the
// inside of a window whose frame has its top-left corner at (0, 0), as
// freeglut makes the demo's: a caption, a sizing border and the buttons.
// freeglut places a window by its frame there; Wine, with no window manager,
// shows only the inside, so this is where the program tests find the window
// that the demo asks for at (0, 0).

#include <windows.h>

#include <cstdio>

int main() {
  RECT frame = {0, 0, 0, 0};
  if (!AdjustWindowRectEx(
          &frame, WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
          FALSE, 0))
    return 1;
  std::printf("%ld %ld\n", -frame.left, -frame.top);
  return 0;
}
