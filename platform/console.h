// Console setup shared by both programs.
#ifndef PLATFORM_CONSOLE_H_
#define PLATFORM_CONSOLE_H_

// Makes standard error unbuffered, so that every message is on the screen
// before the next read or the next program starts. The console's code page is
// left alone: the Japanese messages are Shift-JIS bytes, written unchanged.
void setUpConsole();

#endif  // PLATFORM_CONSOLE_H_
