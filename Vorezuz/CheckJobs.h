// The jobs of Vorezuz that check installation data and source trees with
// the tools library: missing textures of materials and templates, checksums
// of template and other files, duplicate default sets and the .NET
// dependency report. Each prints its result on standard output and gives
// the run's exit code: 1 when its folder does not exist, else 0.
//
// Folders and files from the command line enter in Windows form
// (CommandLinePath); messages name them as they were typed. Texts the tools
// give back are printed unchanged, never read as formats.
#ifndef VOREZUZ_CHECKJOBS_H_
#define VOREZUZ_CHECKJOBS_H_

#include <string>

#include "Vorezuz/Options.h"

namespace vorezuz {

enum class TextureCheck { kMaterials, kTemplates };

// Checks the materials (or templates) of --folder against the bump-map
// folder --bfolder and prints the missing texture names, in order, under
// "Missing textures from materials\n" (or "Missing textures from template
// installation set\n"), each as "    <name>\n" in UTF-8; nothing when none
// is missing. The template check copies missing textures into place.
int RunTextureCheck(TextureCheck check, const Parameters& params);

// Prints "ok: " or "error: " and the checksum text of the template files
// below --folder.
int RunTemplateChecksum(const Parameters& params);

// Prints the duplicate default sets below --folder, "###noerrorfound###"
// when there are none, "check error" when the check fails.
int RunDuplicatedSets(const Parameters& params);

// Compares the built .NET assemblies below --source_folder with their
// deployed copies (copying nothing) and prints the report, or saves it to
// --outfile and prints "result saved to <outfile>" or "failed to save to
// <outfile>". A failed check reports "###error###", a clean one
// "###noerrorfound###".
int RunDependencyReport(const Parameters& params);

// Prints "ok: " or "error: " and the checksum text of the files below
// --folder whose extensions `extensions` lists (lower case, no dot,
// separated by ";"; an empty list selects every file).
int RunChecksum(const std::string& extensions, const Parameters& params);

}  // namespace vorezuz

#endif  // VOREZUZ_CHECKJOBS_H_
