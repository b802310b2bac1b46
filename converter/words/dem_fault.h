// What went wrong in a source, for the converter to word (RunError::of, the
// one place): what is wrong, the file (a zip member as "ZIPPATH:MEMBER"),
// the reason in a few words (one of dem_messages.h's, for a GSI source) and,
// for a .mem source, the line. The readers write nothing themselves.
#ifndef CONVERTER_WORDS_DEM_FAULT_H_
#define CONVERTER_WORDS_DEM_FAULT_H_

#include <string>

enum class DemFaultKind {
  kInvalidDem,  // a GML file, or a zip member's text
  kInvalidZip,  // a zip's layout, or a member's data
  kInvalidMem,  // a .mem source, at a line; no reason
  kUnopened,    // a source that could not be opened (again); no reason
};

struct DemFault {
  DemFaultKind kind = DemFaultKind::kInvalidDem;
  std::string path;
  std::string reason;
  int line = 0;  // of a .mem source, from 1
};

// False, with the fault filled in: `return invalidDem(path, reason, fault);`.
inline bool invalidDem(const std::string& path, const std::string& reason, DemFault* fault) {
  *fault = DemFault{DemFaultKind::kInvalidDem, path, reason};
  return false;
}
inline bool invalidZip(const std::string& path, const std::string& reason, DemFault* fault) {
  *fault = DemFault{DemFaultKind::kInvalidZip, path, reason};
  return false;
}

#endif  // CONVERTER_WORDS_DEM_FAULT_H_
