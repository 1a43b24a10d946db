/*
 * Tests which paths PathCheck lets through, on a real folder tree with symbolic links. The fixture
 * builds a home folder and an outside folder under one scratch root; the tests then vary the file
 * scope passed to each check and the runtime scope, which picking a folder extends. The fixture's
 * check refers to its runtime scope, so an allow or forbid made in a test takes effect on the next
 * check. The last test holds the folder-wide check to the answers of the single-path one.
 */
#include "host/fs/path_check.hpp"

#include <gtest/gtest.h>

#include "host/fs/fs_test_support.hpp"
#include "host/fs/picked_folder.hpp"

namespace velumark {
namespace {

namespace fs = std::filesystem;

class PathCheckTest : public testing::Test {
 protected:
  PathCheckTest() : dirs_(fs_test::home_only(home())), check_(runtime_, dirs_) {
    write_text(home() / "notes" / "a.md", "a");
    write_text(home() / "notes" / ".draft.md", "d");
    write_text(home() / ".config" / "notes" / "a.md", "c");
    write_text(home() / "secret" / "key.md", "k");
    write_text(outside() / "a.md", "o");
    write_text(outside() / "real" / "notes" / "a.md", "r");
    // Three links whose own paths lie below home but which lead outside it: to a folder, to a file
    // and to a file that does not exist.
    fs::create_symlink(outside(), home() / "out");
    fs::create_symlink(outside() / "a.md", home() / "out.md");
    fs::create_symlink(outside() / "missing.md", home() / "dangling.md");
    // This link stays inside home, so what is reached through it must remain allowed.
    fs::create_symlink(home() / "notes", home() / "notes-link");
    // A link to itself, which never resolves to a file.
    fs::create_symlink(home() / "loop", home() / "loop");
    fs::create_symlink(outside() / "real", outside() / "alias");
  }

  [[nodiscard]] fs::path home() const { return root_.path() / "home"; }
  [[nodiscard]] fs::path outside() const { return root_.path() / "out side"; }

  [[nodiscard]] bool allowed(const fs::path& path, const FileScope& scope = application_scope()) const {
    return check_.check(path, scope).ok();
  }

  static FileScope application_scope() { return fs_test::home_scope(); }

  // The order of declaration matters: home() needs root_, dirs_ is made from home(), and check_
  // takes runtime_ and dirs_.
  ScratchFolder root_;
  RuntimeScope runtime_;
  UserDirs dirs_;
  PathCheck check_;
};

// A file that does not exist yet is judged by where it would land: "notes/new/deeper.md" passes,
// while "out/new.md" fails because its parent links outside. The path with two ".." components
// starts with home's text but ends in the outside folder. A hidden component refuses the path
// whether it is the file or a folder above it.
TEST_F(PathCheckTest, StaticScopeAllowsHomeAndBelowButNotHiddenOrLinkedOut) {
  struct Case {
    fs::path path;
    bool allowed;
  };
  const std::vector<Case> cases{
      {home(), true},
      {home() / "notes", true},
      {home() / "notes" / "a.md", true},
      {home() / "notes" / "new.md", true},
      {home() / "notes" / "new" / "deeper.md", true},
      {home() / "notes-link" / "a.md", true},
      {home() / "notes" / ".draft.md", false},
      {home() / ".config" / "notes" / "a.md", false},
      {home() / ".config" / "notes" / "new.md", false},
      {home() / "out", false},
      {home() / "out" / "a.md", false},
      {home() / "out" / "new.md", false},
      {home() / "out.md", false},
      {home() / "dangling.md", false},
      {home() / "loop", false},
      {home() / "notes" / ".." / ".." / "out side" / "a.md", false},
      {outside() / "a.md", false},
      {root_.path(), false},
      {"/etc/passwd", false},
  };
  for (const auto& c : cases) EXPECT_EQ(allowed(c.path), c.allowed) << c.path;
}

TEST_F(PathCheckTest, RefusalNamesThePathAsGiven) {
  const auto outcome = check_.check(home() / "out.md", application_scope());
  ASSERT_FALSE(outcome.ok());
  // The link resolves to a file outside, yet the message must name the link and not the target.
  EXPECT_EQ(outcome.error(), "forbidden path: " + (home() / "out.md").native());
}

// A flat pick covers one level, so it opens "sub" itself but not "sub/b.md"; a recursive pick
// opens both. Hidden files stay refused either way. "picked-too" shares only the beginning of its
// name with the picked folder, which must not be enough.
TEST_F(PathCheckTest, PickedFolderOpensItsEntriesOrItsSubtree) {
  write_text(outside() / "picked" / "a.md", "a");
  write_text(outside() / "picked" / "sub" / "b.md", "b");
  write_text(outside() / "picked" / ".hidden.md", "h");
  write_text(outside() / "picked-too" / "a.md", "t");
  struct Case {
    fs::path path;
    bool flat;       // after picking without `recursive`
    bool recursive;  // after picking with it
  };
  const std::vector<Case> cases{
      {outside() / "picked", true, true},
      {outside() / "picked" / "a.md", true, true},
      {outside() / "picked" / "new.md", true, true},
      {outside() / "picked" / "sub", true, true},
      {outside() / "picked" / "sub" / "b.md", false, true},
      {outside() / "picked" / ".hidden.md", false, false},
      {outside() / "picked-too" / "a.md", false, false},
      {outside() / "a.md", false, false},
  };
  for (const bool recursive : {false, true}) {
    // Each round needs its own runtime scope, or the patterns added by the flat pick would carry
    // over into the recursive round.
    RuntimeScope runtime;
    const PathCheck check(runtime, dirs_);
    // Refusal before the pick shows that the pick, not the application's scope, is what opens
    // these paths.
    for (const auto& c : cases) EXPECT_FALSE(check.check(c.path, application_scope()).ok()) << c.path;
    allow_picked_folder(runtime, (outside() / "picked").native(), recursive);
    for (const auto& c : cases) {
      EXPECT_EQ(check.check(c.path, application_scope()).ok(), recursive ? c.recursive : c.flat)
          << c.path << (recursive ? " recursive" : " flat");
    }
  }
}

TEST_F(PathCheckTest, PickedFolderIsReachedThroughALinkedParent) {
  // Picked as ".../alias/notes" where "alias" links to "real": the files resolve to ".../real/notes".
  allow_picked_folder(runtime_, (outside() / "alias" / "notes").native(), false);
  // The check matches the resolved path, so a pattern that still contains "alias" matches none of
  // these files; they pass through the form with the resolved parent.
  EXPECT_TRUE(allowed(outside() / "alias" / "notes" / "a.md"));
  EXPECT_TRUE(allowed(outside() / "real" / "notes" / "a.md"));
  EXPECT_TRUE(allowed(outside() / "alias" / "notes" / "new.md"));
}

// Taken as a pattern, "we*rd" would also match its neighbour "weXrd"; the name has to be escaped
// before it joins the runtime scope.
TEST_F(PathCheckTest, PickedFolderNameIsTakenLiterally) {
  write_text(outside() / "we*rd" / "a.md", "a");
  write_text(outside() / "weXrd" / "a.md", "x");
  allow_picked_folder(runtime_, (outside() / "we*rd").native(), false);
  EXPECT_TRUE(allowed(outside() / "we*rd" / "a.md"));
  EXPECT_FALSE(allowed(outside() / "weXrd" / "a.md"));
}

TEST_F(PathCheckTest, ForbiddenBeatsAllowed) {
  const FileScope forbidding{.allowed = {"$HOME", "$HOME/**"}, .forbidden = {"$HOME/secret/**"}};
  EXPECT_TRUE(allowed(home() / "notes" / "a.md", forbidding));
  EXPECT_FALSE(allowed(home() / "secret" / "key.md", forbidding));
  // Even a runtime entry for this exact file does not lift the file scope's forbidden pattern.
  runtime_.allow((home() / "secret" / "key.md").native());
  EXPECT_FALSE(allowed(home() / "secret" / "key.md", forbidding));
  runtime_.forbid((home() / "notes" / "*").native());
  EXPECT_FALSE(allowed(home() / "notes" / "a.md"));
  EXPECT_TRUE(allowed(home() / "notes"));
}

// "$HOME" without a wildcard allows the folder alone, not what is in it. A longer name that merely
// begins with a variable's, or a variable without a folder, must not open the notes, and an entry
// without a variable is used as written.
TEST_F(PathCheckTest, ScopeVariablesStandForTheirFolders) {
  struct Case {
    std::string entry;
    fs::path path;
    bool allowed;
  };
  const std::vector<Case> cases{
      {"$HOME/notes/*", home() / "notes" / "a.md", true},
      {"$HOME", home(), true},
      {"$HOME", home() / "notes", false},
      {"$HOMEWORK/**", home() / "notes", false},
      {"$DOCUMENT/**", home() / "notes", false},  // no documents folder here
      {home().native() + "/**", home() / "notes", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(allowed(c.path, FileScope{.allowed = {c.entry}, .forbidden = {}}), c.allowed) << c.entry;
  }
}

// Home is named by its link, while its files resolve below "real-home", so "$HOME" has to cover
// the resolved folder as well. Both ways in must pass, for an existing file and for a new one.
TEST(PathCheck, HomeReachedThroughALinkStillCounts) {
  ScratchFolder root;
  write_text(root.path() / "real-home" / "notes" / "a.md", "a");
  fs::create_symlink(root.path() / "real-home", root.path() / "home");
  RuntimeScope runtime;
  const PathCheck check(runtime, fs_test::home_only(root.path() / "home"));
  const FileScope scope = fs_test::home_scope();
  EXPECT_TRUE(check.check(root.path() / "home" / "notes" / "a.md", scope).ok());
  EXPECT_TRUE(check.check(root.path() / "real-home" / "notes" / "new.md", scope).ok());
}

// The folder-wide check answers for each regular file what the check of its own path answers.
TEST_F(PathCheckTest, EntriesOfAFolderAreCheckedAsTheirOwnPathsAre) {
  write_text(home() / "secret" / ".hidden.md", "h");
  write_text(outside() / "picked" / "a.md", "p");
  write_text(outside() / "picked" / ".hidden.md", "p");
  fs::create_symlink(outside() / "picked", home() / "picked-link");
  allow_picked_folder(runtime_, (outside() / "picked").native(), false);
  // Forbidding one file by its full path makes answers differ inside a folder: "notes/a.md" is
  // refused while "notes/new.md" is allowed.
  runtime_.forbid((home() / "notes" / "a.md").native());
  const FileScope forbidding{.allowed = {"$HOME", "$HOME/**"}, .forbidden = {"$HOME/secret/**"}};
  // Besides plain folders, these include a link within home, a link from home to the picked
  // folder, and a folder that does not exist.
  const std::vector<fs::path> folders{
      home() / "notes", home() / "notes-link", home() / "secret",      home() / ".config" / "notes",
      outside(),        outside() / "picked",  home() / "picked-link", home() / "missing"};
  for (const auto& scope : {application_scope(), forbidding}) {
    for (const auto& folder : folders) {
      const EntryCheck entries = check_.entries_in(folder, scope);
      // Names absent from a folder are asked too, since both checks must also agree on files yet
      // to be made.
      for (const char* name : {"a.md", ".draft.md", ".hidden.md", "key.md", "new.md"}) {
        EXPECT_EQ(entries.allows(name), allowed(folder / name, scope)) << folder / name;
      }
    }
  }
}

}  // namespace
}  // namespace velumark
