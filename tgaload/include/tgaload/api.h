/* tgaload/api.h - TGALOAD_API, the mark of tgaload's public functions, for
   the C++ and the C headers alike (plain C and C++). A shared build hides
   every symbol it does not mark. */

#ifndef TGALOAD_API_H
#define TGALOAD_API_H

#if defined(__GNUC__)
#define TGALOAD_API __attribute__((visibility("default")))
#else
#define TGALOAD_API
#endif

#endif /* TGALOAD_API_H */
