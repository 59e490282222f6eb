/*
 * Tests the texture checks against scratch folders. References are read from marker pairs in
 * template and material text, lower-cased, and looked up in a texture folder found beside the
 * template. The lookup ignores case and descends into subfolders. An index of every texture file
 * in an installation and bump folder drives the copying of missing textures. Most calls replace
 * their output set or map; the two whole-installation checks add to it. Tests built on ScratchTree
 * read back the files that get written.
 */
#include "Wrenlib/Tools/TextureChecks.h"

#include <boost/test/unit_test.hpp>
#include <set>
#include <string>

#include "Types/Base/Convert.h"
#include "Types/Base/File.h"
#include "Wrenlib/Tools/internal/FileTree.h"
#include "Wrenlib/Tools/internal/TextureChecks.h"
#include "support/ScratchTree.h"

namespace {

namespace Check = Wrenlib::Check;
using Names = std::set<std::wstring>;
using TypesDll::File;

using Tree = tessaron_test::ScratchTree;

// Wraps a name in the case-sensitive bitmap marker pair that the reference scan looks for; Bump
// below does the same with the bump-map pair.
std::string Bitmap(const std::string& name) { return "<bitmapfile>" + name + "</bitmapfile>"; }
std::string Bump(const std::string& name) {
  return "<bumpMapTexture>" + name + "</bumpMapTexture>";
}

}  // namespace

BOOST_AUTO_TEST_SUITE(TextureChecks)

BOOST_AUTO_TEST_CASE(ReferencesOfAText) {
  // Each row is read into an empty set, so expected holds exactly the names found in that text
  // alone.
  struct Row {
    const char* name;
    std::string text;
    Names expected;
  };
  // An opening marker with no closing one yields nothing, yet the scan goes on and still finds the
  // bump pair after it. A name holding a zero byte is dropped. Names arrive as the same
  // lower-cased wide text whether their bytes were UTF-8 or single-byte ANSI.
  const Row rows[] = {
      {"lower-cased", Bitmap("Brick.JPG"), {L"brick.jpg"}},
      {"all three pairs",
       Bitmap("a.png") + Bump("Bumpy") + "m_strFile=\"Wall.TGA\"",
       {L"a.png", L"bumpy", L"wall.tga"}},
      {"repeated marker",
       Bitmap("a.png") + "x" + Bitmap("b.png") + Bitmap("a.png"),
       {L"a.png", L"b.png"}},
      {"no end marker ends the pair",
       Bitmap("a.png") + "<bitmapfile>b.png" + Bump("c"),
       {L"a.png", L"c"}},
      {"empty reference ignored",
       "<bitmapfile></bitmapfile>m_strFile=\"\"" + Bitmap("d.bmp"),
       {L"d.bmp"}},
      {"zero byte refused", Bitmap(std::string("a\0b.png", 7)) + Bitmap(std::string(1, '\0')), {}},
      {"markers keep their case", "<BITMAPFILE>x.png</BITMAPFILE>", {}},
      {"UTF-8 name", Bitmap("Z\xC3\xBCrich.PNG"), {L"z\u00FCrich.png"}},
      {"ANSI name", Bitmap("Caf\xE9.png"), {L"caf\u00E9.png"}},
  };
  for (const Row& row : rows) {
    // Tags any failure with the row's name so the failing case can be told apart.
    BOOST_TEST_CONTEXT(row.name) {
      Names names;
      Check::addTextureReferences(row.text, names);
      BOOST_TEST(names == row.expected);
    }
  }
}

// Only .set and .DEF files are read, so extensions match without regard to case and notes.txt is
// skipped. BRICK.jpg sits in a subfolder of tex, so brick.jpg counts as present.
BOOST_AUTO_TEST_CASE(MissingTexturesOfAFileOrFolder) {
  Tree tree;
  tree.Write("tpl/main.set", Bitmap("Brick.JPG") + Bitmap("Stone.png"));
  tree.Write("tpl/deep/more.DEF", Bitmap("Gone.png"));
  tree.Write("tpl/notes.txt", Bitmap("ignored.png"));
  tree.Write("tex/sub/BRICK.jpg", "jpg");
  const std::wstring texFolder = tree.Path("tex");
  // The texture folder is handed over as a callable; later tests pass nullptr for none.
  auto folder = [&] { return texFolder; };

  // The stale entry shows that the result replaces the set's contents instead of adding to them.
  Names missing = {L"stale"};
  BOOST_TEST(
      Check::searchingForMissingTextures(tree.Path("tpl"), {L"set", L"def"}, folder, missing));
  BOOST_TEST(missing == (Names{L"gone.png", L"stone.png"}));

  // A single file is checked on its own, so only main.set's references count: brick.jpg is found
  // and stone.png is not.
  BOOST_TEST(
      Check::searchingForMissingTextures(tree.Path("tpl/main.set"), {L"set"}, folder, missing));
  BOOST_TEST(missing == (Names{L"stone.png"}));

  // No texture folder: every reference is missing.
  BOOST_TEST(Check::searchingForMissingTextures(
      tree.Path("tpl/main.set"), {}, [&] { return tree.Path("none"); }, missing));
  // With an empty extension list the named file is still read, so a file given directly does not
  // depend on the extension filter.
  BOOST_TEST(missing == (Names{L"brick.jpg", L"stone.png"}));

  // A path that does not exist gives false and leaves the output empty.
  BOOST_TEST(!Check::searchingForMissingTextures(tree.Path("nowhere"), {L"set"}, folder, missing));
  BOOST_TEST(missing.empty());

  Names references = {L"kept"};
  // Unlike the search above, a failed collection leaves the references already held untouched.
  BOOST_TEST(!Check::collectTextureReferences(tree.Path("tpl/absent.set"), references));
  BOOST_TEST(references == (Names{L"kept"}));
}

// Installation images map their lower-cased name to their lower-cased full path, including those
// in subfolders and in a .tex folder. Bump-folder files map their lower-cased name, stripped of
// its extension, to the marker value BumpTemplate. Files with a .txt extension are left out.
BOOST_AUTO_TEST_CASE(TextureFileMapOfAnInstallation) {
  Tree tree;
  tree.Write("inst/A/Wood.JPG", "1");
  tree.Write("inst/B.tex/deep/Tile.Png", "2");
  tree.Write("inst/readme.txt", "3");
  tree.Write("bump/Bumpy.bmp", "4");
  tree.Write("bump/deep/Rough.tga", "5");
  tree.Write("bump/list.txt", "6");

  // Seeded with a stale entry to show the map is rebuilt, not merged.
  Check::TextureFileMap map = {{L"stale", L"x"}};
  BOOST_TEST(Check::collectAllTextureFiles(tree.Path("inst"), tree.Path("bump"), map));
  const Check::TextureFileMap expected = {
      {L"wood.jpg", File::to_lower(tree.Path("inst/A/Wood.JPG"))},
      {L"tile.png", File::to_lower(tree.Path("inst/B.tex/deep/Tile.Png"))},
      {L"bumpy", L"BumpTemplate"},
      {L"rough", L"BumpTemplate"},
  };
  // The size is checked first because map[] below would insert any missing key and hide an extra
  // or absent entry.
  BOOST_TEST(map.size() == expected.size());
  for (const auto& entry : expected) {
    BOOST_TEST_CONTEXT(TypesDll::Convert::UTF16ToUTF8(entry.first)) {
      BOOST_TEST(map[entry.first] == entry.second);
    }
  }

  // A missing installation gives false and an empty map.
  BOOST_TEST(!Check::collectAllTextureFiles(tree.Path("nowhere"), tree.Path("bump"), map));
  BOOST_TEST(map.empty());
}

BOOST_AUTO_TEST_CASE(CopiesMissingTexturesByTheirRealNames) {
  Tree tree;
  tree.Write("inst/Shared/Stone.PNG", "stone");
  tree.Write("inst/Shared/Sub/evil.png", "evil");
  tree.Folder("inst/Walls.tex");
  Check::TextureFileMap map;
  // An empty bump folder path is accepted and simply adds no bump entries.
  BOOST_TEST(Check::collectAllTextureFiles(tree.Path("inst"), L"", map));
  // Names that would leave the texture folder are refused, even with an
  // entry in the map.
  map[L"..\\evil.png"] = map[L"evil.png"];
  map[L"sub/evil.png"] = map[L"evil.png"];
  map[L".."] = map[L"evil.png"];
  // A bump-map entry names no real file, so it must not be copied.
  map[L"bumpy"] = L"BumpTemplate";

  Names still = {L"stale"};
  BOOST_TEST(Check::copyMissingTemplateTextures(
      tree.Path("inst/Walls.tex"),
      {L"stone.png", L"unknown.png", L"..\\evil.png", L"sub/evil.png", L"..", L"bumpy"}, map,
      still));
  // Only stone.png leaves the set. An unknown name, each name that would escape the folder, and
  // the bump-map marker all stay missing.
  BOOST_TEST(still == (Names{L"unknown.png", L"..\\evil.png", L"sub/evil.png", L"..", L"bumpy"}));
  BOOST_TEST(tree.Read("inst/Walls.tex/stone.png") == "stone");
  BOOST_TEST(!tree.Exists("inst/evil.png"));
  BOOST_TEST(!tree.Exists("inst/Walls.tex/sub"));

  // A target folder that does not exist gives false and empties the output set.
  BOOST_TEST(
      !Check::copyMissingTemplateTextures(tree.Path("inst/Roofs.tex"), {L"stone.png"}, map, still));
  BOOST_TEST(still.empty());
}

// Outputs that are inputs: each output is emptied first, so the inputs it
// holds must be read before.
BOOST_AUTO_TEST_CASE(OutputsThatAreInputs) {
  // Each scenario passes the same object as both input and output. The long names are meant to
  // exceed a short string's inline storage, so they would be lost if the output were emptied
  // before they were read.
  Tree tree;
  tree.Write("inst/Shared/Stone.PNG", "stone");
  tree.Folder("inst/Walls.tex");
  tree.Write("inst/Walls/walls.set", Bitmap("Stone.png") + Bitmap("Gone.png"));

  // One set for the names to copy and for what stays missing.
  Check::TextureFileMap map;
  BOOST_TEST(Check::collectAllTextureFiles(tree.Path("inst"), L"", map));
  Names names = {L"stone.png", L"a texture name longer than a short text.png"};
  BOOST_TEST(Check::copyMissingTemplateTextures(tree.Path("inst/Walls.tex"), names, map, names));
  BOOST_TEST(names == (Names{L"a texture name longer than a short text.png"}));
  BOOST_TEST(tree.Read("inst/Walls.tex/stone.png") == "stone");

  // One set for the extensions searched and for what is missing.
  Names sets = {L"set", L"an extension longer than a short text"};
  // nullptr stands for no texture folder, so every reference in walls.set comes back missing.
  BOOST_TEST(Check::searchingForMissingTextures(tree.Path("inst/Walls"), sets, nullptr, sets));
  BOOST_TEST(sets == (Names{L"gone.png", L"stone.png"}));
  // The path searched, held by the set that receives what is missing.
  Names holder = {tree.Path("inst/Walls")};
  BOOST_TEST(Check::searchingForMissingTextures(*holder.begin(), {L"set"}, nullptr, holder));
  // The path being searched lives inside the output set, so it has to be used before that set is
  // cleared.
  BOOST_TEST(holder == (Names{L"gone.png", L"stone.png"}));

  // The folder collected, held by the map that receives the files.
  Check::TextureFileMap files = {{L"folder", tree.Path("inst/Shared")}};
  BOOST_TEST(Check::collectAllTextureFiles(files.at(L"folder"), L"", files));
  // Only stone.png remains, with the same path the first collection gave it; the folder entry that
  // held the input is gone.
  BOOST_TEST((files == Check::TextureFileMap{{L"stone.png", map.at(L"stone.png")}}));
}

// Walls has a .TEX folder, matched without regard to case. Brick is found there, Stone is copied
// in from Shared, Bumpy is found in the bump folder, and only Gone stays missing. Roofs has no
// texture folder, so its Tile.png is never reported. Floors' Rough is also found in the bump
// folder.
BOOST_AUTO_TEST_CASE(TemplateCheckCopiesAndReportsWhatStaysMissing) {
  Tree tree;
  // Walls: one texture in place (other case), one elsewhere in the
  // installation, one bump-map texture, one nowhere.
  tree.Write("inst/Walls/walls.set",
             Bitmap("Brick.JPG") + Bitmap("Stone.png") + Bump("Bumpy") + Bitmap("Gone.png"));
  tree.Write("inst/Walls.TEX/BRICK.jpg", "brick");
  tree.Write("inst/Shared/deep/Stone.PNG", "stone");
  // Roofs has no texture folder: nothing is copied or reported for it.
  tree.Write("inst/Roofs/roof.def", Bitmap("Tile.png"));
  // Floors: its only missing texture is a bump-map texture.
  tree.Write("inst/Floors/sub/floor.set", Bump("Rough"));
  tree.Folder("inst/Floors.tex");
  tree.Write("bump/rough.tga", "r");
  tree.Write("bump/deep/Bumpy.bmp", "b");

  Names missing = {L"earlier"};
  BOOST_TEST(Check::checkAndCorrectTemplateTextures(tree.Path("inst"), tree.Path("bump"), missing));
  // The earlier entry survives, so this check adds to the set rather than replacing it.
  BOOST_TEST(missing == (Names{L"earlier", L"gone.png"}));
  BOOST_TEST(tree.Read("inst/Walls.TEX/stone.png") == "stone");
  BOOST_TEST(!tree.Exists("inst/Roofs.tex"));

  // Copied once, the texture is found the next time.
  missing.clear();
  // A trailing backslash on the installation path gives the same walk, and stone.png, copied on
  // the first run, is now found.
  BOOST_TEST(Check::checkAndCorrectTemplateTextures(tree.Path("inst") + L"\\", tree.Path("bump"),
                                                    missing));
  BOOST_TEST(missing == (Names{L"gone.png"}));
}

// A .tex folder whose template folder is missing, plus a loose .set file, gives false and reports
// nothing.
BOOST_AUTO_TEST_CASE(TemplateCheckNeedsTemplates) {
  Tree tree;
  tree.Folder("inst/Only.tex");
  tree.Write("inst/file.set", Bitmap("x.png"));
  Names missing;
  BOOST_TEST(!Check::checkAndCorrectTemplateTextures(tree.Path("inst"), L"", missing));
  BOOST_TEST(!Check::checkAndCorrectTemplateTextures(tree.Path("nowhere"), L"", missing));
  BOOST_TEST(missing.empty());
}

// Materials are the top-level .mtr files, matched without regard to case; Sub/inner.mtr is not
// read, so inner.png never appears. Each material's texture folder sits beside it and is searched
// in depth. Lost.png exists elsewhere but is only reported, never copied. Glass has no folder, yet
// Bumpy is excluded because the bump folder holds it.
BOOST_AUTO_TEST_CASE(MaterialCheckReportsWithoutCopying) {
  Tree tree;
  tree.Write("mat/Wood.mtr", Bitmap("Oak.JPG") + Bump("Bumpy") + Bitmap("Lost.png"));
  tree.Write("mat/Wood.Tex/deep/oak.jpg", "oak");
  tree.Write("mat/Other/Lost.png", "elsewhere");
  // No texture folder: every reference is missing, bump-map textures apart.
  tree.Write("mat/Glass.MTR", Bitmap("Clear.png") + Bump("Bumpy"));
  tree.Write("mat/Sub/inner.mtr", Bitmap("Inner.png"));
  tree.Write("bump/Bumpy.png", "b");

  Names missing = {L"earlier"};
  BOOST_TEST(Check::checkMaterialTextures(tree.Path("mat"), tree.Path("bump"), missing));
  BOOST_TEST(missing == (Names{L"clear.png", L"earlier", L"lost.png"}));
  BOOST_TEST(!tree.Exists("mat/Wood.Tex/lost.png"));

  // A folder with no .mtr file, or no folder at all, gives false.
  Tree empty;
  empty.Write("mat/readme.txt", Bitmap("x.png"));
  missing.clear();
  BOOST_TEST(!Check::checkMaterialTextures(empty.Path("mat"), L"", missing));
  BOOST_TEST(!Check::checkMaterialTextures(empty.Path("nowhere"), L"", missing));
  BOOST_TEST(missing.empty());
}

// Two entries differing only in case share the Inst folder.
BOOST_AUTO_TEST_CASE(RealNamesOfCaseFreePaths) {
  Tree tree;
  tree.Write("Inst/Sub Folder/Stone.PNG", "s");
  tree.Write("Inst/b.TEX/x", "");
  tree.Write("Inst/B.tex/x", "");
  const std::wstring real = tree.Path("Inst/Sub Folder/Stone.PNG");
  // The drive is taken as spelled; it maps without regard to case.
  BOOST_TEST(Check::RealPathNoCase(File::to_lower(real)) == L"c" + real.substr(1));
  BOOST_TEST(Check::RealPathNoCase(real) == real);
  const std::wstring absent = tree.Path() + L"\\inst\\none\\stone.png";
  // A path that matches nothing comes back unchanged.
  BOOST_TEST(Check::RealPathNoCase(absent) == absent);
  // Of two matches the ordinal first wins; an exact name wins over both.
  BOOST_TEST(Check::FindEntryNoCase(tree.Path("Inst"), L"b.tex") == tree.Path("Inst/B.tex"));
  BOOST_TEST(Check::FindEntryNoCase(tree.Path("Inst"), L"b.TEX") == tree.Path("Inst/b.TEX"));
  // No entry matches, so the result is an empty string.
  BOOST_TEST(Check::FindEntryNoCase(tree.Path("Inst"), L"c.tex") == L"");
}

BOOST_AUTO_TEST_SUITE_END()
