/*
 * Tests the classification database: how codes are filed into entry trees by separator characters,
 * how entries are found, assigned and destroyed, how database XML is read and written, and how
 * databases in the common and user folders are translated and looked up by code. The helpers at
 * the top build XML text from pieces (Group, Database, Nodes) and render trees as "code@depth"
 * strings (Shape), so tree checks become string comparisons. The DatabaseFolders fixture maps
 * scratch folders as application data folders through the registry and sets the language to "eng".
 * It clears the loaded databases on set-up and on tear-down, so each lookup test starts with
 * nothing cached. Lookups by code load the databases once and keep them until they are cleared.
 */
#include "Types/Elements/ClassificationDatabase.h"

#include <sys/stat.h>

#include <atomic>
#include <boost/test/unit_test.hpp>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Types/Base/Convert.h"
#include "Types/Base/Initialize.h"
#include "Types/Base/Registry.h"
#include "Types/Base/internal/FolderTable.h"
#include "Types/Base/internal/NoAnswer.h"
#include "Types/Elements/internal/ClassificationDatabase.h"
#include "Types/Elements/internal/XmlDocument.h"
#include "support/MappedDrive.h"
#include "support/NoFreeDescriptor.h"
#include "support/Scratch.h"
#include "support/TempRegistry.h"

namespace {

namespace IC = TypesDll::ItemClassification;
using IC::ClassificationReference;
using IC::RelClassificationReference;
using IC::Database::DataEntry;
using IC::Database::File;
using IC::Database::Rule;
using tessaron_test::ReadFileBytes;
using tessaron_test::WriteFileBytes;

// One group with every required element; `extra` goes inside the group.
std::string Group(
    const std::string& name, const std::string& extra,
    const std::string& edition = "<ClassificationEdition>Ed</ClassificationEdition>") {
  // Elements are written in the order Name, Description, RelAssociatesClassificationName,
  // location, source, classification name, then the edition and `extra`. Passing "" as the edition
  // leaves out a required element, which FaultyGroupsEndTheReading uses to make a group faulty.
  return "<Group><Name>" + name +
         "</Name><Description>desc</Description>"
         "<RelAssociatesClassificationName>Assoc " +
         name +
         "</RelAssociatesClassificationName>"
         "<ClassificationReferenceLocation>http://loc</ClassificationReferenceLocation>"
         "<ClassificationSource>Src</ClassificationSource>"
         "<ClassificationName>Cls</ClassificationName>" +
         edition + extra + "</Group>";
}

// With an empty `groups` this yields a root without groups, which does not load.
std::string Database(const std::string& groups) {
  return "<?xml version=\"1.0\"?>\n<Classification Name=\"DB\">" + groups + "</Classification>";
}

// Every data set gets header code "H" and description "Header"; a group may hold several data
// sets, as ReadingAGroup shows.
std::string Nodes(const std::string& nodes) {
  return "<DataSet><HeaderName Code=\"H\" Description=\"Header\"/><ListOfNodes>" + nodes +
         "</ListOfNodes></DataSet>";
}

// The result of LoadDatabaseText is dropped, so callers tell a failed read by the empty groups.
File Load(const std::string& text) {
  File database;
  IC::internal::LoadDatabaseText(text, database);
  return database;
}

// The codes of the tree in pre-order, each with its depth, as "code@depth".
std::string Shape(const DataEntry& entry, int depth = 0) {
  // The root has an empty code, so every shape starts with "@0"; a root with child A and
  // grandchild A.1 gives "@0 A@1 A.1@2".
  std::string text = entry.code + "@" + std::to_string(depth);
  for (const DataEntry& child : entry.children) text += " " + Shape(child, depth + 1);
  return text;
}

// Two scratch folders as the common and the user's application data
// folders, so that folders 5 and 6 are the "Support\Classifications" folders
// below D:\common and D:\user.
struct DatabaseFolders : tessaron_test::MappedDrive {
  tessaron_test::TempRegistry registry;
  std::string common;
  std::string user;

  DatabaseFolders() {
    // Resetting the folder table first drops folder paths resolved under an earlier registry root.
    TypesDll::internal::ResetFolderTable();
    TypesDll::Registry::setRegistryRoot("Software\\Velorin\\ClassificationTest\\");
    const char params[] = "Software\\Velorin\\ClassificationTest\\Environment Params";
    // The common folder is written through the narrow overload, the user folder below through the
    // wide one, so both forms of registry writing feed the folder table.
    BOOST_REQUIRE(TypesDll::Registry::WriteString(platform::HKEY_LOCAL_MACHINE, params,
                                                  "COMMONAPPDATADIR", "D:\\common", 0));
    // The user's folder has a name beyond ASCII: every path built from it
    // must still reach the file system.
    BOOST_REQUIRE(TypesDll::Registry::WriteString(platform::HKEY_LOCAL_MACHINE,
                                                  TypesDll::Convert::UTF8ToUTF16(params),
                                                  L"USERAPPDATADIR", L"D:\\\u00FCser", 0));
    // Creates the Support\Classifications chain below both application data folders in the scratch
    // directory; the non-ASCII folder is spelled here as UTF-8 bytes.
    for (const char* folder :
         {"common", "common/Support", "common/Support/Classifications", "\xC3\xBCser",
          "\xC3\xBCser/Support", "\xC3\xBCser/Support/Classifications"}) {
      ::mkdir(dir.File(folder).c_str(), 0755);
    }
    // Both paths end in a separator, so tests append file names directly.
    common = dir.File("common/Support/Classifications/");
    user = dir.File("\xC3\xBCser/Support/Classifications/");
    // With language "eng", lookups apply the ".eng" translation files next to the databases.
    SetLanguage("eng");
    // Drops databases cached by an earlier test so lookups here load from these folders.
    IC::clearAllClassificationDatabases();
  }
  // Undoes the set-up in reverse order, leaving no cached databases, no language and no registry
  // root behind.
  ~DatabaseFolders() {
    IC::clearAllClassificationDatabases();
    SetLanguage("");
    TypesDll::internal::ResetFolderTable();
    TypesDll::Registry::setRegistryRoot("");
  }
  static void SetLanguage(const std::string& language) {
    // Only the language is set; every other setting is empty, zero or null.
    TypesDll::initialize(TypesDll::Functions(TypesDll::ePrdNone, 0, 0, 0, language, nullptr,
                                             nullptr, nullptr, nullptr, ""));
  }
};

}  // namespace

BOOST_AUTO_TEST_SUITE(ClassificationDatabaseTest)

BOOST_AUTO_TEST_CASE(EntriesFiledBySeparators) {
  IC::Database::Data data;
  // Each code is cut at '.' and filed below the entry whose code is its longest existing prefix:
  // "A.1.x" goes below "A.1", which is below "A", while "B.1" finds no "B" and lands directly
  // under the root.
  data.addEntry("A", "a", '.');
  data.addEntry("A.1", "a1", '.');
  data.addEntry("A.1.x", "a1x", '.');
  data.addEntry("B.1", "b1", '.');
  BOOST_TEST(Shape(data.root) == "@0 A@1 A.1@2 A.1.x@3 B.1@1");

  // A separator text: each of its characters ends a piece.
  IC::Database::Data mixed;
  // With a separator text, "A/1.2" breaks at both '/' and '.', so it is filed below "A/1".
  mixed.addEntry("A", "", std::string("./"));
  mixed.addEntry("A/1", "", std::string("./"));
  mixed.addEntry("A/1.2", "", std::string("./"));
  BOOST_TEST(Shape(mixed.root) == "@0 A@1 A/1@2 A/1.2@3");

  // No separator, no entry.
  IC::Database::Data none;
  // An empty optional and an empty separator text both add nothing.
  none.addEntry("A", "", boost::optional<char>());
  none.addEntry("A", "", std::string());
  BOOST_TEST(none.root.children.empty());

  // An entry is filed below the deepest existing prefix, also when an
  // intermediate code is missing.
  IC::Database::Data gaps;
  // "A.1.2" arrives before "A.1" exists and lands under "A"; the later "A.1" becomes its sibling,
  // not its parent, so filed entries are not moved.
  gaps.addEntry("A", "", '.');
  gaps.addEntry("A.1.2", "", '.');
  gaps.addEntry("A.1", "", '.');
  BOOST_TEST(Shape(gaps.root) == "@0 A@1 A.1.2@2 A.1@2");
}

BOOST_AUTO_TEST_CASE(FindEntryWithAndWithoutPruning) {
  // A hand-built tree: B holds "A.1" one level down, A holds "XA.1", and the third child has
  // neither code nor description.
  DataEntry root;
  root.children.emplace_back("B", "b");
  root.children[0].children.emplace_back("A.1", "deep");
  root.children.emplace_back("A", "a");
  root.children[1].children.emplace_back("XA.1", "x");
  root.children.emplace_back("", "");
  root.children[2].children.emplace_back("C", "below an empty entry");

  // Without pruning the search runs through every subtree in pre-order and finds "A.1" below B.
  BOOST_TEST(root.findEntry("A.1", false).description == "deep");
  // In prefix mode B does not occur within A.1, so its subtree is given up.
  BOOST_CHECK_THROW(root.findEntry("A.1", true), std::exception);
  // A occurs within XA.1: its subtree is searched.
  BOOST_TEST(root.findEntry("XA.1", true).description == "x");
  // An entry without attributes is empty and its children are searched.
  BOOST_TEST(root.children[2].empty());
  // An empty entry does not cut off the search in prefix mode, so C below it is found.
  BOOST_TEST(root.findEntry("C", true).description == "below an empty entry");
  try {
    // A failed search throws a std::exception whose message is "not found".
    root.findEntry("nothing", false);
    BOOST_FAIL("no exception");
  } catch (const std::exception& e) {
    BOOST_TEST(std::string(e.what()) == "not found");
  }
  // The visible name joins code and description with one space.
  BOOST_TEST(root.children[1].getVisibleName() == "A a");
}

// An entry given one of its own branches, by a copy or a move, holds that
// branch, although the branch lies inside the children the assignment
// replaces; given itself, it stays.
BOOST_AUTO_TEST_CASE(EntryAssignedItsOwnBranch) {
  // The same checks run for copy assignment and for move assignment.
  for (const bool move : {false, true}) {
    BOOST_TEST_CONTEXT((move ? "move" : "copy") << " of a child") {
      DataEntry tree("R", "root");
      tree.children.emplace_back("A", "A, a description longer than a short text");
      DataEntry& child = tree.children.back();
      child.children.emplace_back("A.1", "a long description of the first entry");
      child.children.emplace_back("A.2", "a long description of the second entry");
      child.children[1].children.emplace_back("A.2.1", "deeper");
      tree.children.emplace_back("B", "b");
      // The expected copy is taken before the assignment, since the assignment replaces the
      // children that hold its source.
      const DataEntry expected = tree.children[0];
      if (move) {
        tree = std::move(tree.children[0]);
      } else {
        tree = tree.children[0];
      }
      BOOST_TEST(Shape(tree) == Shape(expected));
      BOOST_TEST(tree.description == expected.description);
      // Given itself, the entry stays as it is, its nodes where they were.
      DataEntry& same = tree;
      // The first child's address is kept to show that self-assignment neither rebuilds nor moves
      // the children.
      const DataEntry* const first = &tree.children[0];
      if (move) {
        tree = std::move(same);
      } else {
        tree = same;
      }
      BOOST_TEST(Shape(tree) == Shape(expected));
      BOOST_TEST(&tree.children[0] == first);
    }
  }
}

BOOST_AUTO_TEST_CASE(ForEachVisitsInPreOrder) {
  IC::Database::Data data;
  // Filed by '.', giving root, A with A.1 and A.2, then B.
  for (const char* code : {"A", "A.1", "A.2", "B"}) data.addEntry(code, "", '.');
  std::vector<std::string> seen;
  // The root is visited first, then each child before its siblings' subtrees.
  data.root.forEach([&seen](DataEntry& entry) { seen.push_back(entry.code); });
  BOOST_TEST(seen == (std::vector<std::string>{"", "A", "A.1", "A.2", "B"}));
  // A null callback reaches forEach as an empty std::function, and calling it throws
  // std::bad_function_call.
  BOOST_CHECK_THROW(data.root.forEach(nullptr), std::bad_function_call);
}

BOOST_AUTO_TEST_CASE(DeepTreesAreFreedWithoutRecursion) {
  DataEntry root;
  DataEntry* at = &root;
  // 200000 levels, each the only child of the one above; a destructor recursing per level would
  // need one stack frame for each.
  for (int i = 0; i < 200000; ++i) {
    at->children.emplace_back("n", "");
    at = &at->children.back();
  }
  // Destroying the root must not exhaust the stack.
}

BOOST_AUTO_TEST_CASE(ReadingAGroup) {
  // One group with two dates, two Type elements, two data sets and an unknown element, all in one
  // read.
  const std::string text = Database(
      Group("G1",
            "<ClassificationDate Day=\"7\" Month=\"3\" Year=\"2024\"/>"
            "<ClassificationDate Day=\"8\" Month=\"4\" Year=\"2025\"/>"
            "<Type><ClassName>IfcWall</ClassName><ClassName>IfcSlab</ClassName></Type>"
            "<Type><ClassName>IfcDoor</ClassName></Type>" +
                Nodes("<Node Code=\"A\" Description=\"a\"><Node Code=\"A.1\"/></Node><Node/>") +
                Nodes("<Node Code=\"B\" Description=\"b\"/>") + "<Unknown>ignored</Unknown>"));
  const File database = Load(text);
  BOOST_REQUIRE(database.groups.size() == 1u);
  BOOST_TEST(database.name == "DB");
  const Rule& rule = database.groups[0];
  BOOST_TEST(rule.name == "G1");
  BOOST_TEST(rule.description == "desc");
  BOOST_TEST(rule.relReference.name == "Assoc G1");
  const ClassificationReference& reference = rule.relReference.reference;
  BOOST_TEST(reference.location == "http://loc");
  BOOST_TEST(reference.classification.source == "Src");
  BOOST_TEST(reference.classification.edition == "Ed");
  BOOST_TEST(reference.classification.name == "Cls");
  // Only the last ClassificationDate is kept, printed as year;month;day, so "2025;4;8".
  BOOST_TEST(reference.classification.date.toString() == "2025;4;8");
  // Identification and name stay empty on reading; a lookup by code fills them, as
  // LookUpsByCodeAcrossBothFolders shows.
  BOOST_TEST((reference.identification.empty() && reference.name.empty()));
  // Class names of all Type elements are joined in document order.
  BOOST_TEST(rule.classNames == (std::vector<std::string>{"IfcWall", "IfcSlab", "IfcDoor"}));
  BOOST_TEST(rule.data.headerCode == "H");
  // The nodes of both data sets go into one tree: B from the second data set follows the
  // attribute-less node of the first.
  BOOST_TEST(Shape(rule.data.root) == "@0 A@1 A.1@2 @1 B@1");
  // The attribute-less <Node/> becomes an empty entry.
  BOOST_TEST(rule.data.root.children[1].empty());
}

BOOST_AUTO_TEST_CASE(FaultyGroupsEndTheReading) {
  const std::string good = Group("G1", "");
  const struct {
    const char* name;
    std::string text;
    // Each row gives the text and the count of groups the reading keeps.
    std::size_t groups;  // kept; 0: the database does not load
  } rows[] = {
      {"root is not Classification", "<Other>" + good + "</Other>", 0},
      {"not XML", "<Classification>" + good, 0},
      {"empty file", "", 0},
      {"no groups", Database(""), 0},
      {"second group lacks its edition", Database(good + Group("G2", "", "") + good), 1},
      {"first group lacks its edition", Database(Group("G2", "", "") + good), 0},
      {"date not an integer",
       Database(good + Group("G2", "<ClassificationDate Day=\"x\" Month=\"1\" Year=\"2\"/>")), 1},
      {"date attribute missing",
       Database(good + Group("G2", "<ClassificationDate Month=\"1\" Year=\"2\"/>")), 1},
      {"header attribute missing",
       Database(good + Group("G2", "<DataSet><HeaderName Code=\"c\"/></DataSet>")), 1},
      {"unknown elements are ignored",
       Database("<!-- note --><Other/>" + good + "<Other>" + good + "</Other>" + good), 2},
      {"blanks around a date",
       Database(Group("G",
                      "<ClassificationDate Day=\" 1 \" "
                      "Month=\"-2\" Year=\"+3\"/>")),
       1},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT(row.name) {
      File database;
      database.name = "stale";
      // Loading reports success exactly when a group is kept. Reading stops at the first faulty
      // group but keeps the groups before it, so a faulty second group leaves 1 even with a good
      // third, and a faulty first group loads nothing. A group nested inside an unknown element is
      // not counted, so the "unknown elements" row keeps 2 of 3. Signs and blanks around date
      // numbers are accepted.
      BOOST_TEST(IC::internal::LoadDatabaseText(row.text, database) == (row.groups > 0));
      BOOST_TEST(database.groups.size() == row.groups);
    }
  }
}

BOOST_AUTO_TEST_CASE(ReaderResolvesNoDocumentTypeEntities) {
  // The group name is an entity reference that only a document type could define.
  const std::string body = Group("&ent;", "");
  const std::string internal_entity =
      "<?xml version=\"1.0\"?><!DOCTYPE Classification [<!ENTITY ent \"expanded\">]>"
      "<Classification>" +
      body + "</Classification>";
  File database;
  // A document type that declares entities makes the text fail to load instead of expanding them,
  // both for an internal value and for an external one.
  BOOST_TEST(!IC::internal::LoadDatabaseText(internal_entity, database));
  const std::string external_entity =
      "<!DOCTYPE Classification [<!ENTITY ent SYSTEM \"file:///etc/passwd\">]>"
      "<Classification>" +
      body + "</Classification>";
  BOOST_TEST(!IC::internal::LoadDatabaseText(external_entity, database));
  // A document type without entity references is passed over.
  const std::string doctype =
      "<!DOCTYPE Classification SYSTEM \"http://example.invalid/x.dtd\" [<!-- ] > -->]>"
      "<Classification>" +
      Group("G", "") + "</Classification>";
  // The "] >" inside the comment must not end the internal subset early; the document type is
  // skipped and the group loads.
  BOOST_TEST(Load(doctype).groups.size() == 1u);
  // Predefined entities and character references are resolved.
  BOOST_TEST(Load(Database(Group("&lt;&amp;&#x41;&#66;&#xE4;", ""))).groups[0].name ==
             "<&AB\xC3\xA4");
}

BOOST_AUTO_TEST_CASE(NestingIsLimited) {
  // Builds `depth` nested Node elements inside a single group.
  auto nested = [](std::size_t depth) {
    std::string nodes;
    for (std::size_t i = 0; i < depth; ++i) nodes += "<Node Code=\"n\">";
    for (std::size_t i = 0; i < depth; ++i) nodes += "</Node>";
    return Database(Group("G", Nodes(nodes)));
  };
  // Classification, Group, DataSet and ListOfNodes take four levels.
  BOOST_TEST(Load(nested(TypesDll::Xml::kMaxDepth - 4)).groups.size() == 1u);
  // One level beyond the limit makes the whole database fail, not just the deep node.
  BOOST_TEST(Load(nested(TypesDll::Xml::kMaxDepth - 3)).groups.empty());
  // A depth far beyond the limit must be refused too, instead of being read by deep recursion.
  BOOST_TEST(Load(nested(100000)).groups.empty());
}

BOOST_AUTO_TEST_CASE(SaveWritesTheFormExactly) {
  File database;
  // The database name holds '&' and '"' so the attribute escaping is checked.
  database.name = "N&\"";
  Rule rule;
  rule.name = "Name";
  // An empty description is written as the self-closing <Description/>.
  rule.description = "";
  rule.relReference.name = "Assoc";
  rule.relReference.reference.location = "Loc";
  rule.relReference.reference.classification.source = "Src";
  rule.relReference.reference.classification.name = "Cls";
  rule.relReference.reference.classification.edition = "Ed";
  rule.relReference.reference.classification.date.day = 7;
  rule.relReference.reference.classification.date.month = 3;
  rule.relReference.reference.classification.date.year = 2024;
  rule.classNames = {"IfcWall"};
  rule.data.headerCode = "H";
  rule.data.headerDescription = "<h>";
  rule.data.addEntry("A", "a", '.');
  rule.data.addEntry("A.1", "a\tone", '.');
  database.groups.push_back(rule);
  // Lines end in CRLF and are indented by tabs. The saved order differs from the Group helper:
  // RelAssociatesClassificationName comes first and Name follows the date.
  const std::string expected =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
      "<Classification Name=\"N&amp;&quot;\">\r\n"
      "\t<Group>\r\n"
      "\t\t<RelAssociatesClassificationName>Assoc</RelAssociatesClassificationName>\r\n"
      "\t\t<ClassificationReferenceLocation>Loc</ClassificationReferenceLocation>\r\n"
      "\t\t<ClassificationSource>Src</ClassificationSource>\r\n"
      "\t\t<ClassificationName>Cls</ClassificationName>\r\n"
      "\t\t<ClassificationEdition>Ed</ClassificationEdition>\r\n"
      "\t\t<ClassificationDate Day=\"7\" Month=\"3\" Year=\"2024\"/>\r\n"
      "\t\t<Name>Name</Name>\r\n"
      "\t\t<Description/>\r\n"
      "\t\t<Type>\r\n"
      "\t\t\t<ClassName>IfcWall</ClassName>\r\n"
      "\t\t</Type>\r\n"
      "\t\t<DataSet>\r\n"
      "\t\t\t<HeaderName Code=\"H\" Description=\"&lt;h&gt;\"/>\r\n"
      "\t\t\t<ListOfNodes>\r\n"
      "\t\t\t\t<Node Code=\"A\" Description=\"a\">\r\n"
      "\t\t\t\t\t<Node Code=\"A.1\" Description=\"a&#9;one\"/>\r\n"
      "\t\t\t\t</Node>\r\n"
      "\t\t\t</ListOfNodes>\r\n"
      "\t\t</DataSet>\r\n"
      "\t</Group>\r\n"
      "</Classification>\r\n";
  BOOST_TEST(IC::internal::SaveDatabaseText(database) == expected);

  // Saved and loaded again: the same database.
  const File back = Load(expected);
  // Loading the saved text and saving again gives the same text, so nothing is lost or reordered.
  BOOST_TEST(IC::internal::SaveDatabaseText(back) == expected);
  BOOST_TEST(back.groups[0].data.root.children[0].children[0].description == "a\tone");
}

BOOST_AUTO_TEST_CASE(SaveAndLoadThroughFiles) {
  tessaron_test::MappedDrive drive;
  // The description is UTF-8 text, so the file round trip covers non-ASCII bytes.
  File database = Load(Database(Group("G", Nodes("<Node Code=\"A\" Description=\"\xC3\xA4\"/>"))));
  BOOST_REQUIRE(!database.empty());
  BOOST_TEST(database.save("D:\\db.xml"));
  File back;
  BOOST_TEST(back.load("D:\\db.xml"));
  BOOST_TEST(IC::internal::SaveDatabaseText(back) == IC::internal::SaveDatabaseText(database));
  // A failed load leaves the database empty, not holding the earlier content.
  BOOST_TEST(!back.load("D:\\missing.xml"));
  BOOST_TEST(back.empty());
  // A path that the database itself holds, although loading clears it.
  back.name = "D:\\db.xml";
  BOOST_TEST(back.load(back.name));
  BOOST_TEST(IC::internal::SaveDatabaseText(back) == IC::internal::SaveDatabaseText(database));
  // Saving fails into a folder that does not exist and for an empty path.
  BOOST_TEST(!database.save("D:\\no folder\\db.xml"));
  BOOST_TEST(!database.save(""));

  Rule* rule = nullptr;
  // Searching the whole database reports the group that holds the entry through the Rule pointer.
  BOOST_TEST(database.findEntry("A", rule).description == "\xC3\xA4");
  BOOST_TEST(rule == &database.groups[0]);
  // Both the database search and the group search throw on an unknown code.
  BOOST_CHECK_THROW(database.findEntry("B", rule), std::exception);
  BOOST_CHECK_THROW(database.groups[0].findEntry("B"), std::exception);
}

BOOST_FIXTURE_TEST_CASE(LookUpsByCodeAcrossBothFolders, DatabaseFolders) {
  // The common database uses an upper-case ".XML" extension and still counts.
  WriteFileBytes(
      common + "Codes.XML",
      Database(Group("Common", Nodes("<Node Code=\"A\" Description=\"common A\"/>"
                                     "<Node Code=\"T\" Description=\"untranslated\"/>"))));
  // A translation line is code, tab, then the rest of the line, tabs included, as the description.
  // The later line for T does not replace the first, and a line without a tab is passed over.
  WriteFileBytes(common + "Codes.eng", "T\ttranslated\tfully\r\nT\tsecond line\nno tab here\n");
  // A malformed XML file, an XML database under ".txt" and a folder named "folder.xml" are all
  // passed over: only two databases are loaded.
  WriteFileBytes(common + "broken.xml", "<Classification>");
  WriteFileBytes(common + "notes.txt", Database(Group("Txt", Nodes("<Node Code=\"Z\"/>"))));
  ::mkdir((common + "folder.xml").c_str(), 0755);
  // The user database and its translation file have non-ASCII names.
  WriteFileBytes(user + "M\xC3\xAEne.eng", "U\ttranslated U\n");
  WriteFileBytes(user + "M\xC3\xAEne.xml",
                 Database(Group("User", Nodes("<Node Code=\"A\" Description=\"user A\"/>"
                                              "<Node Code=\"U\" Description=\"user U\"/>"))));

  ClassificationReference reference;
  // Code A exists in both folders and the common database's entry is the answer. The reference
  // takes its name from the entry's description and its identification from the code, and its
  // location and edition from the group.
  BOOST_TEST(IC::getRelClassificationReferenceByCode("A", reference));
  BOOST_TEST(reference.name == "common A");
  BOOST_TEST(reference.identification == "A");
  BOOST_TEST(reference.location == "http://loc");
  BOOST_TEST(reference.classification.edition == "Ed");

  RelClassificationReference rel;
  // The RelClassificationReference form also carries the group's association name.
  BOOST_TEST(IC::getRelClassificationReferenceByCode("U", rel));
  BOOST_TEST(rel.name == "Assoc User");
  BOOST_TEST(rel.reference.name == "translated U");
  BOOST_TEST(IC::getRelClassificationReferenceByCode("T", rel));
  BOOST_TEST(rel.reference.name == "translated\tfully");

  ClassificationReference untouched = reference;
  // Z appears only in the ".txt" file, so the lookup fails and leaves the reference as it was.
  BOOST_TEST(!IC::getRelClassificationReferenceByCode("Z", reference));
  BOOST_TEST((reference == untouched));
  BOOST_TEST(IC::getClassifications().size() == 2u);

  // Loaded once: a database added later is seen only after the release.
  WriteFileBytes(user + "Later.xml", Database(Group("Later", Nodes("<Node Code=\"L\"/>"))));
  // The databases are already loaded, so the new file is not read until the release forces a
  // reload.
  BOOST_TEST(!IC::getRelClassificationReferenceByCode("L", reference));
  IC::clearAllClassificationDatabases();
  BOOST_TEST(IC::getRelClassificationReferenceByCode("L", reference));
  BOOST_TEST(IC::getClassifications().size() == 3u);
}

BOOST_FIXTURE_TEST_CASE(TranslationFileNames, DatabaseFolders) {
  // The translation file for a database is its file name with the language as extension, in the
  // same folder.
  const std::string db = Database(Group("G", Nodes("<Node Code=\"A\" Description=\"plain\"/>")));
  ::mkdir(dir.File("with.dot").c_str(), 0755);
  WriteFileBytes(dir.File("with.dot/Codes.XML"), db);
  WriteFileBytes(dir.File("with.dot/Codes.deu"), "A\tdeutsch\n");
  WriteFileBytes(dir.File("with.dot/Codes.eng"), "A\tenglish\n");
  // "Codes.eng" one level up must not be reached by languages that hold path parts; those rows
  // fall back to the plain description.
  WriteFileBytes(dir.File("Codes.eng"), "A\tescaped\n");
  WriteFileBytes(dir.File("with.deu"), "A\twrong file\n");
  const struct {
    const char* language;
    const char* expected;
  } rows[] = {
      {"deu", "deutsch"},    {"eng", "english"}, {"fra", "plain"},
      {"../Codes", "plain"}, {"", "plain"},      {"e\\..\\..\\Codes.eng", "plain"},
  };
  for (const auto& row : rows) {
    BOOST_TEST_CONTEXT("language " << row.language) {
      std::vector<File> list;
      // Databases found in the folder are appended to `list`.
      IC::internal::loadClassificationFolder("D:\\with.dot", list, row.language);
      BOOST_REQUIRE(list.size() == 1u);
      BOOST_TEST(list[0].groups[0].data.root.children[0].description == row.expected);
    }
  }
  std::vector<File> list;
  // A missing folder adds nothing and does not throw.
  IC::internal::loadClassificationFolder("D:\\missing\\", list, "eng");
  BOOST_TEST(list.empty());
}

// A translation file that cannot be read now (no descriptor free) is no
// file without translations: its load raises NoAnswer, past its guard, for
// the list to keep nothing, and leaves the descriptions as they were.
BOOST_FIXTURE_TEST_CASE(ATranslationWithoutAnAnswerChangesNothing, DatabaseFolders) {
  File database = Load(Database(Group("G", Nodes("<Node Code=\"A\" Description=\"plain\"/>"))));
  WriteFileBytes(dir.File("Codes.eng"), "A\ttranslated\n");
  {
    // While this object lives no file descriptor is free, so the translation file cannot be
    // opened.
    const tessaron_test::NoFreeDescriptor none;
    BOOST_CHECK_THROW(IC::internal::loadClassificationTranslations("D:\\Codes.eng", database),
                      TypesDll::internal::NoAnswer);
  }
  // The failed load left the description untouched.
  BOOST_TEST(database.groups[0].data.root.children[0].description == "plain");
  // With descriptors free again the same load applies the translation.
  IC::internal::loadClassificationTranslations("D:\\Codes.eng", database);
  BOOST_TEST(database.groups[0].data.root.children[0].description == "translated");
}

BOOST_FIXTURE_TEST_CASE(ReleasingWhileLookingUpIsSafe, DatabaseFolders) {
  WriteFileBytes(common + "Codes.xml",
                 Database(Group("G", Nodes("<Node Code=\"A\" Description=\"a\"/>"))));
  std::atomic<bool> stop{false};
  std::atomic<int> failures{0};
  // The reader looks up A nonstop while the main thread releases the databases 200 times; every
  // lookup must still find A with description "a", whether it sees the old databases or loads them
  // again.
  std::thread reader([&] {
    while (!stop) {
      ClassificationReference reference;
      if (!IC::getRelClassificationReferenceByCode("A", reference) || reference.name != "a") {
        ++failures;
      }
    }
  });
  for (int i = 0; i < 200; ++i) IC::clearAllClassificationDatabases();
  stop = true;
  reader.join();
  // Any failed or wrong lookup in the reader is counted, so zero means no release ever showed a
  // lookup a missing or partial database.
  BOOST_TEST(failures == 0);
}

BOOST_AUTO_TEST_SUITE_END()
