#pragma once
// ModelCipherCommands: the content tool's commands for the enciphered model files.
//
//   tarnwick-content encrypt FILE          the hex cipher text of FILE under the value key
//   tarnwick-content decrypt FILE          the plain text of an enciphered model file
//   tarnwick-content models OUTDIR [--source DIR]
//                                          every DIR/models/*.json enciphered into OUTDIR
//
// The build runs "models" to fill the shipped "encrypted" folder. It refuses a set that the
// game could not load (one of the ten files missing, a file that is not JSON or has the wrong
// root), so a broken level file stops the build instead of emptying a screen.
// Each returns the tool's exit code and writes its complaints to stderr.

#include <string>

namespace ModelCipherCommands {

int encrypt(const std::string& file);
int decrypt(const std::string& file);
int encryptModels(const std::string& sourceDir, const std::string& outDir);

}  // namespace ModelCipherCommands
