/* Loaded ahead of the C library (LD_PRELOAD): every thread a program asks
   for is refused, as on a system out of processes (RLIMIT_NPROC) or out of
   address space for a thread's stack. The program sees EAGAIN, which the C++
   library turns into std::system_error. */
#include <errno.h>
#include <pthread.h>

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                   void* argument) {
  (void)thread;
  (void)attributes;
  (void)start;
  (void)argument;
  return EAGAIN;
}
