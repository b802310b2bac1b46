// The batch driver's fixed texts, each exactly as it is written to standard
// error. The Japanese ones are Shift-JIS (code page 932) bytes; the text
// stands beside each.
#ifndef BATCH_MESSAGES_H_
#define BATCH_MESSAGES_H_

#include <string>

namespace msg {

inline const char kLodBefore[] = "LOD = ";  // + LOD + kLodAfter
// "LOD = %d でテレインシーナリを生成します。\n"
inline const char kLodAfter[] =
    " \x82\xc5\x83\x65\x83\x8c\x83\x43\x83\x93\x83\x56\x81\x5b\x83\x69\x83\x8a\x82\xf0"
    "\x90\xb6\x90\xac\x82\xb5\x82\xdc\x82\xb7\x81\x42\n";
// "数値地図 50m メッシュのデータフォルダ名を入力してください。\n"
inline const char kAskFolder[] =
    "\x90\x94\x92\x6c\x92\x6e\x90\x7d 50m \x83\x81\x83\x62\x83\x56\x83\x85\x82\xcc\x83"
    "\x66\x81\x5b\x83\x5e\x83\x74\x83\x48\x83\x8b\x83\x5f\x96\xbc\x82\xf0\x93\xfc\x97\xcd"
    "\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81\x42\n";
// "CD-ROM のドライブが D ドライブならば D:\\data と入力してください。\n"
inline const char kFolderExample[] =
    "CD-ROM \x82\xcc\x83\x68\x83\x89\x83\x43\x83\x75\x82\xaa D \x83\x68\x83\x89\x83\x43"
    "\x83\x75\x82\xc8\x82\xe7\x82\xce D:\\data \x82\xc6\x93\xfc\x97\xcd\x82\xb5\x82\xc4"
    "\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81\x42\n";
// "BGL ファイルの生成に失敗\n"
inline const char kMeshFailed[] =
    "BGL \x83\x74\x83\x40\x83\x43\x83\x8b\x82\xcc\x90\xb6\x90\xac\x82\xc9\x8e\xb8\x94\x73\n";
// "終了しました。Enter キーを押してください。\n"
inline const char kFinished[] =
    "\x8f\x49\x97\xb9\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42"
    "Enter \x83\x4c\x81\x5b"
    "\x82\xf0\x89\x9f\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81\x42\n";
// "データフォルダ名が入力されていません。\n"
inline const char kNoFolder[] =
    "\x83\x66\x81\x5b\x83\x5e\x83\x74\x83\x48\x83\x8b\x83\x5f\x96\xbc\x82\xaa\x93\xfc\x97"
    "\xcd\x82\xb3\x82\xea\x82\xc4\x82\xa2\x82\xdc\x82\xb9\x82\xf1\x81\x42\n";
// "flist.txt ファイルを開けません\n"
inline const char kCantOpenList[] =
    "flist.txt \x83\x74\x83\x40\x83\x43\x83\x8b\x82\xf0\x8a\x4a\x82\xaf\x82\xdc\x82\xb9"
    "\x82\xf1\n";
// "flist.txt ファイルを書き込めません\n"
inline const char kCantWriteList[] =
    "flist.txt \x83\x74\x83\x40\x83\x43\x83\x8b\x82\xf0\x8f\x91\x82\xab\x8d\x9e\x82\xdf"
    "\x82\xdc\x82\xb9\x82\xf1\n";

// "-j には 1 から %d までの数を指定してください : " + the argument + "\n", the
// number being kMostJobs (batch_arguments.h): kBadJobsBefore + it + kBadJobsAfter
inline const char kBadJobsBefore[] = "-j \x82\xc9\x82\xcd 1 \x82\xa9\x82\xe7 ";
inline const char kBadJobsAfter[] =
    " \x82\xdc\x82\xc5\x82\xcc\x90\x94\x82\xf0"
    "\x8e\x77\x92\xe8\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2 : ";
// A mesh's own folder with -j: the mesh number + kMeshFolderSuffix.
inline const char kMeshFolderSuffix[] = ".sildowe";
// "%d.sildowe は既にあります\n": the mesh's folder + this
inline const char kMeshFolderTaken[] =
    " \x82\xcd\x8a\xf9\x82\xc9\x82\xa0\x82\xe8\x82\xdc\x82\xb7\n";
// "%d.sildowe フォルダを作れません\n": the mesh's folder + this
inline const char kCantCreateMeshFolder[] =
    " \x83\x74\x83\x48\x83\x8b\x83\x5f\x82\xf0\x8d\xec\x82\xea\x82\xdc\x82\xb9"
    "\x82\xf1\n";
// "kavrolt を起動できません\n"
inline const char kCantStartConverter[] =
    "kavrolt \x82\xf0\x8b\x4e\x93\xae\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\n";
// "%d.bgl を作業フォルダに移せません\n": the .bgl file's (or preview's) name + this
inline const char kCantMoveOut[] =
    " \x82\xf0\x8d\xec\x8b\xc6\x83\x74\x83\x48\x83\x8b\x83\x5f\x82\xc9\x88\xda\x82\xb9"
    "\x82\xdc\x82\xb9\x82\xf1\n";
// After each mesh converted side by side: the mesh, how many meshes have
// ended and how many there are, such as "5339 (3/25)\n".
inline const char kCountOpen[] = " (";
inline const char kCountOf[] = "/";
inline const char kCountClose[] = ")\n";
// The file in a mesh's folder that receives the conversion's output, the
// converter's and its tools'.
inline const char kConversionLog[] = "kavrolt.log";

}  // namespace msg

#endif  // BATCH_MESSAGES_H_
