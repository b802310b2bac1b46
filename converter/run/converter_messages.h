// The converter's fixed texts, each exactly as it is written to standard
// error. The three tool-failure messages are Japanese, stored as Shift-JIS
// (code page 932) bytes; the Japanese text stands beside each.
#ifndef CONVERTER_CONVERTER_MESSAGES_H_
#define CONVERTER_CONVERTER_MESSAGES_H_

namespace msg {

inline const char* const kUsage[] = {
    "Usage: %s [option] <bgl file name> [<mem file>...]\n",
    "Option : -lod <LOD>\n",
    "\t  -f <file list>\n",
    "         -thinout <thinout>\n",
    "         -range <maxlat> <minlat> <maxlon> <minlon>\n",
    "         -keep\n",
};

inline const char kUnknownOption[] = "unknown option : ";  // + argument + "\n"
inline const char kArgumentError[] = "argument error\n";
inline const char kCantOpenFileList[] = "can't open filelist.\n";
inline const char kCantOpenFile[] = "can't open file : ";    // + name + "\n"
inline const char kCantWriteFile[] = "can't write file : ";  // + name + "\n"
// + the path of the source being read when the memory ran out + "\n"
inline const char kNotEnoughMemory[] = "not enough memory : ";
// When the memory ran out elsewhere, or anything else went wrong that no
// message names.
inline const char kOutOfMemory[] = "not enough memory\n";
inline const char kUnexpectedFailure[] = "unexpected failure\n";
inline const char kInvalidThinout[] = "invalid thinout : ";        // + value as typed + "\n"
inline const char kInvalidBglName[] = "invalid bgl file name : ";  // + name + "\n"
inline const char kInvalidPreviewName[] = "invalid preview file name : ";  // + name + "\n"
inline const char kInvalidGeoTiffName[] = "invalid geotiff file name : ";  // + name + "\n"
inline const char kInvalidMemFile[] = "invalid mem file : ";               // + path + " (line N)\n"
// + path (a zip member: "ZIPPATH:MEMBER") + " (" + reason + ")\n", the
// reasons those of the GSI library (dem_messages.h) and the one below.
inline const char kInvalidDemFile[] = "invalid dem file : ";
inline const char kInvalidZipFile[] = "invalid zip file : ";
inline const char kDemGridBelowThinout[] = "grid smaller than the thinning step";

inline const char kResampling[] = "\nResampling.....\n";
inline const char kCompressing[] = "\nCompressing.....\n";
inline const char kCreateBglBefore[] = "\nCreate BGL file [";  // + output name
inline const char kCreateBglAfter[] = "].....\n";
inline const char kDone[] = "\ndone.\n";

// "resample.exe の実行エラー\n"
inline const char kResampleFailed[] =
    "resample.exe \x82\xcc\x8e\xc0\x8d\x73\x83\x47\x83\x89\x81\x5b\n";
// "tmfcompress.exe の実行エラー\n"
inline const char kCompressFailed[] =
    "tmfcompress.exe \x82\xcc\x8e\xc0\x8d\x73\x83\x47\x83\x89\x81\x5b\n";
// "tmf2bgl.exe の実行エラー\n"
inline const char kPackageFailed[] =
    "tmf2bgl.exe \x82\xcc\x8e\xc0\x8d\x73\x83\x47\x83\x89\x81\x5b\n";

}  // namespace msg

#endif  // CONVERTER_CONVERTER_MESSAGES_H_
