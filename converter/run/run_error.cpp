/*
 * Builds a run's error text: RunError::of picks head and tail by the fault's kind, and namingFile
 * joins them around the name.
 */
#include "run_error.h"

#include "converter_messages.h"
#include "platform/console.h"

std::string namingFile(std::string_view head, std::string_view name, std::string_view tail) {
  std::string text(head);
  text += shownInMessage(name);
  text += tail;
  return text;
}

RunError RunError::of(const DemFault& fault) {
  switch (fault.kind) {
    case DemFaultKind::kInvalidDem:
      return naming(msg::kInvalidDemFile, fault.path, " (" + fault.reason + ")\n");
    case DemFaultKind::kInvalidZip:
      return naming(msg::kInvalidZipFile, fault.path, " (" + fault.reason + ")\n");
    case DemFaultKind::kInvalidMem:
      return naming(msg::kInvalidMemFile, fault.path,
                    " (line " + std::to_string(fault.line) + ")\n");
    // Leaves for the return below, whose default tail is a bare newline, so fault.reason is not
    // shown.
    case DemFaultKind::kUnopened:
      break;
  }
  return naming(msg::kCantOpenFile, fault.path);
}
