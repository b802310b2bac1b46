#include "zip_reader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "gsi/testing/temp_file.h"
#include "tools/zip_writer/zip_writer.h"

// The largest single allocation of the program since the last reset: what a
// member's claimed size may make the reader allocate.
std::atomic<size_t> largestAllocation{0};

void* operator new(size_t size) {
  size_t largest = largestAllocation.load();
  while (size > largest && !largestAllocation.compare_exchange_weak(largest, size)) {
  }
  if (void* p = std::malloc(size > 0 ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t size) {
  return operator new(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
  std::free(p);
}

namespace {

// Every byte of the member, read `chunk` bytes at a time (whole where it
// fits, or only piece by piece), then the check of the whole: "" when it
// passed, else its reason.
std::string readMember(const ZipArchive& archive, const ZipEntry& entry, size_t chunk,
                       std::string* data, bool whole = true) {
  ZipMemberSource source;
  source.readWhole(whole);
  std::string reason;
  if (!source.open(archive, entry, &reason)) return reason;
  std::vector<char> buffer(chunk);
  data->clear();
  while (size_t n = source.read(buffer.data(), chunk)) data->append(buffer.data(), n);
  return source.finish(&reason) ? "" : reason;
}

std::string landscapeText(size_t bytes) {
  std::string text;
  for (unsigned i = 0; text.size() < bytes; ++i)
    text += "\t\t\t\xe5\x9c\xb0\xe8\xa1\xa8\xe9\x9d\xa2," + std::to_string(100 + i * 7919 % 2500) +
            "." + std::to_string(10 + i % 90) + "\r\n";
  return text;
}

TEST(ZipReader, ReadsStoredDeflatedAndDescribedMembersInAnyChunks) {
  // More than one input block of compressed data, and a member whose text is
  // hard to compress (level 0: stored blocks inside deflate).
  std::vector<ZipMember> members = {
      {"FG-GML-5339-45-00-DEM5A-20161001.xml", landscapeText(3 << 20), true, false, 9},
      {"stored.xml", landscapeText(70000), false, false},
      {"descriptor.xml", landscapeText(300000), true, true},
      {"stored-descriptor.txt", "readme", false, true},
      {"empty.xml", "", true, false},
      {"level0.xml", landscapeText(500000), true, true, 0},
      // Info-ZIP's "UT" time stamp (flags 1: the modification time) in both
      // headers: the data begins after it.
      {"extra.xml", landscapeText(9000), true, false, 6,
       std::string("UT\x05\x00\x01\x80\x3c\xef\x57", 9)},
      {"stored-extra.xml", landscapeText(9000), false, true, 6,
       std::string("UT\x05\x00\x01\x80\x3c\xef\x57", 9)},
  };
  // A comment that holds an end-of-directory signature of its own.
  TempFile zip(zipArchiveOf(members, nullptr, std::string("PK\x05\x06 fake", 9)));
  ZipArchive archive;
  std::string reason;
  ASSERT_TRUE(archive.open(zip.file, &reason)) << reason;
  ASSERT_EQ(archive.entries().size(), members.size());
  for (bool whole : {true, false}) {
    for (size_t chunk : {size_t{1} << 20, size_t{4093}}) {
      for (size_t i = 0; i < members.size(); ++i) {
        const ZipEntry& entry = archive.entries()[i];
        EXPECT_EQ(entry.name, members[i].name);
        EXPECT_EQ(entry.method, members[i].deflated ? 8 : 0);
        EXPECT_EQ(entry.uncompressedSize, members[i].data.size());
        std::string data;
        EXPECT_EQ(readMember(archive, entry, chunk, &data, whole), "") << entry.name;
        EXPECT_TRUE(data == members[i].data)
            << entry.name << " in chunks of " << chunk << (whole ? "" : ", piece by piece");
      }
    }
  }
}

// The members of one open zip read on two threads at once, each through its
// own source, in small chunks so that their reads interleave: each gets its
// own bytes, as a reader that used the file's one position would not.
TEST(ZipReader, TwoThreadsReadMembersOfOneOpenZip) {
  std::vector<ZipMember> members;
  for (int i = 0; i < 8; ++i)
    members.push_back({"m" + std::to_string(i) + ".xml", landscapeText(200000 + 1000 * i),
                       i % 3 != 0, i % 2 == 0});
  TempFile zip(zipArchiveOf(members, nullptr, ""));
  ZipArchive archive;
  std::string reason;
  ASSERT_TRUE(archive.open(zip.file, &reason)) << reason;
  std::string results[2];
  auto readHalf = [&](int half) {
    for (size_t i = static_cast<size_t>(half); i < members.size(); i += 2) {
      std::string data;
      const std::string failure = readMember(archive, archive.entries()[i], 1000, &data);
      if (!failure.empty() || data != members[i].data) results[half] += members[i].name + " ";
    }
  };
  std::thread other(readHalf, 1);
  readHalf(0);
  other.join();
  EXPECT_EQ(results[0], "");
  EXPECT_EQ(results[1], "");
}

TEST(ZipReader, ReadsAnArchiveOfAnotherWriter) {
  // Python's zipfile: a deflated member (with "version made by" Unix) and a
  // stored one.
  const std::string bytes(
      "\x50\x4b\x03\x04\x14\x00\x00\x00\x08\x00\x00\x00\x21\x00\xab\xd2\x48\x38\x14\x00\x00\x00\x95"
      "\x00"
      "\x00\x00\x19\x00\x00\x00\x46\x47\x2d\x47\x4d\x4c\x2d\x35\x33\x33\x39\x2d\x34\x35\x2d\x44\x45"
      "\x4d"
      "\x31\x30\x42\x2e\x78\x6d\x6c\xb3\xa9\xb0\x33\x34\x31\xd5\x33\x36\x50\x18\x14\x94\x8d\x7e\x85"
      "\x1d"
      "\x2f\x17\x00\x50\x4b\x03\x04\x14\x00\x00\x00\x00\x00\xfa\x4a\x8f\x5d\x0b\xf9\x43\x56\x06\x00"
      "\x00"
      "\x00\x06\x00\x00\x00\x09\x00\x00\x00\x6e\x6f\x74\x65\x73\x2e\x74\x78\x74\x73\x74\x6f\x72\x65"
      "\x64"
      "\x50\x4b\x01\x02\x14\x03\x14\x00\x00\x00\x08\x00\x00\x00\x21\x00\xab\xd2\x48\x38\x14\x00\x00"
      "\x00"
      "\x95\x00\x00\x00\x19\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x80\x01\x00\x00\x00\x00\x46"
      "\x47"
      "\x2d\x47\x4d\x4c\x2d\x35\x33\x33\x39\x2d\x34\x35\x2d\x44\x45\x4d\x31\x30\x42\x2e\x78\x6d\x6c"
      "\x50"
      "\x4b\x01\x02\x14\x03\x14\x00\x00\x00\x00\x00\xfa\x4a\x8f\x5d\x0b\xf9\x43\x56\x06\x00\x00\x00"
      "\x06"
      "\x00\x00\x00\x09\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x80\x01\x4b\x00\x00\x00\x6e\x6f"
      "\x74"
      "\x65\x73\x2e\x74\x78\x74\x50\x4b\x05\x06\x00\x00\x00\x00\x02\x00\x02\x00\x7e\x00\x00\x00\x78"
      "\x00"
      "\x00\x00\x00\x00",
      268);
  TempFile zip(bytes);
  ZipArchive archive;
  std::string reason, data;
  ASSERT_TRUE(archive.open(zip.file, &reason)) << reason;
  ASSERT_EQ(archive.entries().size(), 2u);
  EXPECT_EQ(archive.entries()[0].name, "FG-GML-5339-45-DEM10B.xml");
  EXPECT_EQ(readMember(archive, archive.entries()[0], 64, &data), "");
  std::string expected = "<x>";
  for (int i = 0; i < 20; ++i) expected += "145.30 ";
  EXPECT_EQ(data, expected + "</x>\r\n");
  EXPECT_EQ(readMember(archive, archive.entries()[1], 64, &data), "");
  EXPECT_EQ(data, "stored");
}

TEST(ZipReader, FinishChecksWhatWasNotRead) {
  std::string text = landscapeText(200000);
  std::vector<ZipMemberPlace> layout;
  std::string bytes = zipArchiveOf({{"a.xml", text}}, &layout);
  for (bool damaged : {false, true}) {
    if (damaged) bytes[layout[0].directoryOffset + 16] ^= 0x10;
    TempFile zip(bytes);
    ZipArchive archive;
    std::string reason;
    ASSERT_TRUE(archive.open(zip.file, &reason));
    ZipMemberSource source;
    ASSERT_TRUE(source.open(archive, archive.entries()[0], &reason));
    char head[100];
    ASSERT_EQ(source.read(head, sizeof head), sizeof head);
    EXPECT_EQ(std::string(head, 100), text.substr(0, 100));
    EXPECT_EQ(source.finish(&reason), !damaged);
    if (damaged) {
      EXPECT_EQ(reason, "bad CRC");
    }
    EXPECT_EQ(source.read(head, sizeof head), 0u);
  }
}

// Damage done to a good archive of one member, and what the reader says.
struct Damage {
  const char* what;
  void (*apply)(std::string& zip, const ZipMemberPlace& at);
  bool archiveOpens;
  const char* reason;
};

uint32_t get32(const std::string& zip, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(zip[at + i]);
  return v;
}

void put32(std::string& zip, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) zip[at + i] = static_cast<char>(v >> (8 * i) & 0xff);
}

TEST(ZipReader, RefusesDamagedArchivesWithTheirReason) {
  const Damage damages[] = {
      {"CRC", [](std::string& z, const ZipMemberPlace& a) { z[a.directoryOffset + 16] ^= 1; }, true,
       "bad CRC"},
      {"size too large",
       [](std::string& z, const ZipMemberPlace& a) { z[a.directoryOffset + 24] += 1; }, true,
       "bad size"},
      {"size too small",
       [](std::string& z, const ZipMemberPlace& a) { z[a.directoryOffset + 24] -= 1; }, true,
       "bad size"},
      // A block of the reserved type 3.
      {"deflate data", [](std::string& z, const ZipMemberPlace& a) { z[a.dataOffset] = 0x07; },
       true, "bad deflate data"},
      {"stream cut short",
       [](std::string& z, const ZipMemberPlace& a) { put32(z, a.directoryOffset + 20, 10); }, true,
       "bad deflate data"},
      // Two bytes that belong to no stream between the stream's end and the
      // next record, counted in the member's packed size.
      {"bytes after the deflate stream",
       [](std::string& z, const ZipMemberPlace& a) {
         const uint32_t packed = get32(z, a.directoryOffset + 20);
         z.insert(a.dataOffset + packed, std::string(2, '\0'));
         put32(z, a.localHeaderOffset + 18, packed + 2);
         put32(z, a.directoryOffset + 2 + 20, packed + 2);
         put32(z, z.size() - 6, get32(z, z.size() - 6) + 2);
       },
       true, "bad deflate data"},
      {"data beyond the file",
       [](std::string& z, const ZipMemberPlace& a) {
         put32(z, a.directoryOffset + 20, 0x7fffffff);
       },
       true, "truncated"},
      {"encrypted", [](std::string& z, const ZipMemberPlace& a) { z[a.directoryOffset + 8] |= 1; },
       true, "encrypted member"},
      {"method", [](std::string& z, const ZipMemberPlace& a) { z[a.directoryOffset + 10] = 12; },
       true, "unsupported method (12)"},
      {"local header",
       [](std::string& z, const ZipMemberPlace& a) { z[a.localHeaderOffset + 2] = 'x'; }, true,
       "bad local header"},
      // One flipped bit turned ".xml" into ".xmn" in one of the two names.
      {"local name", [](std::string& z, const ZipMemberPlace& a) { z[a.dataOffset - 1] ^= 2; },
       true, "bad central directory"},
      {"local header offset",
       [](std::string& z, const ZipMemberPlace& a) {
         put32(z, a.directoryOffset + 42, 0x7ffffff0);
       },
       true, "bad local header"},
      {"end record cut off", [](std::string& z, const ZipMemberPlace&) { z.resize(z.size() - 1); },
       false, "no central directory"},
      {"not a zip", [](std::string& z, const ZipMemberPlace&) { z = "<?xml version=\"1.0\"?>"; },
       false, "no central directory"},
      {"directory beyond its end",
       [](std::string& z, const ZipMemberPlace&) { z[z.size() - 6] += 1; }, false,
       "bad central directory"},
      {"more entries than the directory holds",
       [](std::string& z, const ZipMemberPlace&) {
         z[z.size() - 14] = 2;
         z[z.size() - 12] = 2;
       },
       false, "bad central directory"},
      {"ZIP64", [](std::string& z, const ZipMemberPlace&) { put32(z, z.size() - 10, 0xffffffff); },
       false, "ZIP64 archive"},
  };
  std::vector<ZipMemberPlace> layout;
  const std::string good = zipArchiveOf({{"a.xml", landscapeText(5000)}}, &layout);
  for (const Damage& d : damages) {
    std::string bytes = good;
    d.apply(bytes, layout[0]);
    TempFile zip(bytes);
    ZipArchive archive;
    std::string reason, data;
    EXPECT_EQ(archive.open(zip.file, &reason), d.archiveOpens) << d.what;
    for (bool whole : {true, false}) {
      if (d.archiveOpens) reason = readMember(archive, archive.entries()[0], 1 << 16, &data, whole);
      EXPECT_EQ(reason, d.reason) << d.what << (whole ? "" : ", piece by piece");
    }
  }
}

TEST(ZipReader, AMemberThatLiesAboutItsSizeIsDamagedAndAllocatesNoMoreThanTheLimit) {
  // The directory's size sizes the buffer a member is inflated into, up to
  // 32 MiB; a larger claim is inflated piece by piece.
  const std::string text = landscapeText(200000);
  struct Lie {
    uint32_t claimed;
    size_t allocationAtMost;
  };
  for (const Lie& lie : {Lie{0x7ffffff0u, size_t{1} << 20}, Lie{0xfffffff0u, size_t{1} << 20},
                         Lie{20u << 20, size_t{32} << 20}, Lie{32u << 20, size_t{32} << 20},
                         Lie{(32u << 20) + 1, size_t{1} << 20}}) {
    for (bool descriptor : {false, true}) {
      std::vector<ZipMemberPlace> layout;
      std::string bytes = zipArchiveOf({{"a.xml", text, true, descriptor}}, &layout);
      put32(bytes, layout[0].directoryOffset + 24, lie.claimed);
      TempFile zip(bytes);
      ZipArchive archive;
      std::string reason, data;
      ASSERT_TRUE(archive.open(zip.file, &reason));
      for (size_t chunk : {size_t{4096}, size_t{1} << 20}) {
        largestAllocation = 0;
        EXPECT_EQ(readMember(archive, archive.entries()[0], chunk, &data), "bad size")
            << lie.claimed;
        EXPECT_LE(largestAllocation.load(), lie.allocationAtMost) << lie.claimed;
        // What the reader gave is the member's text, as far as it went.
        EXPECT_TRUE(data == text.substr(0, data.size())) << lie.claimed;
      }
    }
  }
}

TEST(ZipReader, ADamagedMemberGivesItsBytesUpToTheDamage) {
  // Deflate level 0: stored blocks, the second of which a flipped bit in its
  // length's complement makes invalid.
  const std::string text = landscapeText(300000);
  std::vector<ZipMemberPlace> layout;
  std::string bytes = zipArchiveOf({{"a.xml", text, true, false, 0}}, &layout);
  const size_t first = static_cast<unsigned char>(bytes[layout[0].dataOffset + 1]) |
                       static_cast<unsigned char>(bytes[layout[0].dataOffset + 2]) << 8;
  ASSERT_GT(first, 16000u);
  const std::string good = bytes;
  bytes[layout[0].dataOffset + 5 + first + 3] ^= 1;
  const std::string* const archives[] = {&good, &bytes};
  for (const std::string* zipBytes : archives) {
    const bool damaged = zipBytes == &bytes;
    TempFile zip(*zipBytes);
    ZipArchive archive;
    std::string reason;
    ASSERT_TRUE(archive.open(zip.file, &reason));
    ZipMemberSource source;
    ASSERT_TRUE(source.open(archive, archive.entries()[0], &reason));
    // A group's head: a few small reads of the start, and no check.
    std::string data;
    char piece[4096];
    for (int i = 0; i < 3; ++i) data.append(piece, source.read(piece, sizeof piece));
    EXPECT_TRUE(data == text.substr(0, 3 * sizeof piece)) << damaged;
    // Then the rest in large reads, as far as the data goes.
    std::vector<char> large(1 << 18);
    while (size_t n = source.read(large.data(), large.size())) data.append(large.data(), n);
    EXPECT_TRUE(data == text.substr(0, data.size())) << damaged;
    EXPECT_EQ(data.size(), damaged ? 3 * sizeof piece : text.size());
    EXPECT_EQ(source.finish(&reason), !damaged);
    if (damaged) {
      EXPECT_EQ(reason, "bad deflate data");
    }
  }
}

}  // namespace
