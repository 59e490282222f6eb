// The class tree of the host's interface over the fake bridge: loading a
// dictionary at the first question about it, listings by name, searches
// that narrow a level, look-ups by URI and code, property sets once per
// node, and forgetting everything but the reply cache.
#include "Wrenlib/bSDD/ClassTree.h"

#include <boost/filesystem.hpp>
#include <boost/property_tree/json_parser/error.hpp>
#include <boost/test/unit_test.hpp>
#include <map>
#include <string>
#include <vector>

#include "InterfaceFixture.h"
#include "Types/Base/Convert.h"
#include "Wrenlib/bSDD/ReplyTree.h"
#include "Wrenlib/bSDD/internal/ClassTree.h"

namespace {

namespace Slot = tessaron_test::GeneralSlot;
using bSDD::Interface::Class;
using bSDD::Interface::ClassNode;
using tessaron_test::BridgeAnswer;
using tessaron_test::BridgeCall;
using tessaron_test::FailedCall;
using Texts = std::vector<std::wstring>;

// The dictionary of replies/class_tree.json. Nested classes do not begin
// with their parent's URI: Layer and Cladding lie below Wall, Core below
// Layer, Niche below Opening; "Slab" is the name of both Slab and Floor.
const std::wstring kWalls = L"https://id.example.org/uri/org/walls/1.0";
const std::wstring kWall = kWalls + L"/class/Wall";
const std::wstring kLayer = kWalls + L"/class/Layer";
const std::wstring kCore = kWalls + L"/class/Core";
const std::wstring kCladding = kWalls + L"/class/Cladding";
const std::wstring kSlab = kWalls + L"/class/Slab";
const std::wstring kOpening = kWalls + L"/class/Opening";
const std::wstring kNiche = kWalls + L"/class/Niche";
const std::wstring kMissingDictionary = L"https://id.example.org/uri/org/none/1.0";

// A listing as "name=uri" texts, "+" marking a class with children.
Texts Listing(const std::map<std::wstring, ClassNode>& classes) {
  Texts entries;
  for (const auto& entry : classes) {
    entries.push_back(entry.first + L"=" + entry.second.uri +
                      (entry.second.has_children ? L"+" : L""));
  }
  return entries;
}

std::wstring SearchAnswer(const Texts& uris) {
  std::wstring classes;
  for (const std::wstring& uri : uris) {
    classes += (classes.empty() ? L"{\"uri\":\"" : L",{\"uri\":\"") + uri + L"\"}";
  }
  return L"{\"classes\":[" + classes + L"],\"count\":" + std::to_wstring(uris.size()) + L"}";
}

bSDD::DictionaryClassesResponseContract_v1_Classes TreeRecord() {
  bSDD::DictionaryClassesResponseContract_v1_Classes record;
  BOOST_REQUIRE(record.read(bSDD::ParseReply(tessaron_test::ReplyText("class_tree.json"))));
  return record;
}

bSDD::Filter Search(const std::wstring& text) {
  bSDD::Filter filter;
  filter.search_texts = {text};
  return filter;
}

// The dictionary answers for its own URI and for each of its class URIs
// (the class list a class URI is asked for when its dictionary is not
// loaded); any other URI fails.
struct ClassTreeFixture : tessaron_test::InterfaceFixture {
  ClassTreeFixture() {
    const std::wstring tree = tessaron_test::ReplyText("class_tree.json");
    bridge.AnswerWith(Slot::kGetDictionaryClasses, [tree](const BridgeCall& call) {
      const std::wstring& uri = call.args.at(0);
      const bool ours =
          uri == kWalls || uri.compare(0, kWalls.size() + 7, kWalls + L"/class/") == 0;
      return ours ? BridgeAnswer(platform::S_OK, tree) : FailedCall();
    });
    bridge.Answer(Slot::kGetClassProperties,
                  {platform::S_OK, tessaron_test::ReplyText("class_property_sets.json")});
    bridge.Answer(Slot::kSearchText, {platform::S_OK, SearchAnswer({kCore})});
  }

  Texts List(const std::wstring& uri, const bSDD::Filter& filter = {}) {
    std::map<std::wstring, ClassNode> classes;
    BOOST_TEST(bSDD::Interface::getListOfClasses(uri, filter, classes));
    return Listing(classes);
  }
  // Empties the reply cache, in memory and on disk.
  void ForgetReplies() {
    bSDD::internal::ResetReplyCache();
    boost::filesystem::remove_all(NativeCache());
  }
  // The first argument of every call of `slot`.
  Texts Requested(int slot) const {
    Texts uris;
    for (const BridgeCall& call : bridge.Calls()) {
      if (call.slot == slot) uris.push_back(call.args.at(0));
    }
    return uris;
  }
};

const Texts kTopLevel = {L"Opening=" + kOpening + L"+", L"Slab=" + kSlab, L"Wall=" + kWall + L"+"};

BOOST_AUTO_TEST_CASE(dictionary_uri_of_cuts_at_third_slash_after_uri) {
  struct Case {
    std::wstring uri;
    std::wstring expected;
  };
  const Case cases[] = {
      {kWall, kWalls},
      {kWalls + L"/class/Wall/sub", kWalls},
      {kWalls + L"/", kWalls},
      {kWalls, kWalls},  // two "/" after "/uri/": unchanged
      {L"https://x.org/path/uri/a/b/c/d", L"https://x.org/path/uri/a/b/c"},
      {L"ab://uri/a/b/c/", L"ab://uri/a/b/c"},  // "/uri/" may share the "/" of "://"
      {L"https://x.org/URI/a/b/c/d", L"https://x.org/URI/a/b/c/d"},
      {L"x.org/uri/a/b/c/d", L"x.org/uri/a/b/c/d"},  // no "://"
      {L"/uri/a/b/c/d://", L"/uri/a/b/c/d://"},      // "/uri/" only before "://"
      {L"abc://", L"abc://"},                        // "://" too near the end
      {L"ab://x", L"ab://x"},
      {L"", L""},
  };
  for (const Case& c : cases) {
    BOOST_TEST_CONTEXT(TypesDll::Convert::UTF16ToUTF8(c.uri)) {
      BOOST_TEST(bSDD::Interface::dictionaryUriOf(c.uri) == c.expected);
    }
  }
}

// A small tree made by hand: the dictionary node D holds A, whose child X
// does not begin with D's URI and holds C; Stray does not begin with D's
// URI either.
struct HandTree {
  const std::wstring d = L"https://id.example.org/uri/org/d/1";
  Class root;
  Class* dictionary;
  HandTree() {
    dictionary = &root.children[d];
    dictionary->uri = dictionary->dictionary_uri = d;
    Class& a = dictionary->children[L"A"];
    a.uri = d + L"/class/A";
    Class& x = a.children[L"https://elsewhere/X"];
    x.uri = L"https://elsewhere/X";
    x.children[d + L"/class/C"].uri = d + L"/class/C";
    dictionary->children[L"Stray"].uri = L"https://elsewhere/Stray";
    for (Class* node : {&a, &x, &x.children.begin()->second, &dictionary->children[L"Stray"]}) {
      node->dictionary_uri = d;
    }
  }
};

BOOST_AUTO_TEST_CASE(find_uri_prunes_only_at_dictionary_nodes) {
  HandTree tree;
  const Class* dictionary = tree.dictionary;
  const Class& a = dictionary->children.at(L"A");
  struct Case {
    const char* name;
    const Class& from;
    std::wstring uri;
    const Class* expected;
  };
  const Case cases[] = {
      {"empty finds the root", tree.root, L"", &tree.root},
      {"dictionary", tree.root, tree.d, dictionary},
      {"class below a class of another URI", tree.root, tree.d + L"/class/C",
       &a.children.begin()->second.children.begin()->second},
      {"nested class from its grandparent", a, tree.d + L"/class/C",
       &a.children.begin()->second.children.begin()->second},
      {"dictionary not entered", tree.root, L"https://elsewhere/Stray", nullptr},
      {"dictionary prunes itself", *dictionary, L"https://elsewhere/X", nullptr},
      {"class node does not prune", a, L"https://elsewhere/X", &a.children.begin()->second},
      {"unknown", tree.root, tree.d + L"/class/Z", nullptr},
  };
  for (const Case& c : cases) {
    BOOST_TEST_CONTEXT(c.name) { BOOST_TEST(c.from.find_uri(c.uri) == c.expected); }
  }
}

BOOST_AUTO_TEST_CASE(find_code_finds_children_by_key_only) {
  Class dictionary;
  bSDD::Interface::fillDictionaryNode(TreeRecord(), dictionary);
  Class* wall = dictionary.find_code(L"Wall");
  BOOST_REQUIRE(wall != nullptr);
  BOOST_TEST(wall->uri == kWall);
  BOOST_TEST(dictionary.find_code(L"SlabOld")->name == L"Slab");
  BOOST_TEST(dictionary.find_code(L"Layer") == nullptr);  // not a direct child
  BOOST_TEST(wall->find_code(L"Layer") == nullptr);       // keyed by URI below
  BOOST_TEST(wall->find_code(kLayer) == &wall->children.at(kLayer));
}

BOOST_AUTO_TEST_CASE(filling_again_keeps_unlisted_children_and_flags) {
  Class dictionary;
  bSDD::Interface::fillDictionaryNode(TreeRecord(), dictionary);
  BOOST_TEST(dictionary.uri == kWalls);
  BOOST_TEST(dictionary.dictionary_uri == kWalls);
  BOOST_TEST(dictionary.code == L"walls");
  BOOST_TEST(dictionary.name == L"Walls");
  const Class& core = dictionary.children.at(L"Wall").children.at(kLayer).children.at(kCore);
  BOOST_TEST(core.dictionary_uri == kWalls);
  BOOST_TEST(core.code == L"Core");

  Class& wall = dictionary.children.at(L"Wall");
  wall.visible = false;
  wall.properties.emplace();
  bSDD::DictionaryClassesResponseContract_v1_Classes smaller;
  smaller.uri = kWalls;
  smaller.classes.resize(1);
  smaller.classes[0].uri = kWall;
  smaller.classes[0].code = L"Wall";
  smaller.classes[0].name = L"Wall renamed";
  smaller.classes[0].children.resize(1);
  smaller.classes[0].children[0].uri = kWalls + L"/class/Render";
  bSDD::Interface::fillDictionaryNode(smaller, dictionary);

  BOOST_TEST(dictionary.children.size() == 4u);  // Slab, SlabOld, Opening stay
  BOOST_TEST(wall.name == L"Wall renamed");
  BOOST_TEST(!wall.visible);
  BOOST_TEST(wall.properties.has_value());
  BOOST_TEST(wall.children.size() == 3u);  // Layer and Cladding stay, Render added
  BOOST_TEST(wall.children.at(kWalls + L"/class/Render").dictionary_uri == kWalls);
  BOOST_TEST(wall.children.at(kLayer).children.count(kCore) == 1u);
}

BOOST_AUTO_TEST_CASE(set_visible_visits_every_child) {
  Class dictionary;
  bSDD::Interface::fillDictionaryNode(TreeRecord(), dictionary);
  // Core lies below both Wall's Layer and Opening.
  dictionary.children.at(L"Opening").children[kCore].uri = kCore;
  dictionary.set_visible(false);
  BOOST_TEST(dictionary.set_visible(kCore));

  const Class& wall = dictionary.children.at(L"Wall");
  const Class& opening = dictionary.children.at(L"Opening");
  struct Case {
    const char* name;
    const Class& node;
    bool visible;
  };
  const Case cases[] = {
      {"Wall", wall, true},
      {"Layer", wall.children.at(kLayer), true},
      {"Core below Layer", wall.children.at(kLayer).children.at(kCore), true},
      {"Cladding", wall.children.at(kCladding), false},
      {"Opening", opening, true},
      {"Core below Opening", opening.children.at(kCore), true},
      {"Niche", opening.children.at(kNiche), false},
      {"Slab", dictionary.children.at(L"Slab"), false},
  };
  for (const Case& c : cases) {
    BOOST_TEST_CONTEXT(c.name) { BOOST_TEST(c.node.visible == c.visible); }
  }
  // A visible node stays visible; a miss answers its flag.
  BOOST_TEST(wall.children.at(kLayer).visible);
  BOOST_TEST(!dictionary.children.at(L"Slab").set_visible(kCore));
  BOOST_TEST(dictionary.set_visible(std::wstring(L"no such class")));
}

// ---------------------------------------------------------------------------
// Listings

BOOST_FIXTURE_TEST_CASE(listing_a_dictionary_loads_it_once, ClassTreeFixture) {
  // Of the two classes named "Slab" the one of the first code stays.
  BOOST_TEST(List(kWalls) == kTopLevel, boost::test_tools::per_element());
  BOOST_TEST(List(kWalls) == kTopLevel, boost::test_tools::per_element());
  BOOST_TEST(Requested(Slot::kGetDictionaryClasses) == Texts{kWalls},
             boost::test_tools::per_element());
  const BridgeCall call = bridge.Calls().at(0);
  BOOST_TEST(call.args == (Texts{kWalls, L"1", L"", L"", L"", L"-1", L"-1", L""}),
             boost::test_tools::per_element());
  // The empty URI lists the dictionaries loaded so far.
  BOOST_TEST(List(L"") == Texts{L"Walls=" + kWalls + L"+"}, boost::test_tools::per_element());
}

BOOST_FIXTURE_TEST_CASE(listing_a_nested_class_loads_its_dictionary, ClassTreeFixture) {
  BOOST_TEST(List(kLayer) == Texts{L"Core=" + kCore}, boost::test_tools::per_element());
  BOOST_TEST(Requested(Slot::kGetDictionaryClasses) == Texts{kWalls},
             boost::test_tools::per_element());
  BOOST_TEST(List(kCore).empty());
  BOOST_TEST(List(kOpening) == Texts{L"Niche=" + kNiche}, boost::test_tools::per_element());
  BOOST_TEST(CallsOf(Slot::kGetDictionaryClasses) == 1);
}

BOOST_FIXTURE_TEST_CASE(search_narrows_levels_until_the_next_search, ClassTreeFixture) {
  BOOST_TEST(List(kWalls, Search(L"core")) == Texts{L"Wall=" + kWall + L"+"},
             boost::test_tools::per_element());
  BOOST_TEST(bridge.Calls().back().args == (Texts{L"core", L"", kWalls}),
             boost::test_tools::per_element());
  // Later listings without search texts show the narrowed levels.
  BOOST_TEST(List(kWalls) == Texts{L"Wall=" + kWall + L"+"}, boost::test_tools::per_element());
  BOOST_TEST(List(kWall) == Texts{L"Layer=" + kLayer + L"+"}, boost::test_tools::per_element());

  // An empty first search text shows everything below the level again.
  BOOST_TEST(List(kWalls, Search(L"")) == kTopLevel, boost::test_tools::per_element());
  BOOST_TEST(List(kWall).size() == 2u);
  BOOST_TEST(CallsOf(Slot::kSearchText) == 1);

  // A search for nothing found hides the whole level.
  bridge.Answer(Slot::kSearchText, {platform::S_OK, SearchAnswer({})});
  // The listed node is hidden with its level, so its parent no longer shows it.
  BOOST_TEST(List(kWall, Search(L"roof")).empty());
  BOOST_TEST(List(kWalls) == (Texts{L"Opening=" + kOpening + L"+", L"Slab=" + kSlab}),
             boost::test_tools::per_element());
}

BOOST_FIXTURE_TEST_CASE(failed_search_keeps_visibility, ClassTreeFixture) {
  BOOST_TEST(List(kWalls, Search(L"core")).size() == 1u);
  bridge.Answer(Slot::kSearchText, FailedCall());
  std::map<std::wstring, ClassNode> classes = {{L"old", {}}};
  BOOST_TEST(!bSDD::Interface::getListOfClasses(kWalls, Search(L"slab"), classes));
  BOOST_TEST(classes.empty());
  BOOST_TEST(List(kWalls) == Texts{L"Wall=" + kWall + L"+"}, boost::test_tools::per_element());
}

BOOST_FIXTURE_TEST_CASE(failed_class_list_leaves_caller_data, ClassTreeFixture) {
  std::map<std::wstring, ClassNode> classes = {{L"old", {}}};
  BOOST_TEST(!bSDD::Interface::getListOfClasses(kMissingDictionary, {}, classes));
  BOOST_TEST(classes.empty());

  Class record;
  record.name = L"kept";
  BOOST_TEST(!bSDD::Interface::getClass(kMissingDictionary + L"/class/A", record));
  BOOST_TEST(record.name == L"kept");

  TypesDll::Property::Sets sets;
  sets.Add(TypesDll::Property::Set());
  BOOST_TEST(!bSDD::Interface::getListOfClassProperties(kMissingDictionary + L"/class/A", sets));
  BOOST_TEST(sets.sets.empty());
  BOOST_TEST(CallsOf(Slot::kGetClassProperties) == 0);
}

// A reply that is not JSON raises out of the listing with the class lock
// released.
BOOST_FIXTURE_TEST_CASE(reader_errors_pass_through_unlocked, ClassTreeFixture) {
  bridge.Answer(Slot::kGetDictionaryClasses, {platform::S_OK, L"not json"});
  std::map<std::wstring, ClassNode> classes;
  BOOST_CHECK_THROW(bSDD::Interface::getListOfClasses(kMissingDictionary, {}, classes),
                    boost::property_tree::json_parser::json_parser_error);
  bridge.Answer(Slot::kGetDictionaryClasses,
                {platform::S_OK, tessaron_test::ReplyText("class_tree.json")});
  BOOST_TEST(List(kWalls) == kTopLevel, boost::test_tools::per_element());
}

// A URI the loaded dictionary lacks reads the kept class list again, each
// time into a fresh record, so the tree and later listings stay as they were.
BOOST_FIXTURE_TEST_CASE(uri_missing_from_loaded_dictionary, ClassTreeFixture) {
  const std::wstring missing = kWalls + L"/class/Roof";
  std::map<std::wstring, ClassNode> classes;
  for (int i = 0; i < 2; ++i) {
    BOOST_TEST_CONTEXT("attempt " << i) {
      BOOST_TEST(!bSDD::Interface::getListOfClasses(missing, {}, classes));
      BOOST_TEST(classes.empty());
    }
  }
  BOOST_TEST(CallsOf(Slot::kGetDictionaryClasses) == 1);  // then from the reply cache
  BOOST_TEST(List(kWalls) == kTopLevel, boost::test_tools::per_element());
}

// A class list downloaded again (its cached reply gone) replaces the kept
// one rather than adding to it, so its count holds and new classes appear.
BOOST_FIXTURE_TEST_CASE(class_list_downloaded_again_replaces_kept_one, ClassTreeFixture) {
  BOOST_TEST(List(kWalls) == kTopLevel, boost::test_tools::per_element());
  std::wstring grown = tessaron_test::ReplyText("class_tree.json");
  const std::wstring roof = kWalls + L"/class/Roof";
  grown.replace(grown.find(L"\"classesCount\": 4"), 17, L"\"classesCount\": 5");
  grown.replace(grown.find(L"\"classes\": ["), 12,
                L"\"classes\": [{\"uri\":\"" + roof + L"\",\"code\":\"Roof\",\"name\":\"Roof\"},");
  bridge.Answer(Slot::kGetDictionaryClasses, {platform::S_OK, grown});
  ForgetReplies();

  bSDD::Interface::Class node;
  BOOST_REQUIRE(bSDD::Interface::getClass(roof, node));
  BOOST_TEST(node.name == L"Roof");
  BOOST_TEST(List(kWalls).size() == 4u);
  BOOST_TEST(CallsOf(Slot::kGetDictionaryClasses) == 2);
}

BOOST_FIXTURE_TEST_CASE(get_class_copies_the_sub_tree, ClassTreeFixture) {
  Class wall;
  BOOST_REQUIRE(bSDD::Interface::getClass(kWall, wall));
  BOOST_TEST(wall.uri == kWall);
  BOOST_TEST(wall.code == L"Wall");
  BOOST_TEST(wall.dictionary_uri == kWalls);
  BOOST_TEST(wall.children.size() == 2u);
  BOOST_TEST(wall.children.at(kLayer).children.at(kCore).name == L"Core");
  BOOST_TEST(!wall.properties.has_value());

  // A copy of the host's own: its property sets are built through a
  // constant node, once.
  const Class& host_copy = wall;
  BOOST_TEST(host_copy.get_properties().sets.size() == 3u);
  BOOST_TEST(&host_copy.get_properties() == &*host_copy.properties);
  BOOST_TEST(Requested(Slot::kGetClassProperties) == Texts{kWall},
             boost::test_tools::per_element());
}

// A class that takes over one of its own branches by a copy or a move
// holds that branch, although the branch lies inside the children it
// replaces.
BOOST_FIXTURE_TEST_CASE(class_takes_over_its_own_branch, ClassTreeFixture) {
  Class wall;
  BOOST_REQUIRE(bSDD::Interface::getClass(kWall, wall));
  for (const bool move : {false, true}) {
    BOOST_TEST_CONTEXT((move ? "move" : "copy") << " of a child") {
      Class tree = wall;
      if (move) {
        tree = std::move(tree.children.at(kLayer));
      } else {
        tree = tree.children.at(kLayer);
      }
      BOOST_TEST(tree.uri == kLayer);
      BOOST_TEST(tree.name == L"Layer");
      BOOST_REQUIRE(tree.children.size() == 1u);
      BOOST_TEST(tree.children.at(kCore).name == L"Core");
      // Given itself, the class stays as it is, its nodes where they were.
      Class& same = tree;
      const Class* const core = &tree.children.at(kCore);
      if (move) {
        tree = std::move(same);
      } else {
        tree = same;
      }
      BOOST_TEST(tree.uri == kLayer);
      BOOST_REQUIRE(tree.children.size() == 1u);
      BOOST_TEST(&tree.children.at(kCore) == core);
    }
  }
}

// A class named by a text of the caller's own output, listed into that
// output: the output is emptied first, the URI must be read before.
BOOST_FIXTURE_TEST_CASE(lists_into_the_output_that_names_the_class, ClassTreeFixture) {
  std::map<std::wstring, ClassNode> classes;
  BOOST_REQUIRE(bSDD::Interface::getListOfClasses(kWalls, {}, classes));
  BOOST_REQUIRE(classes.count(L"Wall") == 1u);
  BOOST_TEST(bSDD::Interface::getListOfClasses(classes.at(L"Wall").uri, {}, classes));
  BOOST_TEST(Listing(classes) == List(kWall), boost::test_tools::per_element());
  BOOST_TEST(!classes.empty());

  // The same for the property sets of a class named by one of their texts.
  TypesDll::Property::Sets expected;
  BOOST_REQUIRE(bSDD::Interface::getListOfClassProperties(kWall, expected));
  TypesDll::Property::Sets sets = expected;
  sets.sets.begin()->second.name = kWall;
  BOOST_TEST(bSDD::Interface::getListOfClassProperties(sets.sets.begin()->second.name, sets));
  BOOST_TEST(sets.IsLogicallyEqual(expected));
}

// ---------------------------------------------------------------------------
// Property sets

BOOST_FIXTURE_TEST_CASE(class_properties_built_once_per_node, ClassTreeFixture) {
  TypesDll::Property::Sets sets;
  BOOST_REQUIRE(bSDD::Interface::getListOfClassProperties(kWall, sets));
  BOOST_TEST(sets.sets.size() == 3u);
  BOOST_TEST(sets.FindByName(L"Pset_WallCommon", true)->second.properties.size() == 3u);
  // The dictionary was not loaded: the class list of the class URI itself.
  BOOST_TEST(Requested(Slot::kGetDictionaryClasses) == Texts{kWall},
             boost::test_tools::per_element());
  BOOST_TEST(bridge.Calls().back().args == (Texts{kWall, L"", L"", L"", L"-1", L"-1", L""}),
             boost::test_tools::per_element());

  TypesDll::Property::Sets again;
  BOOST_REQUIRE(bSDD::Interface::getListOfClassProperties(kWall, again));
  BOOST_TEST(again.IsLogicallyEqual(sets));
  BOOST_TEST(again.sets.begin()->first == sets.sets.begin()->first);  // the same sets, kept
  BOOST_TEST(CallsOf(Slot::kGetClassProperties) == 1);
}

BOOST_FIXTURE_TEST_CASE(failed_property_download_is_asked_again, ClassTreeFixture) {
  struct Case {
    const char* name;
    BridgeAnswer answer;
  };
  const Case failures[] = {
      {"bridge", FailedCall()},
      {"count", {platform::S_OK, L"{\"classUri\":\"" + kSlab + L"\",\"count\":2}"}},
      {"no class", {platform::S_OK, L"{\"classProperties\":[]}"}},
  };
  int calls = 0;
  for (const Case& c : failures) {
    BOOST_TEST_CONTEXT(c.name) {
      bridge.Answer(Slot::kGetClassProperties, c.answer);
      ForgetReplies();  // a reply that read badly is cached
      TypesDll::Property::Sets sets;
      sets.Add(TypesDll::Property::Set());
      BOOST_TEST(!bSDD::Interface::getListOfClassProperties(kSlab, sets));
      BOOST_TEST(sets.sets.empty());
      BOOST_TEST(CallsOf(Slot::kGetClassProperties) == ++calls);
    }
  }
  bridge.Answer(Slot::kGetClassProperties,
                {platform::S_OK, tessaron_test::ReplyText("class_property_sets.json")});
  ForgetReplies();
  TypesDll::Property::Sets sets;
  BOOST_TEST(bSDD::Interface::getListOfClassProperties(kSlab, sets));
  BOOST_TEST(sets.sets.size() == 3u);
}

// ---------------------------------------------------------------------------
// Release

BOOST_FIXTURE_TEST_CASE(release_forgets_tree_but_not_reply_cache, ClassTreeFixture) {
  BOOST_TEST(List(kWalls, Search(L"core")).size() == 1u);
  TypesDll::Property::Sets sets;
  BOOST_TEST(bSDD::Interface::getListOfClassProperties(kWall, sets));

  bSDD::release_database();
  BOOST_TEST(List(L"").empty());
  // Loaded again from the cache, with every class visible and no sets yet.
  BOOST_TEST(List(kWalls) == kTopLevel, boost::test_tools::per_element());
  BOOST_TEST(CallsOf(Slot::kGetDictionaryClasses) == 1);
  Class wall;
  BOOST_TEST(bSDD::Interface::getClass(kWall, wall));
  BOOST_TEST(!wall.properties.has_value());
}

}  // namespace
