/* tgaload/api.h - TGALOAD_API, the mark of tgaload's public functions, for
   the C++ and the C headers alike (plain C and C++). A shared build hides
   every symbol it does not mark. */

#ifndef TGALOAD_API_H
#define TGALOAD_API_H

/* On Windows it exports the API from tgaload.dll while the DLL is built
   (TGALOAD_BUILDING) and imports it into the DLL's users; users of the
   static library define TGALOAD_STATIC (its CMake target and pkg-config
   file do). */
#if defined(_WIN32)
#if defined(TGALOAD_STATIC)
#define TGALOAD_API
#elif defined(TGALOAD_BUILDING)
#define TGALOAD_API __declspec(dllexport)
#else
#define TGALOAD_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define TGALOAD_API __attribute__((visibility("default")))
#else
#define TGALOAD_API
#endif

#endif /* TGALOAD_API_H */
