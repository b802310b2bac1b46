#ifndef CONVERTER_KAVROLT_H_
#define CONVERTER_KAVROLT_H_

// The whole converter run: command line, control file, sources, tool chain,
// clean-up. Returns the exit status (failures end the process themselves).
int runConverter(int argc, char** argv);

#endif  // CONVERTER_KAVROLT_H_
