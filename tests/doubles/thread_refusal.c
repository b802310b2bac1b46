/* Loaded ahead of the C library (LD_PRELOAD): the threads a program asks for
   are refused, as on a system out of processes (RLIMIT_NPROC) or out of
   address space for a thread's stack, all of them or every one after the
   first THREADS_ALLOWED (a number in the environment). The program sees
   EAGAIN, which the C++ library turns into std::system_error. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>
#include <stdlib.h>

typedef int (*create_thread)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                   void* argument) {
  static long allowed = -1;
  static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
  pthread_mutex_lock(&lock);
  if (allowed < 0) {
    const char* text = getenv("THREADS_ALLOWED");
    allowed = text ? strtol(text, NULL, 10) : 0;
  }
  const int refused = allowed == 0;
  if (!refused) --allowed;
  pthread_mutex_unlock(&lock);
  if (refused) return EAGAIN;
  create_thread create = (create_thread)dlsym(RTLD_NEXT, "pthread_create");
  return create ? create(thread, attributes, start, argument) : EAGAIN;
}
