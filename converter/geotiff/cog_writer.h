// A tile's heights or source codes into the bytes of a Cloud Optimized
// GeoTIFF (cog_layout.h):
// the overviews computed once, each block compressed on its own, so that
// several are compressed side by side, and the file written in its order.
#ifndef CONVERTER_GEOTIFF_COG_WRITER_H_
#define CONVERTER_GEOTIFF_COG_WRITER_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "block_compressor.h"
#include "cog_layout.h"
#include "sample_grid.h"

// Where the file goes. The blocks are written one after another from
// layout().headerSize on, then the header at 0, once every block's size is
// known.
class CogSink {
 public:
  virtual ~CogSink() = default;
  virtual bool writeAt(uint64_t offset, const void* data, size_t size) = 0;
};

class CloudOptimizedGeoTiff {
 public:
  // Takes the full resolution (at least 1 x 1) and computes its overviews.
  CloudOptimizedGeoTiff(HeightGrid full, const GeoReference& where);
  CloudOptimizedGeoTiff(SourceGrid full, const GeoReference& where);

  const CogLayout& layout() const { return layout_; }

  // Block k of the file's order, laid out (cog_block.h) into *scratch and compressed
  // into *out by the compressor's worker `worker`. Reads nothing but the
  // levels, so threads may compress different blocks at once, each with its
  // own worker and buffers.
  bool compressBlock(size_t k, const BlockCompressor& compress, int worker,
                     std::vector<uint8_t>* scratch, std::vector<uint8_t>* out) const;

  // The header and directories for these compressed sizes (cogHeaderBytes).
  std::vector<uint8_t> header(const std::vector<uint32_t>& blockSizes) const;

 private:
  // One of the two holds the levels, the full resolution first.
  std::vector<HeightGrid> heights_;
  std::vector<SourceGrid> sources_;
  GeoReference where_;
  CogLayout layout_;
};

// The buffers of a run's files, kept from file to file: the compressed
// blocks waiting for their turn (each as long as its bytes) and each
// worker's block as it is laid out and as it is compressed (as long as the
// compressor's bound).
// Fresh memory costs a fault a page on first touch; a tile's files would
// otherwise touch some megabytes anew.
struct CogWriteBuffers {
  std::vector<std::vector<uint8_t>> compressed;
  std::vector<std::vector<uint8_t>> scratch;
  std::vector<std::vector<uint8_t>> packed;
};

// Writes the whole file, up to `threads` (1 or more, at most the compressor's
// workers) blocks compressed at a time side by side through ordered_work,
// the blocks written in the file's order on the calling thread: a few
// blocks per thread are held at once, never the whole file. Threads the
// system refuses mean fewer threads, the same file. False when the
// compressor or the sink fails, or the file would pass 4 GiB; the sink then
// holds a part of the file.
// `buffers` (none: the call's own) serve the call and are kept for the next.
bool writeCloudOptimizedGeoTiff(const CloudOptimizedGeoTiff& tiff, const BlockCompressor& compress,
                                int threads, CogSink* sink, CogWriteBuffers* buffers = nullptr);

#endif  // CONVERTER_GEOTIFF_COG_WRITER_H_
