/*
 * Computes all the levels of an image when it is constructed, then compresses the blocks
 * independently of one another and writes them in file order. The writing function keeps a running
 * offset that starts behind the room set aside for the header, and notes each block's compressed
 * size. The header goes out last, because it is built from all those sizes.
 */
#include "cog_writer.h"

#include <utility>

#include "cog_block.h"
#include "work/ordered_work.h"

CloudOptimizedGeoTiff::CloudOptimizedGeoTiff(HeightGrid full, const GeoReference& where)
    : where_(where), layout_(cogLayoutFor(full.columns, full.rows, heightFormat())) {
  heights_.reserve(layout_.levels.size());
  // layout_ has already read the dimensions, so the grid can be moved from here.
  heights_.push_back(std::move(full));
  while (heights_.size() < layout_.levels.size()) heights_.push_back(halvedByMean(heights_.back()));
}

CloudOptimizedGeoTiff::CloudOptimizedGeoTiff(SourceGrid full, const GeoReference& where)
    : where_(where), layout_(cogLayoutFor(full.columns, full.rows, sourceFormat())) {
  sources_.reserve(layout_.levels.size());
  sources_.push_back(std::move(full));
  // compressBlock indexes sources_ by a block's level, so there must be a grid for each level of
  // the layout.
  while (sources_.size() < layout_.levels.size())
    sources_.push_back(halvedByNorthWest(sources_.back()));
}

bool CloudOptimizedGeoTiff::compressBlock(size_t k, const BlockCompressor& compress, int worker,
                                          std::vector<uint8_t>* scratch,
                                          std::vector<uint8_t>* out) const {
  const CogBlock& block = layout_.blocks[k];
  // The heights constructor stores at least the full grid, so an empty heights_ means that this
  // image holds source codes.
  if (!heights_.empty()) {
    scratch->resize(kHeightBlockBytes);
    predictedHeightBlock(heights_[block.level], block.across, block.down, scratch->data());
  } else {
    scratch->resize(kSourceBlockBytes);
    sourceBlock(sources_[block.level], block.across, block.down, scratch->data());
  }
  return compress(worker, scratch->data(), scratch->size(), out);
}

std::vector<uint8_t> CloudOptimizedGeoTiff::header(const std::vector<uint32_t>& blockSizes) const {
  return cogHeaderBytes(layout_, where_, blockSizes);
}

bool writeCloudOptimizedGeoTiff(const CloudOptimizedGeoTiff& tiff, const BlockCompressor& compress,
                                int threads, CogSink* sink, CogWriteBuffers* buffers) {
  const size_t blockCount = tiff.layout().blocks.size();
  const size_t workers = static_cast<size_t>(threads < 1 ? 1 : threads);
  // A few compressed blocks a thread wait for their turn, so that the
  // threads keep compressing while the calling thread writes.
  OrderedWorkLimits limits;
  limits.threads = static_cast<int>(workers);
  // Three threads get 6 slots; a single one needs no more than 1.
  limits.window = workers == 1 ? 1 : 2 * workers;
  limits.startAtOnce = true;
  CogWriteBuffers own;
  CogWriteBuffers& kept = buffers ? *buffers : own;
  // Buffers only grow here, so kept ones may have more slots than this call's window; slots are
  // therefore picked by limits.window, not by the vector's size.
  if (kept.compressed.size() < limits.window) kept.compressed.resize(limits.window);
  if (kept.scratch.size() < workers) kept.scratch.resize(workers);
  if (kept.packed.size() < workers) kept.packed.resize(workers);
  std::vector<std::vector<uint8_t>>& compressed = kept.compressed;
  std::vector<std::vector<uint8_t>>& scratch = kept.scratch;
  std::vector<std::vector<uint8_t>>& packed = kept.packed;
  std::vector<uint32_t> sizes;
  sizes.reserve(blockCount);
  uint64_t at = tiff.layout().headerSize;
  const OrderedWorkEnd end = runOrderedWork(
      blockCount, limits,
      [&](size_t k, int worker) {
        // Compressed into the worker's room for the largest, then kept as
        // long as it is: a waiting block holds its bytes, not the bound.
        std::vector<uint8_t>& room = packed[static_cast<size_t>(worker)];
        if (!tiff.compressBlock(k, compress, worker, &scratch[static_cast<size_t>(worker)], &room))
          return false;
        // With a window of 6, blocks 0 and 6 share slot 0, so block 0 must be consumed before
        // block 6 is stored.
        compressed[k % limits.window].assign(room.begin(), room.end());
        return true;
      },
      [&](size_t k) {
        const std::vector<uint8_t>& block = compressed[k % limits.window];
        // The sum is taken in 64 bits and cannot wrap; passing this check also makes the 32-bit
        // cast of the size below lossless.
        if (at + block.size() > UINT32_MAX) return false;
        if (!sink->writeAt(at, block.data(), block.size())) return false;
        at += block.size();
        sizes.push_back(static_cast<uint32_t>(block.size()));
        return true;
      });
  // Fewer blocks consumed means that a step failed, and no header is written then.
  if (end.consumed != blockCount) return false;
  const std::vector<uint8_t> header = tiff.header(sizes);
  return !header.empty() && sink->writeAt(0, header.data(), header.size());
}
