#include "cog_writer.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#include "cog_block.h"

CloudOptimizedGeoTiff::CloudOptimizedGeoTiff(SampleGrid full, const GeoReference& where)
    : where_(where), layout_(cogLayoutFor(full.columns, full.rows)) {
  levels_.reserve(layout_.levels.size());
  levels_.push_back(std::move(full));
  while (levels_.size() < layout_.levels.size()) levels_.push_back(halvedByAverage(levels_.back()));
}

bool CloudOptimizedGeoTiff::compressBlock(size_t k, const BlockCompressor& compress, int worker,
                                          std::vector<uint8_t>* scratch,
                                          std::vector<uint8_t>* out) const {
  const CogBlock& block = layout_.blocks[k];
  scratch->resize(kCogBlockBytes);
  differencedBlock(levels_[block.level], block.across, block.down, scratch->data());
  return compress(worker, scratch->data(), scratch->size(), out);
}

std::vector<uint8_t> CloudOptimizedGeoTiff::header(const std::vector<uint32_t>& blockSizes) const {
  return cogHeaderBytes(layout_, where_, blockSizes);
}

bool writeCloudOptimizedGeoTiff(const CloudOptimizedGeoTiff& tiff, const BlockCompressor& compress,
                                int threads, CogSink* sink) {
  const size_t blockCount = tiff.layout().blocks.size();
  const size_t workers = static_cast<size_t>(threads < 1 ? 1 : threads);
  // Each worker compresses a few blocks of a batch; the batch is written in
  // order before the next one starts.
  const size_t batch = 4 * workers;
  std::vector<std::vector<uint8_t>> compressed(batch);
  std::vector<std::vector<uint8_t>> scratch(workers);
  std::vector<char> failed(workers);
  std::vector<char> outOfMemory(workers);
  std::vector<uint32_t> sizes;
  sizes.reserve(blockCount);
  uint64_t at = tiff.layout().headerSize;
  for (size_t first = 0; first < blockCount; first += batch) {
    const size_t count = std::min(batch, blockCount - first);
    // Memory that runs out on a helper is handed to the calling thread,
    // which throws it once every helper is joined.
    auto work = [&](size_t worker) {
      try {
        for (size_t i = worker; i < count; i += workers)
          if (!tiff.compressBlock(first + i, compress, static_cast<int>(worker), &scratch[worker],
                                  &compressed[i]))
            failed[worker] = 1;
      } catch (const std::bad_alloc&) {
        outOfMemory[worker] = 1;
      }
    };
    const size_t shares = std::min(workers, count);
    std::vector<std::thread> helpers;
    helpers.reserve(shares);
    // A thread the system refuses (no room for its stack) leaves its share
    // of the blocks to the calling thread.
    for (size_t w = 1; w < shares; ++w) {
      try {
        helpers.emplace_back(work, w);
      } catch (const std::system_error&) {
        break;
      }
    }
    work(0);
    for (size_t w = 1 + helpers.size(); w < shares; ++w) work(w);
    for (std::thread& helper : helpers) helper.join();
    for (char o : outOfMemory)
      if (o) throw std::bad_alloc();
    for (char f : failed)
      if (f) return false;
    for (size_t i = 0; i < count; ++i) {
      const std::vector<uint8_t>& block = compressed[i];
      if (at + block.size() > UINT32_MAX) return false;
      if (!sink->writeAt(at, block.data(), block.size())) return false;
      at += block.size();
      sizes.push_back(static_cast<uint32_t>(block.size()));
    }
  }
  const std::vector<uint8_t> header = tiff.header(sizes);
  return !header.empty() && sink->writeAt(0, header.data(), header.size());
}
