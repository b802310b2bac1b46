/* Stands in for resample.exe, tmfcompress.exe and tmf2bgl.exe: exits with
 * status 0 at once. Built with -DBARE on x86-64 Linux it has no C library at
 * all, so that starting a tool costs kavrolt no more than the start itself. */
#if defined(BARE) && defined(__x86_64__) && defined(__linux__)
void _start(void) {
  __asm__ volatile("mov $60, %eax\n\txor %edi, %edi\n\tsyscall");
}
#else
int main(void) {
  return 0;
}
#endif
