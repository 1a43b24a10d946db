/*
 * Runs the window state tracker against a fake window and a scratch folder standing in for the
 * configuration folder. A typical test writes a state file, starts a service that loads it, opens
 * the window so that it is restored, and then changes the fake or reports events. Results are read
 * in two places: the fake's list of commands shows what a restore did to the window, and the file
 * written by a save shows what was recorded. The service keeps windows only weakly, so a test
 * decides through its own pointer whether a save still sees the live window.
 */
#include "host/window_state/tracker.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/common/bounded_child_test_support.hpp"
#include "host/common/scratch_folder_test_support.hpp"
#include "host/window_state/fake_window_handle_test_support.hpp"
#include "host/window_state/state_file.hpp"
#include "host/window_state/state_json.hpp"

namespace velumark {
namespace {

namespace fs = std::filesystem;
using Commands = std::vector<std::string>;

// The current and previous positions differ on purpose: a restore to 200,150 used x and y, one to
// 180,120 used prev_x and prev_y.
constexpr SavedWindowState normal_state{.width = 1000,
                                        .height = 700,
                                        .x = 200,
                                        .y = 150,
                                        .prev_x = 180,
                                        .prev_y = 120,
                                        .maximized = false,
                                        .visible = true,
                                        .decorated = true,
                                        .fullscreen = false};

// For example, leaving out size gives 63 & ~1 = 62, which keeps the other five parts registered.
constexpr StateFlags all_but(StateFlags flags) { return {state_flags::all.bits & ~flags.bits}; }

// Each test gets a new fixture and with it its own folder. Services started within one test share
// that folder, which is how a test plays several runs of the program.
class WindowStateTrackerTest : public ::testing::Test {
 protected:
  [[nodiscard]] fs::path file() const { return folder.path() / window_state_file_name; }

  void save_file(const WindowStateCache& cache) const { write_text(file(), window_state_json(cache)); }

  // Stands for one start of the program. The file is read only here, so save_file has to come
  // before it; a later change to the file is not noticed by this service.
  [[nodiscard]] std::unique_ptr<WindowStateTracker> start(StateFlags flags = state_flags::all) const {
    auto service = std::make_unique<WindowStateTracker>(folder.path(), flags);
    service->load();
    return service;
  }

  // The window opens and is restored, with its own moves and resizes reported as they happen.
  std::shared_ptr<FakeWindowHandle> open(WindowStateTracker& service) const {
    auto window = std::make_shared<FakeWindowHandle>();
    // The callbacks are set before window_ready so that the restore's own moves and resizes reach
    // the service too. They hold the service by reference: the service must outlive every move or
    // resize of the fake.
    window->on_moved = [&service](PhysicalPosition position) { service.window_moved("main", position); };
    window->on_resized = [&service](PhysicalSize size) { service.window_resized("main", size); };
    service.window_ready(window);
    return window;
  }

  // What the service holds for "main", seen through the file it writes once the window is gone.
  [[nodiscard]] SavedWindowState recorded_after_close(WindowStateTracker& service,
                                                      std::shared_ptr<FakeWindowHandle>& window) const {
    // Dropping the last owner makes the service's weak pointer expire, so the save skips the live
    // window and writes the record as the events left it. This works only if the caller holds no
    // other copy of the pointer; otherwise the save would read the fake and hide what the events
    // did.
    window.reset();
    EXPECT_TRUE(service.save().ok());
    const auto saved = read_window_state_file(file());
    EXPECT_TRUE(saved.contains("main"));
    // The failed expectation above does not stop the test, so a default record is returned rather
    // than letting at() throw.
    return saved.contains("main") ? saved.at("main") : SavedWindowState{};
  }

  ScratchFolder folder;
};

// ---- Restoring when the window is ready ----

TEST_F(WindowStateTrackerTest, WithoutAUsableRecordTheLiveWindowBecomesTheRecord) {
  struct Case {
    std::string name;
    std::string file_text;  // empty: no file
  };
  const std::vector<Case> cases{
      {"no file", ""},
      {"an all-zero record", window_state_json({{"main", empty_window_state}})},
      {"a record lacking fullscreen", R"({"main": {"width": 800, "height": 600, "x": 1, "y": 2, "prev_x": 3,
        "prev_y": 4, "maximized": false, "visible": true, "decorated": true}})"},
      {"not JSON", "{{{"},
      {"another window's record only", window_state_json({{"other", normal_state}})},
  };
  for (const auto& test : cases) {
    // The previous case saved a good record into the same file, which would otherwise be restored
    // in this one.
    fs::remove(file());
    if (!test.file_text.empty()) write_text(file(), test.file_text);
    const auto service = start();
    auto window = open(*service);
    EXPECT_EQ(window->commands, (Commands{"show", "focus"})) << test.name;
    // The record is taken before the window is shown, hence visible is false although "show" was
    // among the commands. The previous position stays 0,0 because no move has been reported.
    const SavedWindowState live{.width = 1200, .height = 800, .x = 40, .y = 30, .visible = false};
    EXPECT_EQ(recorded_after_close(*service, window), live) << test.name;
  }
}

TEST_F(WindowStateTrackerTest, AppliesTheSavedRecordPartByPart) {
  struct Case {
    std::string name;
    SavedWindowState saved;
    Commands expected;
  };
  auto changed = [](auto change) {
    SavedWindowState state = normal_state;
    change(state);
    return state;
  };
  // The commands are compared in order, so the sequence is part of what is tested: decorations,
  // position, size, maximize, full screen, then show and focus. With x at 5000 no corner lies on a
  // monitor and only the position is left out. A maximized record is placed at 180,120, its
  // previous position, so that un-maximizing has a normal place to return to. A hidden one gets
  // neither show nor focus.
  const std::vector<Case> cases{
      {"on a monitor",
       normal_state,
       {"decorations true", "position 200,150", "size 1000x700", "fullscreen false", "show", "focus"}},
      {"off every monitor",
       changed([](auto& s) { s.x = 5000; }),
       {"decorations true", "size 1000x700", "fullscreen false", "show", "focus"}},
      {"maximized: the normal window's position, then maximize",
       changed([](auto& s) { s.maximized = true; }),
       {"decorations true", "position 180,120", "size 1000x700", "maximize", "fullscreen false", "show", "focus"}},
      {"full screen",
       changed([](auto& s) { s.fullscreen = true; }),
       {"decorations true", "position 200,150", "size 1000x700", "fullscreen true", "show", "focus"}},
      {"undecorated",
       changed([](auto& s) { s.decorated = false; }),
       {"decorations false", "position 200,150", "size 1000x700", "fullscreen false", "show", "focus"}},
      {"hidden",
       changed([](auto& s) { s.visible = false; }),
       {"decorations true", "position 200,150", "size 1000x700", "fullscreen false"}},
  };
  for (const auto& test : cases) {
    save_file({{"main", test.saved}});
    const auto service = start();
    const auto window = open(*service);
    EXPECT_EQ(window->commands, test.expected) << test.name;
  }
}

TEST_F(WindowStateTrackerTest, TheSavedGeometryIsFittedToTheWorkAreaOfItsMonitor) {
  // The primary monitor below a top panel, and one to its left.
  const MonitorArea primary{{0, 0}, {1920, 1080}, {{0, 32}, {1920, 1048}}};
  const MonitorArea left{{-1280, 100}, {1280, 1024}, {{-1280, 100}, {1280, 1024}}};
  struct Case {
    std::string name;
    SavedWindowState saved;
    std::vector<MonitorArea> monitors;
    Commands expected;  // before maximize, full screen, show and focus
  };
  const auto saved = [](std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height) {
    SavedWindowState state = normal_state;
    state.x = x;
    state.y = y;
    state.width = width;
    state.height = height;
    return state;
  };
  // On the left monitor a height of 3000 is cut to 1024, and y moves from 300 to 100 because the
  // full height fits only from the top. Off every monitor, the size is still fitted, to the
  // primary's work area, while no position is set. Without any monitor there is nothing to fit to,
  // and neither command is sent.
  const std::vector<Case> cases{
      {"fits", saved(200, 150, 1000, 700), {primary}, {"position 200,150", "size 1000x700"}},
      {"far larger than every screen",
       saved(100, 100, 40000, 30000),
       {primary, left},
       {"position 0,32", "size 1920x1048"}},
      {"larger than the monitor it is on",
       saved(-1200, 300, 1000, 3000),
       {primary, left},
       {"position -1200,100", "size 1000x1024"}},
      {"over the right edge", saved(1500, 100, 1000, 700), {primary}, {"position 920,100", "size 1000x700"}},
      {"smaller than the window may be", saved(200, 150, 300, 200), {primary}, {"position 200,150", "size 600x400"}},
      {"off every monitor and far larger", saved(5000, 5000, 40000, 30000), {primary, left}, {"size 1920x1048"}},
      {"no monitor known", saved(200, 150, 40000, 30000), {}, {}},
  };
  for (const auto& c : cases) {
    save_file({{"main", c.saved}});
    // Registering only these two parts keeps the other commands out of the list, so each case
    // names just position and size.
    const auto service = start(state_flags::position | state_flags::size);
    auto window = std::make_shared<FakeWindowHandle>();
    window->monitor_areas = c.monitors;
    service->window_ready(window);
    EXPECT_EQ(window->commands, c.expected) << c.name;
  }
}

TEST_F(WindowStateTrackerTest, RestoresOnlyTheRegisteredParts) {
  struct Case {
    std::string name;
    StateFlags flags;
    Commands expected;
  };
  // Each flag alone must produce its own command and no other. The position case still gives
  // 180,120 although maximizing is not registered: the choice of the previous position follows the
  // saved record, not the flags.
  const std::vector<Case> cases{
      {"size", state_flags::size, {"size 1000x700"}},
      {"position", state_flags::position, {"position 180,120"}},
      {"maximized", state_flags::maximized, {"maximize"}},
      {"visible", state_flags::visible, {"show", "focus"}},
      {"decorations", state_flags::decorations, {"decorations false"}},
      {"fullscreen", state_flags::fullscreen, {"fullscreen true"}},
      {"none", StateFlags{0}, {}},
  };
  // Decorations and full screen differ from the usual values, so their commands show that the
  // saved values were used. One file serves all cases because none of them saves.
  SavedWindowState saved = normal_state;
  saved.maximized = true;
  saved.decorated = false;
  saved.fullscreen = true;
  save_file({{"main", saved}});
  for (const auto& test : cases) {
    const auto service = start(test.flags);
    const auto window = open(*service);
    EXPECT_EQ(window->commands, test.expected) << test.name;
  }
}

TEST_F(WindowStateTrackerTest, RecordsOnlyTheRegisteredPartsOfANewWindow) {
  const auto service = start(state_flags::size);
  auto window = open(*service);
  // Changed without an event and gone before the save, so neither value can reach the record.
  window->maximized = true;
  window->decorated = false;
  EXPECT_TRUE(window->commands.empty());
  // The parts that are not registered keep the defaults of SavedWindowState. Visible is therefore
  // true here, although the fake itself starts hidden.
  const SavedWindowState expected{.width = 1200, .height = 800};
  EXPECT_EQ(recorded_after_close(*service, window), expected);
}

TEST_F(WindowStateTrackerTest, AFailingStepEndsTheRestore) {
  struct Case {
    std::string failing;
    Commands expected;
  };
  // The expected list is what had been sent before the failing step; nothing after it may follow.
  // A failure to list the monitors ends the restore at the position, since the place cannot be
  // checked without them.
  const std::vector<Case> cases{
      {"decorations", {}},
      {"monitors", {"decorations true"}},
      {"size", {"decorations true", "position 180,120"}},
      {"maximize", {"decorations true", "position 180,120", "size 1000x700"}},
      {"show", {"decorations true", "position 180,120", "size 1000x700", "maximize", "fullscreen false"}},
  };
  SavedWindowState saved = normal_state;
  saved.maximized = true;
  save_file({{"main", saved}});
  for (const auto& test : cases) {
    const auto service = start();
    auto window = std::make_shared<FakeWindowHandle>();
    window->failing = {test.failing};
    service->window_ready(window);
    EXPECT_EQ(window->commands, test.expected) << test.failing;
    // Whatever part of the restore was carried out, the saved record must survive it unchanged, so
    // that the next start can try again with the same values.
    EXPECT_EQ(recorded_after_close(*service, window), saved) << test.failing;
  }
}

TEST_F(WindowStateTrackerTest, AWindowWhoseStateCannotBeReadStillGetsARecord) {
  const auto service = start();
  auto window = std::make_shared<FakeWindowHandle>();
  // The live state cannot be read, so nothing is stored from it and the window is not shown. The
  // tracker still adds an empty record at the end of the restore; without one the move below would
  // find no entry and be dropped.
  window->failing = {"is_visible"};
  service->window_ready(window);
  EXPECT_TRUE(window->commands.empty());
  window->failing.clear();
  service->window_moved("main", {300, 200});
  SavedWindowState expected = empty_window_state;
  expected.x = 300;
  expected.y = 200;
  EXPECT_EQ(recorded_after_close(*service, window), expected);
}

TEST_F(WindowStateTrackerTest, TheRestoresOwnMovesAndResizesAreNotRecorded) {
  save_file({{"main", normal_state}});
  const auto service = start();
  auto window = open(*service);
  // The restore is over by now, so these two count as the user's. The move shifts the old place
  // 200,150 into the previous position.
  ASSERT_TRUE(window->set_outer_position({500, 400}).ok());
  ASSERT_TRUE(window->set_inner_size({900, 650}).ok());
  SavedWindowState moved = normal_state;
  moved.prev_x = 200;
  moved.prev_y = 150;
  moved.x = 500;
  moved.y = 400;
  moved.width = 900;
  moved.height = 650;

  // Restoring again moves the followed window to where it already is: no new previous position.
  window->commands.clear();
  ASSERT_TRUE(service->restore("main").ok());
  EXPECT_EQ(window->commands,
            (Commands{"decorations true", "position 500,400", "size 900x650", "fullscreen false", "show", "focus"}));
  // Had the second restore's move been recorded, the previous position would now read 500,400
  // instead of 200,150.
  EXPECT_EQ(recorded_after_close(*service, window), moved);
}

TEST_F(WindowStateTrackerTest, TheRestoresLateEventsAreNotRecordedEither) {
  SavedWindowState maximized = normal_state;
  maximized.maximized = true;
  maximized.x = 0;
  maximized.y = 0;
  maximized.prev_x = 200;
  maximized.prev_y = 150;
  struct Case {
    std::string name;
    std::function<void(FakeWindowHandle&)> report;
  };
  // Either way the callback that holds the restoring lock is destroyed or run, which brings the
  // count back to zero. If closing the window left the count raised, later moves and resizes would
  // be ignored for good.
  const std::vector<Case> cases{
      {"the window reports its changes",
       [](FakeWindowHandle& window) {
         // Takes the callbacks out of the window before running them, so the list is already empty
         // while they run.
         for (auto& done : std::exchange(window.waiting, {})) done();
       }},
      {"the window closes first and drops the wait", [](FakeWindowHandle& window) { window.waiting.clear(); }},
  };
  for (const auto& c : cases) {
    save_file({{"main", maximized}});
    const auto service = start();
    auto window = std::make_shared<FakeWindowHandle>();
    window->reports_late = true;
    service->window_ready(window);

    // The loop delivers the restore's maximize: the window at the screen's corner, at the screen's size.
    window->maximized = true;
    // The wait is still pending, so both events must be dropped. Recorded, the resize would at
    // best be ignored as a maximized one, but a move could overwrite the normal place 200,150 kept
    // in the previous position.
    service->window_moved("main", {0, 0});
    service->window_resized("main", {1920, 1050});
    c.report(*window);
    ASSERT_TRUE(service->save().ok()) << c.name;
    EXPECT_EQ(read_window_state_file(file()), (WindowStateCache{{"main", maximized}})) << c.name;

    // From then on the user's moves count again.
    window->maximized = false;
    window->position = {200, 150};
    window->size = {1000, 700};
    // This move is recorded because the wait is over. The window is no longer maximized, so the
    // place it leaves, 0,0, becomes the previous position and 200,150 the current one.
    service->window_moved("main", {200, 150});
    // The move alone changes only positions. The close request reads the live window and so clears
    // the maximized flag in the record.
    service->window_close_requested("main");
    SavedWindowState unmaximized = normal_state;
    unmaximized.prev_x = 0;
    unmaximized.prev_y = 0;
    EXPECT_EQ(recorded_after_close(*service, window), unmaximized) << c.name;
  }
}

// ---- Following the window's events ----

struct LiveState {
  // The defaults describe a normal window, so a case names only what differs. The strings in
  // failing are the queries that the fake answers with an error.
  bool minimized = false;
  bool maximized = false;
  bool decorated = true;
  bool resizable = true;
  std::set<std::string, std::less<>> failing{};
};

// Sets the fake's fields directly and reports nothing; the test sends the event itself afterwards.
// It replaces all five values, including any failures set earlier.
void set_live(FakeWindowHandle& window, const LiveState& live) {
  window.minimized = live.minimized;
  window.maximized = live.maximized;
  window.decorated = live.decorated;
  window.resizable = live.resizable;
  window.failing = live.failing;
}

TEST_F(WindowStateTrackerTest, ResizesAreRecordedForANormalWindowOnly) {
  struct Case {
    std::string name;
    LiveState live;
    StateFlags flags;
    PhysicalSize expected;
  };
  const PhysicalSize resized{900, 650};
  const PhysicalSize kept{1200, 800};
  // A maximized window's resize is skipped only when it is also decorated and resizable, so taking
  // away either property makes 900x650 count. An unanswered minimized query is treated as yes and
  // keeps 1200x800. With size not registered, even the first record has no size, hence 0,0.
  const std::vector<Case> cases{
      {"normal", {}, state_flags::all, resized},
      {"minimized", {.minimized = true}, state_flags::all, kept},
      {"maximized", {.maximized = true}, state_flags::all, kept},
      {"maximized, undecorated", {.maximized = true, .decorated = false}, state_flags::all, resized},
      {"maximized, not resizable", {.maximized = true, .resizable = false}, state_flags::all, resized},
      {"minimized state unknown", {.failing = {"is_minimized"}}, state_flags::all, kept},
      {"size not registered: never known", {}, all_but(state_flags::size), {0, 0}},
  };
  for (const auto& test : cases) {
    fs::remove(file());
    const auto service = start(test.flags);
    auto window = open(*service);
    set_live(*window, test.live);
    service->window_resized("main", {900, 650});
    const auto recorded = recorded_after_close(*service, window);
    EXPECT_EQ((PhysicalSize{recorded.width, recorded.height}), test.expected) << test.name;
  }
}

TEST_F(WindowStateTrackerTest, MovesKeepThePreviousPosition) {
  struct Case {
    std::string name;
    LiveState live;
    StateFlags flags;
    bool recorded;
    PhysicalPosition prev;  // when recorded
  };
  const PhysicalPosition left_behind{normal_state.x, normal_state.y};
  // Two moves are needed to tell the cases apart. A normal window goes from 200,150 to 10,20 to
  // -300,40, so 10,20 ends up as the previous position. A maximized one keeps 200,150 from the
  // first move, and the second only updates x and y. An unanswered maximized query counts as no
  // here, unlike the minimized one, which blocks the move.
  const std::vector<Case> cases{
      {"normal", {}, state_flags::all, true, {10, 20}},
      {"maximized: the normal place it left stays in prev", {.maximized = true}, state_flags::all, true, left_behind},
      {"maximized state unknown", {.failing = {"is_maximized"}}, state_flags::all, true, {10, 20}},
      {"minimized", {.minimized = true}, state_flags::all, false, {}},
      {"minimized state unknown", {.failing = {"is_minimized"}}, state_flags::all, false, {}},
      {"position not registered", {}, all_but(state_flags::position), false, {}},
  };
  for (const auto& test : cases) {
    save_file({{"main", normal_state}});
    const auto service = start(test.flags);
    auto window = open(*service);
    set_live(*window, test.live);
    service->window_moved("main", {10, 20});
    service->window_moved("main", {-300, 40});
    const auto recorded = recorded_after_close(*service, window);
    SavedWindowState expected = normal_state;
    if (test.recorded) {
      expected.prev_x = test.prev.x;
      expected.prev_y = test.prev.y;
      expected.x = -300;
      expected.y = 40;
    }
    EXPECT_EQ(recorded, expected) << test.name;
  }
}

TEST_F(WindowStateTrackerTest, EventsOfAWindowNotFollowedAreIgnored) {
  save_file({{"main", normal_state}});
  const auto service = start();
  // The file has a record for "main", but no window was handed over, so the events find nobody to
  // ask and leave it alone. The save then writes the loaded record back unchanged.
  service->window_moved("main", {10, 20});
  service->window_resized("main", {900, 650});
  service->window_close_requested("main");
  service->window_moved("other", {10, 20});
  ASSERT_TRUE(service->save().ok());
  EXPECT_EQ(read_window_state_file(file()), (WindowStateCache{{"main", normal_state}}));
}

// Uses the same numbers as the fake in the test below. The previous position is left as it was,
// since reading the live window is not a move.
SavedWindowState moved_and_resized(SavedWindowState state) {
  state.width = 900;
  state.height = 650;
  state.x = 60;
  state.y = 70;
  return state;
}

TEST_F(WindowStateTrackerTest, CloseRequestedTakesTheLiveWindow) {
  struct Case {
    std::string name;
    std::function<void(FakeWindowHandle&)> live;
    SavedWindowState expected;
  };
  auto expect = [](auto change) {
    SavedWindowState state = normal_state;
    change(state);
    return state;
  };
  // While maximized or minimized, the live geometry is not the normal window's, so only the flag
  // may change. A width of 0 rejects the whole size, including the valid height of 650, but the
  // position is still taken.
  const std::vector<Case> cases{
      {"normal: size and position", [](auto&) {}, expect([](auto& s) { s = moved_and_resized(s); })},
      {"maximized: the normal geometry stays", [](auto& w) { w.maximized = true; },
       expect([](auto& s) { s.maximized = true; })},
      {"minimized: the geometry stays", [](auto& w) { w.minimized = true; }, normal_state},
      {"zero size: only the position",
       [](auto& w) {
         w.size = {0, 650};
       },
       expect([](auto& s) {
         s.x = 60;
         s.y = 70;
       })},
      {"full screen, undecorated, hidden",
       [](auto& w) {
         w.fullscreen = true;
         w.decorated = false;
         w.visible = false;
       },
       expect([](auto& s) {
         s = moved_and_resized(s);
         s.fullscreen = true;
         s.decorated = false;
         s.visible = false;
       })},
  };
  for (const auto& test : cases) {
    save_file({{"main", normal_state}});
    const auto service = start();
    auto window = open(*service);
    window->size = {900, 650};
    window->position = {60, 70};
    // Runs after the common size and position are set, so a case can override them, as the zero
    // size does.
    test.live(*window);
    service->window_close_requested("main");
    EXPECT_EQ(recorded_after_close(*service, window), test.expected) << test.name;
  }
}

// ---- Saving at exit ----

TEST_F(WindowStateTrackerTest, ExitWritesTheCompleteRecordIntoANewFolder) {
  // Two levels that this test does not create, so the save has to make both.
  const fs::path config = folder.path() / "config" / "app.velumark";
  WindowStateTracker service(config, state_flags::all);
  service.load();
  const auto window = std::make_shared<FakeWindowHandle>();
  window->visible = true;
  service.window_ready(window);
  // No event reports this change: the save itself must read the live position. For the same reason
  // the previous position in the file stays 0,0 instead of taking the old place.
  window->position = {64, 48};
  ASSERT_TRUE(service.save().ok());
  EXPECT_EQ(read_text(config / ".window-state.json"), R"({
  "main": {
    "width": 1200,
    "height": 800,
    "x": 64,
    "y": 48,
    "prev_x": 0,
    "prev_y": 0,
    "maximized": false,
    "visible": true,
    "decorated": true,
    "fullscreen": false
  }
})");
}

TEST_F(WindowStateTrackerTest, AMaximizedWindowComesBackWhereItWasBeforeMaximizing) {
  save_file({{"main", normal_state}});
  {
    const auto service = start();
    const auto window = open(*service);
    // The fake has to be maximized before the move is reported, because the tracker asks the
    // window at that moment. The move then puts 200,150 into the previous position, and the resize
    // to 1920x1050 is ignored.
    window->maximized = true;
    window->position = {0, 0};
    window->size = {1920, 1050};
    service->window_moved("main", {0, 0});
    service->window_resized("main", {1920, 1050});
    ASSERT_TRUE(service->save().ok());
  }
  SavedWindowState maximized = normal_state;
  maximized.maximized = true;
  maximized.x = 0;
  maximized.y = 0;
  maximized.prev_x = 200;
  maximized.prev_y = 150;
  EXPECT_EQ(read_window_state_file(file()), (WindowStateCache{{"main", maximized}}));

  const auto service = start();
  const auto window = open(*service);
  // The second start goes to 200,150, the previous position, and only then maximizes. Using the
  // saved x and y would have placed the normal window at 0,0.
  EXPECT_EQ(window->commands, (Commands{"decorations true", "position 200,150", "size 1000x700", "maximize",
                                        "fullscreen false", "show", "focus"}));
}

TEST_F(WindowStateTrackerTest, AMinimizedWindowKeepsItsGeometryFromBefore) {
  const auto service = start();
  const auto window = open(*service);
  window->position = {300, 200};
  service->window_moved("main", {300, 200});
  window->size = {900, 600};
  service->window_resized("main", {900, 600});
  // From here on the fake reports a far-off place and a tiny size. Both events must be ignored,
  // and so must the geometry that the save reads from the still open window.
  window->minimized = true;
  window->position = {-32000, -32000};
  window->size = {160, 28};
  service->window_moved("main", {-32000, -32000});
  service->window_resized("main", {160, 28});
  ASSERT_TRUE(service->save().ok());
  const auto saved = read_window_state_file(file()).at("main");
  EXPECT_EQ((PhysicalPosition{saved.x, saved.y}), (PhysicalPosition{300, 200}));
  EXPECT_EQ((PhysicalSize{saved.width, saved.height}), (PhysicalSize{900, 600}));
}

TEST_F(WindowStateTrackerTest, AFailedSaveLeavesTheOldFile) {
  const std::string old_text = window_state_json({{"main", normal_state}});
  write_text(file(), old_text);
  {
    const auto service = start();
    const auto window = open(*service);
    // Set after the window was opened, so that the restore succeeds and the failure falls in the
    // save. The save gives up while reading the live state, before it touches the file.
    window->failing = {"is_fullscreen"};
    const auto saved = service->save();
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error(), "is_fullscreen failed");
  }
  EXPECT_EQ(read_text(file()), old_text);

  fs::remove(file());
  // A folder with content in the file's place can neither be read nor be replaced. Reading it
  // gives an empty cache, so the window is shown as new; the save fails, and the folder must keep
  // its content.
  fs::create_directories(file() / "inside");
  const auto service = start();
  const auto window = open(*service);
  EXPECT_EQ(window->commands, (Commands{"show", "focus"}));
  const auto saved = service->save();
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error(), "failed to replace " + file().string() + ": Is a directory");
  EXPECT_TRUE(fs::is_directory(file() / "inside"));
}

TEST_F(WindowStateTrackerTest, ASaveIntoAFileWhereTheFolderShouldBeFails) {
  write_text(folder.path() / "config", "not a folder");
  WindowStateTracker service(folder.path() / "config" / "app.velumark", state_flags::all);
  service.load();
  // No window was opened, so no live query can fail first: the error comes from creating the
  // folder below a regular file.
  const auto saved = service.save();
  ASSERT_FALSE(saved.ok());
  EXPECT_NE(saved.error().find("failed to create"), std::string::npos);
  EXPECT_EQ(read_text(folder.path() / "config"), "not a folder");
}

// Nobody opens the FIFO's other end: a start or save that waits for it is ended in its child.
TEST_F(WindowStateTrackerTest, AStateFileThatIsAFifoMeansNoSavedWindowsAndItsSaveFailsClearly) {
  make_fifo(file());
  const auto outcome = run_bounded(
      [&] {
        const auto service = start();
        const auto window = open(*service);
        const auto saved = service->save();
        // The work is done in the child, so its result comes back as one string holding the
        // restore's commands and the save's answer, and the parent compares it.
        std::string said;
        for (const auto& command : window->commands) said += command + ", ";
        return said + (saved.ok() ? "saved" : saved.error());
      },
      {.seconds = 10});
  EXPECT_EQ(outcome, "show, focus, failed to replace " + file().string() + ": not a regular file");
  // The pipe must still be there afterwards, which shows that the refused save did not put a
  // regular file in its place.
  EXPECT_TRUE(fifo_at(file()));
}

}  // namespace
}  // namespace velumark
