// What went wrong in a GSI source, for the converter to word: the file (a
// zip member as "ZIPPATH:MEMBER") and the reason in a few words, one of
// dem_messages.h's. The library writes nothing itself.
#ifndef CONVERTER_GSI_DEM_FAULT_H_
#define CONVERTER_GSI_DEM_FAULT_H_

#include <string>

enum class DemFaultKind {
  kInvalidDem,  // a GML file, or a zip member's text
  kInvalidZip,  // a zip's layout, or a member's data
  kUnopened,    // a source of a group that could not be opened again; no reason
};

struct DemFault {
  DemFaultKind kind = DemFaultKind::kInvalidDem;
  std::string path;
  std::string reason;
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

#endif  // CONVERTER_GSI_DEM_FAULT_H_
