/*
 * Turns the text of a control file into a ResampleJob, or into one error message that names the
 * line where it can. The text is first split into sections of key and value, each remembering its
 * line; then the sections are sorted by name and counted, and last their values are converted and
 * checked. Each step stops at the first failure, which Reader writes to the caller's error string.
 * Key sets are checked before values are fetched, because the fetching relies on the keys being
 * there.
 */
#include "control_file_reader.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <map>

namespace {

// The text after trimming and unquoting, with the line it came from, so that a value refused much
// later can still be reported by its line.
struct Value {
  std::string text;
  int line = 0;
};

struct Section {
  std::string name;
  int line = 0;
  std::map<std::string, Value> values;
};

// The largest tile side the tools accept; the converter writes 200 at most.
constexpr long kMaxTileSide = 100000;

const char* const kSourceKeys[] = {
    "Type",         "SourceDir",         "SourceFile", "CellType",          "Lat",
    "Lon",          "NumOfCellsPerLine", "NumOfLines", "CellXdimensionDeg", "CellYdimensionDeg",
    "ScaleinMeters"};
const char* const kCountKeys[] = {"Type", "NumberOfSources"};
const char* const kDestinationKeys[] = {"LOD",      "DestDir",  "DestBaseFileName", "NorthLat",
                                        "SouthLat", "WestLong", "EastLong"};

std::string trim(const std::string& s) {
  size_t first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  size_t last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

// Takes off one surrounding pair of quotes and leaves inner ones alone. The size test keeps a lone
// quote, which is both front and back, from counting as a pair.
std::string unquote(const std::string& s) {
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
  return s;
}

// Accepts "Source" followed by digits only, so "Source12" gives 12 and plain "Source" is refused.
// The limit is tested before each multiplication, so n never passes 10000009 and fits an int.
bool isNumberedSource(const std::string& name, int* number) {
  if (name.size() <= 6 || name.compare(0, 6, "Source") != 0) return false;
  long n = 0;
  for (size_t i = 6; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9' || n > 1000000) return false;
    n = n * 10 + (name[i] - '0');
  }
  *number = static_cast<int>(n);
  return true;
}

class Reader {
 public:
  explicit Reader(std::string* error) : error_(error) {}

  bool fail(int line, const std::string& reason) {
    *error_ = line > 0 ? "line " + std::to_string(line) + ": " + reason : reason;
    return false;
  }

  // Appends the sections in file order. Blank lines and lines starting with ';' are skipped but
  // still counted, which keeps the reported line numbers right.
  bool split(const std::string& text, std::vector<Section>* sections) {
    int line = 0;
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      std::string raw = text.substr(at, end - at);
      // After a last line without a line feed this lies one past the end of the text, which ends
      // the loop.
      at = end + 1;
      ++line;
      // trim() leaves a CR in place, and with it a section line would not end in ']'.
      if (!raw.empty() && raw.back() == '\r') raw.pop_back();
      const std::string s = trim(raw);
      if (s.empty() || s[0] == ';') continue;
      if (s[0] == '[') {
        // This also refuses a lone "[", so the name taken below comes from at least two
        // characters.
        if (s.back() != ']') return fail(line, "section line without ']'");
        Section section;
        section.name = s.substr(1, s.size() - 2);
        section.line = line;
        for (const Section& other : *sections)
          if (other.name == section.name)
            return fail(line, "section [" + section.name + "] appears twice");
        sections->push_back(section);
        continue;
      }
      // The first '=' divides the line; later ones belong to the value.
      size_t equals = s.find('=');
      if (equals == std::string::npos) return fail(line, "no '=' in \"" + s + "\"");
      if (sections->empty()) return fail(line, "a value before the first section");
      const std::string key = trim(s.substr(0, equals));
      Section& section = sections->back();
      if (section.values.count(key))
        return fail(line, "[" + section.name + "] gives " + key + " twice");
      // Trimmed before unquoting, so blanks inside the quotes are kept.
      section.values[key] = Value{unquote(trim(s.substr(equals + 1))), line};
    }
    return true;
  }

  // Every key of the section must be known and every known key present.
  template <size_t N>
  bool checkKeys(const Section& section, const char* const (&keys)[N]) {
    // Looks for unknown keys first, so a misspelt key is reported at its own line rather than as a
    // missing one at the section's line.
    for (const auto& entry : section.values) {
      bool known = false;
      for (const char* key : keys) known = known || entry.first == key;
      if (!known)
        return fail(entry.second.line, "unknown key " + entry.first + " in [" + section.name + "]");
    }
    for (const char* key : keys)
      if (!section.values.count(key))
        return fail(section.line, "[" + section.name + "] has no " + key);
    return true;
  }

  // The key must be present, as checkKeys() ensures, since at() throws otherwise.
  bool number(const Section& section, const char* key, double* out) {
    const Value& v = section.values.at(key);
    char* end = nullptr;
    errno = 0;
    *out = std::strtod(v.text.c_str(), &end);
    // Empty text needs its own test, because strtod then stops at the terminating zero as after a
    // full number. isfinite refuses "inf" and "nan", which strtod accepts without setting errno.
    if (v.text.empty() || *end != '\0' || errno == ERANGE || !std::isfinite(*out))
      return fail(v.line, std::string(key) + " is not a number: \"" + v.text + "\"");
    return true;
  }

  // Both limits are included. The whole text must be digits with an optional sign, apart from
  // leading white space that strtol skips: "12.0" stops at the point and is refused.
  bool integer(const Section& section, const char* key, long low, long high, long* out) {
    const Value& v = section.values.at(key);
    char* end = nullptr;
    errno = 0;
    *out = std::strtol(v.text.c_str(), &end, 10);
    if (v.text.empty() || *end != '\0' || errno == ERANGE || *out < low || *out > high)
      return fail(v.line, std::string(key) + " must be a whole number from " + std::to_string(low) +
                              " to " + std::to_string(high) + ": \"" + v.text + "\"");
    return true;
  }

  bool exactly(const Section& section, const char* key, const char* expected) {
    const Value& v = section.values.at(key);
    if (v.text == expected) return true;
    return fail(v.line, std::string(key) + " must be " + expected + ", not \"" + v.text + "\"");
  }

  // The key check comes first in the chain, since the calls after it fetch values by key. The
  // index becomes the source's number, counted from 1.
  bool readSource(const Section& section, int index, TileSource* source) {
    if (!checkKeys(section, kSourceKeys) || !exactly(section, "Type", "ElevS16LSB") ||
        !exactly(section, "CellType", "S16LSB"))
      return false;
    long columns, rows;
    double scale;
    source->number = index;
    if (!number(section, "Lat", &source->lat) || !number(section, "Lon", &source->lon) ||
        !integer(section, "NumOfCellsPerLine", 1, kMaxTileSide, &columns) ||
        !integer(section, "NumOfLines", 1, kMaxTileSide, &rows) ||
        !number(section, "CellXdimensionDeg", &source->cellWidthDeg) ||
        !number(section, "CellYdimensionDeg", &source->cellHeightDeg) ||
        !number(section, "ScaleinMeters", &scale))
      return false;
    // The cast loses nothing, as integer() has held both counts to kMaxTileSide.
    source->columns = static_cast<int>(columns);
    source->rows = static_cast<int>(rows);
    if (!(source->cellWidthDeg > 0) || !(source->cellHeightDeg > 0))
      return fail(section.line, "[" + section.name + "] has a cell size that is not positive");
    if (scale != 1.0)
      return fail(section.values.at("ScaleinMeters").line, "only ScaleinMeters = 1.0 is supported");
    const std::string& dir = section.values.at("SourceDir").text;
    const std::string& file = section.values.at("SourceFile").text;
    if (file.empty()) return fail(section.values.at("SourceFile").line, "SourceFile is empty");
    // An empty folder or "." leaves the bare file name; "data" and "a.raw" give "data/a.raw".
    source->path = dir.empty() || dir == "." ? file : dir + "/" + file;
    return true;
  }

  bool readDestination(const Section& section, ResampleJob* job) {
    if (!checkKeys(section, kDestinationKeys)) return false;
    if (section.values.at("LOD").text == "Auto") {
      // -1 marks "Auto"; a level given as a number is 0 to 100, so the two cannot be confused.
      job->lod = -1;
    } else {
      long lod;
      if (!integer(section, "LOD", 0, 100, &lod)) return false;
      job->lod = static_cast<int>(lod);
    }
    const std::string& dir = section.values.at("DestDir").text;
    const std::string& base = section.values.at("DestBaseFileName").text;
    if (base.empty())
      return fail(section.values.at("DestBaseFileName").line, "DestBaseFileName is empty");
    job->outputPath = (dir.empty() || dir == "." ? "" : dir + "/") + base + ".tmf";
    if (!number(section, "NorthLat", &job->north) || !number(section, "SouthLat", &job->south) ||
        !number(section, "WestLong", &job->west) || !number(section, "EastLong", &job->east))
      return false;
    if (!(job->north > job->south))
      return fail(section.values.at("NorthLat").line,
                  "the destination's north is not above its south");
    if (!(job->east > job->west))
      return fail(section.values.at("EastLong").line,
                  "the destination's east is not beyond its west");
    // North is known to be above south here, so these two tests keep both edges within -90 to 90.
    if (job->north > 90 || job->south < -90)
      return fail(section.values.at("NorthLat").line, "the destination reaches beyond a pole");
    return true;
  }

 private:
  std::string* error_;
};

}  // namespace

// On failure the job may be partly filled: its sources are replaced before the destination is
// read.
bool parseControlFile(const std::string& text, ResampleJob* job, std::string* error) {
  Reader reader(error);
  std::vector<Section> sections;
  if (!reader.split(text, &sections)) return false;
  const Section* count = nullptr;
  const Section* destination = nullptr;
  // These pointers lead into `sections`, which must not grow or be reordered from here on.
  std::vector<const Section*> numbered;
  for (const Section& section : sections) {
    int number = 0;
    if (section.name == "Source") {
      count = &section;
    } else if (section.name == "Destination") {
      destination = &section;
    } else if (isNumberedSource(section.name, &number)) {
      // Numbered sections must run 1, 2, 3 in file order: [Source3] straight after [Source1] is
      // refused because [Source2] was due.
      if (number != static_cast<int>(numbered.size()) + 1)
        return reader.fail(section.line, "[" + section.name + "] where [Source" +
                                             std::to_string(numbered.size() + 1) + "] was due");
      numbered.push_back(&section);
    } else {
      return reader.fail(section.line, "unknown section [" + section.name + "]");
    }
  }
  if (!count) return reader.fail(0, "no [Source] section");
  if (!destination) return reader.fail(0, "no [Destination] section");
  long declared;
  if (!reader.checkKeys(*count, kCountKeys) || !reader.exactly(*count, "Type", "MultiSource") ||
      !reader.integer(*count, "NumberOfSources", 0, 1000000, &declared))
    return false;
  if (declared != static_cast<long>(numbered.size()))
    return reader.fail(count->values.at("NumberOfSources").line,
                       "NumberOfSources is " + std::to_string(declared) + " but " +
                           std::to_string(numbered.size()) + " source sections are given");
  // A declared 0 with no numbered section agrees with the count above, so this case needs its own
  // test.
  if (numbered.empty()) return reader.fail(0, "no source to resample");
  job->sources.clear();
  for (size_t i = 0; i < numbered.size(); ++i) {
    TileSource source;
    if (!reader.readSource(*numbered[i], static_cast<int>(i) + 1, &source)) return false;
    job->sources.push_back(source);
  }
  return reader.readDestination(*destination, job);
}
